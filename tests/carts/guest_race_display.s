| Reference listings of the race display uploads: the race-screen VDP mode
| ($002520: 19 register words, 15 shadow stores, NOPs for the others), the
| race VBlank colour step ($005218: the player colour words into CRAM colour
| 26 and, with two players, the four scanline tables) and the race palette
| fade step ($00673C: one colour word one level per component toward a
| target), each at its guest address.

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ HINT_TABLE, 0xFF231E
        .equ LINE_TABLE, 0xFF231A
        .equ TABLE4,     0xFF232C
        .equ TABLE3,     0xFF2328
        .equ SPLIT,      0xFF22EA

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE DISPLAY TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- race-screen VDP mode

        at 0x2520
        move.w  #0x2700,sr
        move.w  #0x8014,4(a6)
        move.w  #0x8014,0xFF0106
        move.w  #0x8124,4(a6)
        move.w  #0x8124,0xFF0108
        move.w  #0x8230,4(a6)
        move.w  #0x8230,0xFF010A
        move.w  #0x8300,4(a6)
        move.w  #0x8300,0xFF010C
        move.w  #0x8407,4(a6)
        move.w  #0x8407,0xFF010E
        move.w  #0x855F,4(a6)
        move.w  #0x855F,0xFF0110
        move.w  #0x8600,4(a6)
        nop
        nop
        nop
        move.w  #0x8700,4(a6)
        move.w  #0x8700,0xFF0114
        move.w  #0x8800,4(a6)
        nop
        nop
        nop
        move.w  #0x8900,4(a6)
        nop
        nop
        nop
        move.w  #0x8A00,4(a6)
        move.w  #0x8A00,0xFF011A
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,0xFF011C
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,0xFF011E
        move.w  #0x8D2E,4(a6)
        move.w  #0x8D2E,0xFF0120
        move.w  #0x8E00,4(a6)
        nop
        nop
        nop
        move.w  #0x8F02,4(a6)
        move.w  #0x8F02,0xFF0124
        move.w  #0x9011,4(a6)
        move.w  #0x9011,0xFF0126
        move.w  #0x9100,4(a6)
        move.w  #0x9100,0xFF0128
        move.w  #0x9201,4(a6)
        move.w  #0x9201,0xFF012A
        rts

| ---------------------------------------------------------------- colour step

        at 0x5218
        move.w  0xFF017A,d0
        move.l  #0xC0340000,4(a6)
        move.w  d0,(a6)
        move.w  d0,(P1+740-RAM)(a3)
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   9f
        move.w  0xFF017C,d0
        movea.l (HINT_TABLE-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (LINE_TABLE-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (TABLE4-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (TABLE3-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        move.w  d0,(P2+740-RAM)(a3)
9:      rts

| ---------------------------------------------------------------- palette fade step

        at 0x673C
        andi.w  #0x0EEE,d4
        andi.w  #0x0EEE,d5
        cmp.w   d4,d5
        beq.s   9f
        move.w  d4,d6
        andi.w  #0x0E00,d4              | blue
        move.w  d4,d0
        move.w  d5,d2
        andi.w  #0x0E00,d2
        cmp.w   d2,d4
        beq.s   2f
        bmi.s   1f
        subi.w  #0x0200,d0
        bra.s   2f
1:      addi.w  #0x0200,d0
2:      move.w  d5,d2                   | green
        andi.w  #0x00E0,d2
        move.w  d6,d4
        andi.w  #0x00E0,d4
        or.w    d4,d0
        cmp.w   d2,d4
        beq.s   4f
        bmi.s   3f
        subi.w  #0x0020,d0
        bra.s   4f
3:      addi.w  #0x0020,d0
4:      move.w  d5,d2                   | red
        andi.w  #0x000E,d2
        move.w  d6,d4
        andi.w  #0x000E,d4
        or.w    d4,d0
        cmp.w   d2,d4
        beq.s   6f
        bmi.s   5f
        subq.w  #2,d0
        bra.s   6f
5:      addq.w  #2,d0
6:      move.w  d0,d4
9:      rts
