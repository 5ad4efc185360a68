| Reference listings of the race mode loop: the race mode main with its
| set-up steps, the frame loop and frame wait, the frame body, the race
| palette work and the per-frame player snapshot, each at its guest address
| with its calls at their sites. Around them stand-ins: every other routine
| they call returns at once, except the palette step ($0203E0: each line of
| the working palette takes its target colour, D3 the OR of the changes), the
| colour step ($00673C: each component one step toward the target) and the
| race vertical handler ($004714: counters, palette_queued and the ready byte
| cleared, the palette work under its three conditions, the race logic, the
| pad bytes copied). $004682-$004703 holds 65 words for the horizontal
| trampoline: RTE, then filler.

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ DEMO,       0xFF183A
        .equ SOUND,      0xFF240E
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ PALBUF,     0xFF0146
        .equ PALETTES,   0xFF8BFE
        .equ READY,      0xFF2424
        .equ VCOUNT,     0xFF2425
        .equ HANDOFF,    0xFF1842
        .equ HANDCOPY,   0xFF2450
        .equ FADE_STATE, 0xFF22FA
        .equ FADE_STEP,  0xFF22FC
        .equ FADE_MODE,  0xFF241A
        .equ QUEUED,     0xFF23C5
        .equ TOGGLE,     0xFF238C
        .equ RACE_OVER,  0xFF2336
        .equ PAUSE,      0xFF2332
        .equ CAR_COUNT,  0xFF217E

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset, 0xFFF9FE, 0xFF01EA
        cart_header "GUEST RACE LOOP TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
.macro view_copies
        move.l  8(a4),124(a4)
        move.w  82(a4),128(a4)
        move.l  (0.w,a4),116(a4)
        move.l  74(a4),120(a4)
        move.w  32(a4),112(a4)
        move.w  20(a4),134(a4)
        move.w  22(a4),132(a4)
.endm
| a call site or routine that must stand at its address: assembly stops when
| the code before it runs past it, and a gap left before it holds $FFFF words
| (line-F traps when run)
.macro expect addr
        .org \addr, 0xFF
.endm
| a stand-in that returns at once
.macro ret_at addr
        at \addr
        rts
.endm

        .org 0x200
reset:  bra.s   reset

        ret_at  0x0012E8
        ret_at  0x001458
        ret_at  0x002304

