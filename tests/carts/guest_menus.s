| Reference listings of the menu-object handlers, each at its guest address:
| the result stubs ($01EE34, $020452, $021E68, $02464A, $021C0A, $024650,
| $021C04), the page and state switches ($01EE3A, $01EE46, $01EE4C, $01EE58,
| $01EE64, $021A4A, $021A56), the release waits of the five object kinds
| ($01EEEA, $021D04, $020378, $0240B0, $02483A), the steppers ($01EF7C,
| $0240C8, $024656), the title-menu pages ($01EF02, $01EFCE, $01F06A,
| $01F0D4, $01F126, $01F1A4) and the title-menu draws ($01F332, $01F342,
| $01F396, $01F3CC) with the page records and the two page tables at
| $01F2C2..$01F331, which run as instructions from each record's address.
| The set-up screens: the option rows both ways ($02009A, $020114), the
| entrant names ($021336), the set-up words and names both ways ($021860,
| $0218CA, $021930, $021982), the set-up pages ($021A62, $021C0E, $021C60,
| $021CB2), the name entry ($021AD8, $021BEC), the palette handlers
| ($021D1C, $021D74, $021DAC, $021DE0, $021E14, $021E42, $021E60) and the
| set-up draws ($021F54, $021F96, $02201A) with their page records and
| tables at $021F04..$021F53, which run as instructions as well.
|
| Fixture data: the music-test command bytes at $01F18E, the sound-effect
| test bytes at $01F1C4, the key map at $021B64 and the character table at
| $02203C are made-up values of this cartridge.
|
| The routines they call are stand-ins that append a record to the call log
| at CALL_LOG (write pointer at CALL_LOG_PTR, set by the fixture): the
| callee's address word, D0-D7 (words), A0, A2 (longs) and SR. The mailbox
| stand-ins keep the command and compare bytes at MAILBOX and MAILBOX + 1.

        .equ VINT_TARGET, 0xFF01EC
        .equ HINT_TARGET, 0xFFFA00
        .equ MAILBOX,    0xFFEF80
        .equ PALETTE,    0xFF0146
        .equ VBLANK,     0xFF01C6
        .equ PAL_DONE,   0xFFEF90      | the palette-step stand-in's answer
| Work RAM from A3 ($FF8408).
        .equ TWO_PLAYER, -0x6B6A       | two_player_flag $FF189E
        .equ P1_NAME,    -0x6D88       | player1_name $FF1680
        .equ P2_NAME,    -0x6D94       | player2_name $FF1674
        .equ P1_OPT,     -0x68AA       | player 1's option bytes $FF1B5E
        .equ P2_OPT,     -0x6452       | player 2's $FF1FB6
        .equ P1_MONEY,   -0x6884       | player 1's money $FF1B84
        .equ P2_MONEY,   -0x642C       | player 2's $FF1FDC
        .equ P1_SETUP,   -0x6846       | player 1's set-up words $FF1BC2
        .equ P2_SETUP,   -0x63EE       | player 2's $FF201A
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST MENU OBJECT TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

| log_call ADDR: appends ADDR, D0-D7 (words), A0, A2 and SR to the call log.
.macro log_call addr
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.w  #\addr,(a5)+
        movem.w d0-d7,(a5)
        lea     16(a5),a5
        move.l  a0,(a5)+
        move.l  a2,(a5)+
        move.w  sr,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

        at 0x1CE0
        jmp     (sb_1ce0).l
        at 0x204C
        jmp     (sb_204c).l

        at 0x2138
        jmp     (sb_2138).l
        at 0x214A
        jmp     (sb_214a).l
        at 0x5000
| One sprite into the pool: answers D0 = 1.
sb_1ce0:
        log_call 0x1CE0
        moveq   #1,d0
        rts
| The boot handler pair and one VBlank: both handler longs replaced, the
| registers and SR changed as the real routine leaves them changed.
sb_204c:
        log_call 0x204C
        move.l  #0x00002098,(VINT_TARGET).l
        move.l  #0x000020A0,(HINT_TARGET).l
        moveq   #-1,d0
        moveq   #-2,d1
        moveq   #-3,d2
        moveq   #-4,d3
        moveq   #-5,d4
        moveq   #-6,d5
        moveq   #-7,d6
        moveq   #-8,d7
        lea     0x1111,a0
        lea     0x2222,a1
        lea     0x3333,a2
        lea     0x4444,a3
        lea     0x5555,a4
        lea     0x6666,a5
        lea     0x7777,a6
        move.w  #0x2700,sr
        rts
| One display object as sprites: D0.w and A0 kept, D1-D4 changed.
sb_06ae:
        log_call 0x06AE
        moveq   #0x11,d1
        moveq   #0x22,d2
        moveq   #0x33,d3
        moveq   #0x44,d4
        rts
