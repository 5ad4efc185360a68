| Reference listings of the race field: the starting grid and its random
| steps, the colour-flash trigger, the exception entry that takes a grid step,
| the race random step, the finish step, the car-order table, the race
| positions with their position event, and the track-object runner with its
| two handlers; each at its guest address with its calls at their sites.
| The system random step at $004430 is the boot listing's. Stand-ins: the
| sound requests ($0250E2, $025114) and the banner's message start ($0102DC)
| return at once. Fixture tables: 20 start positions at $005778, 20 lateral
| words at $005750 and the four position-message codes at $00E3F4.

        .equ RAM,         0xFF8408
        .equ SEGS,        0xFF16B4
        .equ TWO_PLAYER,  0xFF189E
        .equ DEMO,        0xFF183A
        .equ P1,          0xFF18CA
        .equ P2,          0xFF1D22
        .equ TRACK,       0xFF241C
        .equ LATERAL_PTR, 0xFF166C
        .equ RING_BACK,   0xFF217A
        .equ CAR_COUNT,   0xFF217E
        .equ CAR_LAST,    0xFF2180
        .equ SLOTS,       0xFF1876
        .equ TAGS,        0xFF17D6
        .equ CARS,        0xFF053C
        .equ CAR_VIEW,    0xFF0478
        .equ GRID_RNG,    0xFF16AA
        .equ RNG16,       0xFF239E
        .equ RACE_RNG,    0xFF23A0
        .equ FLASH,       0xFF2312
        .equ FLASH_MASK,  0xFF2314
        .equ FINISH_POS,  0xFF1872
        .equ TIMES,       0xFF16CA
        .equ FINISHERS,   0xFF16C6
        .equ CARS_DONE,   0xFF16C8
        .equ CLOCK,       0xFF23B8
        .equ BONUS,       0xFF186A
        .equ PAL,         0xFF186C
        .equ LOOKUP,      0xFF2F4A
        .equ SEGMENTS,    0xFF6422
        .equ OBJ_COUNT,   0xFF2734
        .equ OBJECTS,     0xFF2736

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE FIELD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a call site or routine that must stand at its address: a symbol
| expect_ADDR, checked against ADDR by the tests
.macro expect addr
expect_\addr:
.endm
.macro ret_at addr
        at \addr
        rts
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- system random step

        at 0x4430
        movem.w d1-d2,-(sp)
        move.w  (RNG16-RAM)(a3),d0
        move.w  d0,d1
        lsl.w   #4,d0
        move.w  d0,d2
        lsl.w   #1,d0
        sub.w   d1,d2
        add.w   d2,d0
        lsl.w   #3,d0
        add.w   d1,d0
        lsl.w   #2,d0
        add.w   d1,d0
        addi.w  #41,d0
        move.w  d0,(RNG16-RAM)(a3)
        movem.w (sp)+,d1-d2
        rts

| ---------------------------------------------------------------- race random step

        .include "race_rng_445a.inc"

| ---------------------------------------------------------------- exception entry: one grid step

        at 0x4704
        movem.l d0-d7/a0-a4,-(sp)
        expect  0x4708
        jsr     (0x008AD2).l
        movem.l (sp)+,d0-d7/a0-a4
        rte

| ---------------------------------------------------------------- fixture tables of the grid

        at 0x5750
grid_lateral:
        .word   -152, 152, -136, 136, -120, 120, -104, 104, -88, 88
        .word   -72, 72, -56, 56, -40, 40, -24, 24, -8, 8
        at 0x5778
        .long   0x00000000, 0x00008000, 0x00010000, 0x00018000, 0x00020000
        .long   0x00028000, 0x00030000, 0x00038000, 0x00040000, 0x00048000
        .long   0x00050000, 0x00058000, 0x00060000, 0x00068000, 0x00070000
        .long   0x00078000, 0x00080000, 0x00088000, 0x00090000, 0x00098000

| ---------------------------------------------------------------- starting grid

        at 0x7336
        tst.w   (DEMO-RAM)(a3)
        beq.s   1f
        move.w  #1,(P1+210).l
        move.w  #2,(P2+210).l
