| Reference listings of the road line pass and the per-line table pass, each
| at its guest address: the two entries of the line pass with the shared walk
| (its phase-2 body writes sixteen steps out, and both stop outcomes end in
| their own copy of the final step), then the two entries of the per-line
| pass with the shared pass. The segment records and the base, scale and
| slope tables are left to the fixtures.

        .equ RAM,         0xFF8408
        .equ LINE_LIST,   0xFF1254
        .equ RECORDS1,    0xFF0654
        .equ RECORDS2,    0xFF0C54
        .equ SLOPE_PTR,   0xFF0650
        .equ LEAD_COUNT,  0xFF16AE
        .equ TAIL_COUNT,  0xFF16B0
        .equ VIEW_HEIGHT, 0xFF17BC
        .equ REC_COUNT,   0xFF1864
        .equ DEPTH_STEP,  0xFF1896
        .equ BASE_PTR,    0xFF221A
        .equ SCALE_PTR,   0xFF221E
        .equ ROAD_FLAGS,  0xFF23BE
        .equ PAIR_FLAGS,  0xFF23C0
        .equ RANGE_LOW,   0xFF23F4
        .equ RANGE_HIGH,  0xFF23F6
        .equ P1,          0xFF18CA
        .equ P2,          0xFF1D22

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ROAD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- road line pass

.macro line_entry rec
        move.l  (\rec+124-RAM)(a3),d0
        lea     (LINE_LIST-RAM)(a3),a2
        movea.l (\rec+220-RAM)(a3),a0
        bsr.s   line_walk
        move.w  d0,(\rec+114-RAM)(a3)
        move.w  d1,(\rec+156-RAM)(a3)
        rts
.endm

        at 0x7F90
        line_entry P1
        at 0x7FA8
        line_entry P2

| One record: the bend byte into D4.w, the slope byte into D5.l, A0 to the
| next record.
.macro record_read
        move.b  (a0)+,d4
        ext.w   d4
        move.b  (a0)+,d5
        ext.w   d5
        ext.l   d5
        lea     14(a0),a0
.endm

| One depth step.
.macro step
        add.w   d4,d0
        move.w  d0,-(a7)
        asr.w   #1,d0
        add.w   d0,d2
        move.w  (a7)+,d0
        move.w  d2,(a2)+
        sub.l   d5,d1
        add.l   d1,d3
        move.l  d3,d6
        muls.w  0x200(a4),d6
        asl.l   #2,d6
        swap    d6
        add.w   (a4)+,d6
        move.w  d6,(a2)+
        cmp.w   (VIEW_HEIGHT-RAM)(a3),d6
        bcc.w   stop
        cmp.w   d7,d6
        bpl.s   9f
        move.w  d6,d7
9:      move.w  d7,(a2)+
        move.w  d0,(a2)+
.endm

        at 0x7FC0
line_walk:
        move.w  #0x7FFF,(RANGE_LOW-RAM)(a3)
        move.w  #0x8001,(RANGE_HIGH-RAM)(a3)
        clr.b   (ROAD_FLAGS-RAM)(a3)
        clr.b   (PAIR_FLAGS-RAM)(a3)
        movea.l a2,a1
        movea.l (BASE_PTR-RAM)(a3),a4
        move.w  d0,d1
        rol.w   #4,d1
        andi.w  #0x000F,d1
        moveq   #15,d6
        sub.w   d1,d6
        move.w  d6,(LEAD_COUNT-RAM)(a3)
        move.w  d1,d6
        addq.w  #1,d6
        move.w  d6,(TAIL_COUNT-RAM)(a3)
        moveq   #0,d0
        moveq   #0,d2
        moveq   #0,d1
        moveq   #0,d3
        move.w  (VIEW_HEIGHT-RAM)(a3),d7
        record_read
        tst.w   (LEAD_COUNT-RAM)(a3)
        beq.s   phase2
phase1: step
        subq.w  #1,(LEAD_COUNT-RAM)(a3)
        bne.s   phase1
phase2: move.w  #7,(REC_COUNT-RAM)(a3)
1:      record_read
        .rept 16
        step
        .endr
        subq.w  #1,(REC_COUNT-RAM)(a3)
        bne.w   1b
        record_read
phase3: step
        subq.w  #1,(TAIL_COUNT-RAM)(a3)
        bne.s   phase3
        move.w  d7,d1
        move.w  #0x0080,d0
        bra.s   final
stop:   move.w  #0,-2(a2)
        cmp.w   (VIEW_HEIGHT-RAM)(a3),d6
        bmi.s   above
        move.w  d7,d1
        move.l  a2,d0
        sub.l   a1,d0
        lsr.w   #3,d0