| ---------------------------------------------------------------- colour words before the opening fade

        at 0x236E
        move.w  (P1+738-RAM)(a3),(P1+740-RAM)(a3)
        move.w  (P2+738-RAM)(a3),(P2+740-RAM)(a3)
        move.w  (P1+738-RAM)(a3),(PALETTES+0x34-RAM)(a3)
        move.w  (P2+738-RAM)(a3),(PALETTES+0x36-RAM)(a3)
        move.w  PALBUF+0x36,d0
        movea.l (0xFF231E-RAM)(a3),a0
        adda.l  (0xFF22EA-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (0xFF232C-RAM)(a3),a0
        adda.l  (0xFF22EA-RAM)(a3),a0
        move.w  d0,(a0)
        rts

        ret_at  0x0023B2
        ret_at  0x002520
        ret_at  0x002628

| ---------------------------------------------------------------- one graphics block

        at 0x2D9E
        lea     0x0A0376,a0
        lea     0xFF9F3C,a1
        jsr     (0x004512).l
        rts

        ret_at  0x004512

| ---------------------------------------------------------------- race interrupt handlers

        at 0x4654
        lea     (-0x602).w,a1          | $FFF9FE
        lea     0x4682.w,a0
1:      move.w  (a0)+,(a1)+
        cmpa.w  #0x4704,a0
        bne.s   1b
        rts

        at 0x466E
        move.w  #0x4EF9,0xFF01EA
        move.l  #0x00004714,0xFF01EC
        rts

        at 0x4682
        rte
        .word   0x4600
        .word   0x4601
        .word   0x4602
        .word   0x4603
        .word   0x4604
        .word   0x4605
        .word   0x4606
        .word   0x4607
        .word   0x4608
        .word   0x4609
        .word   0x460A
        .word   0x460B
        .word   0x460C
        .word   0x460D
        .word   0x460E
        .word   0x460F
        .word   0x4610
        .word   0x4611
        .word   0x4612
        .word   0x4613
        .word   0x4614
        .word   0x4615
        .word   0x4616
        .word   0x4617
        .word   0x4618
        .word   0x4619
        .word   0x461A
        .word   0x461B
        .word   0x461C
        .word   0x461D
        .word   0x461E
        .word   0x461F
        .word   0x4620
        .word   0x4621
        .word   0x4622
        .word   0x4623
        .word   0x4624
        .word   0x4625
        .word   0x4626
        .word   0x4627
        .word   0x4628
        .word   0x4629
        .word   0x462A
        .word   0x462B
        .word   0x462C
        .word   0x462D
        .word   0x462E
        .word   0x462F
        .word   0x4630
        .word   0x4631
        .word   0x4632
        .word   0x4633
        .word   0x4634
        .word   0x4635
        .word   0x4636
        .word   0x4637
        .word   0x4638
        .word   0x4639
        .word   0x463A
        .word   0x463B
        .word   0x463C
        .word   0x463D
        .word   0x463E
        .word   0x463F
        rts                     | $004704: not part of the copy

| The race vertical handler's stand-in.
        at 0x4714
        movem.l d0-d7/a0-a6,-(a7)
        lea     RAM,a3
        addq.b  #1,(VCOUNT-RAM)(a3)
        addq.w  #1,(TOGGLE-RAM)(a3)
        clr.b   (QUEUED-RAM)(a3)
        tst.b   (READY-RAM)(a3)
        beq.s   1f
        clr.b   (READY-RAM)(a3)
1:      tst.w   (FADE_STATE-RAM)(a3)
        ble.s   2f
        tst.b   (QUEUED-RAM)(a3)
        bne.s   2f
        btst    #0,(TOGGLE+1-RAM)(a3)
        bne.s   2f
        jsr     (0x00665A).l
2:      jsr     (0x00DB02).l
        move.b  (P1+735-RAM)(a3),(P1+734-RAM)(a3)
        move.b  (P2+735-RAM)(a3),(P2+734-RAM)(a3)
        movem.l (a7)+,d0-d7/a0-a6
        rte

        ret_at  0x0052C2

| ---------------------------------------------------------------- race mode main

        at 0x64C2
        move.w  #0x2700,sr
        jsr     (0x002304).l
        jsr     (0x00893A).l
        lea     0xC00000,a6
        lea     RAM,a3
        move.w  #0x0EEE,(0xFF168C-RAM)(a3)
        move.w  #0x4EF9,0xFF01EA
        move.w  (TWO_PLAYER-RAM)(a3),d0
        eori.w  #1,d0
        mulu.w  #104,d0
        addi.w  #96,d0
        move.w  d0,(0xFF17BC-RAM)(a3)
        jsr     0x754C.w
        bsr.w   0x008B32
        jsr     0x7336.w
        jsr     (0x002520).l
        jsr     (0x002628).l
        jsr     (0x00F7FA).l
        move.w  #1,(HANDCOPY-RAM)(a3)
        jsr     0x7218.w
        clr.w   (HANDOFF-RAM)(a3)
        clr.w   (READY-RAM)(a3)
        move.w  (SOUND-RAM)(a3),d0             | $006530: hook site
        or.w    (DEMO-RAM)(a3),d0
        bne.s   1f                      | $006538: hook site
        jsr     (0x0253EE).l
        jsr     (0x025418).l
        lea     RAM,a3
1:      jsr     (0x0012E8).l
        jsr     (0x0023B2).l
        clr.w   (FADE_STEP-RAM)(a3)
        move.w  #0xFFFF,(FADE_STATE-RAM)(a3)
        clr.b   (QUEUED-RAM)(a3)
        jsr     (0x001458).l
        jsr     (0x002D9E).l
        move.w  #0x2700,sr
        move.w  #0x8AFF,4(a6)
        jsr     0x4654.w
        jsr     0x466E.w
        jsr     (0x00F522).l
        jsr     (0x00E66A).l
        tst.w   (DEMO-RAM)(a3)
        beq.s   3f
        move.w  #200,d7
2:      move.w  d7,-(a7)
        jsr     (0x00DAE8).l
        move.w  (a7)+,d7
        dbf     d7,2b
3:      jsr     0x67B6.w
        clr.w   (READY-RAM)(a3)
        jsr     0x52C2.w
        move.w  #0x2300,sr
        move.w  #4,d7
4:      move.w  d7,-(a7)
        jsr     0x67B6.w
5:      tst.b   (READY-RAM)(a3)
        bne.s   5b
        move.w  (HANDOFF-RAM)(a3),(HANDCOPY-RAM)(a3)
        clr.w   (HANDOFF-RAM)(a3)
        move.w  (a7)+,d7
        dbf     d7,4b
        jsr     (0x00236E).l
        clr.w   (FADE_STEP-RAM)(a3)
        move.w  #1,(FADE_STATE-RAM)(a3)
        move.w  #0,(FADE_MODE-RAM)(a3)
| falls into the frame loop

| ---------------------------------------------------------------- frame loop and frame wait

        .org 0x65EE
loop_head:
        jsr     0x67B6.w
frame_wait:                             | $0065F2: hook site, state boundary
        tst.b   (READY-RAM)(a3)
        bne.s   frame_wait
        move.w  (HANDOFF-RAM)(a3),(HANDCOPY-RAM)(a3)
        clr.w   (HANDOFF-RAM)(a3)
        tst.w   (RACE_OVER-RAM)(a3)
        beq.s   loop_head
        jsr     0x67B6.w
        lea     PALETTES,a0
        move.w  #31,d7
1:      clr.l   (a0)+
        dbf     d7,1b
2:      tst.b   (READY-RAM)(a3)
        bne.s   2b
        move.w  (HANDOFF-RAM)(a3),(HANDCOPY-RAM)(a3)
        clr.w   (HANDOFF-RAM)(a3)
        clr.w   (FADE_STEP-RAM)(a3)
        move.w  #1,(FADE_STATE-RAM)(a3)
        move.w  #2,(FADE_MODE-RAM)(a3)
3:      jsr     0x67B6.w
4:      tst.b   (READY-RAM)(a3)
        bne.s   4b
        move.w  (HANDOFF-RAM)(a3),(HANDCOPY-RAM)(a3)
        clr.w   (HANDOFF-RAM)(a3)
        tst.w   (FADE_STATE-RAM)(a3)
        bpl.s   3b
        rts

| ---------------------------------------------------------------- race palette work

        at 0x665A
        movem.l a0-a4,-(a7)
        jsr     (0x0012E8).l
        lea     PALBUF,a4
        lea     PALETTES,a0
        lea     32(a0),a1
        lea     64(a0),a2
        lea     96(a0),a3
        move.w  #15,d0
        jsr     (0x0203E0).l
        movem.l (a7)+,a0-a4
        addq.w  #1,(FADE_STEP-RAM)(a3)
        move.w  (FADE_STEP-RAM)(a3),d6
        subq.w  #1,d6
        move.w  (P1+738-RAM)(a3),d0
        move.w  (P2+738-RAM)(a3),d1
        cmpi.w  #2,(FADE_MODE-RAM)(a3)
        beq.s   5f
        move.w  d6,d7
        move.w  d0,d5
        clr.w   d4
1:      movem.w d6-d7,-(a7)
        jsr     0x673C.w
        movem.w (a7)+,d6-d7
        dbf     d7,1b
        move.w  d4,PALBUF+0x34
        move.w  d4,PALETTES+0x34
        move.w  d6,d7
        move.w  d1,d5
        clr.w   d4
2:      jsr     0x673C.w
        dbf     d7,2b
        move.w  d4,PALBUF+0x36
        move.w  d4,PALETTES+0x36
        bra.s   9f
5:      move.w  d6,d7
        move.w  d0,d4
        clr.w   d5
6:      movem.w d6-d7,-(a7)
        jsr     0x673C.w
        movem.w (a7)+,d6-d7
        dbf     d7,6b
        move.w  d4,PALBUF+0x34
        move.w  d4,PALETTES+0x34
        move.w  d6,d7
        move.w  d1,d4
        clr.w   d5
7:      jsr     0x673C.w
        dbf     d7,7b
        move.w  d4,PALBUF+0x36
        move.w  d4,PALETTES+0x36
9:      st      (QUEUED-RAM)(a3)
        tst.w   d3
        bne.s   10f
        clr.w   (FADE_STATE-RAM)(a3)
        cmpi.w  #2,(FADE_MODE-RAM)(a3)
        bne.s   10f
        subq.w  #1,(FADE_STATE-RAM)(a3)
10:     rts

| The colour step's stand-in: D4 one step per component toward D5 (both
| masked with $0EEE); result in D4 and D0; D2, D5, D6 changed.
        at 0x673C
        movem.l d1/d3,-(a7)
        andi.w  #0x0EEE,d4
        andi.w  #0x0EEE,d5
        move.w  #0x000E,d6
        move.w  #0x0002,d2
