| Reference listings of the standings scene's routines, each at its guest
| address: the finishing-time completion ($0040C4), this race's result
| ($0041EA) with its byte search ($004352), points cap test ($0042A6), points
| pass ($0042D4) and standing passes ($00430A, $004326), the two random steps
| ($004368, $004484), and the page-change sprite refresh ($021396). `site`
| pins each call site and branch target at the address the routine is known
| by.
|
| The 16-bit random step at $004430 is the system library's own. The other
| system-library callees are stand-ins that append a record to the call log
| at CALL_LOG (its write pointer at CALL_LOG_PTR, set by the fixture): the
| callee's address word, then D0.w, D1.w, D2.l, A0.l. The ROM tables the
| routines read (points, caps, position tables) are written by the fixture.

        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004
        | d16(A3) displacements (A3 = $FF8408)
        .equ CARS,       -0x7ECC        | $FF053C
        .equ FINISH_TIMES, -0x6D3E      | $FF16CA
        .equ RACE_LEN,   -0x6B96        | $FF1872
        .equ TWO_PLAYER, -0x6B6A        | $FF189E
        .equ P1_POS,     -0x6A6C        | $FF199C
        .equ P2_POS,     -0x6614        | $FF1DF4
        .equ STANDINGS,  -0x6266        | $FF21A2
        .equ RNG16,      -0x606A        | $FF239E
        .equ RNG,        -0x6066        | $FF23A2

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST STANDINGS TEST CARTRIDGE"

        .include "fe_listing_macros.inc"
        .include "fe_scene_steps.inc"

reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

| Each stand-in address jumps to its body in the stand-in area at $6000.
        at 0x10EC
        jmp     (sb_10ec).l
        at 0x1272
        jmp     (sb_1272).l
        at 0x1372
        jmp     (sb_1372).l
| The plane sizes by register 16's size fields, read by the layout
| derivation at $001372 (a fixture table).
        at 0x13FE
        .word   64, 128, 256, 256
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x1838
        jmp     (sb_1838).l
        at 0x1864
        jmp     (sb_1864).l
        at 0x189A
        jmp     (sb_189a).l
        at 0x1B1C
        jmp     (sb_1b1c).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1D1A
        jmp     (sb_1d1a).l

| ---------------------------------------------------------------- finishing times

| Completes the first ten finish_times: recorded times doubled plus a random
| bit, empty places invented above the last recorded time.
        at 0x40C4
        move.l  RACE_LEN(a3),d0
        lea     CARS(a3),a0
        moveq   #0,d4
        move.w  #19,d7
1:      move.l  (a0),d2
        sub.l   d0,d2
        bpl.s   3f
        neg.l   d2
        tst.l   d4
        beq.s   2f
        move.l  d2,d1
        sub.l   d4,d1
        bpl.s   3f
2:      move.l  d2,d4
3:      lea     12(a0),a0
        dbra    d7,1b
        lsl.l   #3,d4
        move.l  d4,d1
        lsl.l   #2,d1
        add.l   d1,d4
        swap    d4
        moveq   #0,d5
        move.w  #3,d3
        moveq   #9,d6
        lea     FINISH_TIMES(a3),a1
        site 0x4104
4:      jsr     (0x4430).l
        move.w  d0,d2
        andi.w  #1,d2
        move.w  (a1),d1
        add.w   d1,d1
        bne.s   6f
        site 0x4116
        jsr     (0x4430).l
        andi.w  #0xFF,d0
        bne.s   5f
        moveq   #1,d0
5:      move.w  d3,d1
        lsr.w   #1,d1
        mulu    d1,d0
        add.w   d0,d4
        move.w  d4,d1
        add.w   d5,d1
        add.w   d2,d1
        bra.s   7f
6:      add.w   d2,d1
        move.w  d1,d5
7:      move.w  d1,(a1)+
        addq.w  #1,d3
        dbra    d6,4b
        rts

        at 0x41B6
        jmp     (sb_41b6).l

| ---------------------------------------------------------------- this race's result

        at 0x41EA
l_41ea: movea.l a0,a1
        move.w  #19,d7
1:      clr.b   (a1)+
        dbra    d7,1b
        move.w  P1_POS(a3),d0
        move.b  d0,19(a0)
        tst.w   TWO_PLAYER(a3)
        beq.s   l_420c
        move.w  P2_POS(a3),d0
        move.b  d0,18(a0)
        site 0x420C
