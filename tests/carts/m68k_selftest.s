| Self-checking 68000 test cartridge.
| Runs a list of cases (arithmetic, BCD, shifts and rotates, MOVEM,
| multiply and divide, every addressing mode, control flow) and counts the
| results in work RAM:
|   $FF0000 long  cases passed
|   $FF0004 long  cases failed
|   $FF0008 long  $444F4E45 ("DONE") once every case has run
|   $FF000C long  number of cases
|   $FF0010 long  actual value of the first failed case
|   $FF0020 word x 16  numbers (1-based, in order) of the first failed cases
| then loops forever at `done`. Uses no device: the interpreter alone.

        .equ PASSED,       0xFF0000
        .equ FAILED,       0xFF0004
        .equ DONEFLAG,     0xFF0008
        .equ TOTAL,        0xFF000C
        .equ FIRST_ACTUAL, 0xFF0010
        .equ FAIL_IDS,     0xFF0020
        .equ SCRATCH,      0xFF0100

        .set NCASES, 0

| d0 = actual value; compares with the expected value and counts.
        .macro EXPECT_D0 expected
        .set NCASES, NCASES + 1
        move.l  #\expected, d6
        move.w  #NCASES, d7
        bsr     check
        .endm

| d0 = actual, d6 = expected (already loaded).
        .macro EXPECT_D0_D6
        .set NCASES, NCASES + 1
        move.w  #NCASES, d7
        bsr     check
        .endm

| d0 = the condition codes (X N Z V C).
        .macro CCR_TO_D0
        move.w  sr, d0
        andi.l  #0x1F, d0
        .endm

        .include "cart.inc"

        .text
        cart_vectors reset, trap_loop
        cart_header "68000 SELF TEST CARTRIDGE"

        .org 0x200
reset:
        move    #0x2700, sr
        lea     0xFF0000, a0
        move.w  #0x3F7F, d0             | clear $FF0000-$FFFDFF
1:      clr.l   (a0)+
        dbra    d0, 1b
        lea     0xFFFE00, a7

| ---- arithmetic ------------------------------------------------------------
        moveq   #0x7F, d1
        moveq   #1, d2
        move    #0x2700, sr
        add.b   d2, d1
        CCR_TO_D0
        EXPECT_D0 0x0A                  | N V
        move.l  d1, d0
        EXPECT_D0 0x80

        moveq   #-1, d1
        moveq   #1, d2
        add.l   d2, d1
        CCR_TO_D0
        EXPECT_D0 0x15                  | X Z C
        move.l  d1, d0
        EXPECT_D0 0

        moveq   #0, d1
        moveq   #1, d2
        move    #0x2700, sr
        sub.w   d2, d1
        CCR_TO_D0
        EXPECT_D0 0x19                  | X N C
        move.l  d1, d0
        EXPECT_D0 0xFFFF

        | 64-bit add and subtract with ADDX/SUBX: 1:FFFFFFFF + 0:1 = 2:0
        moveq   #1, d2
        moveq   #-1, d3
        moveq   #0, d4
        moveq   #1, d5
        add.l   d5, d3
        addx.l  d4, d2
        move.l  d2, d0
        EXPECT_D0 2
        move.l  d3, d0
        EXPECT_D0 0
        sub.l   d5, d3
        subx.l  d4, d2
        move.l  d2, d0
        EXPECT_D0 1
        move.l  d3, d0
        EXPECT_D0 0xFFFFFFFF

        moveq   #1, d1
        neg.l   d1
        CCR_TO_D0
        EXPECT_D0 0x19
        move.l  d1, d0
        EXPECT_D0 0xFFFFFFFF

        moveq   #0, d1
        move    #0x2710, sr             | X set
        negx.b  d1
        CCR_TO_D0
        EXPECT_D0 0x19
        move.l  d1, d0
        EXPECT_D0 0xFF

        moveq   #0, d1
        move    #0x2704, sr             | Z set, X clear: Z stays
        negx.b  d1
        CCR_TO_D0
        EXPECT_D0 0x04

        moveq   #0, d1
        move    #0x2710, sr
        cmp.w   #1, d1
        CCR_TO_D0
        EXPECT_D0 0x19                  | X kept, N C

        suba.l  a0, a0
        adda.w  #0x8000, a0
        move.l  a0, d0
        EXPECT_D0 0xFFFF8000

        move.l  #0x12345680, d0
        ext.w   d0
        EXPECT_D0 0x1234FF80
        ext.l   d0
        EXPECT_D0 0xFFFFFF80

        move.l  #0x12345678, d0
        swap    d0
        EXPECT_D0 0x56781234

        move.l  #0xFFFF, d0
        mulu.w  d0, d0
        EXPECT_D0 0xFFFE0001

        moveq   #-2, d0
        move    #0x2700, sr
        muls.w  #3, d0
        move.l  d0, d1
        CCR_TO_D0
        EXPECT_D0 0x08
        move.l  d1, d0
        EXPECT_D0 0xFFFFFFFA

        moveq   #100, d0
        divu.w  #7, d0
        EXPECT_D0 0x0002000E

        moveq   #-100, d0
        divs.w  #7, d0
        EXPECT_D0 0xFFFEFFF2

        move.l  #1000, d0
        divs.w  #-3, d0
        EXPECT_D0 0x0001FEB3

        move.l  #0x10000, d1
        divu.w  #1, d1                  | overflow: unchanged, V set
        CCR_TO_D0
        andi.l  #2, d0
        EXPECT_D0 2
        move.l  d1, d0
        EXPECT_D0 0x10000