| A music command: D0.b to the command byte, 0 to the compare byte.
sb_4cd4:
        log_call 0x4CD4
        move.b  d0,(MAILBOX).l
        clr.b   (MAILBOX+1).l
        rts
| The stop command $FF.
sb_4d04:
        log_call 0x4D04
        move.b  #0xFF,(MAILBOX).l
        clr.b   (MAILBOX+1).l
        rts
| D0.b := the compare byte.
sb_4d22:
        log_call 0x4D22
        move.b  (MAILBOX+1).l,d0
        rts
| A sound effect: D0 changed.
sb_4df0:
        log_call 0x4DF0
        moveq   #0x5A,d0
        rts
| Music command 1: D0.b = 1.
sb_51d8:
        log_call 0x51D8
        move.b  #1,d0
        rts
| The race effect engine: SR $2700, A4 at the FM record, the rest changed.
sb_53ee:
        log_call 0x53EE
        move.w  #0x2700,sr
        moveq   #-1,d0
        moveq   #-2,d1
        moveq   #-3,d2
        moveq   #-4,d3
        moveq   #-5,d4
        moveq   #-6,d5
        moveq   #-7,d6
        moveq   #-8,d7
        lea     0x1111,a0
        lea     0x2222,a1
        lea     0x3333,a2
        lea     0x4444,a3
        lea     0xFF862E,a4
        lea     0x6666,a5
        lea     0x7777,a6
        rts

| The default-name writers: logged only (the name and the flag stay).
sb_2138:
        log_call 0x2138
        rts
sb_214a:
        log_call 0x214A
        rts
| One palette step: D3.w := the word at PAL_DONE (0: the fade is complete).
sb_03e0:
        log_call 0x03E0
        move.w  (PAL_DONE).l,d3
        rts

| ---------------------------------------------------------------- set-up palettes

| The set-up screen's fade targets (made-up colours of this cartridge).
        at 0x01E5F6
pal_in_a:
        .word   0x0000, 0x0EEE, 0x0222, 0x0444, 0x0666, 0x0888, 0x0AAA, 0x0CCC
        .word   0x000E, 0x00E0, 0x0E00, 0x00EE, 0x0E0E, 0x0EE0, 0x0246, 0x0642
pal_a2:
        .word   0x0E00, 0x0C00, 0x0A00, 0x0800, 0x0600, 0x0400, 0x0200, 0x0000
        .word   0x00E0, 0x00C0, 0x00A0, 0x0080, 0x0060, 0x0040, 0x0020, 0x0000
pal_line3:
        .word   0x000E, 0x002E, 0x004E, 0x006E, 0x008E, 0x00AE, 0x00CE, 0x00EE
        .word   0x0E0E, 0x0C0C, 0x0A0A, 0x0808, 0x0606, 0x0404, 0x0202, 0x0000
        at 0x01E702
pal_in_b:
        .word   0x0EEE, 0x0000, 0x0CCC, 0x0AAA, 0x0888, 0x0666, 0x0444, 0x0222
        .word   0x0E00, 0x000E, 0x00E0, 0x0EE0, 0x00EE, 0x0E0E, 0x0642, 0x0246

| ---------------------------------------------------------------- title menu: stubs, switches, release wait

        at 0x01EE34
f_01ee34:
        move.w  #1,d0
        rts
f_01ee3a:
        clr.w   (a4)
        move.w  #4,2(a4)
        clr.w   d0
        rts
f_01ee46:
        jsr     (0x0251D8).l
f_01ee4c:
        move.w  #2,(a4)
        clr.w   2(a4)
        clr.w   d0
        rts
f_01ee58:
        move.w  22(a4),(a4)
        clr.w   2(a4)
        clr.w   d0
        rts
f_01ee64:
        addq.w  #1,2(a4)
        clr.w   d0
        rts

        at 0x01EEEA
f_01eeea:
        andi.w  #0x00FF,d0
        cmp.w   20(a4),d0
        beq.s   1f
        subq.w  #1,24(a4)
        bne.s   1f
        subq.w  #1,2(a4)
1:      clr.w   d0
        rts

| ---------------------------------------------------------------- title menu: page handlers

| Main page: cursor +4 (0..4, wraps), players +18, next page +22.
f_01ef02:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,20(a4)
        move.w  4(a4),d1
        btst    #0,d0
        beq.s   2f
        tst.w   d1
        bne.s   1f
        move.w  #4,d1
        bra.s   8f
1:      subq.w  #1,d1
        bra.s   8f
2:      btst    #1,d0
        beq.s   4f
        cmpi.w  #4,d1
        bne.s   3f
        clr.w   d1
        bra.s   8f
3:      addq.w  #1,d1
        bra.s   8f
4:      btst    #7,d0
        beq.s   9f
        cmpi.w  #4,d1
        bne.s   5f
        move.w  #3,2(a4)
        bra.s   9f
5:      tst.w   d1
        bne.s   6f
        eori.w  #1,18(a4)
        bra.s   8f