1:      move.w  d4,d0
        and.w   d6,d0
        move.w  d5,d1
        and.w   d6,d1
        cmp.w   d1,d0
        beq.s   3f
        bhi.s   2f
        add.w   d2,d4
        bra.s   3f
2:      sub.w   d2,d4
3:      lsl.w   #4,d6
        lsl.w   #4,d2
        cmpi.w  #0xE000,d6
        bne.s   1b
        move.w  d4,d0
        movem.l (a7)+,d1/d3
        rts

| ---------------------------------------------------------------- frame body

        at 0x67B6
        clr.b   (0xFF23C3-RAM)(a3)
        clr.b   (0xFF23C4-RAM)(a3)
        clr.w   (0xFF23A6-RAM)(a3)
        clr.w   (0xFF23AC-RAM)(a3)
        clr.w   (P1+768-RAM)(a3)
        clr.w   (P2+768-RAM)(a3)
        move.b  (P1+722-RAM)(a3),(P1+723-RAM)(a3)
        move.b  (P2+722-RAM)(a3),(P2+723-RAM)(a3)
        clr.b   (P1+722-RAM)(a3)
        clr.b   (P2+722-RAM)(a3)
        clr.w   (0xFF234A-RAM)(a3)
        clr.w   (0xFF234C-RAM)(a3)
        clr.w   (0xFF234E-RAM)(a3)
        move.w  #0x7F,(0xFF22D8-RAM)(a3)        | $0067EE: hook site
        lea     (0xFF3C9A-RAM)(a3),a0
        move.l  a0,(0xFF2316-RAM)(a3)
        clr.b   (0xFF2348-RAM)(a3)
        clr.b   (0xFF2349-RAM)(a3)
        jsr     (0x0088A2).l
        jsr     (0x00E170).l
        addq.w  #1,(0xFF1838-RAM)(a3)
        move.w  (0xFF22DA-RAM)(a3),(P1+114-RAM)(a3)
        addq.w  #1,(0xFF1838-RAM)(a3)
        lea     (P1-RAM)(a3),a4
        view_copies
        lea     (P2-RAM)(a3),a4
        view_copies
        lea     (0xFF173C-RAM)(a3),a0
        lea     (0xFF0478-RAM)(a3),a1
        move.w  (CAR_COUNT-RAM)(a3),d7