1:      moveq   #20,d0
        sub.w   (P1+210).l,d0
        move.w  d0,(P1+210).l
        moveq   #20,d0
        sub.w   (P2+210).l,d0
        moveq   #17,d2
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   2f
        moveq   #-1,d0
        moveq   #18,d2
2:      move.w  d0,(P2+210).l
        move.w  d2,(CAR_COUNT-RAM)(a3)
        mulu.w  #12,d2
        move.w  d2,(CAR_LAST-RAM)(a3)
        move.w  #20,(SLOTS-RAM)(a3)
        clr.w   (TAGS-RAM)(a3)
        move.w  #1,(TAGS+2-RAM)(a3)
        clr.l   (P1).l
        clr.l   (P2).l
        lea     (0x57C8).l,a0
        movea.l (LATERAL_PTR).l,a1
        lea     40(a1),a1
        lea     (CARS-RAM)(a3),a2
        movea.l (TRACK).l,a4
        moveq   #0,d3
3:      move.l  -(a0),d5
        move.w  -(a1),d6
        subi.l  #0x00140000,d5
        swap    d5
        add.w   (SEGS-RAM)(a3),d5
        swap    d5
        cmp.w   (P1+210).l,d3
        beq.w   17f
        cmp.w   (P2+210).l,d3
        beq.w   18f
        move.l  d5,(a2)+
        move.w  d6,(a2)+
        clr.w   (a2)+
        expect  0x73E4
        bsr.w   0x8AD2
        andi.w  #0x07FF,d0
        subi.w  #0x0400,d0
        btst    #3,4(a4)
        beq.s   6f
        cmpi.w  #0x0100,d0
        bge.s   6f
        move.w  d0,-(sp)
        expect  0x7400
        bsr.w   0x8AD2
        andi.w  #0x00FF,d0
        addi.w  #0x0080,d0
        add.w   (sp)+,d0
6:      move.w  d0,(a2)+
7:
        expect  0x7410
        bsr.w   0x8AD2
        andi.w  #7,d0
        cmpi.w  #5,d0
        bcc.s   7b
        cmpi.w  #2,d0
        beq.s   7b
        subq.w  #2,d0
        move.w  d0,(a2)+
8:      addq.w  #1,d3
        cmp.w   (SLOTS-RAM)(a3),d3
        bne.s   3b
        bra.s   19f
17:     move.l  d5,(P1).l
        move.w  d6,(P1+4).l
        bra.s   8b
18:     move.l  d5,(P2).l
        move.w  d6,(P2+4).l
        bra.s   8b
19:     move.w  (SEGS-RAM)(a3),d0
        subi.w  #16,d0
        swap    d0
        clr.w   d0
        move.l  d0,(RING_BACK-RAM)(a3)
        addq.w  #1,(P1+210).l
        addq.w  #1,(P2+210).l
        tst.w   (DEMO-RAM)(a3)
        beq.w   10f
        expect  0x7472
        jsr     (0x004430).l
        andi.w  #0x1F,d0
        move.w  (SEGS-RAM)(a3),d1
        lsr.w   #1,d1
        add.w   d1,d0
        sub.w   d0,(P1).l
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   9f
        sub.w   d0,(P2).l
9:      lea     (CARS-RAM)(a3),a0
        move.w  (CAR_COUNT-RAM)(a3),d7
11:     sub.w   d0,(a0)
        lea     12(a0),a0
        dbra    d7,11b
10:     move.l  (P1).l,d0
        ori.l   #0x3FFF,d0
        move.l  d0,(P1+62).l
        move.l  (P2).l,d0
        ori.l   #0x3FFF,d0
        move.l  d0,(P2+62).l
        tst.w   (DEMO-RAM)(a3)
        bne.s   12f
        move.l  (0x5778).w,d0
        swap    d0
        add.w   (SEGS-RAM)(a3),d0
        subi.w  #20,d0
        swap    d0
        subi.l  #400000,d0
        move.l  d0,(P1+8).l
        move.l  d0,(P2+8).l
        bra.s   13f
