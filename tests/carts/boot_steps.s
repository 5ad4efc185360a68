| Boot-step test cartridge: the boot routines that make no calls into other
| subsystems, assembled at their own addresses as instruction listings, so that
| the interpreter can run them against their translations on the same fixture.
| (The routines of the boot and the flow that call untranslated code are
| checked through the guest bench's doubles instead.)

        .equ BASE,         0xFF8408
        .equ VBLANK,       0xFF01C6
        .equ P2NAME,       0xFF1674 - BASE
        .equ P1NAME,       0xFF1680 - BASE
        .equ TRACK,        0xFF16BE - BASE
        .equ START_MODE,   0xFF16C2 - BASE
        .equ START_GROUP,  0xFF16C4 - BASE
        .equ STIR,         0xFF1854 - BASE
        .equ DEMO_CURSOR,  0xFF189C - BASE
        .equ TWOP,         0xFF189E - BASE
        .equ PLAYERS,      0xFF18A0 - BASE
        .equ P1REC,        0xFF18CA - BASE
        .equ P2REC,        0xFF1D22 - BASE
        .equ PREND,        0xFF217A - BASE
        .equ STANDINGS,    0xFF21A2 - BASE
        .equ RNG16,        0xFF239E - BASE
        .equ RACE_RNG16,   0xFF23A0 - BASE
        .equ RNG,          0xFF23A2 - BASE
        .equ SOUND_MODE,   0xFF240E - BASE
        .equ FIRST_PASS,   0xFF2410 - BASE
        .equ TITLE,        0xFF2420 - BASE
        .equ TITLE_MENU,   0xFF2422 - BASE

| at ADDR: the listing continues at ADDR (the assembly stops if it has passed it).
.macro at addr
        .org \addr
.endm

        .include "cart.inc"

        .text
        cart_vectors 0x200, trap_loop
        cart_header "BOOT STEPS TEST CARTRIDGE"

        .org 0x200
trap_loop:
        bra.s   trap_loop

| Boot vertical-interrupt handler and the RTE it ends in.
        .org 0x2098
        movem.w d0/d7, -(sp)
        move.w  #0x2700, sr
        move.w  #6, d7
        move.w  4(a6), d0
        andi.w  #1, d0
        beq.s   1f
        move.w  #0, d7
1:      dbf     d7, 1b
        addq.w  #1, VBLANK
        movem.w (sp)+, d0/d7
        at      0x20C0
        rte

| Game-state initialisation, default names, option-block clears.
        .org 0x20C4
        move.b  #0xFF, FIRST_PASS(a3)
        clr.w   DEMO_CURSOR(a3)
        lea     P1REC(a3), a0
        lea     PREND(a3), a2
1:      clr.b   (a0)+
        cmpa.l  a2, a0
        bne.s   1b
        move.b  #0, P1REC+668(a3)
        move.b  #1, P2REC+668(a3)
        at      0x20E8
        jsr     (0x0000441A).l
        clr.w   START_GROUP(a3)
        clr.w   START_MODE(a3)
        clr.w   PLAYERS(a3)
        clr.w   TWOP(a3)
        clr.w   TITLE(a3)
        clr.w   TITLE_MENU(a3)
        clr.w   SOUND_MODE(a3)
        move.w  #1, P1REC+760(a3)
        move.w  #0, P1REC+762(a3)
        move.w  #0, P1REC+764(a3)
        at      0x211C
        bsr.w   name1
        move.w  #1, P2REC+760(a3)
        move.w  #0, P2REC+762(a3)
        move.w  #0, P2REC+764(a3)
        at      0x2132
        bsr.w   name2
        rts
        at      0x2138
name1:
        move.w  #1, P1REC+766(a3)
        lea     P1NAME(a3), a0
        lea     0x00023226, a1
        bra.s   copy12
        at      0x214A
name2:
        move.w  #1, P2REC+766(a3)
        lea     P2NAME(a3), a0
        lea     0x0002321A, a1
        at      0x215A
copy12:
        move.w  #11, d7
1:      move.b  (a1)+, (a0)+
        dbra    d7, 1b
        rts
        at      0x2166
        clr.w   P1REC+698(a3)
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7
        clr.b   P1REC+660+\n(a3)
        .endr
        rts
        .org 0x218E
        clr.w   P2REC+698(a3)
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7
        clr.b   P2REC+660+\n(a3)
        .endr
        rts

| Per-player set-up.
        .org 0x41B6
        move.w  #1, P1REC+210(a3)
        move.w  #2, P2REC+210(a3)
        moveq   #19, d7
        moveq   #1, d1
        clr.w   d2
        lea     STANDINGS(a3), a0
        move.w  #6, d3
1:      move.b  d1, (a0)
        move.b  d2, 1(a0)
        clr.w   2(a0)
        addq.w  #1, d1
        addq.w  #1, d2
        adda.w  d3, a0
        dbra    d7, 1b
        rts

| Seeds and the 16-bit step.
        .org 0x441A
        move.w  #0x3A7D, RNG16(a3)
        move.w  #0x4261, RACE_RNG16(a3)
        move.l  #0x3A7D5678, RNG(a3)
        rts
        at      0x4430
        movem.w d1-d2, -(sp)
        move.w  RNG16(a3), d0
        move.w  d0, d1
        lsl.w   #4, d0
        move.w  d0, d2
        lsl.w   #1, d0
        sub.w   d1, d2
        add.w   d2, d0
        lsl.w   #3, d0
        add.w   d1, d0
        lsl.w   #2, d0
        add.w   d1, d0
        addi.w  #41, d0
        move.w  d0, RNG16(a3)
        movem.w (sp)+, d1-d2
        rts
        at      0x445A

| Stir.
        .org 0x8AE6
        movem.l d1/a0, -(sp)
        moveq   #0, d0
        move    #0, ccr
        lea     STIR(a3), a0
        .irp    k, 0x7362541F, 0x7FBE6475, 0x83265984, 0xF0293747
        move.l  (a0), d1
        addx.l  d1, d0
        move.l  #\k, d1
        addx.l  d1, d0
        move.l  d0, (a0)+
        .endr
        movem.l (sp)+, d1/a0
        rts

| Default names (fixture text).
        .org 0x2321A
        .ascii  "PLAYER TWO  "
        .ascii  "PLAYER ONE  "

| Game variables from a decoded password record at A0.
        .org 0x23B50
        move.w  40(a0), d0
        lsl.w   #2, d0
        move.w  d0, TRACK(a3)
        move.w  42(a0), TWOP(a3)
        move.w  44(a0), TITLE(a3)
        move.w  46(a0), P1REC+698(a3)
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7, 8
        move.b  51+4*\n(a0), P1REC+660+\n(a3)
        .endr
        move.w  48(a0), P2REC+698(a3)
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7, 8
        move.b  53+4*\n(a0), P2REC+660+\n(a3)
        .endr
        rts