l_420c: clr.w   d0
        movea.l a0,a1
        move.w  #20,d7
        site 0x4214
        bsr.w   l_4352
        bne.w   l_42d4
        site 0x421C
l_421c: bsr.w   l_4368
        move.w  d0,d1
        subq.w  #1,d1
        tst.b   0(a0,d1.w)
        bne.s   l_421c
        move.w  d1,d2
        mulu    #6,d2
        clr.w   d3
        lea     STANDINGS(a3),a1
        move.b  1(a1,d2.w),d3
        site 0x423A
        bsr.w   l_4484
        lea     (0x43FA).l,a1
        move.w  d0,d2
        andi.w  #0xC0,d2
        beq.s   1f
        lea     (0x43BA).l,a1
        andi.w  #3,d0
        bne.s   1f
        lea     (0x43DA).l,a1
1:      clr.w   d2
        move.b  0(a1,d3.w),d2
        move.w  d2,d3
        site 0x4266
l_4266: move.w  d2,d0
        movea.l a0,a1
        move.w  #20,d7
        site 0x426E
        bsr.w   l_4352
        move    sr,-(sp)
        subq.w  #1,d2
        beq.s   l_428a
        move    (sp)+,sr
        beq.s   l_4266
l_427c: move.b  d0,0(a0,d1.w)
        site 0x4280
        bsr.w   l_42a6
        bcs.w   l_41ea
        bra.s   l_420c
l_428a: move    (sp)+,sr
        bne.s   l_427c
        site 0x428E
        move.w  d3,d2
l_4290: move.w  d2,d0
        movea.l a0,a1
        move.w  #20,d7
        site 0x4298
        bsr.w   l_4352
        move    sr,-(sp)
        addq.w  #1,d2
        move    (sp)+,sr
        beq.s   l_4290
        bra.s   l_427c

| Points cap test: carry set when the projected total is above the cap.
        site 0x42A6
l_42a6: move.w  d1,d4
        mulu    #6,d4
        lea     STANDINGS(a3),a1
        move.w  2(a1,d4.w),d4
        subq.w  #1,d0
        add.w   d0,d0
        lea     (0x23098).l,a1
        add.w   0(a1,d0.w),d4
        lea     (0x4390).l,a1
        move.w  d1,d0
        add.w   d0,d0
        move.w  0(a1,d0.w),d0
        cmp.w   d4,d0
        rts

| Points pass: finishing places and points into the table, then standings.
        site 0x42D4
l_42d4: move.l  a4,-(sp)
        lea     (0x23098).l,a4
        lea     STANDINGS(a3),a1
        move.w  #6,d6
        moveq   #19,d7
        clr.w   d0
1:      move.b  (a0)+,d0
        move.b  d0,4(a1)
        subq.w  #1,d0
        add.w   d0,d0
        move.w  0(a4,d0.w),d0
        add.w   d0,2(a1)
        clr.w   d0
        adda.w  d6,a1
        dbra    d7,1b
        movea.l (sp)+,a4
        site 0x4304
        bsr.w   l_430a
        rts

| Standing pass: +5 of every entry.
        site 0x430A
l_430a: move.w  #19,d3
        move.w  #6,d4
        lea     STANDINGS(a3),a0
        site 0x4316
1:      bsr.w   l_4326
        move.b  d2,5(a0)
        adda.w  d4,a0
        dbra    d3,1b
        rts

| One standing: 1 + the entries of another driver with a greater total.
        site 0x4326
l_4326: clr.w   d0
        move.b  (a0),d0
        move.w  2(a0),d1
        move.w  #1,d2
        move.w  #6,d6
        move.w  #19,d7
        lea     STANDINGS(a3),a1
1:      cmp.b   (a1),d0
        beq.s   2f
        cmp.w   2(a1),d1
        bcc.s   2f
        addq.w  #1,d2
2:      adda.w  d6,a1
        dbra    d7,1b
        rts

| Byte search: Z set when D0.b occurs among the D7.w bytes from A1.
        site 0x4352
l_4352: subq.w  #1,d7
        cmp.b   (a1)+,d0
        beq.s   2f
        move    sr,-(sp)
        tst.w   d7
        beq.s   1f
        move    (sp)+,sr
        bra.s   l_4352