final:
        move.w  #0,(a1)
        move.w  (VIEW_HEIGHT-RAM)(a3),2(a1)
        move.w  (VIEW_HEIGHT-RAM)(a3),4(a1)
        move.w  #0,6(a1)
        rts
above:  move.w  #0,(a2)
        moveq   #0,d1
        move.l  a2,d0
        sub.l   a1,d0
        lsr.w   #3,d0
        addq.w  #1,d0
        move.w  #0,(a1)
        move.w  (VIEW_HEIGHT-RAM)(a3),2(a1)
        move.w  (VIEW_HEIGHT-RAM)(a3),4(a1)
        move.w  #0,6(a1)
        rts

| ---------------------------------------------------------------- per-line table pass

        at 0x8402
        lea     (LINE_LIST-RAM)(a3),a4
        lea     (RECORDS2-RAM)(a3),a1
        move.w  (P2+114-RAM)(a3),d0
        move.l  (P2+124-RAM)(a3),d4
        bra.s   line_pass

        at 0x8414
        lea     (LINE_LIST-RAM)(a3),a4
        lea     (RECORDS1-RAM)(a3),a1
        move.w  (P1+114-RAM)(a3),d0
        move.l  (P1+124-RAM)(a3),d4

        at 0x8424
line_pass:
        move.w  d0,d7
        move.w  d7,d6
        add.w   d6,d6
        subq.w  #1,d7
        asl.w   #8,d7
        movea.l (SCALE_PTR-RAM)(a3),a0
        adda.w  d6,a0
        add.w   d6,d6
        add.w   d6,d6
        adda.w  d6,a4
        movea.l (SLOPE_PTR-RAM)(a3),a2
        subq.l  #4,a4
        move.w  -(a4),d1
        subq.l  #6,a4
        move.w  -(a0),d0
        move.w  d1,d3
        add.w   d3,d3
        add.w   d1,d3
        add.w   d3,d3
        adda.w  d3,a1
        moveq   #-1,d6
pair:   move.w  -(a4),d5
        move.w  -(a4),d2
        subq.l  #4,a4
        move.w  -(a0),d4
        cmp.w   d5,d1
        beq.s   same
        sub.w   d5,d1
        cmp.w   d6,d1
        beq.s   one
        bmi.s   fill
        add.w   d1,d1
        suba.w  d1,a1
        add.w   d1,d1
        suba.w  d1,a1
        move.w  d4,d0
        move.w  d5,d1
        bra.s   next
same:   move.w  d4,d0
        bra.s   next
one:    move.w  d2,(a1)+
        move.w  d0,(a1)+
        move.w  d7,(a1)+
nearer: move.w  d4,d0
        move.w  d5,d1
next:   subi.w  #0x0100,d7
        bpl.s   pair
        rts
fill:   neg.w   d1
        ext.l   d0
        move.w  d1,d3
        add.w   d3,d3
        add.w   d3,d3
        move.l  0x40(a2,d3.w),d3
        asl.l   #4,d3
        swap    d3
        move.w  d3,(DEPTH_STEP-RAM)(a3)
        move.w  d4,d3
        sub.w   d0,d3
        andi.w  #0xFFF0,d3
        add.w   d1,d3
        add.w   d3,d3
        add.w   d3,d3
        move.l  0(a2,d3.w),d3
        subq.w  #2,d1
1:      sub.w   (DEPTH_STEP-RAM)(a3),d7
        move.w  d2,(a1)+
        move.w  d0,(a1)+
        move.w  d7,(a1)+
        swap    d0
        add.l   d3,d0
        swap    d0
        dbf     d1,1b
        sub.w   (DEPTH_STEP-RAM)(a3),d7
        move.w  d2,(a1)+
        move.w  d0,(a1)+
        move.w  d7,(a1)+
        andi.w  #0xFF00,d7
        addi.w  #0x0100,d7
        bra.s   nearer

| ---------------------------------------------------------------- road and line-table update

        .equ BAND_SCROLL, 0xFF239A
        .equ BAND_OFFSET, 0xFF239C
        .equ SHIFT_MODE,  0xFF2415
        .equ TRACK_PTR,   0xFF241C
        .equ UPD_SCAN,    0xFF231A

| One player's entry: the band offset (+132 / 8 toward zero) and the band
| scroll (+134 shifted by TrackRecord +32), the registers of the upper fill,
| then the upper fill and the player's line-table pass.
.macro update rec, scan, buf, line, table
        move.w  (\rec+132-RAM)(a3),d0
        bpl.s   1f
        neg.w   d0
        lsr.w   #3,d0
        neg.w   d0
        bra.s   2f
