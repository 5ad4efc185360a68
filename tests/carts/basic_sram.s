| The basic test cartridge with battery-backed cartridge RAM: the same
| program, its header declaring a RAM window at $200001-$203FFF.
        .equ CART_SRAM, 1
        .include "basic.s"
