| Reference listings of the race state machine: the race-start state, the
| race logic of the race vertical handler with the per-player up-counters,
| the race pad reader, the start-state handlers, the racing, finish-confirm
| and after-finish states with the common tail and their helpers, each at its
| guest address with its calls at their sites. $00DD2E holds a fixture
| start-state table (index 12 first):
|   12 catch-up, 11 wait, 10 message 5, 9 wait with effect 24, 8 message 6,
|   7 wait with effect 24, 6 message 7, 5 wait with effect 24, 4 message 8,
|   3 wait with effect 25, 2 timer 60, 1 index step, 0 start.
| Around them stand-ins: every other routine returns at once, except the
| player-2 car update ($0093E4: A4 := player 2's record), the pipeline
| entries ($00CD84 / $00CD76: A4 := the player's record) and the catch-up
| step ($00DEF6: +8 moves 4000 toward +0, D0.b = $FF once caught up). The
| race vertical handler's stand-in at $004714 is the race loop cartridge's.

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ DEMO,       0xFF183A
        .equ DEMO_TIMER, 0xFF183E
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ PAL,        0xFF186C
        .equ LOGIC_COUNT, 0xFF16A4
        .equ RACE_OVER,  0xFF2336
        .equ COUNTDOWN,  0xFF2338
        .equ PHASE,      0xFF1866
        .equ PAUSE,      0xFF2332
        .equ DEBOUNCE,   0xFF2334
        .equ VIEW_SELECT, 0xFF2330
        .equ SFX_HOLD,   0xFF240C
        .equ FINISH,     0xFF1738
        .equ INDEX,      0xFF23C1
        .equ TIMER,      0xFF23C2
        .equ CLOCK,      0xFF23B8
        .equ FIVE,       0xFF16F2
        .equ TAGS,       0xFF17D6
        .equ READY,      0xFF2424
        .equ VCOUNT,     0xFF2425
        .equ TOGGLE,     0xFF238C
        .equ QUEUED,     0xFF23C5
        .equ FADE_STATE, 0xFF22FA

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset, 0xFFF9FE, 0xFF01EA
        cart_header "GUEST RACE STATE TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a call site or routine that must stand at its address: a symbol
| expect_ADDR, checked against ADDR by the tests
.macro expect addr
expect_\addr:
.endm
| a stand-in that returns at once
.macro ret_at addr
        at \addr
        rts
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- race vertical handler (stand-in)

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

        ret_at  0x00665A
        ret_at  0x0091B0

        at 0x0093E4
        lea     P2,a4
        rts

| ---------------------------------------------------------------- object sprite builder

| One 2 x 2-cell sprite of object D0.w (0-4) on odd race_frame_counter
| values: the DMA source of animation frame 1, 0, 1, 2 into the slot at A0,
| then, with room in the list, one entry below sprite_list_index; D0.b $FF
| when appended, else 0. A4 the PlayerRecord, D7.w the attribute base.
        at 0x009C12
        move.w  (0xFF23B4-RAM)(a3),d5
        lsr.w   #1,d5
        bcs.s   1f
3:      clr.b   d0
        rts
1:      andi.w  #3,d5
        bne.s   2f
        moveq   #2,d5
2:      subq.w  #1,d5
        lsl.w   #7,d5
        lea     (0x0EBEBA).l,a1
        adda.w  d5,a1
        move.l  a1,d5
        lsr.l   #1,d5
        move.w  #0x9500,d4
        move.b  d5,d4
        swap    d4
        lsr.l   #8,d5
        move.w  #0x9600,d4
        move.b  d5,d4
        lsr.l   #8,d5
        andi.w  #0x7F,d5
        ori.w   #0x9700,d5
        move.l  d4,(a0)+
        move.w  d5,(a0)+
        move.w  #0x0500,d4
        moveq   #-16,d5
        add.w   (0xFF17EC-RAM)(a3),d5
        add.w   (0xFF2452-RAM)(a3),d5
        move.w  (0xFF17E8-RAM)(a3),d6
        addi.w  #0x100,d6
        move.w  d0,d3
        add.w   d0,d0
        move.w  d0,d1
        add.w   d0,d0
        add.w   d0,d0
        add.w   d1,d0
        lea     object_sprite_table(pc,d0.w),a1
        movea.l (0xFF2316-RAM)(a3),a2
        move.w  (0xFF22D8-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #1,d0
        ble.s   3b
        move.w  d0,(0xFF22D8-RAM)(a3)
        lsl.w   #3,d1
        adda.w  d1,a2
        add.w   (a1)+,d5
        btst    #7,162(a4)
        bne.s   4f
        addq.w  #4,a1
4:      add.w   (a1)+,d6
        move.w  (a1)+,d1
        add.w   d7,d1
        move.w  d6,-(a2)
        move.w  d1,-(a2)
        move.w  d4,-(a2)
        move.w  d5,-(a2)
        andi.b  #0x8D,162(a4)
        or.b    d3,162(a4)
        st      d0
        rts
| fixture of the object sprite table (y, x and attribute with bit 7 of +162
| set, x and attribute with it clear); the cartridge's come with its image
        at 0x009CBE
object_sprite_table:
        .word   0x0001, 0x0010, 0x0100, 0x0020, 0x0200
        .word   0x0002, 0x0030, 0x0300, 0x0040, 0x0400
        .word   0xFFF8, 0x0050, 0x0500, 0x0060, 0x0600
        .word   0x0004, 0x0070, 0x0700, 0x0080, 0x0800
        .word   0x0005, 0x0090, 0x0900, 0x00A0, 0x0A00

        at 0x00CD76
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     (P2-RAM)(a3),a4
1:      rts

        at 0x00CD84
        lea     (P1-RAM)(a3),a4
        rts

        ret_at  0x00CDEA
        ret_at  0x00D446
        ret_at  0x00D492
        ret_at  0x00D644

| ---------------------------------------------------------------- race pad reader

| One pad: TH low, then TH high, inside the Z80 bus request with all
| interrupts masked; the button byte; the action byte through the control
| words; the three copies and the newly set bits.
.macro pad_block
        move.w  sr,-(a7)
        ori.w   #0x0700,sr
        move.w  #0x0100,0xA11100
        move.b  #0x00,(a0)
        nop
        nop
        nop
        nop
        move.b  (a0),d0
        move.b  #0x40,(a0)
        nop
        nop
        nop
        nop
        move.b  (a0),d1
        move.w  #0x0000,0xA11100
        move.w  (a7)+,sr
        lsl.b   #2,d0
        andi.b  #0xC0,d0
        andi.b  #0x3F,d1
        or.b    d1,d0
        not.b   d0
        move.b  d0,d1
        not.b   d1
        andi.b  #0x0A,d1
        lsr.b   #1,d1
        and.b   d0,d1
        andi.b  #0xFA,d0
        or.b    d1,d0
        move.b  d0,244(a4)
        clr.b   d3
        move.w  228(a4),d1
        btst    #0,d0
        beq.s   1f
        bset    d1,d3
1:      move.w  230(a4),d1
        btst    #1,d0
        beq.s   2f
        bset    d1,d3
2:      move.w  232(a4),d1
        btst    #2,d0
        beq.s   3f
        bset    d1,d3
3:      move.w  234(a4),d1
        btst    #3,d0
        beq.s   4f
        bset    d1,d3
4:      move.w  236(a4),d1
        btst    #4,d0
        beq.s   5f
        bset    d1,d3
5:      move.w  238(a4),d1
        btst    #6,d0
        beq.s   6f
        bset    d1,d3
6:      move.w  240(a4),d1
        btst    #5,d0
        beq.s   7f
        bset    d1,d3
7:      btst    #7,d0
        beq.s   8f
        bset    #7,d3
8:      move.b  d3,d0
        move.b  48(a4),50(a4)
        move.b  d0,48(a4)
        move.b  d0,735(a4)
        move.b  44(a4),d0
        move.b  48(a4),d1
        move.b  d0,d2
        eor.b   d1,d2
        and.b   d1,d2
        move.b  d1,44(a4)
        move.b  d2,46(a4)
.endm

        at 0xD7A6
        lea     0xA10003,a0
        lea     (P1-RAM)(a3),a4
        moveq   #0,d0
        pad_block
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   9f
        lea     0xA10005,a0
        lea     (P2-RAM)(a3),a4
        moveq   #0,d0
        pad_block
9:      rts

        ret_at  0x00D98A

| ---------------------------------------------------------------- race-start state

        at 0xDAE8
        move.w  4(a6),d0
        andi.w  #1,d0
        move.w  d0,(PAL-RAM)(a3)
        expect  0xDAF4
        bsr.w   0x00D98A
        bsr.w   0x00CD84
        bsr.w   0x00CD76
        rts

| ---------------------------------------------------------------- race logic

        expect  0xDB02
        move.w  4(a6),d0
        andi.w  #1,d0
        move.w  d0,(PAL-RAM)(a3)
        addq.w  #1,(LOGIC_COUNT-RAM)(a3)
        addq.w  #1,(DEMO_TIMER-RAM)(a3)
        tst.w   (DEMO-RAM)(a3)
        beq.s   1f
        cmpi.w  #1000,(DEMO_TIMER-RAM)(a3)
        bmi.s   1f
        move.w  #1,(RACE_OVER-RAM)(a3)
1:      expect  0xDB2A
        bsr.w   0x00E15A
        bsr.w   0x00D7A6
| Start handling
        tst.w   (COUNTDOWN-RAM)(a3)
        bpl.w   l_sfx
        tst.w   (RACE_OVER-RAM)(a3)
        bne.w   l_sfx
        tst.w   (DEMO-RAM)(a3)
        bne.w   l_demo
        cmpi.w  #100,(PHASE-RAM)(a3)
        blt.w   l_sfx
        tst.w   (DEBOUNCE-RAM)(a3)
        bne.w   l_debounce
        move.w  (PAUSE-RAM)(a3),d0
        bne.s   l_paused
| pause start: player 1, else player 2 in a two-player race
        btst    #7,(P1+735-RAM)(a3)
        beq.w   l_p2_start
        btst    #7,(P1+734-RAM)(a3)
        bne.w   l_sfx
        tst.w   (P1+26-RAM)(a3)
        bne.w   l_sfx
        bset    #0,d0
        clr.b   (P1+674-RAM)(a3)
        clr.b   (P1+675-RAM)(a3)
        bra.s   l_pause
l_p2_start:
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   l_sfx
        btst    #7,(P2+735-RAM)(a3)
        beq.w   l_sfx
        btst    #7,(P2+734-RAM)(a3)
        bne.w   l_sfx
        tst.w   (P2+26-RAM)(a3)
        bne.w   l_sfx
        bset    #1,d0
        clr.b   (P2+674-RAM)(a3)
        clr.b   (P2+675-RAM)(a3)
l_pause:
        move.w  d0,(PAUSE-RAM)(a3)
        move.w  #20,(DEBOUNCE-RAM)(a3)
        expect  0xDBC6
        jsr     (0x025032).l
        clr.w   (VIEW_SELECT-RAM)(a3)
        bra.w   l_sfx
| pause end: only the pausing player
l_paused:
        btst    #0,d0
        beq.s   l_p2_end
        btst    #7,(P1+735-RAM)(a3)
        beq.s   l_p2_end
        btst    #7,(P1+734-RAM)(a3)
        bne.w   l_sfx
        subq.w  #1,d0
        move.w  d0,(PAUSE-RAM)(a3)
        expect  0xDBF2
        jsr     (0x025078).l
l_p2_end:
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   l_sfx
        btst    #1,d0
        beq.w   l_sfx
        btst    #7,(P2+735).l
        beq.w   l_sfx
        btst    #7,(P2+734).l
        bne.w   l_sfx
        bclr    #1,d0
        move.w  d0,(PAUSE-RAM)(a3)
        expect  0xDC28
        jsr     (0x025078).l
        bra.w   l_sfx
| demonstration race: a Start bit of either player starts the finish countdown
l_demo:
        btst    #7,(P1+734-RAM)(a3)
        bne.s   1f
        btst    #7,(P2+734-RAM)(a3)
        beq.w   l_sfx
1:      move.w  #1,(COUNTDOWN-RAM)(a3)
        bra.w   l_sfx
l_debounce:
        subq.w  #1,(DEBOUNCE-RAM)(a3)
        bra.w   l_sfx

        at 0xDCC2
l_sfx:  move.w  (SFX_HOLD-RAM)(a3),d0
        beq.s   1f
        subq.w  #1,d0
        move.w  d0,(SFX_HOLD-RAM)(a3)
1:      tst.w   (PAUSE-RAM)(a3)
        beq.s   l_running
| paused: the per-player step only, then the common tail
        lea     P1,a4
        expect  0xDCDA
        bsr.w   0x00D644
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     P2,a4
        expect  0xDCEA
        bsr.w   0x00D644
1:      bra.w   0x00DF8C
l_running:
        tst.w   (FINISH-RAM)(a3)
        bne.s   1f
        expect  0xDCF8
        jsr     (0x0252CC).l
1:      bsr.w   0x0091B0
        bsr.w   0x0093E4
        tst.w   (COUNTDOWN-RAM)(a3)
        bpl.w   0x00DF2C
        cmpi.w  #2,(FINISH-RAM)(a3)
        beq.w   0x00DF18
        tst.w   (PHASE-RAM)(a3)
        bpl.w   0x00DF36
        clr.w   d0
        move.b  (INDEX-RAM)(a3),d0
        lsl.w   #2,d0
        movea.l start_states(pc,d0.w),a0
        jmp     (a0)

| ---------------------------------------------------------------- start states

        expect  0xDD2E
start_states:
        .long   0x00DE4E, 0x00DE12, 0x00DE0C, 0x00DE18, 0x00DDDE, 0x00DE26, 0x00DDB6
        .long   0x00DE26, 0x00DD8E, 0x00DE26, 0x00DD62, 0x00DE42, 0x00DEAE

.macro message n
        move.w  #\n,d0
        lea     (P1-RAM)(a3),a4
        clr.w   d1
        jsr     (0x0102DC).l
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #\n,d0
        lea     (P2-RAM)(a3),a4
        clr.w   d1
        jsr     (0x0102DC).l
1:
.endm

        expect  0xDD62
        message 5
        jmp     (0x00DE0C).l
        expect  0xDD8E
        message 6
        bra.s   0xDE0C
        expect  0xDDB6
        message 7
        bra.s   0xDE0C
        expect  0xDDDE
        message 8
        move.b  #0x1E,(TIMER-RAM)(a3)
        bra.s   0xDE12
        expect  0xDE0C
        move.b  #0x3C,(TIMER-RAM)(a3)
        expect  0xDE12
        subq.b  #1,(INDEX-RAM)(a3)
        bra.s   0xDE82
        expect  0xDE18
        movem.w d0-d1,-(a7)
        move.w  #0x19,d0
        move.w  #1,d1
        bra.s   0xDE32
        expect  0xDE26
        movem.w d0-d1,-(a7)
        move.w  #0x18,d0
        move.w  #0x14,d1
        expect  0xDE32
        cmp.b   (TIMER-RAM)(a3),d1
        bne.s   1f
        jsr     (0x025114).l
1:      movem.w (a7)+,d0-d1
        expect  0xDE42
        subq.b  #1,(TIMER-RAM)(a3)
        bne.s   1f
        subq.b  #1,(INDEX-RAM)(a3)
1:      bra.s   0xDE82
        expect  0xDE4E
        subq.b  #1,(INDEX-RAM)(a3)
        clr.w   (PHASE-RAM)(a3)
        lea     (P1-RAM)(a3),a4
        bsr.w   0x00D492
        bsr.w   0x00D644
        bsr.w   0x00CDEA
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     (P2-RAM)(a3),a4
        bsr.w   0x00D492
        bsr.w   0x00D644
        bsr.w   0x00CDEA
1:      jmp     (0x00DF8C).l
        expect  0xDE82
        lea     (P1-RAM)(a3),a4
        bsr.w   0x00D446
        bsr.w   0x00D644
        bsr.w   0x00CDEA
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     (P2-RAM)(a3),a4
        bsr.w   0x00D446
        bsr.w   0x00D644
        bsr.w   0x00CDEA
1:      jmp     (0x00DF8C).l
        expect  0xDEAE
        lea     (P1-RAM)(a3),a4
        bsr.w   0x00DEF6
        move.w  d0,-(a7)
        bsr.w   0x00D644
        bsr.w   0x00CDEA
        move.w  (a7)+,d0
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        lea     (P2-RAM)(a3),a4
        move.w  d0,-(a7)
        bsr.w   0x00DEF6
        move.w  d0,-(a7)
        bsr.w   0x00D644
        bsr.w   0x00CDEA
        move.w  (a7)+,d1
        move.w  (a7)+,d0
        and.w   d1,d0
1:      tst.b   d0
        beq.s   2f
        subq.b  #1,(INDEX-RAM)(a3)
        move.b  #0x32,(TIMER-RAM)(a3)
2:      jmp     (0x00DF8C).l

| The catch-up step's stand-in.
        expect  0xDEF6
        move.l  8(a4),d0
        addi.l  #4000,d0
        cmp.l   (a4),d0
        bgt.s   1f
        move.l  d0,8(a4)
        clr.b   d0
        rts
1:      move.l  (a4),8(a4)
        move.b  #0xFF,d0
        rts

| ---------------------------------------------------------------- race states and the common tail

        at 0xDF18
        bsr.w   0x00E146
        ori.w   #1,(FINISH-RAM)(a3)
        bsr.w   0x00E418
        bsr.w   0x00D98A
        bra.s   0xDF8C
        expect  0xDF2C
        bsr.w   0x00E418
        bsr.w   0x00D98A
        bra.s   0xDF8C
        expect  0xDF36
        bsr.w   0x00E146
        tst.w   (PAL-RAM)(a3)
        bne.s   1f
        addi.l  #0xD555,(CLOCK-RAM)(a3)
        bra.s   2f
1:      addq.w  #1,(CLOCK-RAM)(a3)
2:      move.l  (FIVE-RAM)(a3),d0
        addq.w  #1,d0
        cmpi.w  #5,d0
        bne.s   3f
        clr.w   d0
        swap    d0
        addq.w  #1,d0
        swap    d0
3:      move.l  d0,(FIVE-RAM)(a3)
        bsr.w   0x00E418
        bsr.w   0x00D98A
        tst.w   (FINISH-RAM)(a3)
        bne.s   0xDF8C
        bsr.w   0x00CD84
        bsr.w   0x00CD76
        expect  0xDF7C
        bsr.w   0x00E1DE
        bsr.w   0x00E1E2
        bsr.w   0x00E348
        bsr.w   0x00E068
        expect  0xDF8C
        bsr.w   0x00DFFA
        tst.w   (COUNTDOWN-RAM)(a3)
        bmi.s   2f
        beq.s   1f
        subq.w  #1,(COUNTDOWN-RAM)(a3)
        bra.s   3f
1:      ori.w   #1,(RACE_OVER-RAM)(a3)
        rts
2:      btst    #0,(FINISH+1-RAM)(a3)
        beq.s   3f
        move.w  #150,(COUNTDOWN-RAM)(a3)
3:      move.w  (P1+4-RAM)(a3),d0
        swap    d0
        move.w  (P1+16-RAM)(a3),d0
        andi.w  #0x00FC,d0
        move.w  (P1+52-RAM)(a3),d2
        andi.w  #0xFF00,d2
        or.w    d2,d0
        or.w    (TAGS-RAM)(a3),d0
        move.l  d0,(P1+164-RAM)(a3)
        move.w  (P2+4-RAM)(a3),d1
        swap    d1
        move.w  (P2+16-RAM)(a3),d1
        andi.w  #0x00FC,d1
        move.w  (P2+52-RAM)(a3),d2
        andi.w  #0xFF00,d2
        or.w    d2,d1
        or.w    (TAGS+2-RAM)(a3),d1
        move.l  d1,(P2+164-RAM)(a3)
        rts

        ret_at  0x00DFFA

| ---------------------------------------------------------------- per-player steps, race phase, counters, finish test

        at 0xE068
        tst.w   (DEMO-RAM)(a3)
        bne.s   1f
        lea     (P1-RAM)(a3),a4
        bsr.w   0x00E082
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   2f
1:      rts
2:      lea     (P2-RAM)(a3),a4
        expect  0xE082
        rts                             | the per-player step's stand-in

        at 0xE146
        addq.w  #1,(PHASE-RAM)(a3)
        cmpi.w  #0x0200,(PHASE-RAM)(a3)
        bne.s   1f
        move.w  #0x0100,(PHASE-RAM)(a3)
1:      rts
        expect  0xE15A
        tst.w   (P1+200-RAM)(a3)
        beq.s   1f
        addq.w  #1,(P1+200-RAM)(a3)
1:      tst.w   (P2+200-RAM)(a3)
        beq.s   2f
        addq.w  #1,(P2+200-RAM)(a3)
2:      rts

        at 0xE1DE
        bra.w   0x00E22C
        expect  0xE1E2
        moveq   #0,d0
        tst.w   (P1+26-RAM)(a3)
        beq.s   3f
        tst.w   (P1+14-RAM)(a3)
        bne.s   3f
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        tst.w   (P2+26-RAM)(a3)
        beq.s   3f
        tst.w   (P2+14-RAM)(a3)
        bne.s   3f
1:      moveq   #1,d0
        cmpi.w  #11,(P1+210-RAM)(a3)
        bcs.s   2f
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   3f
        cmpi.w  #11,(P2+210-RAM)(a3)
        bcc.s   3f
2:      moveq   #2,d0
3:      move.w  d0,(FINISH-RAM)(a3)
        rts

        ret_at  0x00E22C
        ret_at  0x00E348
        ret_at  0x00E418
        ret_at  0x0102DC
        ret_at  0x025032
        ret_at  0x025078
        ret_at  0x025114
        ret_at  0x0252CC