1:      move    (sp)+,sr
2:      rts

| ---------------------------------------------------------------- random steps

| A number from 1 to 20: five-bit draws until one is below 20.
        site 0x4368
l_4368: move.w  #20,d7
        move.w  #20,d0
        move.w  #0xFF,d1
        move.w  #7,d2
1:      asl.b   #1,d0
        bcs.s   2f
        lsr.w   #1,d1
        subq.w  #1,d2
        bne.s   1b
        site 0x4382
2:      bsr.w   l_4484
        and.w   d1,d0
        cmp.w   d7,d0
        bcc.s   2b
        addq.w  #1,d0
        rts

        .include "rng16_step_4430.inc"

| One step of rng_state: A = the state's middle bits turned, B = its upper
| word shifted, sum A + B stored with bit 31 cleared, plus one when it was
| clear. D0.w the new low word, its upper word the old low word.
        site 0x4484
l_4484: movem.w d1-d4,-(sp)
        movem.l a0-a1,-(sp)
        lea     RNG(a3),a0
        move.b  1(a0),d1
        lsl.w   #8,d1
        move.b  2(a0),d1
        move.l  (a0),d0
        move.w  d0,d4
        swap    d0
        move.w  d0,d3
        lsl.w   #2,d3
        move.b  d1,d2
        roxl.b  #1,d2
        move    sr,-(sp)
        lsl.w   #8,d2
        move.b  d3,d2
        move    (sp)+,sr
        roxl.w  #1,d1
        add.w   d4,d2
        addx.w  d3,d1
        move.w  d2,2(a0)
        bclr    #15,d1
        move    sr,-(sp)
        move.w  d1,(a0)
        move    (sp)+,sr
        bne.s   1f
        addq.b  #1,3(a0)
        bcc.s   1f
        addq.b  #1,2(a0)
        bcc.s   1f
        addq.b  #1,1(a0)
        bcc.s   1f
        addq.b  #1,(a0)
1:      move.w  2(a0),d0
        movem.l (sp)+,a0-a1
        movem.w (sp)+,d1-d4
        rts

        at 0x4512
        jmp     (sb_4512).l
        at 0x1F508
        jmp     (sb_1f508).l
        at 0x1FC5A
        jmp     (sb_1fc5a).l
        at 0x206AE
        jmp     (sb_206ae).l
        at 0x2086C
        jmp     (sb_2086c).l
        at 0x2088C
        jmp     (sb_2088c).l

| ---------------------------------------------------------------- the scene

        .equ REG1,       0xFF0108
        .equ REG12,      0xFF011E
        .equ VBLANK,     0xFF01C6
        .equ ROW_BYTES,  0xFF01CE
        .equ PLANE_WORDS, 0xFF01D4
        .equ TEXT,       0xFF01D8
        .equ TEXT_DEST,  0xFF01E0
        .equ TEXT_STEP,  0xFF01E4
        .equ VINT_OP,    0xFF01EA
        .equ VINT_LONG,  0xFF01EC
        .equ HINT_OP,    0xFFF9FE
        .equ HINT_LONG,  0xFFFA00
        .equ WORK,       0xFF9F3C
        .equ PALETTE,    0xFF0146
        .equ PAD1,       0xFF1BA9
        .equ TILE_CUR,   -0x6110        | $FF22F8
        .equ TRACK,      -0x5FEC        | $FF241C

| Set-up with interrupts masked, both pages composed in the plane image at
| WORK + $598, then fade-in, Start, the page change, Start, the way out.
        at 0x20E94
        move    #0x2700,sr
        site 0x20E98
        jsr     (0x251A0).l
        lea     (0xC00000).l,a6
        site 0x20EA4
        bsr.w   0x1F508
        display_off
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(REG12).l
        site 0x20EC6
        jsr     (0x1372).l
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x20A16,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x1E762,(HINT_LONG).l
        lea     (WORK).l,a4
        clr.w   TILE_CUR(a3)
        move.l  a4,-(sp)
        lea     (0xB68CE).l,a0
        movea.l a4,a1
        site 0x20F04
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x20F0C
        bsr.w   0x2086C
        move.w  d5,d0
        move.w  (a4),d1
        move.w  2(a4),d2
        lea     34(a4),a1
        site 0x20F1C
        jsr     (0x1B1C).l
        move.l  34(a4),(TEXT).l
        move.l  38(a4),(TEXT+4).l
        ori.w   #0xA000,(TEXT).l
        move.l  #WORK+0x598,(TEXT_DEST).l
        move.w  (ROW_BYTES).l,(TEXT_STEP).l
        clr.w   (a4)
        lea     0x598(a4),a4
        site 0x20F54
        bsr.w   0x1FC5A
        move.w  d0,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        moveq   #0,d1
        movea.l a4,a0
