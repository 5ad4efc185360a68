| Reference listings of the race set-up: the graphics slot maps and the race
| palettes, the scanline tables, the race initialisation with the control
| layouts, the car parameters and the lateral limit constants, each at its
| guest address with its calls at their sites. $001B60 holds the pad port
| initialisation. The ROM tables the routines read are left to the fixtures.

        .equ RAM,       0xFF8408
        .equ TRACK_PTR, 0xFF241C
        .equ TWO_PLAYER, 0xFF189E
        .equ DEMO,      0xFF183A
        .equ FORCED,    0xFF183C
        .equ VRAM_CUR,  0xFF22F8
        .equ SLOTS,     0xFF2B36
        .equ PARTNERS,  0xFF8C7C
        .equ MAPS,      0xFF8CEC
        .equ PALETTES,  0xFF8BFE
        .equ P1,        0xFF18CA
        .equ P2,        0xFF1D22
        .equ SEG_COUNT, 0xFF16B4
        .equ LAP,       0xFF16B2
        .equ BUSREQ,    0xA11100
        .equ PAD1,      0xA10003
        .equ PAD2,      0xA10005
        .equ CTRL1,     0xA10009
        .equ CTRL2,     0xA1000B

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE SET-UP TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| d16(A3) of a work-RAM address
.macro clrw addr
        clr.w   (\addr-RAM)(a3)
.endm
.macro clrb addr
        clr.b   (\addr-RAM)(a3)
.endm
.macro clrl addr
        clr.l   (\addr-RAM)(a3)
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- pads

        .include "pad_setup_1b60.inc"

| ---------------------------------------------------------------- graphics slot maps

        at 0x2304
        lea     MAPS,a0
        move.w  #35,d0
1:      move.l  #0,(a0)+
        dbf     d0,1b
        movea.l (TRACK_PTR-RAM)(a3),a4
        movea.l 144(a4),a4
2:      cmpi.l  #0xFFFFFFFF,(a4)
        beq.s   3f
        move.l  (a4)+,d7
        move.l  (a4)+,d6
        move.l  d6,d0
        lea     (SLOTS-RAM)(a3),a0
        add.l   d0,d0
        add.l   d0,d0
        adda.l  d0,a0
        move.l  (a4),(a0)
        movea.l (a4)+,a2
        movea.l (a4)+,a1
        move.l  (a4)+,d4
        move.w  (VRAM_CUR-RAM)(a3),d1
        move.l  d3,(a2)+
        move.l  d4,(a2)+
        move.w  d1,(a2)+
        tst.l   d7
        beq.s   2b
        cmpi.l  #1,d7
        beq.s   2b
        lea     PARTNERS,a0
        move.b  d7,0(a0,d6.w)
        lea     PARTNERS,a0
        move.b  d6,0(a0,d7.w)
        bra.s   2b
3:      rts

| ---------------------------------------------------------------- race palettes

        at 0x23A6
palette_line:
        move.w  #7,d7
1:      move.l  (a1)+,(a2)+
        dbf     d7,1b
        rts

.macro copy_set
        lsl.w   #2,d1
        movea.l 0(a4,d1.w),a1
        move.w  (a1),(a2)
        move.w  2(a1),2(a2)
        move.w  4(a1),4(a2)
        move.w  6(a1),6(a2)
        lea     32(a2),a2
.endm

        at 0x23B2
        lea     PALETTES,a2
        movea.l (TRACK_PTR-RAM)(a3),a0
        movea.l 96(a0),a1
        nop
        bsr.s   palette_line
        movea.l 100(a0),a1
        nop
        bsr.s   palette_line
        movea.l 104(a0),a1
        nop
        bsr.s   palette_line
        movea.l 108(a0),a1
        nop
        bsr.s   palette_line
        lea     0x0E0690,a4
        btst    #3,3(a0)
        beq.s   1f
        lea     0x0E06F0,a4
1:      btst    #4,3(a0)
        beq.s   2f
        lea     0x0E0750,a4
2:      btst    #5,3(a0)
        beq.s   3f
        lea     0x0E07B0,a4
3:      btst    #6,3(a0)
        beq.s   4f
        lea     0x0E0810,a4
        move.b  #1,(0xFF2416-RAM)(a3)