6:      move.w  d1,22(a4)
        move.w  #5,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,4(a4)
9:      clr.w   d0
        rts

| Page 1: title option +6 (0..2, clamped).
        at 0x01EF7C
f_01ef7c:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,20(a4)
        move.w  6(a4),d1
        btst    #0,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #1,d0
        beq.s   2f
        cmpi.w  #2,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,6(a4)
9:      clr.w   d0
        rts

| Page 2, the sound menu: choice +8 (0..2, wraps); Start names page 4-6.
        at 0x01EFCE
f_01efce:
        andi.w  #0x00FF,d0
        beq.w   9f
        move.w  d0,20(a4)
        move.w  8(a4),d1
        btst    #0,d0
        beq.w   2f
        tst.w   d1
        bne.w   1f
        move.w  #2,d1
        bra.s   8f
1:      subq.w  #1,d1
        bra.s   8f
2:      btst    #1,d0
        beq.w   4f
        cmpi.w  #2,d1
        bne.s   3f
        clr.w   d1
        bra.s   8f
3:      addq.w  #1,d1
8:      addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,8(a4)
        bra.s   9f
5:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
4:      btst    #7,d0
        beq.s   5b
        addq.w  #4,d1
        cmpi.w  #6,d1
        bne.s   6f
        jsr     (0x024D04).l
        move.w  sr,-(a7)
        move.w  #0x2700,sr
        movem.l d0-d7/a0-a6,-(a7)
        jsr     (0x0253EE).l
        movem.l (a7)+,d0-d7/a0-a6
        move.w  #1,26(a4)
        move.w  (a7)+,sr
6:      move.w  d1,22(a4)
        move.w  #5,2(a4)
        clr.w   14(a4)
9:      clr.w   d0
        rts

| Page 3, the password menu: choice +10 (toggles); Start answers -1 or -2.
f_01f06a:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,20(a4)
        move.w  10(a4),d1
        btst    #0,d0
        beq.s   2f
        tst.w   d1
        bne.s   1f
        move.w  #1,d1
        bra.s   8f
1:      subq.w  #1,d1
        bra.s   8f
2:      btst    #1,d0
        beq.s   4f
        cmpi.w  #1,d1
        bne.s   3f
        clr.w   d1
        bra.s   8f
3:      addq.w  #1,d1
        bra.s   8f
4:      btst    #7,d0
        beq.s   5f
        move.w  d1,d0
        addq.w  #1,d0
        neg.w   d0
        rts
5:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,10(a4)
9:      clr.w   d0
        rts

| Page 4, the sound mode +12 (0..1, clamped).
        at 0x01F0D4
f_01f0d4:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,20(a4)
        move.w  12(a4),d1
        btst    #0,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #1,d0
        beq.s   2f
        cmpi.w  #1,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,12(a4)
9:      clr.w   d0
        rts

| Page 5, the music test: number +14 (0..3, clamped), its command sent at once.
        at 0x01F126
f_01f126:
        andi.w  #0x00FF,d0
        beq.w   9f
        move.w  d0,20(a4)
        move.w  14(a4),d1
        btst    #0,d0
        beq.w   1f
        cmpi.w  #3,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   2f
1:      btst    #1,d0
        beq.w   f_01f126_action
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
2:      move.w  d0,-(a7)
        move.w  d1,d2
        addq.w  #1,d2
        move.b  music_commands(pc,d2.w),d2
        move.w  sr,-(a7)
        move.w  #0x2700,sr
        jsr     (0x024D22).l
        cmp.b   d2,d0
        beq.s   3f
        move.b  d2,d0
        jsr     (0x024CD4).l
3:      move.w  (a7)+,sr
        move.w  (a7)+,d0
        addq.w  #1,2(a4)
        move.w  #2,24(a4)
        move.w  d1,14(a4)
9:      clr.w   d0
        rts
music_commands:
        .byte   0x00, 0x81, 0x85, 0x89, 0x8D
        .even
f_01f126_action:
        andi.b  #0x70,d0
        beq.s   9b
        move.w  #3,2(a4)
        bra.s   9b

| Page 6, the sound-effect test: number +16 (0..12, clamped); Start plays the
| table's effect, any other button restarts the music driver.
        at 0x01F1A4
f_01f1a4:
        andi.w  #0x00FF,d0
        beq.w   9f
        move.w  d0,20(a4)
        move.w  16(a4),d1
        btst    #0,d0
        beq.s   2f
        cmpi.w  #12,d1
        bne.s   1f
        bra.w   9f
effect_numbers:
        .byte   0x00, 0x11, 0x12, 0x00, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x2D
1:      addq.w  #1,d1
        bra.s   8f
2:      btst    #1,d0
        beq.s   3f
        subq.w  #1,d1
        bcs.s   9f