1:      move.l  (a0)+,(a1)+
        move.w  (a0)+,(a1)+
        addq.l  #2,a1
        dbf     d7,1b
        jsr     (0x00F522).l
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   one_player
        lea     (P2-RAM)(a3),a4
        move.l  a4,(0xFF23DA-RAM)(a3)
        move.w  #1,(0xFF23DE-RAM)(a3)
        jsr     (0x007FA8).l
        jsr     (0x008402).l
        jsr     (0x0084E6).l
        jsr     (0x007A10).l
        bsr.w   0x009FB6
        tst.b   (0xFF2418-RAM)(a3)
        beq.s   1f
        bsr.w   0x0087FC
1:      tst.b   (0xFF2414-RAM)(a3)
        beq.s   2f
        bsr.w   0x00887C
2:      move.w  (0xFF22D8-RAM)(a3),(0xFF23FC-RAM)(a3)
        st      (0xFF23C4-RAM)(a3)
        clr.w   (0xFF234E-RAM)(a3)
        lea     (P1-RAM)(a3),a4
        move.l  a4,(0xFF23DA-RAM)(a3)
        clr.w   (0xFF23DE-RAM)(a3)
        jsr     (0x007F90).l
        jsr     (0x008414).l
        jsr     (0x008548).l
        jsr     (0x0079D6).l
        bsr.w   0x00977C
        tst.b   (0xFF2418-RAM)(a3)
        beq.s   3f
        bsr.w   0x0087EA
3:      tst.b   (0xFF2414-RAM)(a3)
        beq.s   4f
        bsr.w   0x00887C
4:      move.w  (0xFF22D8-RAM)(a3),(0xFF23FA-RAM)(a3)
        bra.s   passes_done