12:     move.l  (P1).l,(P1+8).l
        move.l  (P2).l,(P2+8).l
13:     move.w  (P1+4).l,(P1+12).l
        move.w  (P2+4).l,(P2+12).l
        lea     (CAR_VIEW+6-RAM)(a3),a0
        move.w  (CAR_COUNT-RAM)(a3),d7
14:     tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   15f
        moveq   #2,d2
        expect  0x752E
        bsr.w   0x8AC4
        addq.w  #2,d2
        move.w  d2,(a0)
        bra.s   16f
15:     moveq   #3,d2
        expect  0x753A
        bsr.w   0x8AC4
        addq.w  #1,d2
        move.w  d2,(a0)
16:     lea     8(a0),a0
        dbra    d7,14b
        rts
        expect  0x754C

| ---------------------------------------------------------------- colour-flash trigger

        at 0x887C
        tst.w   (FLASH-RAM)(a3)
        bne.w   1f
        expect  0x8884
        jsr     (0x004430).l
        move.w  (FLASH_MASK-RAM)(a3),d1
        and.w   d0,d1
        bne.s   1f
        andi.w  #0x1F,d0
        addi.w  #15,d0
        move.w  d0,(FLASH-RAM)(a3)
1:      rts

| ---------------------------------------------------------------- grid random steps

        at 0x8AC4
        bsr.w   0x8AD2
        mulu.w  d0,d2
        swap    d2
        rts

        at 0x8AD2
        move.w  (GRID_RNG-RAM)(a3),d0
        mulu.w  #1509,d0
        addi.l  #41,d0
        move.w  d0,(GRID_RNG-RAM)(a3)
        rts
        expect  0x8AE6

| ---------------------------------------------------------------- car-order table

        at 0xD98A
        lea     (CARS-RAM)(a3),a0
        lea     (SEGMENTS-RAM)(a3),a1
        lea     (LOOKUP-RAM)(a3),a2
        move.w  (CAR_COUNT-RAM)(a3),d7
1:      move.l  (a0),d0
        move.w  4(a0),d1
        move.w  6(a0),d2
        move.w  8(a0),d3
        move.w  10(a0),d4
        | speed toward the target
        move.w  d3,d5
        add.w   (BONUS-RAM)(a3),d5
        move.w  d5,d6
        sub.w   d2,d6
        lsr.w   #7,d6
        add.w   d6,d2
        addq.w  #1,d2
        cmp.w   d2,d5
        bcc.s   2f
        move.w  d5,d2
        | drift inside the segment's bounds
2:      move.l  d0,d6
        swap    d6
        moveq   #0,d5
        move.b  0(a2,d6.w),d5
        lsl.w   #4,d5
        move.b  15(a1,d5.w),d6
        ext.w   d6
        lsl.w   #4,d6
        move.b  14(a1,d5.w),d5
        ext.w   d5
        lsl.w   #4,d5
        cmp.w   d6,d1
        bpl.s   4f
        cmp.w   d5,d1
        bpl.s   3f
        addq.w  #4,d1
        tst.w   d4
        bpl.s   5f
        neg.w   d4
        bra.s   5f
3:      add.w   d4,d1
        bra.s   5f
4:      subq.w  #4,d1
        tst.w   d4
        bmi.s   5f
        neg.w   d4
        | advance
5:      move.w  d2,d5
        tst.w   (PAL-RAM)(a3)
        bne.s   6f
        mulu.w  #0xD555,d5
        swap    d5
6:      ext.l   d5
        add.l   d5,d0
        | held behind the car above (entry 0: behind the last one)
        moveq   #-12,d6
        cmp.w   (CAR_COUNT-RAM)(a3),d7
        bne.s   7f
        move.w  (CAR_LAST-RAM)(a3),d6
        move.l  0(a0,d6.w),d5
        add.l   (RING_BACK-RAM)(a3),d5
        bra.s   8f