8:      move.w  d1,16(a4)
        move.w  #2,24(a4)
        addq.w  #1,2(a4)
        bra.s   9f
3:      tst.b   d0
        bpl.s   4f
        move.w  d1,d0
        addq.w  #1,d0
        move.b  effect_numbers(pc,d0.w),d0
        jsr     (0x024DF0).l
        move.w  #18,24(a4)
        addq.w  #1,2(a4)
        bra.w   9f
4:      andi.w  #0x0070,d0
        move.w  #2,24(a4)
        beq.s   9f
        move.w  #3,2(a4)
        move.w  sr,-(a7)
        movem.l d0-d7/a0-a6,-(a7)
        move.w  #0x2700,sr
        move.l  (VINT_TARGET).l,-(a7)
        move.l  (HINT_TARGET).l,-(a7)
        clr.w   26(a4)
        jsr     (0x00204C).l
        move.l  (a7)+,(HINT_TARGET).l
        move.l  (a7)+,(VINT_TARGET).l
        movem.l (a7)+,d0-d7/a0-a6
        move.w  (a7)+,sr
9:      clr.w   d0
        rts

| ---------------------------------------------------------------- title menu: page records, tables, draws

| Seven page records (label, value base, x, y); each record's bytes and the
| two tables after them run as OR-immediate instructions.
        at 0x01F2C2
        ori.b   #0x03,d2
        ori.b   #0x00,d0
        .word   0x0008, 0x0009
        ori.b   #0x00,d0
        .word   0x000C, 0x000D
        ori.b   #0x00,d0
        ori.b   #0x16,(a5)
        ori.b   #0x00,d0
        ori.b   #0x11,(a0)
        ori.b   #0x00,d0
        ori.b   #0x00,(a3)
        ori.b   #0x00,d0
        ori.b   #0x00,(a4)
        ori.b   #0x00,d0
| The page draw table and the page record table.
        .long   0x01F342, 0x01F396, 0x01F396, 0x01F396, 0x01F396, 0x01F3CC, 0x01F3CC
        .long   0x01F2C2, 0x01F2CA, 0x01F2D2, 0x01F2DA, 0x01F2E2, 0x01F2EA, 0x01F2F2

| Page lookup: D0.w := value of page D0.w, D1.w := 4k, A1 := its record.
f_01f332:
        add.w   d0,d0
        move.w  d0,d1
        add.w   d1,d1
        move.w  4(a1,d0.w),d0
        movea.l page_records(pc,d1.w),a1
        rts
        .equ    page_records, 0x01F316

| Page 0: label, the players object (+18) and the cursor's object.
f_01f342:
        movea.l a1,a0
        adda.w  #18,a0
        move.w  (a0),d2
        bsr.s   f_01f332
        lea     676(a4),a2
        add.w   2(a1),d0
        add.w   4(a1),d6
        add.w   6(a1),d7
        movem.w d0/d2/d5,-(a7)
        addi.w  #0x6000,d5
        move.w  (a1),d0
        lea     1418(a4),a0
        bsr.w   0x0206AE
        movem.w (a7)+,d0/d2/d5
        movem.w d0/d5,-(a7)
        move.w  d2,d0
        addi.w  #0x6000,d5
        lea     1418(a4),a0
        bsr.w   0x0206AE
        movem.w (a7)+,d0/d5
        addi.w  #0x6000,d5
        lea     1418(a4),a0
        bsr.w   0x0206AE
        rts

| Pages 1-4: label and the value's object.
f_01f396:
        bsr.s   f_01f332
        lea     676(a4),a2
        add.w   2(a1),d0
        add.w   4(a1),d6
        add.w   6(a1),d7
        movem.w d0/d5,-(a7)
        addi.w  #0x6000,d5
        move.w  (a1),d0
        lea     1418(a4),a0
        bsr.w   0x0206AE
        movem.w (a7)+,d0/d5
        addi.w  #0x6000,d5
        lea     1418(a4),a0
        bsr.w   0x0206AE
        rts

| Pages 5-6: label and the value + 1 in 8x16 digits.
f_01f3cc:
        bsr.w   f_01f332
        lea     676(a4),a2
        add.w   4(a1),d6
        add.w   6(a1),d7
        move.w  d0,-(a7)
        addi.w  #0x6000,d5
        move.w  (a1),d0
        lea     1418(a4),a0
        bsr.w   0x0206AE
        moveq   #0,d0
        move.w  (a7)+,d0
        addq.w  #1,d0
        move.w  d7,d1
        addi.w  #68,d1
        move.w  d6,d4
        addi.w  #151,d4
        divu.w  #10,d0
        tst.w   d0
        beq.s   1f
        move.w  #0x0100,d2
        move.w  d0,d3
        add.w   d3,d3
        add.w   d5,d3
        move.l  d0,-(a7)
        jsr     (0x001CE0).l
        move.l  (a7)+,d0
        addq.w  #8,d4
        bra.s   2f
