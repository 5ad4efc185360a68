| Reference listings of the menu-object handlers, each at its guest address:
| the result stubs ($01EE34, $020452, $021E68, $02464A, $021C0A, $024650,
| $021C04), the page and state switches ($01EE3A, $01EE46, $01EE4C, $01EE58,
| $01EE64, $021A4A, $021A56), the release waits of the five object kinds
| ($01EEEA, $021D04, $020378, $0240B0, $02483A), the steppers ($01EF7C,
| $0240C8, $024656), the title-menu pages ($01EF02, $01EFCE, $01F06A,
| $01F0D4, $01F126, $01F1A4) and the title-menu draws ($01F332, $01F342,
| $01F396, $01F3CC) with the page records and the two page tables at
| $01F2C2..$01F331, which run as instructions from each record's address.
|
| Fixture data: the music-test command bytes at $01F18E and the sound-effect
| test bytes at $01F1C4 are made-up values of this cartridge.
|
| The routines they call are stand-ins that append a record to the call log
| at CALL_LOG (write pointer at CALL_LOG_PTR, set by the fixture): the
| callee's address word, D0-D7 (words), A0, A2 (longs) and SR. The mailbox
| stand-ins keep the command and compare bytes at MAILBOX and MAILBOX + 1.

        .equ VINT_TARGET, 0xFF01EC
        .equ HINT_TARGET, 0xFFFA00
        .equ MAILBOX,    0xFFEF80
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

        at 0x020452
f_020452:
        move.w  #1,d0
        rts

        at 0x0206AE
        jmp     (sb_06ae).l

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

        at 0x021C04
f_021c04:
        move.w  #3,2(a4)
f_021c0a:
        clr.w   d0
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

        at 0x021E68
f_021e68:
        move.w  #1,d0
        rts

| ---------------------------------------------------------------- password objects

        at 0x0240B0
f_0240b0:
        andi.w  #0x00FF,d0
        cmp.w   14(a4),d0
        beq.s   1f
        subq.w  #1,16(a4)
        bne.s   1f
        subq.w  #1,12(a4)
1:      clr.w   d0
        rts

| The selected track group +8 (0..15, clamped); Start -1, A/B/C 1.
f_0240c8:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,14(a4)
        move.w  8(a4),d1
        btst    #0,d0
        beq.s   1f
        tst.w   d1
        beq.s   9f
        subq.w  #1,d1
        bra.s   8f
1:      btst    #1,d0
        beq.s   2f
        cmpi.w  #15,d1
        beq.s   9f
        addq.w  #1,d1
        bra.s   8f
2:      btst    #7,d0
        beq.s   3f
        move.w  #0xFFFF,d0
        rts
3:      andi.b  #0x70,d0
        beq.s   9f
        move.w  #1,d0
        rts
8:      addq.w  #1,12(a4)
        move.w  #2,16(a4)
        move.w  d1,8(a4)
9:      clr.w   d0
        rts

        at 0x02464A
f_02464a:
        move.w  #1,d0
        rts
f_024650:
        move.w  #0xFFFF,d0
        rts
| The answer to the error mark: Start to state 4, A/B/C clears the mark.
f_024656:
        andi.w  #0x00FF,d0
        beq.s   9f
        move.w  d0,4(a4)
        btst    #7,d0
        beq.s   1f
        move.w  #4,(a4)
        bra.s   9f
1:      andi.b  #0x70,d0
        beq.s   9f
        clr.b   12(a4)
        move.w  #1,10(a4)
        move.w  #1,(a4)
9:      clr.w   d0
        rts

        at 0x02483A
f_02483a:
        andi.w  #0x00FF,d0
        cmp.w   4(a4),d0
        beq.s   1f
        subq.w  #1,10(a4)
        bne.s   1f
        subq.w  #1,(a4)
1:      clr.w   d0
        rts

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