| ---- BCD -------------------------------------------------------------------
        moveq   #0x19, d1
        moveq   #1, d2
        move    #0x2700, sr
        abcd    d2, d1
        CCR_TO_D0
        andi.l  #0x11, d0
        EXPECT_D0 0
        move.l  d1, d0
        EXPECT_D0 0x20

        moveq   #0, d1
        move.b  #0x99, d1
        moveq   #1, d2
        move    #0x2704, sr
        abcd    d2, d1
        CCR_TO_D0
        andi.l  #0x15, d0
        EXPECT_D0 0x15                  | X C, Z kept
        move.l  d1, d0
        EXPECT_D0 0

        moveq   #0x10, d1
        moveq   #1, d2
        move    #0x2700, sr
        sbcd    d2, d1
        move.l  d1, d0
        EXPECT_D0 0x09

        moveq   #1, d1
        move    #0x2700, sr
        nbcd    d1
        CCR_TO_D0
        andi.l  #0x11, d0
        EXPECT_D0 0x11
        move.l  d1, d0
        EXPECT_D0 0x99

        | $0199 + $0001 = $0200, two bytes through -(A0),-(A1)
        move.l  #0x01990001, SCRATCH
        lea     SCRATCH+2, a0
        lea     SCRATCH+4, a1
        move    #0x2704, sr
        abcd    -(a0), -(a1)
        abcd    -(a0), -(a1)
        CCR_TO_D0
        andi.l  #0x04, d0
        EXPECT_D0 0
        moveq   #0, d0
        move.w  SCRATCH+2, d0
        EXPECT_D0 0x0200
        move.l  a1, d0
        EXPECT_D0 SCRATCH+2