4:      lea     0xFF8C00,a2
        move.l  136(a0),d0
        clr.w   d1
        clr.w   d2
        clr.w   d3
        clr.w   d4
        clr.w   d5
        rol.l   #8,d0
        move.b  (P1+668-RAM)(a3),d1
        tst.w   (DEMO-RAM)(a3)
        beq.s   5f
        move.b  d0,d1
5:      move.w  d1,d2
        copy_set
        clr.w   d1
        rol.l   #8,d0
        move.b  d0,d1
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   6f
        cmp.w   d2,d1
        bne.s   7f
        addq.w  #1,d1
        andi.w  #7,d1
        bra.s   7f
6:      tst.w   (DEMO-RAM)(a3)
        bne.s   7f
        move.b  (P2+668-RAM)(a3),d1
7:      move.w  d1,d3
        copy_set
        clr.w   d1
        rol.l   #8,d0
        move.b  d0,d1
8:      cmp.w   d2,d1
        beq.s   9f
        cmp.w   d3,d1
        bne.s   10f
9:      addq.w  #1,d1
        andi.w  #7,d1
        bra.s   8b
10:     move.w  d1,d4
        copy_set
        clr.w   d1
        rol.l   #8,d0
        move.b  d0,d1
11:     cmp.w   d2,d1
        beq.s   12f
        cmp.w   d3,d1
        beq.s   12f
        cmp.w   d4,d1
        bne.s   13f
12:     addq.w  #1,d1
        andi.w  #7,d1
        bra.s   11b
13:     copy_set
        rts

| ---------------------------------------------------------------- scanline tables

.macro store3 kind, value
        move.\kind \value,(a0)+
        move.\kind \value,(a1)+
        move.\kind \value,(a2)+
.endm

        at 0x7218
        lea     (0xFF44EA-RAM)(a3),a0
        move.w  #0x34F,d7
1:      clr.l   (a0)+
        dbf     d7,1b
        movea.l (TRACK_PTR-RAM)(a3),a0
        movea.l 128(a0),a4
        move.w  #209,d7
        lea     (0xFF44EA-RAM)(a3),a1
        move.l  a1,(0xFF231E-RAM)(a3)
        lea     (0xFF4B8A-RAM)(a3),a2
        move.l  a2,(0xFF231A-RAM)(a3)
        movea.l a1,a0
        move.w  #0x6F,d0
        move.w  #0x1AF,d1
2:      store3  w, d0
        store3  w, d1
        store3  l, #0x40000010
        subq.w  #1,d0
        subq.w  #1,d1
        dbf     d7,2b
        move.l  #0xFFFFFFFF,-(a0)
        move.l  #0xFFFFFFFF,-(a1)
        move.l  #0xFFFFFFFF,-(a2)
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   4f
        lea     (0xFF4822-RAM)(a3),a1
        lea     (0xFF4EC2-RAM)(a3),a2
        movea.l a1,a0
        move.l  #0x340,(0xFF22EA-RAM)(a3)
        move.w  #0xFFFF,d6
        move.w  #0x147,d1
        store3  w, d6
        store3  w, d1
        store3  l, #0xFFFFFFFE
        clr.w   d5
        subq.w  #1,d6
3:      tst.l   (a4)
        beq.s   4f
        store3  w, d5
        store3  w, d6
        move.l  (a4),(a0)+
        move.l  (a4),(a1)+
        move.l  (a4)+,(a2)+
        subq.w  #1,d6
        bra.s   3b
4:      move.l  a1,0xFF01E6
        lea     (0xFF44EA-RAM)(a3),a0
        suba.l  a0,a1
        move.l  a1,(0xFF2324-RAM)(a3)
        lea     (0xFF522A-RAM)(a3),a0
        move.l  a0,(0xFF2328-RAM)(a3)
        lea     (0xFF58CA-RAM)(a3),a0
        move.l  a0,(0xFF232C-RAM)(a3)
        lea     (0xFF44EA-RAM)(a3),a0
        lea     (0xFF522A-RAM)(a3),a1
        lea     (0xFF58CA-RAM)(a3),a2
        move.w  #0x1A7,d7