1:      lsr.w   #3,d0
2:      sub.w   (BAND_OFFSET-RAM)(a3),d0
        clr.w   d6
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.b  32(a0),d6
        move.w  (\rec+134-RAM)(a3),d7
        tst.b   (SHIFT_MODE-RAM)(a3)
        bne.s   5f
        tst.w   d7
        bmi.s   3f
        lsr.w   d6,d7
        bra.s   6f
3:      neg.w   d7
        lsr.w   d6,d7
        neg.w   d7
        bra.s   6f
5:      asr.w   d6,d7
6:      sub.w   (BAND_SCROLL-RAM)(a3),d7
        movea.l (\rec+220-RAM)(a3),a1
        movea.l (UPD_SCAN-RAM)(a3),a0
        lea     \scan(a0),a0
        lea     (\buf-RAM)(a3),a2
        moveq   #\line,d2
        move.w  #0x70,d3
        sub.w   d2,d3
        move.w  (\rec+156-RAM)(a3),d6
        bsr.s   upper_fill
        bsr.w   \table
        rts
.endm

        at 0x84E6
        update P2, 0x370, 0xFF3A08, 0x6F, cart_start+0x8726
        at 0x8548
        update P1, 0x38, 0xFF386C, 8, cart_start+0x8708

| ---------------------------------------------------------------- upper view line scroll generator

| One fill line of a row computed from D2 (loop F).
.macro fill_line row
        move.w  #\row,d4
        sub.w   d2,d4
        move.w  #0x0100,(a2)
        addq.l  #4,a2
        move.w  d3,(a0)+
        move.w  d4,(a0)+
        addq.l  #4,a0
        subq.w  #1,d3
        addq.w  #1,d2
.endm

| One fill line of a fixed row, D2 kept (loops U and L).
.macro row_line
        move.w  #0x0100,(a2)
        addq.l  #4,a2
        move.w  d3,(a0)+
        move.w  d4,(a0)+
        addq.l  #4,a0
        subq.w  #1,d3
        subq.w  #1,d4
.endm

        at 0x85AA
upper_fill:
        cmpi.w  #2,8(a1)
        bne.s   3f
        cmpi.w  #2,0x78(a1)
        bne.s   3f
        bset    #2,(ROAD_FLAGS-RAM)(a3)
        move.w  d6,d0
        subq.w  #1,d0
        bmi     9f
        move.w  #0x1B0,d4
        sub.w   d2,d4
1:      row_line
        dbf     d0,1b
        bra     9f
3:      tst.w   d0
        bpl.s   5f
        addi.w  #0x40,d0
        bgt.s   4f
        move.w  d6,d0
        subq.w  #1,d0
        bmi     9f
1:      fill_line 0x1C0
        dbf     d0,1b
        bra     9f
4:      move.w  d6,d1
        sub.w   d0,d1
        bgt.s   1f
        move.w  #0x1C0,d4
        sub.w   d1,d4
        bra.s   2f
1:      subq.w  #1,d1
7:      fill_line 0x1C0
        dbf     d1,7b
        move.w  #0x1C0,d4
2:      subq.w  #1,d0
        sub.w   d2,d4
1:      move.w  d3,(a0)+
        move.w  d4,(a0)+
        move.w  d7,(a2)+
        addq.l  #2,a2
        addq.l  #4,a0
        subq.w  #1,d3
        addq.w  #1,d2
        dbf     d0,1b
        bra     9f
5:      move.w  d6,d1
        sub.w   d0,d1
        bgt.s   6f
        move.w  d6,d0
        subq.w  #1,d0
        bmi     9f
1:      fill_line 0x1B9
        dbf     d0,1b
        bra     9f
6:      subi.w  #0x40,d1
        ble.s   2f
        move.w  d1,d0
        subq.w  #1,d0
1:      fill_line 0x1C0
        dbf     d0,1b
2:      addi.w  #0x40,d1
        move.w  d1,d0
        cmpi.w  #0x40,d0
        ble.s   1f
        moveq   #0x40,d0
1:      subq.w  #1,d0
        move.w  #0x1FF,d4
        sub.w   d0,d4
        sub.w   d2,d4
1:      move.w  d3,(a0)+
        move.w  d4,(a0)+
        move.w  d7,(a2)
        addq.l  #4,a2
        addq.l  #4,a0
        subq.w  #1,d3
        addq.w  #1,d2
        dbf     d0,1b
        move.w  d6,d5
        sub.w   d1,d5
        ble.s   9f
        subq.w  #1,d5
        move.w  #0x1B9,d4
        sub.w   d2,d4
1:      row_line
        dbf     d5,1b
9:      rts