7:      move.l  0(a0,d6.w),d5
        subi.l  #0x4000,d5
8:      cmp.l   d0,d5
        bcc.s   9f
        move.l  d5,d0
        move.w  6(a0,d6.w),d5
        move.w  d2,6(a0,d6.w)
        move.w  d5,d2
        move.w  d3,d5
        swap    d5
        move.w  d4,d5
        move.l  8(a0,d6.w),d3
        move.l  d5,8(a0,d6.w)
        move.w  d3,d4
        swap    d3
9:      move.l  d0,(a0)+
        move.w  d1,(a0)+
        move.w  d2,(a0)+
        move.w  d3,(a0)+
        move.w  d4,(a0)+
        dbra    d7,1b
        rts

| ---------------------------------------------------------------- finish step

        at 0xE22C
        lea     (P1).l,a2
        lea     (P2).l,a4
        move.w  (FINISHERS-RAM)(a3),d3
        lea     (TIMES).l,a1
        move.w  d3,d2
        add.w   d2,d2
        adda.w  d2,a1
        move.w  (CARS_DONE-RAM)(a3),d1
        lea     (CARS-RAM)(a3),a0
        move.w  d1,d2
        mulu.w  #12,d2
        adda.w  d2,a0
        move.l  (FINISH_POS-RAM)(a3),d0
        cmpi.w  #11,210(a2)
        bcc.s   2f
        move.l  d0,d4
        sub.l   (a2),d4
        bpl.s   2f
        tst.w   26(a2)
        beq.s   1f
        tst.l   206(a2)
        bne.s   2f
        move.l  #1,206(a2)
1:      move.w  #2,26(a2)
        addq.w  #1,d3
        move.w  (CLOCK-RAM)(a3),(a1)+
        addq.w  #1,(CLOCK-RAM)(a3)
        move.w  d0,-(sp)
        move.w  #0x29,d0
        expect  0xE294
        jsr     (0x025114).l
        move.w  (sp)+,d0
        tst.w   200(a2)
        bne.s   2f
        move.w  #1,200(a2)
2:      tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   4f
        cmpi.w  #11,210(a4)
        bcc.s   4f
        move.l  d0,d4
        sub.l   (a4),d4
        bpl.s   4f
        tst.w   26(a4)
        beq.s   3f
        tst.l   206(a4)
        bne.s   4f
        move.l  #1,206(a4)
3:      move.w  #2,26(a4)
        addq.w  #1,d3
        move.w  (CLOCK-RAM)(a3),(a1)+
        addq.w  #1,(CLOCK-RAM)(a3)
        move.w  d0,-(sp)
        move.w  #0x29,d0
        expect  0xE2E8
        jsr     (0x025114).l
        move.w  (sp)+,d0
        tst.w   200(a4)
        bne.s   4f
        move.w  #1,200(a4)
4:      move.w  (CAR_COUNT-RAM)(a3),d2
        addq.w  #1,d2
5:      cmp.w   d2,d1
        beq.s   6f
        move.l  d0,d4
        sub.l   (a0)+,d4
        bpl.s   6f
        move.w  (CLOCK-RAM)(a3),(a1)+
        addq.w  #1,(CLOCK-RAM)(a3)
        addq.w  #1,d1
        addq.w  #1,d3
        addq.l  #8,a0
        bra.s   5b
6:      move.w  d1,(CARS_DONE-RAM)(a3)
        move.w  d3,(FINISHERS-RAM)(a3)
        cmpi.w  #10,d3
        bcs.s   7f
        cmpi.w  #11,210(a2)
        bcs.s   8f
        move.w  #1,26(a2)
8:      cmpi.w  #11,210(a4)
        bcs.s   7f
        move.w  #1,26(a4)
7:      rts
        expect  0xE348

| ---------------------------------------------------------------- race positions

        at 0xE348
        tst.l   (P1+206-RAM)(a3)
        beq.s   1f
        tst.w   (P1+26-RAM)(a3)
        bne.s   2f