1:      addq.w  #4,d4
2:      swap    d0
        move.w  #0x0100,d2
        move.w  d0,d3
        add.w   d3,d3
        add.w   d5,d3
        jsr     (0x001CE0).l
        rts

| ---------------------------------------------------------------- option values both ways

| The ten rows of both option objects back into the player records: the
| low byte of rows 0-8, the whole word of row 9 (money).
        .include "option_copies_2009a.inc"

| ---------------------------------------------------------------- option object

        at 0x020378
f_020378:
        andi.w  #0x00FF,d0
        cmp.w   2(a4),d0
        beq.s   1f
        subq.w  #1,4(a4)
        bne.s   1f
        subq.w  #1,(a4)
1:      clr.w   d0
        rts

        at 0x0203E0
        jmp     (sb_03e0).l

        at 0x020452
f_020452:
        move.w  #1,d0
        rts

        at 0x0206AE
        jmp     (sb_06ae).l

| ---------------------------------------------------------------- entrant names

| A0 := the name of entrant D0.w: player 1 for 20, player 2 for 19 in a
| two-player game, else entry D0 - 1 of the table at A1 (D7.w bytes each).
        at 0x021336
f_021336:
        cmpi.w  #20,d0
        bne.s   1f
        lea     P1_NAME(a3),a0
        rts
1:      tst.w   TWO_PLAYER(a3)
        beq.s   2f
        cmpi.w  #19,d0
        bne.s   2f
        lea     P2_NAME(a3),a0
        rts
2:      subq.w  #1,d0
        mulu.w  d7,d0
        lea     0(a1,d0.w),a0
        rts

| ---------------------------------------------------------------- set-up values and names both ways

| Both players' set-up words back into their records; each edited name
| stored unless the player kept the default name, an all-blank one
| replaced by the default name.
        at 0x021860
f_021860:
        move.w  10(a4),P1_SETUP+0(a3)
        move.w  12(a4),P1_SETUP+2(a3)
        move.w  14(a4),P1_SETUP+4(a3)
        move.w  16(a4),P1_SETUP+6(a3)
        tst.w   16(a4)
        bne.w   1f
        lea     18(a4),a0
        lea     (0xFF1680).l,a1
        bsr.w   f_0218ca
        bne.s   1f
        jsr     (0x002138).l
1:      move.w  120(a4),P2_SETUP+0(a3)
        move.w  122(a4),P2_SETUP+2(a3)
        move.w  124(a4),P2_SETUP+4(a3)
        move.w  126(a4),P2_SETUP+6(a3)
        tst.w   126(a4)
        bne.s   2f
        lea     128(a4),a0
        lea     P2_NAME(a3),a1
        bsr.w   f_0218ca
        bne.s   2f
        jsr     (0x00214A).l
2:      rts

| One edited name (A0) into the stored form at A1: leading and trailing
| spaces dropped, '.' after the name. D1 = 0 and Z set when all twelve
| characters are spaces (A1 untouched), else D1 = 1.
f_0218ca:
        move.l  a0,-(a7)
        move.w  #11,d7
        clr.w   d1
1:      cmpi.b  #0x20,(a0)+
        bne.s   2f
        addq.w  #1,d1
        dbf     d7,1b
        movea.l (a7)+,a0
        moveq   #0,d1
        rts
2:      movea.l (a7)+,a0
        move.l  a0,-(a7)
        move.w  #11,d7
        lea     11(a0),a0
        clr.w   d2
3:      cmpi.b  #0x20,(a0)
        bne.s   4f
        subq.w  #1,a0
        addq.w  #1,d2
        dbf     d7,3b
4:      movea.l (a7)+,a0
        move.l  a1,-(a7)
        move.w  #11,d7
5:      move.b  #0x2E,(a1)+
        dbf     d7,5b
        movea.l (a7)+,a1
        move.w  #11,d7
        sub.w   d1,d7
        sub.w   d2,d7
        adda.w  d1,a0
6:      move.b  (a0)+,(a1)+
        dbf     d7,6b
        moveq   #1,d1
        rts

| Both set-up objects filled from the records: the four set-up words, the
| name in editable form and its length.
        at 0x021930
f_021930:
        move.w  P1_SETUP+0(a3),10(a4)
        move.w  P1_SETUP+2(a3),12(a4)
        move.w  P1_SETUP+4(a3),14(a4)
        move.w  P1_SETUP+6(a3),16(a4)
        lea     P1_NAME(a3),a0
        lea     18(a4),a1
        bsr.w   f_021982
        move.w  d2,32(a4)
        move.w  P2_SETUP+0(a3),120(a4)
        move.w  P2_SETUP+2(a3),122(a4)
        move.w  P2_SETUP+4(a3),124(a4)
        move.w  P2_SETUP+6(a3),126(a4)
        lea     P2_NAME(a3),a0
        lea     128(a4),a1
        bsr.w   f_021982
        move.w  d2,142(a4)
        rts

