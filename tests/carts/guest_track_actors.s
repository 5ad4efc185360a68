| Reference listings of the track build's actor steps, track features and
| free bands, each entered at its guest address. The bodies lie out of line:
| the entry jumps to its body, each call pushes the return address of its
| site and jumps to the callee, and the code at that return address jumps
| back into the body. $0036E2 holds the track generator random step and
| $004430 the 16-bit random step (both as the game has them), and $004088
| the ILLEGAL instruction of the 65th track object.

        .equ RAM,        0xFF8408
        .equ SEG,        0xFF6422
        .equ SETUP_B,    0xFF169E
        .equ SETUP_D,    0xFF189A
        .equ SEG_COUNT,  0xFF16B4
        .equ DENSITY,    0xFF16FA
        .equ SPACING,    0xFF16FC
        .equ WIDEN,      0xFF1712
        .equ EXTEND,     0xFF1714
        .equ PLACE,      0xFF1716
        .equ START,      0xFF1718
        .equ SCATTER,    0xFF1732
        .equ REACH,      0xFF1734
        .equ CAR_ORDER,  0xFF186A
        .equ TWO_PLAYER, 0xFF189E
        .equ RNG16,      0xFF239E
        .equ TRACK_PTR,  0xFF241C
        .equ TITLE_OPT,  0xFF2420
        .equ OBJ_COUNT,  0xFF2734
        .equ OBJECTS,    0xFF2736

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST TRACK ACTORS TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| entry ADDR, BODY: the routine at ADDR continues in BODY.
.macro entry addr, body
        at \addr
        jmp     (\body).l
.endm
| back RET, CONT: the return address RET of a call continues at CONT.
.macro back ret, cont
        at \ret
        jmp     (\cont).l
.endm
| call SITE, LEN, TARGET: a call at SITE of LEN bytes (return address SITE + LEN).
.macro call site, len, target
        pea     (\site + \len).l
        jmp     (\target).l
.endm

