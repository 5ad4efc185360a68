| Hanging test cartridge: the vertical-interrupt handler never returns.
| The main loop at $000300 counts at $FF0012; the handler at $000340 calls
| the routine at $000360, which spins without a memory access, so the game
| never yields again (the instruction watchdog's case) with the handler's
| return address on the stack. The addresses are fixed for the symbol list
| beside it (tests/runner/data/hang_annotations.csv).

        .equ VDP_CTRL,   0xC00004
        .equ LOOP_COUNT, 0xFF0012

        .include "cart.inc"

        .text
        cart_vectors reset, trap_loop, trap_loop, vint_spin
        cart_header "HANG TEST CARTRIDGE"

        .org 0x200
reset:
        move.w  #0x2700, sr
        move.w  #0x8004, VDP_CTRL       | 0: no horizontal interrupts
        move.w  #0x8164, VDP_CTRL       | 1: display on, vertical interrupts on
        move.w  #0x2000, sr             | interrupts on
        bra.w   idle_loop

        .org 0x300
idle_loop:
        addq.w  #1, LOOP_COUNT
        bra.s   idle_loop

        .org 0x340
vint_spin:
        bsr.s   spin_forever
        rte

        .org 0x360
spin_forever:
        bra.s   spin_forever

trap_loop:
        bra.s   trap_loop