5:      move.l  (a0)+,d0
        move.l  d0,(a1)+
        move.l  d0,(a2)+
        dbf     d7,5b
        lea     (0xFF384A-RAM)(a3),a0
        move.w  #127,d7
        move.w  #0x0100,d0
        swap    d0
        move.w  #0x0100,d0
6:      move.l  d0,(a0)+
        move.l  d0,(a0)+
        dbf     d7,6b
        rts

| ---------------------------------------------------------------- race initialisation

| The body is longer than the cartridge's own (which reaches its call at
| $00793C in fewer bytes), so it lies out of line and jumps back to the call.
        at 0x754C
        jmp     (race_init).l


        at 0x793C
        bsr.w   0x797A
        rts

        at 0x797A
        jsr     (0x1B60).l
        lea     0x7942,a1
        .irp p, P1,P2
        move.w  (\p+764-RAM)(a3),d0
        mulu.w  #14,d0
        lea     0(a1,d0.w),a0
        .irp off, 232,234,228,230,238,236,240
        move.w  (a0)+,(\p+\off-RAM)(a3)
        .endr
        .endr
        rts

| ---------------------------------------------------------------- car parameters

        at 0x89BC
        clr.w   d0
        move.b  663(a4),d0
        move.w  d0,d1
        add.w   d1,d1
        lea     0x5B62,a0
        move.w  0(a0,d1.w),744(a4)
        clr.w   d1
        move.b  660(a4),d1
        move.w  d1,d2
        mulu.w  #8,d2
        lea     0x5B6A,a0
        adda.w  d2,a0
        move.l  (a0)+,704(a4)
        move.l  (a0)+,708(a4)
        clr.w   d3
        move.b  664(a4),d3
        move.w  d3,d4
        lsl.w   #4,d4
        move.w  d1,d2
        lsl.w   #2,d2
        add.w   d2,d4
        add.w   d0,d4
        lsl.w   #2,d4
        lea     0x5B8A,a0
        move.l  0(a0,d4.w),712(a4)
        add.w   d0,d0
        lea     0x8AA2,a0
        move.w  0(a0,d0.w),d0
        lsl.w   #3,d0
        move.w  d0,716(a4)
        add.w   d1,d1
        lea     0x8AAA,a0
        move.w  0(a0,d1.w),d1
        lsl.w   #4,d1
        add.w   d1,716(a4)
        clr.w   d0
        move.b  663(a4),d0
        lsl.w   #4,d0
        clr.w   d1
        move.b  660(a4),d1
        lsl.w   #2,d1
        add.w   d1,d0
        lea     0x5EEA,a0
        move.w  0(a0,d0.w),718(a4)
        move.w  2(a0,d0.w),720(a4)
        movea.l (TRACK_PTR-RAM)(a3),a0
        clr.w   d0
        move.b  662(a4),d0
        btst    #2,3(a0)
        beq.s   1f
        move.b  661(a4),d0
1:      movea.l 80(a0),a0
        mulu.w  #10,d0
        adda.w  d0,a0
        move.w  (a0)+,256(a4)
        move.w  (a0)+,254(a4)
        move.w  (a0)+,d0
        mulu.w  #0x2000,d0
        divu.w  #192,d0
        move.w  d0,252(a4)
        move.w  (a0)+,d0
        mulu.w  #0x2000,d0
        divu.w  #192,d0
        move.w  d0,250(a4)
        move.w  (a0)+,d0
        mulu.w  #0x7FFF,d0
        divu.w  #100,d0
        move.w  d0,258(a4)
        rts