1:      move.l  d1,(a0)+
        dbra    d7,1b
        adda.w  d0,a4
        lea     (0xB6B70).l,a0
        movea.l a4,a1
        site 0x20F72
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x20F7A
        bsr.w   0x2088C
        movea.l (sp),a2
        adda.w  #0x2B2,a2
        site 0x20F84
        jsr     (0x1C82).l
        movea.l a4,a0
        ori.w   #0x2000,d5
        move.w  #0,d0
        move.w  #0xD0,d6
        move.w  #0x90,d7
        site 0x20F9C
        bsr.w   0x206AE
        move.w  #2,d0
        move.w  #0x12C,d6
        move.w  #0xAE,d7
        site 0x20FAC
        bsr.w   0x206AE
        move.w  #3,d0
        move.w  #0x15C,d6
        move.w  #0xAE,d7
        site 0x20FBC
        bsr.w   0x206AE
        move.w  #1,d0
        move.w  #0xC1,d6
        move.w  #0x190,d7
        site 0x20FCC
        bsr.w   0x206AE
        move.w  #3,d0
        move.w  #0x154,d6
        move.w  #0x1A6,d7
        site 0x20FDC
        bsr.w   0x206AE
        movea.l (sp),a0
        lea     42(a0),a0
        site 0x20FE6
        jsr     (0x1D1A).l
        movea.l (sp),a0
        lea     42(a0),a0
        move.w  d7,d0
        lsl.w   #2,d0
        move.w  #0xA800,d1
        site 0x20FFA
        jsr     (0x10EC).l
        | page 1's fixed columns
        move.w  #7,d1
        move.w  #9,d6
        lea     (0x230F2).l,a0
        lea     (0x230C6).l,a1
1:      move.w  #2,d2
        move.w  #4,d7
        site 0x2101C
        jsr     (0x189A).l
        move.l  a0,-(sp)
        move.w  #7,d2
        lea     (0x209EC).l,a0
        site 0x2102E
        jsr     (0x1864).l
        move.w  #19,d2
        lea     (0x209FA).l,a0
        site 0x2103E
        jsr     (0x1864).l
        move.w  #28,d2
        move.w  #2,d7
        movea.l a1,a0
        site 0x2104E
        jsr     (0x189A).l
        movea.l a0,a1
        movea.l (sp)+,a0
        addq.w  #2,d1
        dbra    d6,1b
        | page 2's text
        move.w  #38,d1
        move.w  #19,d6
        lea     (0x20A04).l,a0
1:      move.l  a0,-(sp)
        move.w  #9,d2
        site 0x21072
        jsr     (0x1864).l
        movea.l (sp)+,a0
        addq.w  #1,d1
        dbra    d6,1b
        site 0x21080
        jsr     (0x40C4).l
        | the times
        move.w  #7,d1
        move.w  #9,d6
        lea     FINISH_TIMES(a3),a1
1:      move.w  #26,d2
        move.w  (a1)+,d3
        site 0x21098
        bsr.w   l_2135e
        subq.w  #2,d2
        bsr.w   l_2135e
        subq.w  #3,d2
        bsr.w   l_2135e
        subq.w  #2,d2
        site 0x210AA
        bsr.w   l_2137a
        subq.w  #3,d2
        bsr.w   l_2135e
        subq.w  #2,d2
        tst.w   d3
        beq.s   2f
        site 0x210BA
        bsr.w   l_2135e
2:      addq.w  #2,d1
        dbra    d6,1b
        | this race's result and the names of page 1
        movea.l (sp),a0
        lea     2(a0),a0
        site 0x210CA
        jsr     (0x41EA).l
        move.w  #7,d1
        move.w  #7,d2
        move.w  #1,d4
        move.w  #6,d5
        move.w  #9,d6
        move.w  #12,d7
        lea     STANDINGS(a3),a0
        lea     (0x23142).l,a1