| ---- shifts and rotates ----------------------------------------------------
        moveq   #0, d1
        move.w  #0x0180, d1
        move    #0x2700, sr
        lsl.w   #8, d1
        CCR_TO_D0
        EXPECT_D0 0x19
        move.l  d1, d0
        EXPECT_D0 0x8000

        moveq   #-1, d1
        moveq   #40, d2
        move    #0x2711, sr
        lsr.l   d2, d1
        CCR_TO_D0
        EXPECT_D0 0x04
        move.l  d1, d0
        EXPECT_D0 0

        moveq   #0, d1
        move.w  #0x8000, d1
        move    #0x2700, sr
        asr.w   #4, d1
        CCR_TO_D0
        EXPECT_D0 0x08
        move.l  d1, d0
        EXPECT_D0 0xF800

        moveq   #0x40, d1
        move    #0x2700, sr
        asl.b   #2, d1
        CCR_TO_D0
        EXPECT_D0 0x17                  | X Z V C
        move.l  d1, d0
        EXPECT_D0 0

        move.l  #0x40000000, d1
        move    #0x2700, sr
        asl.l   #1, d1
        CCR_TO_D0
        EXPECT_D0 0x0A
        move.l  d1, d0
        EXPECT_D0 0x80000000

        move.l  #0x12345678, d1
        move    #0x2700, sr
        rol.l   #4, d1
        CCR_TO_D0
        EXPECT_D0 0x01
        move.l  d1, d0
        EXPECT_D0 0x23456781

        moveq   #1, d1
        move    #0x2700, sr
        ror.w   #1, d1
        CCR_TO_D0
        EXPECT_D0 0x09
        move.l  d1, d0
        EXPECT_D0 0x8000

        move.l  #0x8000, d1
        move    #0x2700, sr
        roxl.w  #1, d1
        CCR_TO_D0
        EXPECT_D0 0x15
        move.l  d1, d0
        EXPECT_D0 0

        moveq   #1, d1
        move    #0x2710, sr
        roxr.b  #1, d1
        CCR_TO_D0
        EXPECT_D0 0x19
        move.l  d1, d0
        EXPECT_D0 0x80

        move.w  #3, SCRATCH
        move    #0x2700, sr
        lsr.w   SCRATCH
        CCR_TO_D0
        EXPECT_D0 0x11
        moveq   #0, d0
        move.w  SCRATCH, d0
        EXPECT_D0 1

        move.w  #0x1234, d1
        moveq   #0, d2
        move    #0x2711, sr
        rol.w   d2, d1
        CCR_TO_D0
        EXPECT_D0 0x10                  | C cleared, X kept

| ---- MOVEM -----------------------------------------------------------------
        move.l  #0x11111111, d0
        move.l  #0x22222222, d1
        move.l  #0x33333333, d2
        movea.l #0x00FF4444, a0
        move.l  a7, d5
        movem.l d0-d2/a0, -(a7)
        move.l  (a7), d0
        EXPECT_D0 0x11111111
        move.l  12(a7), d0
        EXPECT_D0 0x00FF4444
        moveq   #0, d0
        moveq   #0, d1
        moveq   #0, d2
        suba.l  a0, a0
        movem.l (a7)+, d0-d2/a0
        move.l  d2, d0
        EXPECT_D0 0x33333333
        move.l  a0, d0
        EXPECT_D0 0x00FF4444
        move.l  a7, d0
        move.l  d5, d6
        EXPECT_D0_D6

        move.l  #0x80017FFF, SCRATCH
        lea     SCRATCH, a0
        movem.w (a0)+, d0-d1
        EXPECT_D0 0xFFFF8001
        move.l  d1, d0
        EXPECT_D0 0x7FFF
        move.l  a0, d0
        EXPECT_D0 SCRATCH+4

        move.l  a7, d5
        movem.l d0/a7, -(a7)            | A7 stored first, at the highest address
        move.l  4(a7), d0
        addq.l  #8, a7
        move.l  d5, d6
        EXPECT_D0_D6

        move.l  #0xAAAA0001, SCRATCH+8
        move.l  #0xBBBB0002, SCRATCH+12
        lea     SCRATCH, a0
        movem.l 8(a0), d2-d3
        move.l  d3, d0
        EXPECT_D0 0xBBBB0002

