| Basic test cartridge.
| Sets up the VDP (H40, display on, vertical and horizontal interrupts with
| register 10 = 3), loads a palette, tiles, a plane pattern and one sprite,
| counts vertical interrupts at $FF0000 and horizontal interrupts at $FF0004
| (longs), starts a PSG tone on channel 0, loads the Z80 program that plays a
| YM2612 note, and in its main loop copies the two pad bytes of port 1 to
| $FF0010 (TH high: C, B, Right, Left, Down, Up) and $FF0011 (TH low: Start, A,
| Down, Up), with a running loop counter at $FF0012. The vertical interrupt
| moves the sprite one pixel right per frame (64 positions), so no two
| neighbouring frames show the same picture.

        .equ VDP_DATA, 0xC00000
        .equ VDP_CTRL, 0xC00004
        .equ PSG,      0xC00011
        .equ Z80_RAM,  0xA00000
        .equ Z80_BUSREQ, 0xA11100
        .equ Z80_RESET,  0xA11200
        .equ PAD1_DATA, 0xA10003
        .equ PAD1_CTRL, 0xA10009
        .equ VINT_COUNT, 0xFF0000
        .equ HINT_COUNT, 0xFF0004
        .equ PAD_COPY,   0xFF0010
        .equ PAD_COPY_LOW, 0xFF0011
        .equ LOOP_COUNT, 0xFF0012

        .include "cart.inc"

        .text
        cart_vectors reset, trap_loop, hint, vint
.ifdef CART_SRAM
        cart_header "BASIC TEST CARTRIDGE", 1
.else
        cart_header "BASIC TEST CARTRIDGE"
.endif

        .org 0x200
reset:
        move.w  #0x2700, sr
        lea     0xFF0000, a0
        move.w  #0x3FFF, d0
1:      clr.l   (a0)+
        dbra    d0, 1b

        | VDP registers
        lea     vdp_regs(pc), a0
        lea     VDP_CTRL, a1
        moveq   #15 - 1, d0             | 15 register words
2:      move.w  (a0)+, (a1)
        dbra    d0, 2b

        | Palette: CRAM write at 0
        move.l  #0xC0000000, VDP_CTRL
        lea     palette(pc), a0
        moveq   #15, d0
3:      move.w  (a0)+, VDP_DATA
        dbra    d0, 3b

        | Tiles 1-3 at VRAM $0020
        move.l  #0x40200000, VDP_CTRL
        lea     tiles(pc), a0
        move.w  #(tiles_end - tiles) / 4 - 1, d0
4:      move.l  (a0)+, VDP_DATA
        dbra    d0, 4b

        | Plane A ($C000, 64x32): checkerboard of tiles 1 and 2 in rows 0-27
        move.l  #0x40000003, VDP_CTRL
        moveq   #0, d2                  | row
5:      moveq   #0, d3                  | column
6:      move.w  d2, d4
        add.w   d3, d4
        andi.w  #1, d4
        addq.w  #1, d4                  | tile 1 or 2
        move.w  d4, VDP_DATA
        addq.w  #1, d3
        cmpi.w  #64, d3
        bne.s   6b
        addq.w  #1, d2
        cmpi.w  #28, d2
        bne.s   5b

        | One 2x2 sprite of tile 3 (palette 0) at (160, 100) in the sprite table at $D800
        move.l  #0x58000003, VDP_CTRL
        move.w  #128 + 100, VDP_DATA    | y
        move.w  #0x0500, VDP_DATA       | size 2x2, link 0
        move.w  #0x8003, VDP_DATA       | priority, tile 3
        move.w  #128 + 160, VDP_DATA    | x

        | PSG channel 0: period 254, full volume
        move.b  #0x8E, PSG
        move.b  #0x0F, PSG
        move.b  #0x90, PSG

        | Z80: take the bus, hold reset, copy the program, release
        move.w  #0x0100, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET
7:      btst    #0, Z80_BUSREQ
        bne.s   7b
        lea     z80_prog(pc), a0
        lea     Z80_RAM, a1
        move.w  #z80_prog_end - z80_prog - 1, d0
8:      move.b  (a0)+, (a1)+
        dbra    d0, 8b
        move.w  #0x0000, Z80_RESET
        move.w  #0x0000, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET

        | Pad port 1: TH as output, high
        move.b  #0x40, PAD1_CTRL
        move.b  #0x40, PAD1_DATA

        move.w  #0x2000, sr             | interrupts on

main_loop:
        move.b  PAD1_DATA, d0           | TH high
        move.b  d0, PAD_COPY
        move.b  #0x00, PAD1_DATA        | TH low: Start and A show
        move.b  PAD1_DATA, d0
        move.b  d0, PAD_COPY_LOW
        move.b  #0x40, PAD1_DATA
        addq.w  #1, LOOP_COUNT
        bra.s   main_loop

vint:
        addq.l  #1, VINT_COUNT
        move.l  d0, -(sp)
        move.w  VINT_COUNT + 2, d0      | sprite x = 128 + 160 + (count & 63)
        andi.w  #63, d0
        addi.w  #128 + 160, d0
        move.l  #0x58060003, VDP_CTRL   | VRAM write at $D806: sprite 0's x word
        move.w  d0, VDP_DATA
        move.l  (sp)+, d0
        rte

hint:
        addq.l  #1, HINT_COUNT
        rte

trap_loop:
        bra.s   trap_loop

        .even
vdp_regs:
        .word 0x8014            | 0: horizontal interrupts on
        .word 0x8174            | 1: display on, vertical interrupts on, DMA on, V28
        .word 0x8230            | 2: plane A at $C000
        .word 0x833C            | 3: window at $F000
        .word 0x8407            | 4: plane B at $E000
        .word 0x856C            | 5: sprites at $D800
        .word 0x8700            | 7: background colour 0
        .word 0x8A03            | 10: horizontal interrupt every 4th line
        .word 0x8B00            | 11: full-screen scrolling
        .word 0x8C81            | 12: H40
        .word 0x8D3F            | 13: horizontal scroll table at $FC00
        .word 0x8F02            | 15: auto-increment 2
        .word 0x9001            | 16: 64x32 planes
        .word 0x9100            | 17: window X
        .word 0x9200            | 18: window Y
vdp_regs_end:

palette:
        .word 0x0000, 0x000E, 0x00E0, 0x0E00, 0x0EEE, 0x0888, 0x0EE0, 0x0E0E
        .word 0x00EE, 0x0444, 0x0246, 0x0642, 0x0462, 0x0AAA, 0x0222, 0x0CCC

tiles:
        | tile 1: colour 1 with a colour-4 border
        .long 0x44444444, 0x41111114, 0x41111114, 0x41111114
        .long 0x41111114, 0x41111114, 0x41111114, 0x44444444
        | tile 2: colour 2 diagonal stripes on colour 5
        .long 0x22555555, 0x52255555, 0x55225555, 0x55522555
        .long 0x55552255, 0x55555225, 0x55555522, 0x25555552
        | tiles 3-6: a 2x2 sprite, colour 3 ring on colour 6 (column-major order)
        .long 0x00033333, 0x00333333, 0x03366666, 0x33666666
        .long 0x33666666, 0x33666666, 0x33666666, 0x33666666
        .long 0x33666666, 0x33666666, 0x33666666, 0x33666666
        .long 0x33666666, 0x03366666, 0x00333333, 0x00033333
        .long 0x33333000, 0x33333300, 0x66666330, 0x66666633
        .long 0x66666633, 0x66666633, 0x66666633, 0x66666633
        .long 0x66666633, 0x66666633, 0x66666633, 0x66666633
        .long 0x66666633, 0x66666330, 0x33333300, 0x33333000
tiles_end:

        .even
z80_prog:
        .incbin "basic_z80.z80bin"
z80_prog_end:
        .even
