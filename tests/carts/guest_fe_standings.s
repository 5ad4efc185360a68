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

.macro at addr
        .org \addr, 0xFF
.endm

| site ADDR: the next instruction is at ADDR (assembly stops when the code
| before it runs past ADDR; the build's line table shows any gap).
.macro site addr
        .org \addr, 0xFF
.endm

| log_call ADDR: appends ADDR and D0.w, D1.w, D2.l, A0.l to the call log.
.macro log_call addr
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.w  #\addr,(a5)+
        move.w  d0,(a5)+
        move.w  d1,(a5)+
        move.l  d2,(a5)+
        move.l  a0,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
.endm

reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

| Each stand-in address jumps to its body in the stand-in area at $6000.
        at 0x1272
        jmp     (sb_1272).l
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

| ---------------------------------------------------------------- page change

| Plane A scroll word += D0.w, every sprite of the list up by D0.w, the
| sprite table rebuilt and queued.
        at 0x21396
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