one_player:
        lea     (P1-RAM)(a3),a4
        move.l  a4,(0xFF23DA-RAM)(a3)
        clr.w   (0xFF23DE-RAM)(a3)
        jsr     (0x007F90).l
        jsr     (0x008414).l
        jsr     (0x008548).l
        jsr     (0x0079D6).l
        bsr.w   0x00977C
        tst.b   (0xFF2418-RAM)(a3)
        beq.s   5f
        bsr.w   0x0087EA
5:      tst.b   (0xFF2414-RAM)(a3)
        beq.s   passes_done
        bsr.w   0x00887C
passes_done:
        st      (0xFF23C3-RAM)(a3)
        jsr     (0x00F37E).l
        jsr     0x6996.w
        jsr     (0x00FF6A).l
        bsr.w   0x00B85E
        move.b  #1,(READY-RAM)(a3)             | $006982: hook site
        tst.w   (PAUSE-RAM)(a3)
        bne.s   6f
        addq.w  #1,(0xFF23B4-RAM)(a3)
6:      rts

        ret_at  0x006996
        ret_at  0x007218
        ret_at  0x007336
        ret_at  0x00754C
        ret_at  0x0079D6
        ret_at  0x007A10
        ret_at  0x007F90
        ret_at  0x007FA8
        ret_at  0x008402
        ret_at  0x008414
        ret_at  0x0084E6
        ret_at  0x008548
        ret_at  0x0087EA
        ret_at  0x0087FC
        ret_at  0x00887C
        ret_at  0x0088A2
        ret_at  0x00893A
        ret_at  0x008B32

| ---------------------------------------------------------------- road-object pass

        .equ ROAD_FLAGS, 0xFF23BE
        .equ FILL_COUNT, 0xFF23E8
        .equ FILL_SCROLL,0xFF23EA
        .equ FILL_KEY,   0xFF23EC
        .equ WALK_KEY,   0xFF23EE
        .equ WALK_COUNT, 0xFF23F0
        .equ VIEW_HEIGHT,0xFF17BC

| Group copy: D0.w leading words of the first group blanked (0, 1, 2, or 3
| and more), then D6.w + 1 groups in all, each the words +2, +4, +6 of the
| record below A1 and a 0 word, written downward from A0. A non-zero copied
| word +2 equal to D1 or D2 sets flag bit 0 or 1 and counts in D4; every
| word +0 is ORed into D5.
        at 0x0095BC
group_copy:
        tst.w   d0
        beq.s   4f
        subq.w  #1,d0
        beq.s   1f
        subq.w  #1,d0
        beq.s   2f
        clr.l   -(a0)
        clr.l   -(a0)
        subq.w  #6,a1
        bra.s   7f
1:      clr.l   -(a0)
        subq.w  #2,a1
        move.w  -(a1),-(a0)
        bra.s   5f
2:      clr.w   -(a0)
        clr.l   -(a0)
        subq.w  #4,a1
        bra.s   5f
4:      clr.w   -(a0)
        move.l  -(a1),-(a0)
5:      move.w  -(a1),d0
        beq.s   6f
        cmp.w   d1,d0
        bne.s   3f
        bset    #0,(ROAD_FLAGS-RAM)(a3)
        addq.w  #1,d4
        bra.s   6f
3:      cmp.w   d2,d0
        bne.s   6f
        bset    #1,(ROAD_FLAGS-RAM)(a3)
        addq.w  #1,d4
6:      move.w  d0,-(a0)
7:      or.w    -2(a1),d5
        suba.w  d3,a1
        dbf     d6,4b
        rts

| Road-object pass: the ten groups, then at most one fill prepared.
        at 0x009612
        move.w  #0xFD00,d1
        move.w  #0xFC00,d2
        moveq   #0,d4
        moveq   #0,d5
        subq.w  #1,d6
        rol.w   #2,d0
        not.w   d0
        andi.w  #3,d0
        swap    d7
        move.w  d0,d7
        expect  0x00962C
        bsr.s   group_copy
        moveq   #0,d6
        move.w  d7,d0
        expect  0x009632
        bsr.s   group_copy
        swap    d7
        tst.w   d4
        bne.w   9f
        move.w  d5,d4
        andi.w  #0xFF00,d5
        bmi.s   2f
        bne.s   1f
        andi.w  #0x00FF,d4
        beq.w   9f
        bra.w   walk_9612
| peak scan: bit 3, best from $8001 up; trough scan: bit 4, from $7FFF down
1:      moveq   #3,d3
        move.w  #0x8001,d5
        bra.s   3f