| ---------------------------------------------------------------- line-table pass into the line buffer

        .equ ROW_PTR,     0xFF222A
        .equ FIRST_ROW,   0xFF230E
        .equ SCAN_PTR,    0xFF231A

        at 0x8708
        move.w  (P1+156-RAM)(a3),d0
        move.w  d0,d2
        addq.w  #8,d2
        move.w  (P1+128-RAM)(a3),d4
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x3A(a0),a0
        lea     (0xFF386A-RAM)(a3),a1
        lea     (RECORDS1-RAM)(a3),a4
        bra.s   line_table

        at 0x8726
        move.w  (P2+156-RAM)(a3),d0
        move.w  d0,d2
        addi.w  #0x6F,d2
        move.w  (P2+128-RAM)(a3),d4
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x372(a0),a0
        lea     (0xFF3A06-RAM)(a3),a1
        lea     (RECORDS2-RAM)(a3),a4

        at 0x8744
line_table:
        movea.l (ROW_PTR-RAM)(a3),a2
        move.w  (VIEW_HEIGHT-RAM)(a3),d7
        sub.w   d0,d7
        subq.w  #1,d7
        move.w  d0,d1
        add.w   d1,d1
        adda.w  d1,a4
        adda.w  d1,a4
        adda.w  d1,a4
        move.w  2(a4),d1
        lsr.w   #4,d1
        move.w  d1,(FIRST_ROW-RAM)(a3)
        asl.w   #1,d4
        move.w  d0,d1
        add.w   d1,d1
        add.w   d1,d1
        adda.w  d1,a1
        add.w   d1,d1
        adda.w  d1,a0
1:      move.w  (a4)+,d0
        move.w  (a4)+,d1
        addq.l  #2,a4
        move.w  d1,-4(a4)
        move.w  d1,d5
        lsr.w   #4,d5
        add.w   d5,d5
        move.w  0(a2,d5.w),d5
        add.w   d4,d0
        neg.w   d0
        muls.w  d0,d1
        asl.l   #3,d1
        swap    d1
        tst.w   d1
        bmi.s   3f
        cmpi.w  #0x160,d1
        blt.s   5f
        move.w  d1,-6(a4)
        addi.w  #0x80,d1
        move.w  #0x160,d1
        move.w  #0,d5
        bra.s   6f
3:      neg.w   d1
        cmpi.w  #0x160,d1
        bge.s   4f
        neg.w   d1
5:      move.w  d1,-6(a4)
        addi.w  #0x80,d1
6:      move.w  d1,(a1)+
        move.w  d1,(a1)+
        sub.w   d2,d5
        move.w  d5,(a0)
        addq.l  #8,a0
        addq.w  #1,d2
        dbf     d7,1b
        move.w  #0x00FF,d2
        rts
4:      addi.w  #0x80,d1
        neg.w   d1
        move.w  d1,-6(a4)
        move.w  #0x160,d1
        move.w  #0,d5
        bra.s   6b

| ---------------------------------------------------------------- optional line-table pass

        .equ FRAME_COUNT, 0xFF23B4
        .equ SHEAR_STEP,  0xFF2412

        at 0x87EA
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x38(a0),a0
        lea     -0x4B9E(a3),a1
        move.w  #7,d6
        bra.s   band_pass

        at 0x87FC
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x370(a0),a0
        lea     -0x4A02(a3),a1
        move.w  #0x6E,d6

        at 0x880C
band_pass:
        move.w  (FRAME_COUNT-RAM)(a3),d0
        move.w  d0,d1
        add.w   d0,d0
        move.w  d0,d2
        add.w   d0,d0
        move.w  d0,d3
        add.w   d0,d0
        move.w  d0,d4
        add.w   d0,d0
        add.w   d1,d0
        add.w   d2,d0
        add.w   d3,d0
        add.w   d4,d0
        andi.w  #0x00FF,d0
        move.w  (SHEAR_STEP-RAM)(a3),d3
        ext.l   d3
        lsl.l   #2,d3
        moveq   #0,d5
        move.w  #2,d1
        move.w  #6,d2
        move.w  (VIEW_HEIGHT-RAM)(a3),d7
        subq.w  #1,d7
        move.w  #0x180,d4
        sub.w   d6,d4
        sub.w   d0,d4
1:      subq.w  #1,d0
        bmi.s   2f
        move.w  d5,(a1)+
        adda.w  d1,a1
        move.w  d4,(a0)+
        adda.w  d2,a0
        swap    d5
        add.l   d3,d5
        swap    d5
        dbf     d7,1b
        rts
2:      subi.w  #0x0100,d4
3:      move.w  d5,(a1)+
        adda.w  d1,a1
        move.w  d4,(a0)+
        adda.w  d2,a0
        swap    d5
        add.l   d3,d5
        swap    d5
        dbf     d7,3b
        rts