1:      move.l  a0,-(sp)
        move.w  #19,d0
2:      cmp.b   4(a0),d4
        beq.s   3f
        adda.w  d5,a0
        dbra    d0,2b
3:      clr.w   d0
        move.b  (a0),d0
        site 0x21108
        bsr.w   0x21336
        move.w  d2,-(sp)
        site 0x2110E
        jsr     (0x189A).l
        move.w  (sp)+,d2
        movea.l (sp)+,a0
        addq.w  #1,d4
        addq.w  #2,d1
        dbra    d6,1b
        | page 2's list
        move.w  #38,d1
        move.w  #1,d4
        move.w  #6,d5
        move.w  #19,d6
        lea     STANDINGS(a3),a0
        lea     (0x23142).l,a1
        site 0x2113A
1:      move.l  a0,-(sp)
        move.w  #19,d0
        move.w  #0xFFFF,d3
2:      cmp.b   5(a0),d4
        bne.s   3f
        addq.w  #1,d3
        move.l  a0,-(sp)
3:      adda.w  d5,a0
        dbra    d0,2b
        tst.w   d3
        bmi.w   8f
        move.w  d3,d7
4:      movea.l (sp)+,a0
        movem.w d3/d7,-(sp)
        move.l  a0,-(sp)
        cmp.w   d3,d7
        bne.s   5f
        move.w  #3,d2
        moveq   #4,d7
        move.w  d4,d0
        subq.w  #1,d0
        mulu    #4,d0
        lea     (0x230F2).l,a0
        adda.w  d0,a0
        site 0x2117E
        jsr     (0x189A).l
5:      tst.w   d3
        beq.s   6f
        move.w  #7,d2
        move.b  #0x3D,d0
        site 0x21190
        jsr     (0x1838).l
6:      movea.l (sp),a0
        moveq   #0,d0
        move.b  (a0),d0
        move.w  #12,d7
        site 0x211A0
        bsr.w   0x21336
        move.w  #9,d2
        site 0x211A8
        jsr     (0x189A).l
        movea.l (sp)+,a0
        move.w  2(a0),d3
        move.w  #28,d2
        site 0x211B8
        bsr.w   l_2135e
        subq.w  #2,d2
        tst.w   d3
        beq.s   7f
        site 0x211C2
        bsr.w   l_2135e
7:      subq.w  #2,d2
        tst.w   d3
        beq.s   7f
        site 0x211CC
        bsr.w   l_2135e
7:      addq.w  #1,d1
        movem.w (sp)+,d3/d7
        dbra    d7,4b
8:      movea.l (sp)+,a0
        addq.w  #1,d4
        dbra    d6,1b
        | upload, fade-in
        move.w  (PLANE_WORDS).l,d0
        movea.l (sp),a0
        lea     0x598(a0),a0
        move.w  #0xC000,d1
        site 0x211F2
        jsr     (0x10EC).l
        clr.w   (VBLANK).l
        move    #0x2500,sr
        frame_wait
        ori.w   #0x40,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #1,d1
        move.w  #3,d0
        lea     (PALETTE).l,a4
        lea     (0x1E676).l,a0
        lea     (0x1E656).l,a1
        site 0x2123E
        jsr     (0x1680).l
        movea.l (sp)+,a4
        | page 1 until Start
        site 0x21246
1:      frame_wait
        move.b  (PAD1).l,d0
        andi.b  #0x80,d0
        beq.s   1b
        | the page change
        move.w  #4,d0
        move.w  #63,d7
1:      frame_wait
        movem.w d0/d7,-(sp)
        site 0x21282
        bsr.w   l_21396
        movem.w (sp)+,d0/d7
        dbra    d7,1b
        | page 2 until Start
        site 0x2128E
1:      frame_wait
        move.b  (PAD1).l,d0
        andi.b  #0x80,d0
        beq.s   1b
        site 0x212AC
        jsr     (0x14FC).l
        frame_wait
        display_off
        move    #0x2700,sr
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x1E722,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x1E762,(HINT_LONG).l
        site 0x212FC
        bsr.w   0x1F508
        movea.l TRACK(a3),a0
        btst    #0,3(a0)
        beq.s   1f
        site 0x2130C
        jsr     (0x41B6).l