1:      move.l  (P1-RAM)(a3),d0
        move.l  (P2-RAM)(a3),d1
        expect  0xE35C
        bsr.w   0xE3F8
        move.w  (P1+210-RAM)(a3),d0
        move.w  d4,(P1+210-RAM)(a3)
        lea     (P1-RAM)(a3),a4
        sub.w   d4,d0
        beq.s   2f
        expect  0xE370
        bsr.s   0xE3A6
2:      tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   9f
        tst.l   (P2+206-RAM)(a3)
        beq.s   3f
        tst.w   (P2+26-RAM)(a3)
        bne.s   9f
3:      lea     (P2-RAM)(a3),a4
        move.l  (a4),d0
        move.l  (P1-RAM)(a3),d1
        expect  0xE38E
        bsr.w   0xE3F8
        move.w  210(a4),d0
        move.w  d4,210(a4)
        sub.w   d4,d0
        beq.w   9f
        expect  0xE3A0
        bsr.w   0xE3A6
9:      rts

| position event of the player at A4
        expect  0xE3A6
        move.w  #0x29,d0
        move.l  a4,-(sp)
        expect  0xE3AC
        jsr     (0x0250E2).l
        movem.l (sp)+,a4
1:
        expect  0xE3B6
        jsr     (0x445A).w
        bmi.s   3f
        btst    #5,d0
        bne.s   3f
        btst    #6,d0
        bne.s   3f
        andi.w  #3,d0
        move.b  position_messages(pc,d0.w),d0
        cmp.b   657(a4),d0
        beq.s   1b
        move.w  #2,d1
        expect  0xE3DA
        jsr     (0x0102DC).l
        tst.w   d0
        beq.s   2f
        move.b  d0,657(a4)
2:      rts
3:      move.w  #0xFFFF,d0
        clr.w   d1
        bra.w   0x0102DC
        expect  0xE3F4
position_messages:
        .byte   3, 5, 2, 7

| position count: 1 + the cars strictly ahead of D0 (and the other player at D1)
        expect  0xE3F8
        moveq   #1,d4
        lea     (CARS-RAM)(a3),a0
        move.w  (CAR_COUNT-RAM)(a3),d7
1:      cmp.l   (a0),d0
        bcc.s   2f
        addq.w  #1,d4
2:      lea     12(a0),a0
        dbra    d7,1b
        cmp.l   d1,d0
        bcc.s   3f
        addq.w  #1,d4
3:      rts

| ---------------------------------------------------------------- track objects

        expect  0xE418
        move.w  (OBJ_COUNT-RAM)(a3),d7
        beq.s   2f
        subq.w  #1,d7
        lea     (OBJECTS).l,a0
1:      movea.l 12(a0),a1
        expect  0xE42A
        jsr     (a1)
        lea     16(a0),a0
        dbra    d7,1b
2:      rts

| flight step
        expect  0xE436
        move.w  2(a0),d1
        beq.s   2f
        move.w  (a0),d2
        move.w  d2,d3
        add.w   6(a0),d2
        eor.w   d2,d3
        bmi.s   1f
        move.w  d2,(a0)
1:      move.w  8(a0),d0
        subi.w  #64,d0
        move.w  d0,8(a0)
        add.w   d0,d1
        move.w  d1,2(a0)
        tst.w   2(a0)
        bpl.s   2f
        clr.w   2(a0)
2:      rts

| crossing step
        at 0xE46C
        move.w  10(a0),d1
        bne.s   2f
        move.w  (a0),d1
        add.w   6(a0),d1
        cmpi.w  #0x1FFF,d1
        blt.s   1f
        move.w  #0xE001,d1
        expect  0xE482
        jsr     (0x445A).w
        andi.w  #0x1F,d0
        addi.w  #144,d0
        move.w  d0,6(a4)
1:      move.w  d1,(a0)
        rts
2:      subq.w  #1,d1
        move.w  d1,10(a0)
        rts

| ---------------------------------------------------------------- stand-ins

        ret_at  0x0102DC
        ret_at  0x0250E2
        ret_at  0x025114