| choose SITE, RET: the actor choice draw from the table at A2 (entry in D2,
| kind in D4's high byte and in D0), the random step called at SITE.
.macro choose site, ret
9001:   call    \site, 4, 0x36E2
\ret:   andi.w  #0xE,d0
        move.w  0(a2,d0.w),d4
        move.w  d4,d2
        andi.w  #0xFFFC,d4
        beq.s   9001b
        swap    d0
        andi.w  #0xFF,d0
        cmp.b   d4,d0
        bcc.s   9001b
        andi.w  #0xFF00,d4
        move.w  d4,d0
        lsr.w   #8,d0
.endm
| side_code: the side code (D2 AND 3) applied to the offset byte of D4.
.macro side_code
        andi.w  #3,d2
        beq.s   9004f
        cmpi.w  #1,d2
        bne.s   9002f
        tst.b   d4
        bmi.s   9004f
        neg.b   d4
        bra.s   9004f
9002:   cmpi.w  #2,d2
        beq.s   9003f
        clr.b   d4
        bra.s   9004f
9003:   tst.b   d4
        bpl.s   9004f
        neg.b   d4
9004:
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- entries and returns, by address

        entry 0x3010, curve_actors
        entry 0x30EA, actor_runs
        back  0x314E, r314E
        back  0x315E, r315E
        back  0x3184, r3184
        back  0x318A, r318A
        back  0x31BA, r31BA
        back  0x31D2, r31D2
        back  0x31FC, r31FC
        back  0x3214, r3214
        back  0x322C, r322C
        back  0x3234, r3234
        entry 0x3256, scatter
        back  0x3296, r3296
        back  0x32A6, r32A6
        back  0x32CC, r32CC
        back  0x32D8, r32D8
        back  0x32EA, r32EA
        entry 0x333A, base_offset
        entry 0x342E, car_order
        entry 0x3496, start_record
        back  0x34BC, r34BC
        entry 0x34C2, fill
        back  0x3512, r3512
        back  0x3528, r3528
        back  0x3534, r3534
        back  0x3552, r3552
        back  0x356C, r356C
        back  0x3578, r3578
        back  0x3590, r3590
        back  0x35AA, r35AA
        back  0x35B6, r35B6
        back  0x35E0, r35E0
        back  0x35F8, r35F8
        back  0x3612, r3612
        back  0x362A, r362A
        back  0x363C, r363C
        back  0x3654, r3654
        back  0x3670, r3670
        entry 0x3692, remap
        entry 0x36BE, start_clear

        .include "track_rng_36e2.inc"

        entry 0x396C, free_band
        entry 0x3AFA, features
        back  0x3D2E, r3D2E
        at 0x4088
        illegal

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

| ---------------------------------------------------------------- bodies

        .org 0x10000

| $003010: actors before the sharp curves of records 0..255.
curve_actors:
        clr.w   d0
        lea     0x2FDC,a0
        move.w  0(a0,d0.w),d1
        move.w  2(a0,d0.w),d2
        move.w  (SETUP_B-RAM)(a3),d0
        addq.w  #2,d0
        lsr.w   #2,d0
        addq.w  #2,d0
        move.b  d0,d2
        neg.b   d0
        move.b  d0,d1
        lea     (SEG-RAM)(a3),a0
        moveq   #0,d7
        moveq   #0,d3
        moveq   #0,d4
ca_loop:
        move.b  64(a0),d0
        cmpi.b  #-6,d0
        beq.s   ca_neg
        cmpi.b  #-5,d0
        beq.s   ca_neg
        cmpi.b  #-4,d0
        beq.s   ca_neg
        cmpi.b  #6,d0
        beq.s   ca_pos
        cmpi.b  #5,d0
        beq.s   ca_pos
        cmpi.b  #4,d0
        beq.s   ca_pos
        cmpi.b  #8,d0
        beq.s   ca_pos
        cmpi.b  #7,d0
        beq.s   ca_pos
        cmpi.b  #-8,d0
        beq.s   ca_neg
        cmpi.b  #-7,d0
        beq.s   ca_neg
        bra.s   ca_stretch
ca_neg:
        cmpi.w  #4,d4
        bpl.s   1f
        move.w  d1,6(a0)
1:      move.w  d1,2(a0)
        bra.s   ca_stretch
ca_pos:
        cmpi.w  #4,d4
        bpl.s   1f
        move.w  d2,6(a0)
1:      move.w  d2,2(a0)
ca_stretch:
        cmp.b   d3,d0
        bne.s   1f
        addq.w  #1,d4
        bra.s   2f
1:      clr.w   d4
        move.b  d0,d3
2:      addq.w  #1,d7
        adda.w  #16,a0
        cmpi.w  #0x100,d7
        bmi.s   ca_loop
        rts

| $0030EA: actor runs.
actor_runs:
        move.w  (SPACING-RAM)(a3),d0
        muls.w  #-48,d0
        divs.w  #100,d0
        addi.w  #64,d0
        move.w  d0,(START-RAM)(a3)
        move.w  (SPACING-RAM)(a3),d0
        muls.w  #-96,d0
        divs.w  #100,d0
        addi.w  #224,d0
        move.w  d0,(EXTEND-RAM)(a3)
        move.w  (DENSITY-RAM)(a3),d0
        muls.w  #128,d0
        divs.w  #100,d0
        addi.w  #64,d0
        move.w  d0,(WIDEN-RAM)(a3)
        move.w  (DENSITY-RAM)(a3),d0
        muls.w  #64,d0
        divs.w  #100,d0
        addi.w  #160,d0
        move.w  d0,(PLACE-RAM)(a3)
        movea.l (TRACK_PTR-RAM)(a3),a2
        movea.l 44(a2),a2
        lea     (SEG-RAM)(a3),a0
        moveq   #0,d7
ar_top:
        moveq   #0,d2
        call    0x314A, 4, 0x36E2
r314E:  andi.w  #0xFF,d0
        cmp.w   (START-RAM)(a3),d0
        bpl.w   ar_next
        choose  0x315A, r315E
        call    0x3180, 4, 0x333A
r3184:  move.w  d1,d3
        call    0x3186, 4, 0x36E2
r318A:  bpl.s   1f
        neg.w   d3
1:      move.b  d3,d4
        move.w  d2,d6
        side_code
        moveq   #4,d2
ar_len:
        call    0x31B6, 4, 0x36E2
r31BA:  andi.w  #0xFF,d0
        cmp.w   (EXTEND-RAM)(a3),d0
        bpl.s   ar_level
        addq.w  #2,d2
        cmpi.w  #12,d2
        bne.s   ar_len
ar_level:
        moveq   #4,d3
ar_lvl:
        call    0x31CE, 4, 0x36E2
r31D2:  andi.w  #0xFF,d0
        cmp.w   (WIDEN-RAM)(a3),d0
        bpl.s   ar_widen
        lsr.w   #1,d3
        cmpi.w  #1,d3
        bne.s   ar_lvl
ar_widen:
        andi.w  #8,d6
        beq.s   ar_run
        cmpi.w  #1,d3
        bne.s   ar_run
        add.w   d3,d3
ar_run:
        tst.w   2(a0)
        bne.s   ar_next
        call    0x31F8, 4, 0x36E2
r31FC:  andi.w  #0xFF,d0
        cmp.w   (PLACE-RAM)(a3),d0
        bcc.s   1f
        move.w  d4,2(a0)
1:      cmpi.w  #4,d3
        beq.s   ar_next
        call    0x3210, 4, 0x36E2
r3214:  andi.w  #0xFF,d0
        cmp.w   (PLACE-RAM)(a3),d0
        bcc.s   2f
        move.w  d4,6(a0)
2:      cmpi.w  #2,d3
        beq.s   ar_next
        call    0x3228, 4, 0x36E2
r322C:  andi.w  #0xFF,d0
        call    0x3230, 4, 0x36E2
r3234:  andi.w  #0xFF,d0
        cmp.w   (PLACE-RAM)(a3),d0
        bcc.s   ar_next
        move.w  d4,4(a0)
ar_next:
        addq.w  #1,d7
        adda.w  #16,a0
        dbf     d2,ar_run
        cmpi.w  #256,d7
        bmi.w   ar_top
        rts

| $003256: scattered actors.
scatter:
        move.w  (DENSITY-RAM)(a3),d0
        mulu.w  #176,d0
        divu.w  #100,d0
        addi.w  #16,d0
        move.w  d0,(SCATTER-RAM)(a3)
        move.w  (SPACING-RAM)(a3),d0
        mulu.w  #56,d0
        divu.w  #100,d0
        addi.w  #64,d0
        move.w  d0,(REACH-RAM)(a3)
        movea.l (TRACK_PTR-RAM)(a3),a2
        movea.l 48(a2),a2
        lea     (SEG-RAM)(a3),a0
        moveq   #0,d7
sc_rec:
        lea     2(a0),a1
        moveq   #2,d6
sc_word:
        call    0x3292, 4, 0x36E2
r3296:  andi.w  #0xFF,d0
        cmp.w   (SCATTER-RAM)(a3),d0
        bcc.w   sc_skip
        choose  0x32A2, r32A6
        call    0x32C8, 4, 0x333A
r32CC:  move.w  d2,-(sp)
        move.w  (REACH-RAM)(a3),d2
        sub.w   d1,d2
        call    0x32D4, 4, 0x36E2
r32D8:  andi.w  #0xFF,d0
        mulu.w  d0,d0
        mulu.w  d2,d0
        swap    d0
        add.w   d1,d0
        move.w  d0,d3
        call    0x32E6, 4, 0x36E2
r32EA:  bpl.s   1f
        neg.w   d3
1:      move.b  d3,d4
        move.w  (sp)+,d2
        side_code
        tst.w   (a1)
        bne.s   sc_skip
        move.w  d4,(a1)
sc_skip:
        addq.w  #2,a1
        dbf     d6,sc_word
        addq.w  #1,d7
        adda.w  #16,a0
        cmpi.w  #256,d7
        bmi.w   sc_rec
        rts

| $00333A: lateral base offset of the actor kind in D0.
base_offset:
        move.l  a0,-(sp)
        lea     (0x5930).l,a0
        subi.w  #0x80,d0
        lsl.w   #2,d0
        move.w  0(a0,d0.w),d0
        lsr.w   #8,d0
        andi.w  #0xFF,d0
        movea.l (sp)+,a0
        addi.w  #15,d0
        lsr.w   #4,d0
        move.w  (SETUP_B-RAM)(a3),d1
        addq.w  #2,d1
        lsr.w   #2,d1
        add.w   d0,d1
        rts

| $00342E: car_order_offset.
car_order:
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  84(a0),d0
        move.w  86(a0),d1
        mulu.w  (TITLE_OPT-RAM)(a3),d1
        lsr.w   #8,d1
        add.w   d1,d0
        mulu.w  #0x1000,d0
        divu.w  #192,d0
        move.w  d0,(CAR_ORDER-RAM)(a3)
        rts

| $003496: start record, then car_order_offset.
start_record:
        lea     (SEG-RAM)(a3),a0
        move.w  #0x8A00,2(a0)
        move.w  #1,8(a0)
        move.w  (SEG_COUNT-RAM)(a3),d0
        lsl.w   #4,d0
        move.w  #0x8A00,2(a0)
        move.w  #1,8(a0)
        call    0x34B8, 4, 0x342E
r34BC:  rts

| $0034C2: two-player drops, fill, start-line remaps, two-player start clears, variants.
| fill_word K, O, SITE1, SITE2, SITE3, RET1, RET2, RET3: one actor word of the fill pass.
.macro fill_word k, o, s1, s2, s3, r1, r2, r3
        call    \s1, 4, 0x36E2
\r1:    andi.w  #3,d0
        move.b  0(a1,d0.w),d0
        bne.s   9001f
        clr.w   \k(a0)
        bra.w   9002f
9001:   move.b  d0,\k(a0)
        call    \s2, 4, 0x36E2
\r2:    move.w  d0,d4
        andi.w  #7,d4
        lsl.w   #3,d4
        call    \s3, 4, 0x36E2
\r3:    add.w   d3,d4
        andi.w  #1,d0
        beq.s   9003f
        neg.w   d4
9003:   move.b  d4,\o(a0)
9002:
.endm
fill:
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   fi_fill
        movea.l (TRACK_PTR-RAM)(a3),a1
        movea.l 56(a1),a1
        lea     (SEG+4-RAM)(a3),a0
        move.w  #255,d7
        clr.w   d1
fi_drop:
        movea.l a1,a2
        clr.w   (a0)
        move.b  2(a0),d1
1:      tst.w   (a2)
        bmi.s   2f
        cmp.w   (a2)+,d1
        bne.s   1b
        clr.w   2(a0)
2:      lea     16(a0),a0
        dbf     d7,fi_drop
fi_fill:
        lea     (SEG+2-RAM)(a3),a0
        movea.l (TRACK_PTR-RAM)(a3),a1
        movea.l 52(a1),a1
        move.b  (a1)+,d3
        move.w  (SEG_COUNT-RAM)(a3),d1
        subq.w  #1,d1
fi_rec:
        tst.b   (a0)
        bne.s   fi_a
        fill_word 0, 1, 0x350E, 0x3524, 0x3530, r3512, r3528, r3534
fi_a:
        tst.b   2(a0)
        bne.s   fi_b
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   fi_b
        fill_word 2, 3, 0x354E, 0x3568, 0x3574, r3552, r356C, r3578
fi_b:
        tst.b   4(a0)
        bne.s   fi_next
        fill_word 4, 5, 0x358C, 0x35A6, 0x35B2, r3590, r35AA, r35B6
fi_next:
        lea     16(a0),a0
        dbf     d1,fi_rec
        movea.l (TRACK_PTR-RAM)(a3),a1
        movea.l 60(a1),a1
        lea     (SEG+2-RAM)(a3),a0
        move.w  #9,d7
        call    0x35DC, 4, 0x3692
r35E0:  lea     (SEG+2-RAM)(a3),a0
        move.w  (SEG_COUNT-RAM)(a3),d2
        subi.w  #16,d2
        lsl.w   #4,d2
        adda.w  d2,a0
        move.w  #25,d7
        call    0x35F4, 4, 0x3692
r35F8:  tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   fi_variants
        movea.l (TRACK_PTR-RAM)(a3),a1
        movea.l 56(a1),a1
        lea     (SEG+2-RAM)(a3),a0
        move.w  #4,d7
        call    0x360E, 4, 0x36BE
r3612:  lea     (SEG+2-RAM)(a3),a0
        move.w  (SEG_COUNT-RAM)(a3),d2
        subi.w  #16,d2
        lsl.w   #4,d2
        adda.w  d2,a0
        move.w  #12,d7
        call    0x3626, 4, 0x36BE
r362A:
fi_variants:
        lea     (SEG+2-RAM)(a3),a0
        move.w  #255,d1
        movea.l #0xFF8CFC,a1
fi_var:
        call    0x3638, 4, 0x36E2
r363C:  andi.w  #1,d0
        bne.s   1f
        moveq   #0,d0
        move.b  (a0),d0
        beq.s   1f
        move.b  -128(a1,d0.w),d0
        beq.s   1f
        move.b  d0,(a0)
1:      call    0x3650, 4, 0x36E2
r3654:  andi.w  #1,d0
        bne.s   2f
        moveq   #0,d0
        move.b  2(a0),d0
        beq.s   2f
        move.b  -128(a1,d0.w),d0
        beq.s   2f
        move.b  d0,2(a0)
2:      call    0x366C, 4, 0x36E2
r3670:  andi.w  #1,d0
        bne.s   3f
        moveq   #0,d0
        move.b  4(a0),d0
        beq.s   3f
        move.b  -128(a1,d0.w),d0
        beq.s   3f
        move.b  d0,4(a0)
3:      lea     16(a0),a0
        dbf     d1,fi_var
        rts

| $003692: start-line remap of D7 + 1 records from A0 through the pairs at A1.
remap:
        clr.w   d2
        moveq   #4,d1
1:      move.b  0(a0,d1.w),d2
        movea.l a1,a2
2:      tst.w   (a2)
        bmi.s   4f
        cmp.w   (a2)+,d2
        bne.s   3f
        move.w  (a2)+,d3
        move.b  d3,0(a0,d1.w)
        bra.s   4f
3:      addq.w  #2,a2
        bra.s   2b
4:      subq.w  #2,d1
        bpl.s   1b
        lea     16(a0),a0
        dbf     d7,remap
        rts

| $0036BE: two-player start clear of every second record.
start_clear:
        clr.w   d2
        moveq   #0,d1
1:      move.b  0(a0,d1.w),d2
        movea.l a1,a2
2:      tst.w   (a2)
        bmi.s   3f
        cmp.w   (a2)+,d2
        bne.s   2b
        clr.w   0(a0,d1.w)
3:      subq.w  #2,d1
        bpl.s   1b
        lea     32(a0),a0
        dbf     d7,start_clear
        rts

| $00396C: free band of records 0..255.
free_band:
        lea     (SEG-RAM)(a3),a0
        move.w  #0xFF,d7
fb_rec:
        move.w  (SETUP_D-RAM)(a3),d5
        move.w  d5,d4
        neg.w   d4
        moveq   #4,d6
fb_word:
        tst.b   2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0x8A,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0x82,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0x81,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0xFC,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0xFD,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0xF8,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0xF9,2(a0,d6.w)
        beq.w   fb_step
        cmpi.b  #0x86,2(a0,d6.w)
        bne.s   1f
        clr.w   d0
        move.b  3(a0,d6.w),d0
        lea     (OBJECTS-RAM)(a3),a1
        lsl.w   #4,d0
        adda.w  d0,a1
        move.b  (a1),d0
        add.b   d0,d0
        bra.s   fb_value
1:      cmpi.b  #0xD8,2(a0,d6.w)
        bne.s   2f
        move.b  3(a0,d6.w),d5
        bra.s   fb_done
2:      cmpi.b  #0xF6,2(a0,d6.w)
        bne.s   3f
        move.b  3(a0,d6.w),d4
        bra.s   fb_done
3:      move.b  3(a0,d6.w),d0
fb_value:
        tst.b   d0
        beq.s   fb_step
        bpl.s   4f
        cmp.b   d4,d0
        bcs.s   fb_step
        move.b  d0,d4
        bra.s   fb_step
4:      cmp.b   d5,d0
        bcc.s   fb_step
        move.b  d0,d5
fb_step:
        subq.w  #2,d6
        bpl.w   fb_word
fb_done:
        addq.b  #8,d4
        subq.b  #8,d5
        move.b  d4,14(a0)
        move.b  d5,15(a0)
        adda.w  #16,a0
        dbf     d7,fb_rec
| pass 2
        move.l  #0x400000,d5
        swap    d5
        lsl.w   #4,d5
        lea     (SEG+0x1000-RAM)(a3),a2
        lea     (SEG-RAM)(a3),a0
        move.w  #0xFF,d6
fb_p2:
        movea.l a0,a1
        adda.w  d5,a1
        moveq   #3,d7
fb_it:
        cmpa.l  a2,a1
        bpl.s   fb_p2end
        cmpi.b  #0x86,2(a0)
        beq.s   fb_next
        cmpi.b  #0x87,2(a0)
        beq.s   fb_next
        cmpi.b  #0x8B,2(a0)
        beq.s   fb_next
        cmpi.b  #0x8C,2(a0)
        beq.s   fb_next
        cmpi.b  #0x8D,2(a0)
        beq.s   fb_next
        cmpi.b  #0x95,2(a0)
        beq.s   fb_next
        move.b  14(a1),d1
        cmp.b   14(a0),d1
        bmi.s   1f
        move.b  d1,14(a0)
1:      move.b  15(a1),d1
        cmp.b   15(a0),d1
        bpl.s   fb_next
        move.b  d1,15(a0)
fb_next:
        adda.w  d5,a1
        dbf     d7,fb_it
fb_p2end:
        adda.w  #16,a0
        dbf     d6,fb_p2
| pass 3
        lea     (SEG-RAM)(a3),a0
        move.w  #0xFF,d7
        move.w  d7,d0
        lsl.w   #4,d0
        adda.w  d0,a0
        moveq   #-10,d4
        moveq   #10,d5
fb_p3:
        move.b  14(a0),d0
        cmp.b   d4,d0
        beq.s   2f
        bpl.s   1f
        subq.b  #2,d4
        bra.s   2f
1:      move.b  d0,d4
2:      move.b  d4,14(a0)
        move.b  15(a0),d0
        cmp.b   d5,d0
        beq.s   4f
        bpl.s   3f
        move.b  d0,d5
        bra.s   4f
3:      addq.b  #2,d5
4:      move.b  d5,15(a0)
        suba.w  #16,a0
        dbf     d7,fb_p3
        rts

| $003AFA: track feature list and track objects.
| both K, SRC: W(o + K) := SRC in the record and in its second copy.
.macro both k, src
        move.w  \src,\k(a0,d3.w)
        move.w  \src,\k(a1,d3.w)
.endm
| count: D3 := o, D7 := c - 1; to the next entry when c = 0.
.macro count
        move.w  d0,d3
        move.w  d2,d7
        andi.w  #0xFF,d7
        subq.w  #1,d7
        bmi.w   ft_entry
.endm
features:
        clr.w   (OBJ_COUNT-RAM)(a3)
        move.w  (TITLE_OPT-RAM)(a3),d0
        lsl.w   #2,d0
        movea.l (TRACK_PTR-RAM)(a3),a2
        movea.l 64(a2,d0.w),a2
        lea     (SEG-RAM)(a3),a0
        movea.l a0,a1
        move.w  (SEG_COUNT-RAM)(a3),d1
        lsl.w   #4,d1
        adda.w  d1,a1
ft_entry:
        move.w  (a2)+,d0
        cmpi.w  #0xFFFF,d0
        beq.w   ft_end
        move.w  (a2)+,d1
        move.w  d1,d2
        lsr.w   #8,d1
        cmpi.w  #0xFC,d1
        beq.w   ft_fc
        cmpi.w  #0xF8,d1
        beq.w   ft_f8
        cmpi.w  #0x02,d1
        beq.w   ft_02
        cmpi.w  #0x86,d1
        beq.w   ft_86
        cmpi.w  #0x81,d1
        beq.w   ft_81
        cmpi.w  #0x03,d1
        beq.w   ft_03
        cmpi.w  #0x04,d1
        beq.w   ft_entry
        cmpi.w  #0x05,d1
        beq.w   ft_entry
        cmpi.w  #0x0A,d1
        beq.w   ft_0a
        cmpi.w  #0x06,d1
        beq.w   ft_06
        cmpi.w  #0x07,d1
        beq.w   ft_07
        cmpi.w  #0x08,d1
        beq.w   ft_08
        cmpi.w  #0x09,d1
        beq.w   ft_09
        move.w  d2,2(a0,d0.w)
        move.w  d2,2(a1,d0.w)
        bra.w   ft_entry
ft_end: rts

ft_fc:  count
        move.w  #0xFC00,d4
        moveq   #0,d5
        both    2, d4
        both    4, d5
        both    6, d5
1:      both    8, #2
        addi.w  #16,d3
        btst    #0,d7
        bne.s   2f
        both    2, #0x8200
        bra.s   3f
2:      both    2, d5
3:      both    4, d5
        both    6, d5
        dbf     d7,1b
        both    2, #0xFD00
        both    4, d5
        both    6, d5
        bra.w   ft_entry

ft_f8:  move.w  d0,d3
        move.w  d2,d7
        andi.w  #0xFF,d7
        both    2, #0xF800
        both    4, #0
        both    6, #0
        both    8, #3
        addi.w  #16,d3
        subq.w  #1,d7
        bmi.s   2f
1:      both    2, #0
        both    4, #0
        both    6, #0
        both    8, #3
        addi.w  #16,d3
        dbf     d7,1b
2:      both    2, #0xF900
        bra.w   ft_entry

ft_02:  move.w  d0,d3
        both    2, #0
        both    8, #4
        bra.w   ft_entry

ft_03:  count
        move.w  #5,d4
1:      both    8, d4
        addi.w  #16,d3
        dbf     d7,1b
        bra.w   ft_entry

ft_0a:  count
1:      both    6, #0
        addi.w  #16,d3
        dbf     d7,1b
        bra.w   ft_entry

| objects: D4 := n, A4 := the record.
.macro object kind
        move.w  (OBJ_COUNT-RAM)(a3),d4
        addq.w  #1,(OBJ_COUNT-RAM)(a3)
        cmpi.w  #64,d4
        blt.s   9001f
        jmp     (0x4088).l
9001:
        move.w  d0,d3
        move.w  d4,d5
        ori.w   #(\kind << 8),d5
        both    2, d5
        lea     (OBJECTS-RAM)(a3),a4
        lsl.w   #4,d4
        adda.w  d4,a4
        move.w  d2,d5
        lsl.w   #8,d5
        move.w  d5,(a4)
        clr.w   2(a4)
        clr.w   8(a4)
.endm
ft_86:  object 0x86
        clr.w   6(a4)
        clr.w   10(a4)
        move.l  #0xE436,12(a4)
        bra.w   ft_entry

ft_81:  object 0x81
        call    0x3D28, 6, 0x4430
r3D2E:  andi.w  #0x7FF,d0
        addi.w  #100,d0
        move.w  d0,10(a4)
        move.w  #0x9F,6(a4)
        move.l  #0xE46C,12(a4)
        bra.w   ft_entry

| pair KA, KB, CLEAR: roadside pairs; KA/KB the A and B words, CLEAR non-zero
| for the kinds that clear the other actor words.
.macro pair wa, wb, clear
        move.w  d0,d3
        move.w  d2,d7
        andi.w  #0xFF,d7
        beq.w   ft_entry
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.w   8f
1:
.if \clear
        both    2, #0
        both    4, #\wa
        both    6, #0
.else
        both    4, #\wa
.endif
        addi.w  #16,d3
        subq.w  #1,d7
        beq.w   ft_entry
.if \clear
        both    2, #0
        both    4, #0
        both    6, #\wb
.else
        both    6, #\wb
.endif
        addi.w  #16,d3
        subq.w  #1,d7
        bne.w   1b
        bra.w   ft_entry
8:      lsr.w   #1,d7
        beq.w   ft_entry
2:
.if \clear
        both    2, #0
        both    4, #\wa
        both    6, #0
        both    18, #0
        both    20, #0
        both    22, #0
.else
        both    4, #\wa
        both    22, #0
.endif
        addi.w  #32,d3
        subq.w  #1,d7
        beq.w   ft_entry
.if \clear
        both    2, #0
        both    4, #\wb
        both    6, #0
        both    18, #0
        both    20, #0
        both    22, #0
.else
.if \wa == 0xBD14
        both    20, #\wb
.else
        both    4, #\wb
.endif
        both    22, #0
.endif
        addi.w  #32,d3
        subq.w  #1,d7
        bne.w   2b
        bra.w   ft_entry
.endm
ft_06:  pair 0xBD14, 0xBDEC, 0
ft_07:  pair 0x8414, 0x83EC, 0
ft_08:  pair 0xBD14, 0xBDEC, 1
ft_09:  pair 0x8414, 0x83EC, 1