| One stored name (A0) into editable form at A1: '.' becomes a space.
| D2.w = 1 + the last position that is not a space (1 without one), 0 when
| all twelve were '.'; D3.w = the '.' count.
f_021982:
        move.w  #11,d7
        clr.w   d1
        clr.w   d2
        clr.w   d3
1:      move.b  (a0)+,d0
        cmpi.b  #0x2E,d0
        bne.s   2f
        addq.w  #1,d3
        move.b  #0x20,d0
2:      move.b  d0,(a1)+
        cmpi.b  #0x20,d0
        beq.s   3f
        move.w  d1,d2
3:      addq.w  #1,d1
        dbf     d7,1b
        addq.w  #1,d2
        cmpi.w  #12,d3
        bne.s   4f
        clr.w   d2
4:      rts

| ---------------------------------------------------------------- set-up object

        at 0x021A4A
f_021a4a:
        jmp     (0x01EE3A).l

        at 0x021A56
f_021a56:
        move.w  36(a4),(a4)
        clr.w   2(a4)
        clr.w   d0
        rts

| Main page: cursor +4 over five entries (wraps). Start on entry 0 goes to
| state 2 (two players) or 3 (one player); on 1-4 names the page in +36
| and goes to state 5.
        at 0x021A62
f_021a62:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,28(a4)
        move.w  4(a4),d1
        btst    #0,d0
        beq.s   2f
        tst.w   d1
        bne.s   1f
        move.w  #4,d1
        bra.s   8f
1:      subq.w  #1,d1
        bra.s   8f
2:      btst    #1,d0
        beq.s   4f
        cmpi.w  #4,d1
        bne.s   3f
        clr.w   d1
        bra.s   8f
3:      addq.w  #1,d1
        bra.s   8f
4:      btst    #7,d0
        beq.s   9f
        tst.w   d1
        bne.s   6f
        move.w  #2,d0
        tst.w   TWO_PLAYER(a3)
        bne.s   5f
        move.w  #3,d0
5:      move.w  d0,2(a4)
        bra.s   9f
6:      move.w  d1,36(a4)
        move.w  #5,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,38(a4)
        move.w  d1,4(a4)
9:      clr.w   d0
        rts

| Name entry: the directions move the highlight over the key map (a key
| wider than one cell is crossed in one press); A, B or C uses the key:
| end (code 0), delete (1) or a character (the character table's entry
| code - 2). A default name is blanked by the first delete or character.
        at 0x021AD8
f_021ad8:
        andi.w  #0x00FF,d0
        beq.w   f_021c0a
        move.w  d0,28(a4)
        move.w  6(a4),d1
        move.w  32(a4),d3
        move.w  34(a4),d4
        move.w  d0,d2
        andi.w  #0x000F,d2
        bne.s   ne_move
        andi.b  #0x70,d0
        beq.w   f_021c0a
        tst.w   d1
        beq.w   f_021c04
        move.w  30(a4),d0
        lea     16(a4),a0
        cmpi.w  #1,d1
        beq.w   ne_delete
        bra.w   ne_char
ne_move:   btst    #0,d0
        beq.s   1f
        subq.w  #1,d4
        bpl.s   ne_lookup
        moveq   #4,d4
        bra.s   ne_lookup
1:      btst    #1,d0
        beq.s   2f
        addq.w  #1,d4
        cmpi.w  #5,d4
        bne.s   ne_lookup
        clr.w   d4
        bra.s   ne_lookup
2:      btst    #2,d0
        beq.s   3f
        subq.w  #1,d3
        bpl.s   ne_lookup
        move.w  #7,d3
        bra.s   ne_lookup
3:      addq.w  #1,d3
        cmpi.w  #8,d3
        bne.s   ne_lookup
        clr.w   d3
ne_lookup: move.w  d4,d2
        lsl.w   #3,d2
        add.w   d3,d2
        move.b  key_map(pc,d2.w),d2
        andi.w  #0x00FF,d2
        bra.s   ne_found
| The key map: 5 rows of 8 key codes (made-up values of this cartridge; a
| wide key repeats its code).
key_map:
        .byte   2, 3, 4, 5, 6, 7, 8, 9
        .byte   10, 11, 12, 13, 14, 15, 16, 17
        .byte   18, 19, 20, 21, 22, 23, 24, 25
        .byte   26, 27, 27, 27, 28, 29, 30, 31
        .byte   32, 33, 34, 35, 1, 1, 0, 0
ne_found:
        cmp.w   d1,d2
        beq.s   ne_move
        move.w  d2,6(a4)
        move.w  d3,32(a4)
        move.w  d4,34(a4)
        bra.s   ne_step
ne_delete: tst.w   d0
        beq.w   f_021c0a
        tst.w   14(a4)
        beq.s   1f
        bsr.w   f_021bec
        bra.s   ne_length
