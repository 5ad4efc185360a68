| Reference routines for the translated-routine helper layer.
| Each routine sits at a fixed address; the guest bench runs it on the
| interpreter and compares it with its hand translation (func_<address>).

        .equ VDP_DATA, 0xC00000
        .equ VDP_CTRL, 0xC00004
        .equ PSG,      0xC00011
        .equ YM_A0,    0xA04000
        .equ YM_D0,    0xA04001
        .equ FLAG,     0xFF0100

        .include "cart.inc"

        .text
        cart_vectors reset, reset
        cart_header "GLUE ROUTINES TEST CARTRIDGE"

        .org 0x200
reset:  bra.s   reset

| $001000 sum of d1+1 words at (a0)+ into d0
        .org 0x1000
r_sum:  moveq   #0,d0
1:      add.w   (a0)+,d0
        dbra    d1,1b
        rts

| $001100 copy d1+1 longs from (a0)+ to (a1)+
        .org 0x1100
r_copy: move.l  (a0)+,(a1)+
        dbra    d1,r_copy
        rts

| $001200 shifts and rotates
        .org 0x1200
r_shift:
        lsl.w   #3,d0
        asr.l   d1,d2
        rol.b   #1,d3
        lsr.l   #8,d4
        ror.w   d1,d5
        asl.w   #2,d6
        rts

| $001300 multiply and divide (d4 is non-zero)
        .org 0x1300
r_muldiv:
        mulu.w  d1,d0
        divu.w  #10,d0
        muls.w  d2,d3
        divs.w  d4,d5
        rts

| $001400 bit operations
        .org 0x1400
r_bits: btst    #3,d0
        sne     d1
        bset    #5,(a0)
        bclr    d2,d3
        bchg    #0,1(a0)
        rts

| $001500 signed compare: d2 = -1, 0 or 1 for d0.w <, =, > d1.w
        .org 0x1500
r_cmp:  cmp.w   d1,d0
        blt.s   1f
        bgt.s   2f
        moveq   #0,d2
        rts
1:      moveq   #-1,d2
        rts
2:      moveq   #1,d2
        rts

| $001600 movem save/restore around a computation, word loads sign-extend
        .org 0x1600
r_movem:
        movem.l d2-d4/a2,-(sp)
        moveq   #9,d2
        move.l  d2,d3
        add.l   d3,d0
        movem.w (a0),d5-d6
        movem.l (sp)+,d2-d4/a2
        rts

| $001700 ext, swap, neg, not, clr, tst
        .org 0x1700
r_unary:
        ext.w   d0
        ext.l   d1
        swap    d2
        neg.l   d3
        not.b   d4
        clr.w   d5
        tst.l   d6
        rts

| $001800 64-bit add and subtract: d0:d1 += d2:d3, d4:d5 -= d6:d7
        .org 0x1800
r_wide: add.l   d3,d1
        addx.l  d2,d0
        sub.l   d7,d5
        subx.l  d6,d4
        rts

| $001900 JSR through a table of routines, index in d0
        .org 0x1900
r_jsrtab:
        move.w  d0,d1
        lsl.w   #2,d1
        lea     0x1940,a0
        move.l  0(a0,d1.w),a1
        jsr     (a1)
        addq.w  #1,d7
        rts
        .org 0x1940
        .long   r_inc, r_dbl
        .org 0x1980
r_inc:  addq.l  #1,d2
        rts
        .org 0x19A0
r_dbl:  add.l   d2,d2
        rts

| $001A00 a callee that drops its caller's return address
        .org 0x1A00
r_outer:
        bsr.w   r_mid
        move.w  #0x1111,d6
        rts
        .org 0x1A20
r_mid:  moveq   #1,d5
        bsr.w   r_drop
        move.w  #0x2222,d6
        rts
        .org 0x1A40
r_drop: addq.l  #4,sp
        moveq   #7,d4
        rts

| $001B00 interrupt handler ending in RTE after two tail continuations
        .org 0x1B00
r_h1:   addq.w  #1,d0
        bra.w   r_h2
        .org 0x1B40
r_h2:   addq.w  #2,d0
        jmp     (a1)
        .org 0x1B80
r_h3:   addq.w  #4,d0
        move.w  d0,0xFF0120
        rte

| $001C00 a hook site at the routine's first instruction
        .org 0x1C00
r_hooked:
        move.w  #0x7777,d0
        move.w  d0,0xFF0130
        rts

| $001D00 wait for a RAM flag, then clear it
        .org 0x1D00
r_wait: tst.b   FLAG
        beq.s   r_wait
        clr.b   FLAG
        addq.w  #1,d0
        rts

| $001E00 returns into an address it pushed itself
        .org 0x1E00
r_pea:  pea     0x1E40
        moveq   #3,d0
        rts
        .org 0x1E40
r_peat: addq.w  #1,d0
        rts

| $001F00 computed jump through a table, index in d0
        .org 0x1F00
r_jmptab:
        lsl.w   #2,d0
        lea     0x1F20,a0
        move.l  0(a0,d0.w),a0
        jmp     (a0)
        .org 0x1F20
        .long   r_case0, r_case1
        .org 0x1F40
r_case0:
        moveq   #10,d1
        rts
        .org 0x1F60
r_case1:
        moveq   #20,d1
        rts

| $002000 VDP register, address and data writes
        .org 0x2000
r_vdp:  move.w  #0x8F02,VDP_CTRL
        move.l  #0x40200000,VDP_CTRL
        move.w  #0x1234,VDP_DATA
        move.w  d0,VDP_DATA
        rts

| $002100 PSG and YM2612 writes
        .org 0x2100
r_chips:
        move.b  #0x9F,PSG
        move.b  #0x22,YM_A0
        move.b  d0,YM_D0
        rts

| $002200 Scc after an unsigned compare
        .org 0x2200
r_scc:  cmp.l   d1,d0
        shi     d2
        scs     d3
        seq     d4
        rts

| $002300 clear 8 longs from $FF0200 and mark the end
        .org 0x2300
r_fill: lea     0xFF0200,a0
        moveq   #7,d0
1:      clr.l   (a0)+
        dbra    d0,1b
        move.w  #0xFFFF,(a0)
        rts

| $002400 local frame with LINK/UNLK
        .org 0x2400
r_link: link    a6,#-8
        move.l  d0,-4(a6)
        move.l  -4(a6),d1
        add.l   d1,d1
        unlk    a6
        rts

| $002500 direct call of a subroutine, then use its result
        .org 0x2500
r_bsr:  bsr.w   r_sub
        add.w   d0,d1
        rts
        .org 0x2540
r_sub:  addq.w  #5,d0
        rts

| $002600 a run of register-only instructions
        .org 0x2600
r_span: moveq   #5,d0
        add.l   d0,d0
        lsl.l   #2,d0
        move.l  d0,d1
        rts

| $002700 two callers unwound by a routine that drops two return addresses
        .org 0x2700
r_top:  bsr.w   r_l1
        move.w  #0x3333,d6
        rts
        .org 0x2720
r_l1:   bsr.w   r_l2
        move.w  #0x4444,d6
        rts
        .org 0x2740
r_l2:   bsr.w   r_drop2
        move.w  #0x5555,d6
        rts
        .org 0x2760
r_drop2:
        addq.l  #8,sp
        rts

| $002800 signed divide with a negative dividend, asr of a negative value
        .org 0x2800
r_sdiv: divs.w  d1,d0
        asr.w   #3,d2
        asl.b   #1,d3
        rts
