| Reference listings of the track build, each at its guest address: the set-up
| entry, the table clear with its generation steps, the track data routines,
| the track generator's random step, the height profile, the wrap copy, the
| start shift, the style longs and the running sums; the packed-stream
| decompressor at $004512. The steps that belong to the car parameters and the
| roadside actors are stand-ins that return at once.

        .equ RAM,        0xFF8408
        .equ TRACK_PTR,  0xFF241C
        .equ SEGS,       0xFF6422
        .equ SEG_COUNT,  0xFF16B4
        .equ SEG_PTR,    0xFF16B6
        .equ GEN_START,  0xFF16BA
        .equ LAP,        0xFF16B2
        .equ RAMP_P,     0xFF16F6
        .equ STEEP_P,    0xFF16F8
        .equ DENSITY_P,  0xFF16FA
        .equ SPACING_P,  0xFF16FC
        .equ SEED_COPY,  0xFF16FE
        .equ OUT_CH,     0xFF1702
        .equ STEEPEN_CH, 0xFF1704
        .equ START_CH,   0xFF1706
        .equ EXTEND_CH,  0xFF1708
        .equ RNG,        0xFF2192
        .equ PAIRS,      0xFF2554
        .equ CURVE_SCALE, 0xFF23D8
        .equ LAST_CURVE, 0xFF2396
        .equ WORD_A,     0xFF169C
        .equ WORD_B,     0xFF169E
        .equ WORD_C,     0xFF16A2
        .equ WORD_D,     0xFF189A
        .equ SETUP_TAB,  0xFF166C
        .equ DECOMP,     0xFF9F3C

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST TRACK BUILD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| site ADDR: the next instruction lies at ADDR (a call site, or an entry
| reached by falling through); code running past it does not assemble.
.macro site addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- table clear and generation steps

        at 0x2DB2
        lea     (SEGS-RAM)(a3),a0
        move.w  #0x21F,d7
        moveq   #0,d0
        move.l  d0,d1
        move.l  d0,d2
        move.l  d0,d3
1:      movem.l d0-d3,(a0)
        lea     16(a0),a0
        dbra    d7,1b
        site    0x2DCE
        bsr.w   0x37EA
        bsr.w   0x2E4E
        bsr.w   0x3010
        bsr.w   0x3496
        bsr.w   0x30EA
        bsr.w   0x3256
        site    0x2DE6
| wrap copy: records 0-239 after the last segment
        lea     (SEGS-RAM)(a3),a0
        movea.l a0,a1
        move.w  (SEG_COUNT-RAM)(a3),d0
        lsl.w   #4,d0
        adda.w  d0,a0
        move.w  #0xEF,d7
1:      move.l  (a1)+,(a0)+
        move.l  (a1)+,(a0)+
        move.l  (a1)+,(a0)+
        move.l  (a1)+,(a0)+
        dbra    d7,1b
        rts

| ---------------------------------------------------------------- start shift

        site    0x2E06
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  18(a0),d0
        beq.w   9f
        move.w  d0,-(a7)
        site    0x2E14
        bsr.s   0x2DE6
        move.w  (a7)+,d0
        move.w  #0xEF,d7
        lea     (SEGS-RAM)(a3),a0
        movea.l a0,a1
        move.w  (SEG_COUNT-RAM)(a3),d1
        lsl.w   #4,d1
        adda.w  d1,a1
        neg.w   d0
        lsl.w   #4,d0
        ext.l   d0
        adda.l  d0,a1
        move.w  #16,d6
1:      move.b  1(a1),1(a0)
        move.w  12(a1),12(a0)
        adda.w  d6,a0
        adda.w  d6,a1
        dbra    d7,1b
        site    0x2E4A
        bsr.s   0x2DE6
9:      rts

| ---------------------------------------------------------------- height profile

| chance PARAM, MUL, ADD, DEST: DEST := PARAM x MUL / 100 + ADD (quotient only).
.macro chance param, mul, add, dest
        move.w  (\param-RAM)(a3),d0
        mulu.w  #\mul,d0
        divu.w  #100,d0
        addi.w  #\add,d0
        move.w  d0,(\dest-RAM)(a3)
.endm
        site    0x2E4E
        chance  RAMP_P, 192, 0, START_CH
        chance  RAMP_P, 160, 32, EXTEND_CH
        chance  STEEP_P, 128, 0, OUT_CH
        chance  STEEP_P, 160, 32, STEEPEN_CH
        movea.l (SEG_PTR-RAM)(a3),a0
        move.w  (GEN_START-RAM)(a3),d7
        moveq   #0,d5
        moveq   #18,d1
        site    0x2EAA
        bsr.w   0x2F9C
section:
        site    0x2EAE
        bsr.w   0x36E2
        andi.w  #0xFF,d0
        cmp.w   (START_CH-RAM)(a3),d0
        bpl.w   hold
        moveq   #2,d1
1:      site    0x2EC0
        bsr.w   0x36E2
        andi.w  #0xFF,d0
        cmp.w   (EXTEND_CH-RAM)(a3),d0
        bpl.s   2f
        addq.w  #2,d1
        cmpi.w  #12,d1
        bne.s   1b