1:      subq.w  #1,d0
        move.b  #0x20,0(a0,d0.w)
ne_length: move.w  d0,30(a4)
ne_step:   addq.w  #1,2(a4)
        move.w  #2,38(a4)
        bra.s   f_021c0a
ne_char:   tst.w   14(a4)
        bne.s   ne_blank
ne_append: cmpi.w  #12,d0
        beq.s   f_021c0a
        move.l  a1,-(a7)
        lea     characters(pc),a1
        move.b  -2(a1,d1.w),0(a0,d0.w)
        addq.w  #1,d0
        movea.l (a7)+,a1
        bra.s   ne_length
ne_blank:  bsr.w   f_021bec
        bra.s   ne_append

| The name blanked: twelve spaces from A0, the default-name flag cleared.
f_021bec:
        clr.w   d0
        clr.w   14(a4)
        move.l  a0,-(a7)
        move.w  #11,d2
1:      move.b  #0x20,(a0)+
        dbf     d2,1b
        movea.l (a7)+,a0
        rts

        at 0x021C04
f_021c04:
        move.w  #3,2(a4)
f_021c0a:
        clr.w   d0
        rts

| Set-up word steppers, no wrapping: +8 (Left/Right, 0-1), +10 (Up/Down,
| 0-1), +12 (Left/Right, 0-3); A, B or C: state 3.

        at 0x021C0E
f_021c0e:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,28(a4)
        move.w  8(a4),d1
        btst    #2,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #3,d0
        beq.s   2f
        cmpi.w  #1,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,38(a4)
        move.w  d1,8(a4)
9:      clr.w   d0
        rts

        at 0x021C60
f_021c60:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,28(a4)
        move.w  10(a4),d1
        btst    #0,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #1,d0
        beq.s   2f
        cmpi.w  #1,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,38(a4)
        move.w  d1,10(a4)
9:      clr.w   d0
        rts

        at 0x021CB2
f_021cb2:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,28(a4)
        move.w  12(a4),d1
        btst    #2,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #3,d0
        beq.s   2f
        cmpi.w  #3,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #3,2(a4)
        bra.s   9f
8:      addq.w  #1,2(a4)
        move.w  #2,38(a4)
        move.w  d1,12(a4)
9:      clr.w   d0
        rts

        at 0x021D04
f_021d04:
        andi.w  #0x00FF,d0
        cmp.w   28(a4),d0
        beq.s   1f
        subq.w  #1,38(a4)
        bne.s   1f
        subq.w  #1,2(a4)
1:      clr.w   d0
        rts

| ---------------------------------------------------------------- set-up palette handlers

| Each call either counts +40 down or makes one fade step of the lines the
| mask +44 selects (lines 0 and 2 toward A0, 1 and 3 toward A1), +40
| reloaded from +42; the step that completes the fade changes the state.
        at 0x021D1C
f_021d1c:
        tst.w   40(a4)
        bne.w   1f
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  44(a4),d1
        move.w  d1,d0
        lea     (0x01E5F6).l,a0
        lea     (0x01E702).l,a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   2f
        movea.l a0,a2
        movea.l a1,a3
2:      bsr.w   0x0203E0
        movem.l (a7)+,a0-a4
        movem.w (a7)+,d4-d7
        tst.w   d3
        bne.s   3f
        clr.w   2(a4)
3:      move.w  42(a4),40(a4)
        clr.w   d0
        rts
1:      subq.w  #1,40(a4)
        clr.w   d0
        rts

        at 0x021D74
f_021d74:
        tst.w   40(a4)
        bne.w   f_021e60
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  44(a4),d1
        move.w  d1,d0
        lea     (0x01E616).l,a0
        lea     (0x01E702).l,a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   1f
        movea.l a0,a2
        movea.l a1,a3
1:      jmp     (f_021e42).l

        at 0x021DAC
f_021dac:
        tst.w   40(a4)
        bne.w   f_021e60
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  44(a4),d1
        move.w  d1,d0
        lea     pal_in_a(pc),a0
        lea     pal_in_b(pc),a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   1f
        movea.l a0,a2
        movea.l a1,a3
1:      jmp     (f_021e42).l

        at 0x021DE0
f_021de0:
        tst.w   40(a4)
        bne.w   f_021e60
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  44(a4),d1
        move.w  d1,d0
        lea     pal_in_a(pc),a0
        lea     pal_line3(pc),a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   1f
        movea.l a0,a2
        movea.l a1,a3
1:      jmp     (f_021e42).l

| Toward the object's own half-brightness copies at +46 and +78; falls
| into the shared step with the 28 bytes pushed.
        at 0x021E14
f_021e14:
        tst.w   40(a4)
        bne.w   f_021e60
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  44(a4),d1
        move.w  d1,d0
        lea     46(a4),a0
        lea     32(a0),a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   f_021e42
        movea.l a0,a2
        movea.l a1,a3