| ---------------------------------------------------------------- lateral limit constants

        at 0x8B32
        move.w  #68,d0
        lsl.w   #2,d0
        ext.l   d0
        neg.l   d0
        subi.l  #32,d0
        move.l  d0,(0xFF2438-RAM)(a3)
        neg.w   d0
        move.l  d0,(0xFF2434-RAM)(a3)
        move.l  (0xFF2434-RAM)(a3),(0xFF2440-RAM)(a3)
        move.l  (0xFF2438-RAM)(a3),(0xFF243C-RAM)(a3)
        move.l  (0xFF2434-RAM)(a3),(0xFF2448-RAM)(a3)
        move.l  (0xFF2438-RAM)(a3),(0xFF2444-RAM)(a3)
        addi.l  #96,(0xFF2444-RAM)(a3)
        subi.l  #96,(0xFF2448-RAM)(a3)
        move.w  (0xFF16A2-RAM)(a3),d0
        lsl.w   #2,d0
        ext.l   d0
        neg.l   d0
        subi.l  #32,d0
        move.l  d0,(0xFF1690-RAM)(a3)
        neg.l   d0
        move.l  d0,(0xFF1694-RAM)(a3)
        subi.l  #88,d0
        addi.l  #16,d0
        neg.l   d0
        move.l  d0,(0xFF1698-RAM)(a3)
        clrw    0xFF23D4
        subi.l  #48,d0
        move.l  d0,(0xFF23D0-RAM)(a3)
        rts

| ---------------------------------------------------------------- race initialisation body

        at 0x10000
race_init:
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.l  76(a0),(0xFF1664-RAM)(a3)
        move.l  124(a0),d0
        move.l  d0,(0xFF0538-RAM)(a3)
        addi.l  #0x202,d0
        move.l  d0,d1
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        addi.l  #0x100,d1
1:      move.l  d1,(0xFF221A-RAM)(a3)
        addi.l  #0x200,d1
        move.l  d1,(0xFF221E-RAM)(a3)
        addi.l  #0x400,d0
        move.l  d0,(0xFF2222-RAM)(a3)
        addi.l  #0x100,d0
        move.l  d0,(0xFF2226-RAM)(a3)
        addi.l  #0x100,d0
        move.l  d0,(0xFF0650-RAM)(a3)
        addi.l  #0x1000,d0
        move.l  d0,(0xFF222A-RAM)(a3)
        addi.l  #0x200,d0
        move.l  d0,(0xFF222E-RAM)(a3)
        movea.l (0xFF221E-RAM)(a3),a0
        move.w  (a0),d0
        lsr.w   #4,d0
        move.w  d0,(0xFF2304-RAM)(a3)
        move.w  d0,(0xFF16AC-RAM)(a3)
        clrw    0xFF1738
        clrw    0xFF1894
        clrw    0xFF1890
        clrw    0xFF16A4
        clrw    0xFF17C0
        lea     0x55B8,a0
        lea     (0xFF1654-RAM)(a3),a1
        move.w  #7,d7
2:      move.w  (a0)+,(a1)+
        dbf     d7,2b
        lea     (0xFF2F4A-RAM)(a3),a0
        moveq   #0,d0
        moveq   #0,d1
3:      move.b  d1,(a0)+
        addq.w  #1,d0
        addq.w  #1,d1
        cmp.w   (SEG_COUNT-RAM)(a3),d1
        bne.s   4f
        clr.w   d1
4:      cmpi.w  #0x900,d0
        bne.s   3b
        moveq   #0,d0
        moveq   #0,d1
        moveq   #-1,d2
        lea     (P1-RAM)(a3),a4
        move.l  d2,206(a4)
        move.w  d2,202(a4)
        .irp off, 212,214,216,204,200,186,188,52,54,56,38,14,20,18,16,22,190,194,28,196,36,42,32,34,162,26,248
        move.w  d0,\off(a4)
        .endr
        lea     (P2-RAM)(a3),a4
        move.l  #0xFFFFFFFF,206(a4)
        move.w  d2,202(a4)
        .irp off, 212,214,216,204,200,186,188,52,54,56,38,14,20,18,16,22,190,194,28,196,36,42,32,34,162,248,26
        move.w  d0,\off(a4)
        .endr
        moveq   #19,d0
        lea     (0xFF16CA-RAM)(a3),a0