2:      moveq   #1,d2
1:      site    0x2ED8
        bsr.w   0x36E2
        andi.w  #0xFF,d0
        cmp.w   (STEEPEN_CH-RAM)(a3),d0
        bpl.s   2f
        addq.w  #1,d2
        cmpi.w  #6,d2
        bne.s   1b
2:      moveq   #-1,d3
        tst.b   d5
        bpl.s   3f
        moveq   #1,d3
3:      site    0x2EF6
        bsr.w   0x36E2
        andi.w  #0xFF,d0
        cmp.w   (OUT_CH-RAM)(a3),d0
        bpl.s   4f
        neg.w   d3
4:      move.w  d3,d4
        muls.w  d2,d4
        muls.w  d1,d4
        add.b   d5,d4
        cmpi.b  #12,d4
        bpl.s   section
        cmpi.b  #0xF4,d4
        bmi.s   section
        site    0x2F1A
        bsr.w   0x2F82
        bra.w   next
hold:   moveq   #2,d1
        site    0x2F24
        bsr.w   0x2F9C
next:   cmp.w   (SEG_COUNT-RAM)(a3),d7
        beq.s   section
        bmi.w   section
| closing pass: search backwards for the first level within reach of 0
        movea.l (SEG_PTR-RAM)(a3),a0
        move.w  (SEG_COUNT-RAM)(a3),d0
        lsl.w   #4,d0
        adda.w  d0,a0
        moveq   #0,d5
1:      addq.w  #1,d5
        suba.w  #16,a0
        move.b  13(a0),d1
        bpl.s   2f
        neg.b   d1
2:      cmp.b   d5,d1
        beq.s   3f
        bpl.s   1b
3:      moveq   #0,d0
        tst.b   13(a0)
        beq.s   5f
        bmi.s   4f
        moveq   #-1,d0
        bra.s   5f
4:      moveq   #1,d0
5:      move.b  d0,1(a0)
        move.b  13(a0),d2
        add.b   d0,d2
        tst.b   d2
        bne.s   6f
        moveq   #0,d0
6:      move.b  d2,29(a0)
        lea     16(a0),a0
        dbra    d5,5b
        rts

| ramp writer
        site    0x2F82
        move.w  d3,d4
        muls.w  d2,d4
        add.w   d1,d7
1:      move.b  d4,1(a0)
        move.b  d5,13(a0)
        add.b   d4,d5
        adda.w  #16,a0
        subq.w  #1,d1
        bne.s   1b
        rts

| hold section, or a return to level 0
        site    0x2F9C
        tst.b   d5
        beq.s   2f
        site    0x2FA0
        bsr.w   0x36E2
        andi.w  #0xFF,d0
        cmpi.w  #0x40,d0
        bpl.s   2f
        moveq   #-1,d3
        move.b  d5,d1
        bpl.s   1f
        moveq   #1,d3
        neg.b   d1
1:      moveq   #1,d2
        andi.w  #0xFF,d1
        bra.s   0x2F82
2:      add.w   d1,d7
3:      clr.b   1(a0)
        move.b  d5,13(a0)
        adda.w  #16,a0
        subq.w  #1,d1
        bne.s   3b
        rts

| ---------------------------------------------------------------- stand-ins of the actor steps

        at 0x3010
        rts
        at 0x30EA
        rts
        at 0x3256
        rts
        at 0x3496
        rts
        at 0x34C2
        rts

| ---------------------------------------------------------------- random step

        .include "track_rng_36e2.inc"

| ---------------------------------------------------------------- track record fields and seed

        at 0x373C
        movea.l (TRACK_PTR-RAM)(a3),a1
        clr.w   d1
        move.b  7(a1),d1
        move.w  d1,(LAP-RAM)(a3)
        move.b  20(a1),d1
        move.w  d1,(RAMP_P-RAM)(a3)
        move.b  21(a1),d1
        move.w  d1,(STEEP_P-RAM)(a3)
        move.b  22(a1),d1
        move.w  d1,(DENSITY_P-RAM)(a3)
        move.b  23(a1),d1
        move.w  d1,(SPACING_P-RAM)(a3)
        move.l  24(a1),d0
        move.l  d0,(SEED_COPY-RAM)(a3)
        lea     (RNG-RAM)(a3),a0
        move.l  d0,(a0)+
        move.l  d0,(a0)+
        move.l  d0,(a0)+
        move.l  d0,(a0)+
        lea     (SEGS-RAM)(a3),a0
        move.l  a0,(SEG_PTR-RAM)(a3)
        clr.w   (GEN_START-RAM)(a3)
        rts

| ---------------------------------------------------------------- track block, dashboard pairs

        .include "track_data_378c.inc"

