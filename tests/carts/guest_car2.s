| Reference listings of the per-player race pipeline and its steps, each at
| its guest address: the position copies ($0088A2), the two pipeline entries
| and the pipeline body ($00CD76, $00CD84, $00CD88), the banner timers
| ($00CDEA), the marker flags ($00CE18), the edge sounds ($00CE5A, with the
| edge constant K at $00CE58), the motion step ($00D4C6), the segment lookup
| ($00D644, $00D65E), the steering of the forced-settings race ($00D706), the
| marker count ($00DA82) and the catch-up of the position copy ($00DEF6).
|
| Stand-ins: the car physics ($00CDBE), the banner's message start ($0102DC)
| and the two sound-effect requests ($0250E2, $025114) return at once.
| Fixture data: K = 100 at $00CE58; a curve table at $030000 (word c at
| $030000 + 2c is 3c - 7 for c = -128..127, the table's centre at $030100).

        .equ RAM,          0xFF8408
        .equ P1,           0xFF18CA
        .equ P2,           0xFF1D22
        .equ LATERAL_MIN,  0xFF1690
        .equ LATERAL_MAX,  0xFF1694
        .equ DEMO,         0xFF183A
        .equ RACE_PHASE,   0xFF1866
        .equ PAL,          0xFF186C
        .equ P1_ARMED,     0xFF1972
        .equ P1_ARMED_2,   0xFF1974
        .equ TWO_PLAYER,   0xFF189E
        .equ VBLANK_COUNT, 0xFF238C
        .equ CURVE_SCALE,  0xFF23D8
        .equ TRACK,        0xFF241C
        .equ WRAP,         0xFF2F4A
        .equ SEGMENTS,     0xFF6422

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST CAR PIPELINE TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
.macro ret_at addr
        at \addr
        rts
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- position copies

| One player's copy (unless race_phase is negative or +26 is 2) and its
| segment address; \rec is the record's address.
.macro position_copy rec, done
        tst.w   (RACE_PHASE-RAM)(a3)
        bmi.s   1f
        move.w  26(a2),d0
        beq.s   2f
        cmpi.w  #2,d0
        beq.s   1f
2:      move.l  (\rec-RAM)(a3),(\rec+8-RAM)(a3)
        move.w  (\rec+4-RAM)(a3),(\rec+12-RAM)(a3)
1:      lea     (SEGMENTS-RAM)(a3),a0
        move.w  (\rec+8-RAM)(a3),d0
        lea     (WRAP-RAM)(a3),a1
        move.b  0(a1,d0.w),d0
        andi.w  #0x00FF,d0
        lsl.w   #4,d0
        adda.w  d0,a0
        move.l  a0,(\rec+220-RAM)(a3)
        move.l  a0,(\rec+224-RAM)(a3)
.endm

        at 0x0088A2
        move.w  (P1+14-RAM)(a3),(P1+154-RAM)(a3)
        move.w  (P2+14-RAM)(a3),(P2+154-RAM)(a3)
        lea     (P1-RAM)(a3),a2
        position_copy P1
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   9f
        lea     (P2-RAM)(a3),a2
        position_copy P2
9:      rts

| ---------------------------------------------------------------- pipeline

        at 0x00CD76
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     (P2-RAM)(a3),a4
        bra.s   pipeline
1:      rts

        at 0x00CD84
        lea     (P1-RAM)(a3),a4
pipeline:
        bsr.w   banner_timers
        bsr.w   motion
        bsr.w   marker_flags
        bsr.w   segment_step
        bsr.w   marker_count
        bsr.w   edge_sounds
        tst.w   (DEMO-RAM)(a3)
        beq.s   1f
        bsr.w   forced_steering
1:      bsr.w   0x00CDBE
        move.w  754(a4),d0
        beq.w   2f
        jsr     (0x025114).l
2:      rts

        ret_at  0x00CDBE

| ---------------------------------------------------------------- banner timers

        at 0x00CDEA
banner_timers:
        move.w  678(a4),d0
        bmi.s   1f
        beq.s   3f
        subq.w  #1,d0
        move.w  d0,678(a4)
1:      move.w  672(a4),d0
        bmi.s   2f
        beq.s   4f
        subq.w  #1,d0
        move.w  d0,672(a4)
2:      rts
3:      clr.b   674(a4)
        clr.b   675(a4)
        bra.s   1b
4:      clr.b   671(a4)
        bra.s   2b

| ---------------------------------------------------------------- marker flags

        at 0x00CE18
marker_flags:
        move.l  8(a4),d7
        swap    d7
        lea     (WRAP-RAM)(a3),a0
        move.b  0(a0,d7.w),d7
        andi.w  #0x00FF,d7
        asl.w   #4,d7
        lea     (SEGMENTS-RAM)(a3),a0
        move.w  8(a0,d7.w),d0
        clr.w   32(a4)
        cmpi.w  #2,d0
        bne.s   1f
        move.w  #1,32(a4)
        rts
1:      clr.w   34(a4)
        cmpi.w  #3,d0
        bne.s   2f
        move.w  #1,34(a4)
2:      rts

| ---------------------------------------------------------------- edge sounds

        at 0x00CE58
edge_k: .word   100
edge_sounds:
        move.w  edge_k(pc),d1
        move.w  d1,d2
        addi.w  #12,d2
        move.w  4(a4),d0
        move.w  d0,d6
        bpl.s   20f
        neg.w   d0
        move.w  d0,d3
        addi.w  #30,d3
        cmp.w   d1,d3
        blt.w   46f
        subi.w  #10,d3
        cmp.w   d2,d3
        bgt.s   10f
        move.w  #0x0100,d5
        bra.s   38f
10:     subi.w  #30,d0
        cmp.w   d2,d0
        bgt.s   46f
        addi.w  #10,d0
        cmp.w   d1,d0
        blt.s   46f
        move.w  #0x0200,d5
        bra.s   38f
20:     move.w  d0,d3
        addi.w  #30,d3
        cmp.w   d1,d3
        blt.s   46f
        subi.w  #10,d3
        cmp.w   d2,d3
        bgt.s   30f
        move.w  #0x0200,d5
        bra.s   38f
30:     subi.w  #30,d0
        cmp.w   d2,d0
        bgt.s   46f
        addi.w  #10,d0
        cmp.w   d1,d0
        blt.s   46f
        move.w  #0x0100,d5
38:     move.w  748(a4),d4
        move.w  d4,d7
        andi.w  #0xFF00,d4
        cmp.w   d4,d5
        beq.s   43f
        move.w  #15,d7
        move.w  730(a4),d0
        or.w    728(a4),d0
        bne.s   45f
        move.w  #36,d0
        jsr     (0x0250E2).l
        bra.s   45f
43:     andi.w  #0x00FF,d7
        beq.s   47f
        subq.b  #1,d7
45:     or.w    d7,d5
        move.w  d5,748(a4)
        rts

        at 0x00CF06
46:     clr.w   748(a4)
47:     clr.w   d7
        move.w  194(a4),d0
        bmi.s   62f
        andi.w  #0xFF00,d0
        beq.s   62f
        move.w  d6,d0
        bpl.s   58f
        neg.w   d0
        move.w  d0,d3
        addi.w  #20,d3
        cmp.w   d2,d3
        blt.s   62f
        bset    #1,d7
        subi.w  #30,d0
        cmp.w   d2,d0
        blt.s   62f
        bset    #0,d7
        bra.s   62f
58:     move.w  d0,d3
        addi.w  #20,d3
        cmp.w   d2,d3
        blt.s   62f
        bset    #0,d7
        subi.w  #30,d0
        cmp.w   d2,d0
        blt.s   62f
        bset    #1,d7
62:     move.w  d7,750(a4)
        andi.w  #3,d7
        beq.s   68f
        move.w  730(a4),d0
        or.w    728(a4),d0
        bne.s   68f
        move.w  #6,d0
        jsr     (0x0250E2).l
68:     rts

| ---------------------------------------------------------------- motion step

        at 0x00D4C6
motion:
        move.l  4(a4),d4
        move.l  ZERO(a4),d7
        move.w  194(a4),d0
        ext.l   d0
        move.l  d0,-(a7)
        bmi.s   1f
        tst.w   (PAL-RAM)(a3)
        bne.s   2f
        move.l  d0,d1
        lsl.l   #2,d0
        add.l   d1,d0
        divu.w  #6,d0
        andi.l  #0xFFFF,d0
2:      add.l   d0,d7
1:      move.l  (a7)+,d0
        move.l  d7,ZERO(a4)
        | steering advance
        tst.w   d0
        beq.s   7f
        tst.w   36(a4)
        beq.s   5f
        cmp.w   250(a4),d0
        bcs.s   5f
        add.w   250(a4),d0
        lsr.w   #1,d0
5:      cmp.w   252(a4),d0
        bcc.s   7f
        add.w   252(a4),d0
        lsr.w   #1,d0
7:      move.w  d0,d1
        | steering term
        muls.w  16(a4),d1
        bpl.s   9f
        neg.l   d1
        asr.l   #3,d1
        muls.w  258(a4),d1
        asr.l   #8,d1
        asr.l   #2,d1
        neg.l   d1
        bra.s   10f
9:      asr.l   #3,d1
        muls.w  258(a4),d1
        asr.l   #8,d1
        asr.l   #2,d1
10:     add.l   d1,d4
        | armed advance
        tst.w   26(a4)
        bne.w   13f
        tst.w   14(a4)
        beq.s   11f
        tst.w   190(a4)
        beq.s   11f
        moveq   #-1,d1
        bra.s   12f
11:     move.w  14(a4),d1
        sub.w   d0,d1
        muls.w  16(a4),d1
        bpl.s   3f
        neg.l   d1
3:      subi.l  #0x8000,d1
        bmi.s   13f
12:     tst.w   168(a4)
        bpl.s   13f
        cmpi.w  #50,(RACE_PHASE-RAM)(a3)
        bmi.s   13f
        move.w  #1,(P1_ARMED_2-RAM)(a3)
        clr.w   (P1_ARMED-RAM)(a3)
        move.w  d0,168(a4)
        | curve and drift terms
13:     move.w  18(a4),d0
        add.w   d0,d0
        ext.l   d0
        movea.l (TRACK-RAM)(a3),a0
        movea.l 40(a0),a0
        adda.l  d0,a0
        move.w  (a0),d0
        muls.w  14(a4),d0
        add.l   d0,d4
        move.l  28(a4),d0
        bpl.s   14f
        neg.l   d0
        asr.l   #1,d0
        neg.l   d0
        bra.s   15f
14:     asr.l   #1,d0
15:     add.l   d0,d4
        | clamp and store
        swap    d4
        move.l  (LATERAL_MIN-RAM)(a3),d0
        cmp.w   d0,d4
        bpl.s   16f
        move.l  d0,d4
16:     move.l  (LATERAL_MAX-RAM)(a3),d0
        cmp.w   d0,d4
        bmi.s   17f
        move.l  d0,d4
17:     swap    d4
        move.l  4(a4),d0
        move.l  d4,4(a4)
        sub.l   d0,d4
        | lateral sound
        moveq   #0,d0
        move.w  16(a4),d0
        move.w  16(a4),d1
        bpl.s   18f
        neg.w   d1
18:     cmpi.w  #32,d1
        blt.w   99f
        swap    d0
        eor.l   d4,d0
        btst    #31,d0
        beq.w   99f
        tst.l   d4
        bpl.s   19f
        neg.l   d4
19:     cmpi.l  #0x10000,d4
        blt.w   99f
        move.w  (VBLANK_COUNT-RAM)(a3),d0
        btst    #2,d0
        bne.w   99f
        move.w  d0,d1
        cmpi.l  #0x58000,d4
        blt.s   20f
        andi.w  #1,d0
        bne.s   99f
        move.w  #35,d0
        btst    #1,d1
        beq.s   21f
        move.w  #36,d0
        bra.s   21f
20:     andi.w  #1,d0
        bne.s   99f
        move.w  #35,d0
21:     jsr     (0x0250E2).l
99:     rts

| ---------------------------------------------------------------- segment lookup

        at 0x00D644
segment_step:
        move.w  14(a4),736(a4)
        move.l  8(a4),d0
        bsr.s   segment_lookup
        move.w  d4,18(a4)
        move.w  d5,22(a4)
        move.w  d6,20(a4)
        rts

segment_lookup:
        move.l  d0,d7
        swap    d7
        lea     (WRAP-RAM)(a3),a0
        move.b  0(a0,d7.w),d7
        andi.w  #0x00FF,d7
        move.b  d7,669(a4)
        lsl.w   #4,d7
        move.w  d0,d3
        lsr.w   #4,d3
        lea     (SEGMENTS-RAM)(a3),a0
        move.b  1(a0,d7.w),d2
        add.b   d2,d2
        ext.w   d2
        muls.w  d3,d2
        tst.l   d2
        bpl.s   1f
        neg.l   d2
        asr.l   #8,d2
        neg.l   d2
        bra.s   2f
1:      asr.l   #8,d2
2:      move.w  12(a0,d7.w),d1
        lsl.w   #5,d1
        add.w   d1,d2
        neg.w   d2
        move.w  d2,d5
        move.b  0(a0,d7.w),d2
        ext.w   d2
        move.w  d2,d4
        muls.w  d3,d2
        tst.l   d2
        bpl.s   3f
        neg.l   d2
        lsr.l   #7,d2
        neg.l   d2
        bra.s   4f
3:      lsr.l   #7,d2
4:      move.w  10(a0,d7.w),d1
        lsl.w   #5,d1
        add.w   d1,d2
        muls.w  (CURVE_SCALE-RAM)(a3),d2
        tst.l   d2
        bpl.s   5f
        neg.l   d2
        asr.l   #8,d2
        asr.l   #1,d2
        neg.l   d2
        bra.s   6f
5:      asr.l   #8,d2
        asr.l   #1,d2
6:      move.w  d2,d6
        bra.s   7f
        nop                             | never reached: the branch steps over it
7:      lsr.w   #6,d0
        lsr.w   #8,d0
        add.w   d0,d0
        add.w   d0,d7
        rts

| ---------------------------------------------------------------- forced-settings steering

        at 0x00D706
forced_steering:
        move.w  (a4),d1
        asl.w   #4,d1
        lea     (SEGMENTS-RAM)(a3),a0
        move.b  14(a0),d0
        ext.w   d0
        move.b  15(a0),d2
        ext.w   d2
        add.w   d2,d0
        move.b  16(a0,d1.w),d2
        ext.w   d2
        neg.w   d2
        add.w   d2,d0
        move.b  32(a0,d1.w),d2
        ext.w   d2
        neg.w   d2
        add.w   d2,d0
        asr.w   #1,d0
        move.w  4(a4),d1
        asr.w   #4,d1
        moveq   #0,d2
        sub.w   d1,d0
        beq.s   3f
        bpl.s   2f
        neg.w   d0
        andi.w  #0xFFF8,d0
        beq.s   3f
        moveq   #1,d2
        bra.s   3f
2:      andi.w  #0xFFF8,d0
        beq.s   3f
        moveq   #2,d2
3:      ori.w   #8,d2
        move.b  d2,48(a4)
        rts

| ---------------------------------------------------------------- marker count

        at 0x00DA82
marker_count:
        move.w  8(a4),d7
        lea     (WRAP-RAM)(a3),a0
        move.b  0(a0,d7.w),d7
        andi.w  #0x00FF,d7
        asl.w   #4,d7
        lea     (SEGMENTS-RAM)(a3),a0
        move.w  8(a0,d7.w),d0
        cmpi.w  #1,d0
        beq.s   2f
        cmpi.w  #4,d0
        beq.s   2f
        clr.w   24(a4)
1:      rts
2:      tst.w   24(a4)
        bne.s   1b
        addq.w  #1,24(a4)
        move.w  202(a4),d0
        addq.w  #1,d0
        move.w  d0,202(a4)
        beq.s   1b
        clr.w   d1
        movea.l (TRACK-RAM)(a3),a0
        move.b  7(a0),d1
        sub.w   202(a4),d1
        move.w  #4,d0
        cmpi.w  #1,d1
        beq.s   3f
        move.w  #2,d0
3:      clr.w   d1
        bra.w   0x0102DC

| ---------------------------------------------------------------- position catch-up

        at 0x00DEF6
        move.l  8(a4),d0
        addi.l  #4000,d0
        cmp.l   (a4),d0
        bgt.s   1f
        move.l  d0,8(a4)
        sf      d0
        rts
1:      move.l  (a4),8(a4)
        st      d0
        rts

| ---------------------------------------------------------------- stand-ins

        ret_at  0x0102DC

        ret_at  0x0250E2
        ret_at  0x025114

| Written as a symbol defined here so that 0(A4) keeps its displacement word.
        .equ    ZERO, 0

| The motion step's curve table: word c at $030000 + 2c is 3c - 7.
        at 0x02FF00
        .set    c, -128
        .rept   256
        .word   (3 * c - 7) & 0xFFFF
        .set    c, c + 1
        .endr