5:      clr.w   (a0)+
        dbf     d0,5b
        clrl    0xFF16F2
        clrl    0xFF23B8
        clrw    0xFF16C8
        clrw    0xFF16C6
        move.w  #2,(0xFF1842-RAM)(a3)
        move.w  (SEG_COUNT-RAM)(a3),d0
        move.w  (LAP-RAM)(a3),d1
        addq.w  #1,d1
        mulu.w  d1,d0
        swap    d0
        clr.w   d0
        move.l  d0,(0xFF1872-RAM)(a3)
        clrw    0xFF16A4
        clrw    0xFF1738
        clrw    0xFF1894
        clrw    0xFF1890
        move.b  #12,(0xFF23C1-RAM)(a3)
        move.w  #0xFF06,(0xFF1866-RAM)(a3)
        tst.w   (FORCED-RAM)(a3)
        beq.s   6f
        move.w  #0x0064,(0xFF1866-RAM)(a3)
        move.b  #0xFF,(0xFF23C1-RAM)(a3)
6:      .irp a, 0xFF17B4,0xFF17B8,0xFF17B6,0xFF17BA,0xFF2308,0xFF230A
        move.w  #0xFFFF,(\a-RAM)(a3)
        .endr
        clrw    P1+242
        clrw    P2+242
        clr.l   d0
        move.w  #167,d7
        lea     0xFF874E,a0
7:      move.w  d0,(a0)+
        dbf     d7,7b
        move.w  d0,(0xFF238E-RAM)(a3)
        move.w  d0,(0xFF2392-RAM)(a3)
        clr.w   0xFF88AE
        .irp a, 0xFF233C,0xFF2342,0xFF23A6,0xFF23AC,0xFF2350,0xFF235C,0xFF168E,0xFF233A
        clrw    \a
        .endr
        .irp a, P1+722,P2+722,P1+728,P2+728,P1+730,P2+730
        clrw    \a
        .endr
        move.b  #0xFF,(P1+726-RAM)(a3)
        move.b  #0xFF,(P2+726-RAM)(a3)
        move.w  #0xFFFF,(0xFF2380-RAM)(a3)
        move.w  #0xFFFF,(0xFF2382-RAM)(a3)
        .irp a, 0xFF238C,0xFF2386,0xFF2384,0xFF2388,0xFF238A
        clrw    \a
        .endr
        move.b  #6,d0
        move.b  d0,(P1+724-RAM)(a3)
        move.b  d0,(P2+724-RAM)(a3)
        clrw    0xFF23B4
        clrb    P1+742
        clrb    P2+742
        clrb    P1+732
        clrb    P2+732
        .irp a, P1+734,P2+734,P1+182,P2+182,P1+748,P2+748,P1+750,P2+750,0xFF23F2,0xFF2330
        clrw    \a
        .endr
        move.w  #0xFFFF,d0
        .irp a, 0xFF9752,0xFF9753,0xFF9754,0xFF9BAA,0xFF9BAB,0xFF9BAC
        move.b  d0,\a
        .endr
        clrb    P1+659
        clrb    P2+659
        clrb    P1+670
        clrb    P1+671
        clrw    P1+672
        clrb    P1+674
        clrb    P1+675
        clrb    P2+670
        clrb    P2+671
        clrw    P2+672
        clrb    P2+674
        clrb    P2+675
        clrl    P1+264
        clrl    P2+264
        move.l  #0xFFFFFFFF,(P1+268-RAM)(a3)
        move.l  #0xFFFFFFFF,(P2+268-RAM)(a3)
        clrl    P1+260
        clrl    P2+260
        clrb    P1+743
        clrb    P2+743
        clrw    P1+746
        clrw    P2+746
        move.b  #0,(0xFF23C3-RAM)(a3)
        move.b  #0,(0xFF23C4-RAM)(a3)
        clrw    0xFF2336
        clrw    0xFF2332
        clrw    0xFF2334
        move.w  #0xFFFF,(0xFF2338-RAM)(a3)
        move.w  #1,(0xFF241A-RAM)(a3)
        clrw    0xFF2312
        move.b  #0,(0xFF2418-RAM)(a3)
        move.b  #0,(0xFF2419-RAM)(a3)
        clrw    P1+50
        clrw    P2+50
        clrb    0xFF2416
        .irp a, 0xFF2406,0xFF2408,0xFF240A,0xFF240C,0xFF2426,P1+756,P2+756,P1+758,P2+758
        clrw    \a
        .endr
        movea.l (TRACK_PTR-RAM)(a3),a0
        btst    #0,4(a0)
        sne     (0xFF2415-RAM)(a3)
        jmp     (0x793C).l