1:      movea.l TRACK(a3),a0
        btst    #1,3(a0)
        bne.w   0x22064
        movea.l TRACK(a3),a0
        btst    #0,3(a0)
        beq.s   1f
        site 0x2132C
        jsr     (0x24A20).l
1:      sf      d0
        rts

        site 0x21336
        jmp     (sb_21336).l

| One digit of D3 (base 10, then base 6): DIVU, the remainder printed, the
| quotient kept with its upper word 0.
        site 0x2135E
l_2135e:
        divu    #10,d3
        swap    d3
        move.w  d3,d0
        addi.w  #0x30,d0
        move.l  d3,-(sp)
        site 0x2136C
        jsr     (0x1838).l
        move.l  (sp)+,d3
        clr.w   d3
        swap    d3
        rts
        site 0x2137A
l_2137a:
        divu    #6,d3
        swap    d3
        move.w  d3,d0
        addi.w  #0x30,d0
        move.l  d3,-(sp)
        site 0x21388
        jsr     (0x1838).l
        move.l  (sp)+,d3
        clr.w   d3
        swap    d3
        rts

| ---------------------------------------------------------------- page change

| Plane A scroll word += D0.w, every sprite of the list up by D0.w, the
| sprite table rebuilt and queued.
        site 0x21396
l_21396:
        add.w   d0,(a4)
        move.w  d0,d2
        lea     0x2B2(a4),a2
        clr.w   d0
        move.b  (a2),d0
1:      subq.w  #1,d0
        move.w  d0,d1
        lsl.w   #3,d1
        sub.w   d2,86(a2,d1.w)
        move.b  4(a2,d0.w),d0
        bne.s   1b
        movea.l a4,a0
        adda.w  #42,a0
        site 0x213B8
        jsr     (0x1D1A).l
        lea     42(a4),a0
        move.w  d7,d0
        lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x804000,d2
        site 0x213D0
        jsr     (0x1272).l
        rts

        at 0x22064
        jmp     (sb_22064).l
        at 0x24A20
        jmp     (sb_24a20).l
        at 0x251A0
        jmp     (sb_251a0).l

| ---------------------------------------------------------------- stand-in bodies

        at 0x60000
sb_1272:
        log_call 0x1272
        rts
| The sprite table image: D7 := the number of entries in the list at A0 +
| $288 (the work list beside the image in the scene's layout), the first
| entry's y word copied to the image's first word.
sb_1d1a:
        log_call 0x1D1A
        moveq   #0,d7
        move.b  0x288(a0),d7
        move.w  0x288+86(a0),(a0)
        rts
sb_10ec:
        log_call 0x10EC
        rts
sb_1372:
        log_call 0x1372
        rts
sb_14fc:
        log_call 0x14FC
        rts
sb_1680:
        log_call 0x1680
        rts
| One character: the column moves on.
sb_1838:
        log_call 0x1838
        addq.w  #1,d2
        rts
sb_1864:
        log_call 0x1864
        rts
sb_189a:
        log_call 0x189A
        rts
sb_1b1c:
        log_call 0x1B1C
        rts
sb_1c82:
        log_call 0x1C82
        rts
sb_41b6:
        log_call 0x41B6
        rts
sb_4512:
        log_call 0x4512
        rts
sb_1f508:
        log_call 0xF508
        rts
| The background: D0 := $2000 bytes per plane.
sb_1fc5a:
        log_call 0xFC5A
        move.w  #0x2000,d0
        rts
sb_206ae:
        log_call 0x06AE
        rts
sb_2086c:
        log_call 0x086C
        moveq   #0,d5
        rts
sb_2088c:
        log_call 0x088C
        move.w  #0x0100,d5
        rts
| The name of driver D0.w from the table at A1 (entries of D7.w bytes).
sb_21336:
        log_call 0x1336
        subq.w  #1,d0
        mulu    d7,d0
        lea     0(a1,d0.w),a0
        rts
sb_22064:
        log_call 0x2064
        rts
sb_24a20:
        log_call 0x4A20
        rts
sb_251a0:
        log_call 0x51A0
        rts