f_021e42:
        bsr.w   0x0203E0
        movem.l (a7)+,a0-a4
        movem.w (a7)+,d4-d7
        tst.w   d3
        bne.s   1f
        addq.w  #1,2(a4)
1:      move.w  42(a4),40(a4)
        clr.w   d0
        rts
f_021e60:
        subq.w  #1,40(a4)
        clr.w   d0
        rts

        at 0x021E68
f_021e68:
        move.w  #1,d0
        rts

| ---------------------------------------------------------------- set-up screen draws

| Five page records (label, value base, x, y); each record's bytes and the
| two tables after them run as instructions from each record's address.
        at 0x021F04
        ori.b   #0x01,d0
        ori.b   #0x00,d0
        ori.b   #0x0C,d0
        ori.b   #0x00,d0
        ori.b   #0x07,d6
        ori.b   #0x00,d0
        .word   0x0009, 0x000A
        ori.b   #0x00,d4
        ori.b   #0x34,-11(a7,a3.l)
        .word   0x0000
| The page draw table and the page record table.
        .long   0x021F54, 0x021F96, 0x021F54, 0x021F54, 0x021F54
setup_records:
        .long   0x021F04, 0x021F0C, 0x021F14, 0x021F1C, 0x021F24

| Pages 0, 2, 3, 4: the label and the value's object (value base + value).
f_021f54:
        add.w   d0,d0
        move.w  d0,d1
        add.w   d1,d1
        move.w  4(a1,d0.w),d0
        movea.l setup_records(pc,d1.w),a1
        lea     9062(a4),a2
        add.w   2(a1),d0
        add.w   4(a1),d6
        add.w   6(a1),d7
        movem.w d0/d5,-(a7)
        addi.w  #0x2000,d5
        move.w  (a1),d0
        lea     11852(a4),a0
        bsr.w   0x0206AE
        movem.w (a7)+,d0/d5
        addi.w  #0x2000,d5
        lea     11852(a4),a0
        bsr.w   0x0206AE
        rts

| Page 1: the value's object, the twelve characters of the name 8 pixels
| apart and, while bit 4 of the frame counter is set, the mark (code 95)
| after the last one.
f_021f96:
        move.l  a1,-(a7)
        add.w   d0,d0
        move.w  d0,d1
        add.w   d1,d1
        move.w  4(a1,d0.w),d0
        movea.l setup_records(pc,d1.w),a1
        lea     9062(a4),a2
        add.w   2(a1),d0
        add.w   4(a1),d6
        add.w   6(a1),d7
        addi.w  #0x2000,d5
        lea     11852(a4),a0
        bsr.w   0x0206AE
        andi.w  #0xE000,d5
        or.w    (a4),d5
        movea.l (a7),a0
        lea     16(a0),a0
        move.w  d6,d4
        addi.w  #64,d4
        move.w  d7,d1
        addi.w  #76,d1
        move.w  #11,d0
1:      move.w  d0,-(a7)
        move.b  (a0)+,d0
        bsr.w   f_02201a
        move.w  (a7)+,d0
        dbf     d0,1b
        btst    #4,(VBLANK+1).l
        beq.w   2f
        movea.l (a7),a0
        move.w  30(a0),d0
        move.w  d0,d4
        lsl.w   #3,d4
        add.w   d6,d4
        addi.w  #64,d4
        move.w  d7,d1
        addi.w  #76,d1
        move.w  #95,d0
        bsr.w   f_02201a
2:      movea.l (a7)+,a1
        rts

| One character D0.b as a one-cell sprite at (D4, D1): its glyph is its
| position in the character table (0 when missing); D4 += 8.
f_02201a:
        lea     characters(pc),a1
        moveq   #0,d3
1:      move.b  (a1)+,d2
        beq.s   2f
        cmp.b   d2,d0
        beq.s   3f
        addq.w  #1,d3
        bra.s   1b
2:      moveq   #0,d3
3:      add.w   d5,d3
        clr.w   d2
        jsr     (0x001CE0).l
        addq.w  #8,d4
        rts
| The character table (made-up values of this cartridge), ended by 0.
characters:
        .ascii  "ABCDEFGHIJKLMNOPQRSTUVWXYZ .-!0123456789_"
        .byte   0

| ---------------------------------------------------------------- password objects

        .include "stored_handlers_240b0.inc"

        .include "entry_results_2464a.inc"

        .include "entry_release_2483a.inc"

| ---------------------------------------------------------------- sound stand-ins

        at 0x024CD4
        jmp     (sb_4cd4).l
        at 0x024D04
        jmp     (sb_4d04).l
        at 0x024D22
        jmp     (sb_4d22).l
        at 0x024DF0
        jmp     (sb_4df0).l
        at 0x0251D8
        jmp     (sb_51d8).l
        at 0x0253EE
        jmp     (sb_53ee).l