| ---------------------------------------------------------------- track block, segment count and bends

        site    0x37EA
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  34(a0),d1
        move.w  d1,-(a7)
        movea.l 36(a0),a2
        movea.l 28(a0),a0
        lea     (DECOMP).l,a1
        move.l  a2,-(a7)
        site    0x3804
        jsr     (0x4512).l
        movea.l (a7)+,a2
        lea     (DECOMP).l,a0
        move.w  (a7)+,d1
        clr.l   d7
        move.w  (a0),d4
        move.w  d4,d7
        lsl.w   #8,d7
        site    0x381C
        divu.w  d1,d7
        btst    #0,d7
        beq.s   1f
        subq.w  #1,d7
1:      move.w  d7,(SEG_COUNT-RAM)(a3)
        subq.w  #1,d7
        clr.l   d2
        move.w  d1,d2
        lsl.l   #8,d2
        clr.l   d3
        adda.w  2(a0),a0
        move.w  d4,d0
        add.w   d0,d0
        adda.w  d0,a0
        move.w  #15,d6
        lea     (SEGS-RAM)(a3),a1
2:      move.b  0(a0,d3.w),d0
        and.w   d6,d0
        move.b  0(a2,d0.w),d0
        neg.b   d0
        move.b  d0,(a1)
        lea     16(a1),a1
        swap    d3
        add.l   d2,d3
        swap    d3
        dbra    d7,2b
        clr.b   (a1)
        rts

| ---------------------------------------------------------------- running sums, curve scale, last bend

        at 0x38C8
        lea     (SEGS-RAM)(a3),a0
        move.w  (SEG_COUNT-RAM)(a3),d7
        subq.w  #1,d7
        clr.l   d0
        clr.l   d1
1:      move.w  d0,10(a0)
        move.w  d1,12(a0)
        move.b  (a0),d2
        ext.w   d2
        ext.l   d2
        add.l   d2,d0
        move.b  1(a0),d2
        ext.w   d2
        ext.l   d2
        add.l   d2,d1
        move.w  10(a0),d3
        lea     16(a0),a0
        dbra    d7,1b
        lea     (SEGS-RAM)(a3),a0
        move.w  (SEG_COUNT-RAM)(a3),d7
        subq.w  #1,d7
        clr.w   d3
1:      move.w  10(a0),d3
        lea     16(a0),a0
        dbra    d7,1b
        move.l  #0x8000,d5
        tst.l   d0
        bpl.s   1f
        neg.l   d0
1:      tst.w   d0
        bne.s   1f
        move.w  #0x100,d0
1:      site    0x3928
        divu.w  d0,d5
1:      cmpi.w  #0x100,d5
        bge.s   2f
        add.w   d5,d5
        bra.s   1b
2:      move.w  d5,(CURVE_SCALE-RAM)(a3)
        move.w  (SEG_COUNT-RAM)(a3),d7
        subq.w  #1,d7
        lea     (SEGS-RAM)(a3),a0
1:      move.b  (a0),d3
        move.b  12(a0),d2
        tst.b   d3
        beq.s   2f
        movea.l a0,a1
2:      lea     16(a0),a0
        dbra    d7,1b
        move.l  a1,(LAST_CURVE-RAM)(a3)
        rts

        at 0x396C
        rts
        at 0x3AFA
        rts

| ---------------------------------------------------------------- style longs

        at 0x408A
        lea     (SEGS+8).l,a4
        lea     (0xFF8EBC).l,a0
        move.w  #0x21F,d7
1:      move.w  (a4),d0
        lsl.w   #2,d0
        move.l  styles(pc,d0.w),(a0)+
        lea     16(a4),a4
        dbra    d7,1b
        rts
        site    0x40AC
styles: .long   0x00C00000, 0x00C10001, 0x00C20002, 0x00C30003, 0x00C40004, 0x00C50005

| ---------------------------------------------------------------- decompressor

        .include "unpack_4512.inc"

| ---------------------------------------------------------------- set-up entry

        at 0x893A
        lea     (0xFF18CA-RAM)(a3),a4
        site    0x893E
        bsr.w   0x89BC
        lea     (0xFF1D22-RAM)(a3),a4
        site    0x8946
        bsr.w   0x89BC
        clr.w   d0
        lea     (0x55C8).w,a0
        move.w  0(a0,d0.w),(WORD_A-RAM)(a3)
        lea     (0x55FC).w,a0
        move.w  0(a0,d0.w),d1
        move.w  d1,(WORD_B-RAM)(a3)
        lea     (0x5616).w,a0
        move.w  0(a0,d0.w),(WORD_C-RAM)(a3)
        add.w   d1,(WORD_C-RAM)(a3)
        move.w  (WORD_B-RAM)(a3),d0
        lsr.w   #2,d0
        addq.w  #3,d0
        move.w  d0,(WORD_D-RAM)(a3)
        lea     (0x5750).w,a0
        move.l  a0,(SETUP_TAB-RAM)(a3)
        site    0x8984
        jsr     (0x373C).l
        jsr     (0x2DB2).l
        jsr     (0x34C2).l
        jsr     (0x3AFA).l
        jsr     (0x396C).l
        jsr     (0x408A).l
        jsr     (0x38C8).l
        jsr     (0x2E06).l
        jsr     (0x2DE6).l
        site    0x89BA
        rts
        site    0x89BC
        rts