2:      moveq   #4,d3
        move.w  #0x7FFF,d5
3:      move.w  d7,d0
        move.w  (VIEW_HEIGHT-RAM)(a3),d7
        subi.w  #32,d7
        move.w  d7,d2
        sub.w   d0,d7
        subq.w  #1,d7
        move.w  d2,d0
        add.w   d0,d0
        add.w   d2,d0
        add.w   d0,d0
        adda.w  d0,a4
        moveq   #2,d6
4:      moveq   #0,d4
5:      subq.w  #2,a4
        move.w  -(a4),d1
        move.w  -(a4),d0
        lsr.w   #4,d1
        sub.w   d1,d0
        btst    #0,d3
        beq.s   6f
        cmp.w   d5,d0
        blt.s   7f
        bra.s   8f
6:      cmp.w   d5,d0
        bgt.s   7f
8:      movea.l a4,a0
        move.w  d0,d5
        subq.w  #1,d2
        dbf     d7,4b
        bra.s   10f
7:      tst.w   d7
        ble.s   10f
        subq.w  #1,d7
        addq.w  #1,d4
        cmpi.w  #2,d4
        blt.s   5b
10:     bset    d3,(ROAD_FLAGS-RAM)(a3)
        move.w  d2,(FILL_COUNT-RAM)(a3)
        move.w  4(a0),d0
        lsr.w   #8,d0
        move.w  d0,(FILL_KEY-RAM)(a3)
        lsr.w   #4,d0
        add.w   d0,d0
        move.w  fill_scroll_table(pc,d0.w),d0
        btst    #0,d3
        beq.s   11f
        neg.w   d0
11:     add.w   d0,d5
        move.w  d5,(FILL_SCROLL-RAM)(a3)