| ---- addressing modes ------------------------------------------------------
        move.l  a7, d5
        move.b  #5, -(a7)               | byte steps of A7 are 2
        move.l  d5, d0
        sub.l   a7, d0
        EXPECT_D0 2
        moveq   #0, d0
        move.b  (a7)+, d0
        EXPECT_D0 5
        move.l  a7, d0
        move.l  d5, d6
        EXPECT_D0_D6

        lea     SCRATCH, a0
        move.l  #0xCAFEBABE, 0x20(a0)
        move.l  SCRATCH+0x20, d0
        EXPECT_D0 0xCAFEBABE

        move.l  #0x0BADF00D, SCRATCH+0x3C
        lea     SCRATCH+0x40, a0
        moveq   #-8, d1
        move.l  4(a0,d1.w), d0
        EXPECT_D0 0x0BADF00D

        move.l  #0x600DCAFE, SCRATCH+0x2C
        lea     SCRATCH, a0
        movea.l #0x30, a1
        move.l  -4(a0,a1.l), d0
        EXPECT_D0 0x600DCAFE

        move.w  #0x1357, (0x8010).w     | abs.W: $FF8010
        moveq   #0, d0
        move.w  0xFF8010, d0
        EXPECT_D0 0x1357

        lea     table(pc), a0
        move.l  a0, d0
        EXPECT_D0 table

        moveq   #2, d1
        moveq   #0, d0
        move.w  near_tbl(pc,d1.w), d0
        bra.s   1f
near_tbl: .word 0x1234, 0xBEEF
1:      EXPECT_D0 0xBEEF

        move.l  #0x89ABCDEF, d0
        EXPECT_D0 0x89ABCDEF

        lea     SCRATCH+0x50, a0
        move.l  #0x24681357, -(a0)
        move.l  a0, d0
        EXPECT_D0 SCRATCH+0x4C
        move.l  SCRATCH+0x4C, d0
        EXPECT_D0 0x24681357

        lea     SCRATCH, a0
        lea     SCRATCH+0x80, a1
        move.l  #0x55AA55AA, 0x10(a0)
        move.l  0x10(a0), 0x08(a1)      | source then destination words
        move.l  SCRATCH+0x88, d0
        EXPECT_D0 0x55AA55AA

        clr.w   SCRATCH+0x90
        move.b  #0x12, SCRATCH+0x91
        moveq   #0, d0
        move.w  SCRATCH+0x90, d0
        EXPECT_D0 0x0012

        move.l  #0x00010002, SCRATCH+0x94
        lea     SCRATCH+0x94, a0
        move    #0x2700, sr
        move.w  (a0)+, (a0)             | (An)+ source, then (An) destination
        move.l  SCRATCH+0x94, d0
        EXPECT_D0 0x00010001

| ---- control flow and bit operations ----------------------------------------
        moveq   #9, d1
        moveq   #0, d0
1:      addq.l  #1, d0
        dbf     d1, 1b
        EXPECT_D0 10
        move.l  d1, d0
        EXPECT_D0 0xFFFF

        moveq   #0, d0
        moveq   #-1, d1
        cmp.l   d0, d0
        seq     d0
        sne     d1
        EXPECT_D0 0xFF
        move.l  d1, d0
        EXPECT_D0 0xFFFFFF00

        lea     add5(pc), a0
        moveq   #1, d0
        jsr     (a0)
        EXPECT_D0 6

        moveq   #4, d1
        lea     jumps(pc), a0
        movea.l 0(a0,d1.w), a1
        jsr     (a1)
        EXPECT_D0 0x222

        moveq   #0, d0
        bsr     add5
        bsr.w   add5
        EXPECT_D0 10

        move.l  a7, d5
        link    a6, #-16
        move.l  d5, d0
        sub.l   a7, d0
        EXPECT_D0 20
        move.l  d5, d0
        sub.l   a6, d0
        EXPECT_D0 4
        unlk    a6
        move.l  a7, d0
        move.l  d5, d6
        EXPECT_D0_D6

        moveq   #0, d1
        bset    #31, d1
        btst    #31, d1
        CCR_TO_D0
        andi.l  #4, d0
        EXPECT_D0 0
        bchg    #0, d1
        bclr    #31, d1
        move.l  d1, d0
        EXPECT_D0 1
        clr.b   SCRATCH+0xA0
        bset    #7, SCRATCH+0xA0
        moveq   #9, d2
        bset    d2, SCRATCH+0xA0        | bit number mod 8 in memory
        moveq   #0, d0
        move.b  SCRATCH+0xA0, d0
        EXPECT_D0 0x82

        clr.b   SCRATCH+0xA1
        move    #0x2700, sr
        tas     SCRATCH+0xA1
        CCR_TO_D0
        EXPECT_D0 0x04
        moveq   #0, d0
        move.b  SCRATCH+0xA1, d0
        EXPECT_D0 0x80

        moveq   #7, d1
        movea.l #0x1234, a1
        exg     d1, a1
        move.l  d1, d0
        EXPECT_D0 0x1234
        move.l  a1, d0
        EXPECT_D0 7

        moveq   #-128, d0
        EXPECT_D0 0xFFFFFF80

        lea     str_a(pc), a0
        lea     str_b(pc), a1
        moveq   #2, d1
1:      cmpm.b  (a0)+, (a1)+
        dbne    d1, 1b
        CCR_TO_D0
        andi.l  #4, d0
        EXPECT_D0 4                     | all three equal

        moveq   #-1, d1
        moveq   #1, d2
        moveq   #0, d0
        cmp.l   d2, d1
        bge.s   1f
        moveq   #1, d0                  | -1 < 1 signed
1:      EXPECT_D0 1
        moveq   #0, d0
        cmp.l   d2, d1
        bls.s   1f
        moveq   #1, d0                  | $FFFFFFFF > 1 unsigned
1:      EXPECT_D0 1

        pea     1f(pc)
        move.w  #0xFF1F, -(a7)
        move    #0x2700, sr
        rtr
        moveq   #-1, d0                 | skipped by the return
1:      move.w  sr, d0
        andi.l  #0xFFFF, d0
        EXPECT_D0 0x271F

        move    #0x0015, ccr
        CCR_TO_D0
        EXPECT_D0 0x15

        move    #0x2704, sr
        addq.w  #1, a0                  | address register: no flags
        CCR_TO_D0
        EXPECT_D0 0x04

        move.l  #-1, SCRATCH+0xB0
        move    #0x2719, sr
        clr.l   SCRATCH+0xB0
        CCR_TO_D0
        EXPECT_D0 0x14                  | X kept, Z
        move.l  SCRATCH+0xB0, d0
        EXPECT_D0 0

        move.l  #NCASES, TOTAL
        move.l  #0x444F4E45, DONEFLAG
done:
        bra.s   done

| ---- helpers -----------------------------------------------------------------
check:
        cmp.l   d6, d0
        bne.s   1f
        addq.l  #1, PASSED
        rts
1:      movem.l d0/a0, -(a7)
        tst.l   FAILED
        bne.s   2f
        move.l  d0, FIRST_ACTUAL
2:      move.l  FAILED, d0
        addq.l  #1, FAILED
        cmp.l   #16, d0
        bcc.s   3f
        add.l   d0, d0
        lea     FAIL_IDS, a0
        move.w  d7, 0(a0,d0.w)
3:      movem.l (a7)+, d0/a0
        rts

add5:
        addq.l  #5, d0
        rts

set222:
        move.l  #0x222, d0
        rts

set111:
        move.l  #0x111, d0
        rts

trap_loop:
        bra.s   trap_loop

        .align 2
table:  .word 0x1234, 0xBEEF
jumps:  .long set111, set222
str_a:  .ascii "ABC"
str_b:  .ascii "ABC"
        .align 2