9:      rts
| fixture of the scroll table (the cartridge's words come with its image)
        at 0x009716
fill_scroll_table:
        .word   0x0000, 0x0011, 0x0022, 0x0033, 0x0044, 0x0055, 0x0066, 0x0077
        .word   0x0088, 0x0099, 0x00AA, 0x00BB, 0x00CC, 0x00DD, 0x00EE, 0x7F00
| span walk: the largest line value up to its entry's word +4
walk_9612:
        moveq   #63,d7
        moveq   #0,d6
        move.w  #0x8001,d5
        move.w  d5,d3
        moveq   #6,d4
        lea     (0xFF1256-RAM)(a3),a4
        movea.l (0xFF221E-RAM)(a3),a0
1:      move.w  (a0)+,d0
        lsr.w   #5,d0
        move.w  d0,d1
        lsr.w   #1,d1
        add.w   d0,d1
        move.w  (a4)+,d0
        sub.w   d1,d0
        cmp.w   d5,d0
        ble.s   2f
        cmp.w   (a4),d0
        bgt.s   2f
        move.w  d0,d5
        move.w  d6,d3
2:      addq.w  #1,d6
        adda.w  d4,a4
        dbf     d7,1b
        move.w  d3,(WALK_KEY-RAM)(a3)
        move.w  d5,(WALK_COUNT-RAM)(a3)
        bset    #5,(ROAD_FLAGS-RAM)(a3)
        rts

        ret_at  0x00977C
        ret_at  0x009FB6

| ---------------------------------------------------------------- mask band

        .include "mask_band_b7c0.inc"

        ret_at  0x00B85E

| ---------------------------------------------------------------- line fills

        .equ LINE_TABLE_PTR, 0xFF231A
        .equ DRAWN,      0xFF22E8

| fill_entry P, line: P = 1 or 2; line = 1 the line fill (A1 saved and set
| to the player's line buffer), 0 the walk fill.
.macro fill_entry P, line
        .if \P == 1
        ori.b   #2,(0xFF1B9C-RAM)(a3)
        .else
        ori.b   #2,(0xFF1FF4-RAM)(a3)
        .endif
        movem.w d0-d2,-(a7)
        .if \line
        movem.l a0-a1,-(a7)
        .if \P == 1
        lea     (0xFF386A-RAM)(a3),a1
        .else
        lea     (0xFF3A06-RAM)(a3),a1
        .endif
        .else
        move.l  a0,-(a7)
        .endif
        movea.l (LINE_TABLE_PTR-RAM)(a3),a0
        .if \P == 1
        lea     56(a0),a0
        move.w  #8,d2
        .else
        lea     880(a0),a0
        move.w  #111,d2
        .endif
.endm
        at 0x00C2C2
        fill_entry 2, 1
        bra.s   line_fill
        expect  0x00C2E2
        fill_entry 1, 1
| Line fill: falling scroll words from 120 - D2, the line buffer value from
| line_fill_scroll + $80 (peak: $100 + v, trough: $200 + v; out of range 0 or
| no fill).
        expect  0x00C300
line_fill:
        move.w  (FILL_SCROLL-RAM)(a3),d0
        addi.w  #0x80,d0
        btst    #4,(ROAD_FLAGS-RAM)(a3)
        bne.s   3f
        tst.w   d0
        bmi.s   9f
        cmpi.w  #0x100,d0
        bge.s   1f
        addi.w  #0x100,d0
        bra.s   5f
1:      moveq   #0,d0
        bra.s   5f
3:      tst.w   d0
        bmi.s   4f
        cmpi.w  #0x100,d0
        bge.s   9f
        addi.w  #0x200,d0
        bra.s   5f
4:      moveq   #0,d0
5:      move.w  (FILL_COUNT-RAM)(a3),d7
        subq.w  #1,d7
        bmi.s   9f
        moveq   #120,d4
        sub.w   d2,d4
6:      move.w  d4,(a0)
        addq.w  #8,a0
        move.w  d0,(a1)+
        subq.w  #1,d4
        dbf     d7,6b
        st      (DRAWN-RAM)(a3)
9:      move.w  #0x8000,(FILL_KEY-RAM)(a3)
        movem.l (a7)+,a0-a1
        movem.w (a7)+,d0-d2
        rts

        at 0x00C366
        fill_entry 2, 0
        bra.s   walk_fill
        expect  0x00C380
        fill_entry 1, 0
| Walk fill: falling scroll words from 104 - D2.
        expect  0x00C398
walk_fill:
        moveq   #104,d4
        move.w  (WALK_COUNT-RAM)(a3),d7
        subq.w  #1,d7
        bmi.s   9f
        sub.w   d2,d4
        st      (DRAWN-RAM)(a3)
6:      move.w  d4,(a0)
        addq.w  #8,a0
        subq.w  #1,d4
        dbf     d7,6b
9:      move.w  #0x8000,(FILL_KEY-RAM)(a3)
        movea.l (a7)+,a0
        movem.w (a7)+,d0-d2
        rts

        ret_at  0x00DAE8
        ret_at  0x00DB02

| ---------------------------------------------------------------- per-frame player snapshot

.macro snapshot rec
        move.l  (\rec+0-RAM)(a3),(\rec+70-RAM)(a3)
        move.l  (\rec+164-RAM)(a3),(\rec+74-RAM)(a3)
        move.l  (\rec+8-RAM)(a3),(\rec+78-RAM)(a3)
        move.w  (\rec+12-RAM)(a3),(\rec+82-RAM)(a3)
        move.w  (\rec+32-RAM)(a3),(\rec+88-RAM)(a3)
        move.w  (\rec+20-RAM)(a3),(\rec+84-RAM)(a3)
        move.w  (\rec+22-RAM)(a3),(\rec+86-RAM)(a3)
.endm
        at 0xE170
        snapshot P1
        snapshot P2
        lea     (0xFF053C-RAM)(a3),a0
        lea     (0xFF173C-RAM)(a3),a1
        move.w  (CAR_COUNT-RAM)(a3),d7
1:      move.l  (a0),(a1)
        move.w  4(a0),4(a1)
        lea     12(a0),a0
        addq.l  #6,a1
        dbf     d7,1b
        rts

        ret_at  0x00E66A
        ret_at  0x00F37E
        ret_at  0x00F522
        ret_at  0x00F7FA
        ret_at  0x00FF6A

| The palette step's stand-in: every colour of the four lines at A0-A3 into
| the working palette at A4 (D0's line mask ignored); D3 = OR of old XOR new.
        at 0x0203E0
        movem.l d0-d2/a0-a4,-(a7)
        clr.w   d3
        move.w  #63,d2
        lea     (a4),a1
1:      move.w  (a1),d1
        move.w  (a0)+,d0
        eor.w   d0,d1
        or.w    d1,d3
        move.w  d0,(a1)+
        dbf     d2,1b
        movem.l (a7)+,d0-d2/a0-a4
        rts

        ret_at  0x0253EE
        ret_at  0x025418
