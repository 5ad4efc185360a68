| Reference listings of the title chain, each at its guest address: the
| title scene ($01E764) with the title wait ($01E9D8), the title-menu entry
| ($01EA82) with the option transfers ($01ED2C, $01ED42, $01ED46), the
| screen build ($01EACA) with the shared background ($01F434), the menu loop
| ($01EBF6) with its handler dispatch ($01ED68), and the sprite refresh
| ($01F258) with its draw dispatch ($01F2A8). `site` pins each call site
| and hook site at the address the routine is known by.
|
| The system-library routines they call are stand-ins here that append a
| record to the call log at CALL_LOG (its write pointer at CALL_LOG_PTR, set
| by the fixture): the callee's address word, then D0.w, D1.w, D2.l, A0.l.
| $004512 is the packed-stream decompressor itself and $0010EC sends D0.w
| words from A0 to VRAM D1.w through the data port. The handler table at
| $01ED7C and the draw table at $01F2FA are written by the fixture.

        .equ REG1,       0xFF0108
        .equ PALETTE,    0xFF0146
        .equ VBLANK,     0xFF01C6
        .equ ROW_BYTES,  0xFF01CE
        .equ ROWS,       0xFF01D0
        .equ PLANE_BYTES, 0xFF01D2
        .equ VINT_OP,    0xFF01EA
        .equ VINT_LONG,  0xFF01EC
        .equ HINT_OP,    0xFFF9FE
        .equ HINT_LONG,  0xFFFA00
        .equ PLANE_IMG,  0xFF9F3C
        | d16(A3) displacements (A3 = $FF8408)
        .equ START_MODE, -0x6D46        | $FF16C2
        .equ TWO_PLAYER, -0x6B6A        | $FF189E
        .equ PLAYERS,    -0x6B68        | $FF18A0
        .equ SLOT_1,     -0x6B66        | $FF18A2
        .equ SLOT_2,     -0x6B56        | $FF18B2
        .equ PAD1,       -0x685F        | $FF1BA9
        .equ TILE_CUR,   -0x6110        | $FF22F8
        .equ RESULT,     -0x6056        | $FF23B2
        .equ SOUND_MODE, -0x5FFA        | $FF240E
        .equ INTRO,      -0x5FF8        | $FF2410
        .equ OPTION,     -0x5FE8        | $FF2420
        .equ OPTION_MENU, -0x5FE6       | $FF2422
        .equ MENU_OBJ,   -0x5EB4        | $FF2554
        .equ SPRITE_COUNT, 0xFFEFFE
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST TITLE CHAIN TEST CARTRIDGE"

        .include "fe_listing_macros.inc"
        .include "fe_scene_steps.inc"

| Picture show steps a-h: the packed picture at ROM \pic, its map at
| (\col, \row) of the plane-B image, palette line 0 faded toward \pal.
.macro picture_show pic, col, row, pal
        clr.w   TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        lea     (\pic).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        bsr.w   0x2086C
        movea.l a4,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #\col,d6
        move.w  #\row,d7
        movem.w d3-d5,-(a7)
        addi.w  #0,d5
        jsr     (0x1476).l
        movem.w (a7)+,d3-d5
        movea.l a4,a0
        move.w  d3,d0
        mulu.w  d4,d0
        lsr.w   #1,d0
        move.w  #0xE000,d1
        jsr     (0x10EC).l
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        frame_wait
        display_on
        move.w  #1,d1
        move.w  #1,d0
        lea     (PALETTE).l,a4
        lea     (\pal).l,a0
        jsr     (0x1680).l
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

| Each stand-in address jumps to its body in the stand-in area at $5000.
        at 0x10EC
        jmp     (sb_10ec).l
        at 0x1272
        jmp     (sb_1272).l
        at 0x12E8
        jmp     (sb_12e8).l
| The plane sizes by register 16's size fields, read by the layout
| derivation at $001372 (a fixture table for runs on the system library).
        at 0x13FE
        .word   64, 128, 256, 256
        at 0x1406
        jmp     (sb_1406).l
        at 0x1442
        jmp     (sb_1442).l
        at 0x1476
        jmp     (sb_1476).l
        at 0x148E
        jmp     (sb_148e).l
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1CE0
        jmp     (sb_1ce0).l
        at 0x1D1A
        jmp     (sb_1d1a).l

        .include "unpack_4512.inc"

        at 0x5000
        .include "standin_dma_10ec.inc"
sb_1272:
        log_call 0x1272
        rts
sb_12e8:
        log_call 0x12E8
        rts
sb_1406:
        log_call 0x1406
        moveq   #0,d5
        moveq   #-1,d7
        rts
sb_1442:
        log_call 0x1442
        moveq   #0,d6
        moveq   #-1,d7
        rts
| Plane fill and block copy: logged with D3-D7 and A1 as well.
sb_1476:
        log_call 0x1476
        bra.s   log_plane
sb_148e:
        log_call 0x148E
log_plane:
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        movem.w d3-d7,(a5)
        lea     10(a5),a5
        move.l  a1,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        rts
sb_14fc:
        log_call 0x14FC
        move.w  #15,d0
        move.w  #1,d1
        rts
| Fade loop: logged with A1-A4.
sb_1680:
        log_call 0x1680
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a1,(a5)+
        move.l  a2,(a5)+
        move.l  a3,(a5)+
        move.l  a4,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        moveq   #0,d3
        rts
| Empty a sprite pool: logged with A2.
sb_1c82:
        log_call 0x1C82
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a2,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        rts
| Add a sprite: logged with D3, D4 and A2; answers D0.w = 1.
sb_1ce0:
        log_call 0x1CE0
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.w  d3,(a5)+
        move.w  d4,(a5)+
        move.l  a2,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        moveq   #1,d0
        rts
| Close a sprite pool into the table at A0: logged; D7.w := the word at
| SPRITE_COUNT (the number of sprites the fixture wants answered).
sb_1d1a:
        log_call 0x1D1A
        move.w  (SPRITE_COUNT).l,d7
        rts
| The tile loaders ($02086C, $02088C): logged; D5.w := $0100.
sb_p_tiles:
        log_call 0x086C
        move.w  #0x0100,d5
        rts
sb_o_tiles:
        log_call 0x088C
        move.w  #0x0140,d5
        rts
| ---------------------------------------------------------------- title scene

        at 0x1E764
        move.w  #0x2700,sr
        lea     (0xC00000).l,a6
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x01E722,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x01E762,(HINT_LONG).l
        site 0x1E792
        jsr     (0x12E8).l
        move.w  #0x8124,4(a6)
        move.w  #0x2500,sr
        frame_wait
        move.w  #0x8124,4(a6)
        nop
        nop
        nop
        nop
        nop
        move.w  #0x2700,sr
        site 0x1E7C8
        bsr.w   0x1F508
        move.w  #0x2500,sr
        site 0x1E7D0
        jsr     (0x2514E).l
        frame_wait
        site 0x1E7E8
        jsr     (0x251D8).l
        frame_wait
        move.w  #0x2700,sr
        site 0x1E804
        jsr     (0x25018).l
        tst.b   INTRO(a3)
        beq.w   intro_done
        site 0x1E812
        picture_show 0x0A450E, 14, 11, 0x0A4938
        site 0x1E8C8
        movem.w d0-d1,-(a7)
        move.w  #200,d1
1:      move.w  (VBLANK).l,d0
2:      cmp.w   (VBLANK).l,d0
        beq.s   2b
        subq.w  #1,d1
        bne.s   1b
        movem.w (a7)+,d0-d1
        site 0x1E8E6
        jsr     (0x14FC).l
        frame_wait
        display_off
        move.w  #0x2700,sr
        site 0x1E912
        bsr.w   0x1F508
intro_done:
        site 0x1E916
        tst.b   INTRO(a3)
        beq.w   0x1EA82
        clr.b   INTRO(a3)
        picture_show 0x0A86A8, 1, 2, 0x0A9628

| The title wait: Start on pad 1.
        site 0x1E9D8
title_wait:
        move.b  PAD1(a3),d0
        andi.b  #0x80,d0
        bne.s   1f
        bra.s   title_wait
1:      jsr     (0x14FC).l
        frame_wait
        display_off
        move.w  #0x2700,sr
        site 0x1EA10
        bsr.w   0x1F508
        bra.w   0x1EA82

| ---------------------------------------------------------------- title-menu entry

        at 0x1EA82
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x01EA18,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x01EA80,(HINT_LONG).l
        lea     MENU_OBJ(a3),a4
        clr.w   0.w(a4)
        clr.w   2(a4)
        clr.w   4(a4)
        clr.w   8(a4)
        clr.w   10(a4)
        clr.w   16(a4)
        clr.w   26(a4)
        site 0x1EAC6
        bsr.w   0x1ED2C

| ---------------------------------------------------------------- screen build

        site 0x1EACA
screen_build:
        clr.w   TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        site 0x1EADC
        bsr.w   0x1F434
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        lea     (0x0BAC5E).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        site 0x1EAF2
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        site 0x1EAFC
        bsr.w   0x2086C
        movea.l a4,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  0.w(a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        clr.w   d6
        move.w  #8,d7
        move.w  d2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        site 0x1EB2C
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        movea.l a4,a0
        move.w  d3,d1
        mulu.w  #8,d1
        adda.w  d1,a0
        subi.w  #0x4000,d1
        move.w  (a7)+,d2
        move.w  d3,d0
        mulu.w  d2,d0
        lsr.w   #1,d0
        site 0x1EB4C
        jsr     (0x10EC).l
        lea     MENU_OBJ(a3),a4
        lea     (0x0BACC8).l,a0
        lea     0x58A(a4),a1
        site 0x1EB60
        jsr     (0x4512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   1f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        site 0x1EB7C
        illegal
1:      lea     0x58A(a4),a0
        site 0x1EB82
        bsr.w   0x2088C
        move.w  d5,-(a7)
        site 0x1EB88
        bsr.w   0x1F258
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        frame_wait
        display_on
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #15,d0
        lea     (PALETTE).l,a4
        lea     (0x01E5D6).l,a0
        lea     (0x0B06E2).l,a1
        lea     (0x0BAC3E).l,a2
        lea     (0x0BAC3E).l,a3
        site 0x1EBE2
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        clr.w   RESULT(a3)
        move.w  #999,d7
        move.w  (a7)+,d5

| ---------------------------------------------------------------- menu loop

        site 0x1EBF6
menu_loop:
        frame_wait
        move.l  a4,-(a7)
        clr.w   d0
        move.b  PAD1(a3),d0
        tst.w   0.w(a4)
        bne.s   1f
        move.w  d0,d1
        andi.w  #0x83,d1
        bne.s   1f
        subq.w  #1,d7
        bra.s   2f
1:      move.w  #999,d7
2:      movem.w d5/d7,-(a7)
        site 0x1EC2A
        bsr.w   0x1ED68
        movem.w (a7)+,d5/d7
        movea.l (a7)+,a4
        movem.w d0/d7,-(a7)
        site 0x1EC38
        bsr.w   0x1F258
        movem.w (a7)+,d0/d7
        tst.w   d7
        bmi.w   menu_end
        tst.w   d0
        beq.s   menu_loop
        bpl.w   menu_start
        site 0x1EC4E
        bsr.w   0x1ED42
        move.l  a4,-(a7)
        lea     28(a4),a4
        cmpi.w  #-1,d0
        beq.w   entry_scene
        move.l  (VINT_LONG).l,-(a7)
        move.l  (HINT_LONG).l,-(a7)
        site 0x1EC6C
        bsr.w   0x23C60
        move.l  (a7)+,(HINT_LONG).l
        move.l  (a7)+,(VINT_LONG).l
        movea.l (a7)+,a4
        tst.w   d0
        bpl.w   screen_build
        move.w  #2,START_MODE(a3)
        site 0x1EC8A
        bsr.w   0x1ED46
        subq.w  #1,RESULT(a3)
        bra.w   menu_clear
entry_scene:
        lea     SLOT_1(a3),a1
        move.w  #0xFFFF,d0
        move.l  (VINT_LONG).l,-(a7)
        move.l  (HINT_LONG).l,-(a7)
        site 0x1ECAA
        bsr.w   0x24404
        move.l  (a7)+,(HINT_LONG).l
        move.l  (a7)+,(VINT_LONG).l
        movea.l (a7)+,a4
        tst.w   d0
        bmi.w   screen_build
        move.w  #1,START_MODE(a3)
        lea     SLOT_1(a3),a1
        site 0x1ECCC
        jsr     (0x23BE0).l
        lea     SLOT_2(a3),a1
        site 0x1ECD6
        jsr     (0x23BE0).l
        bsr.w   0x1ED46
        subq.w  #1,RESULT(a3)
        bra.s   menu_clear
menu_start:
        subq.w  #1,RESULT(a3)
menu_end:
        site 0x1ECEA
        bsr.w   0x1ED42
        jsr     (0x14FC).l
        frame_wait
        move.w  #0x2700,sr
        display_off
menu_clear:
        site 0x1ED1A
        jsr     (0x12E8).l
        jsr     (0x1406).l
        site 0x1ED26
        jmp     (0x1442).l

| ---------------------------------------------------------------- options

        site 0x1ED2C
        nop
        move.w  PLAYERS(a3),18(a4)
        move.w  OPTION_MENU(a3),6(a4)
        site 0x1ED3A
        move.w  SOUND_MODE(a3),12(a4)
        site 0x1ED40
        rts

        site 0x1ED42
        clr.w   START_MODE(a3)
        site 0x1ED46
        nop
        move.w  18(a4),TWO_PLAYER(a3)
        move.w  6(a4),OPTION(a3)
        move.w  18(a4),PLAYERS(a3)
        move.w  6(a4),OPTION_MENU(a3)
        move.w  12(a4),SOUND_MODE(a3)
        rts

| The handler dispatch: phase, then state, through the table behind it.
        site 0x1ED68
        move.w  (a4),d1
        lsl.w   #2,d1
        movea.l handler_table(pc,d1.w),a0
        move.w  2(a4),d1
        lsl.w   #2,d1
        movea.l 0(a0,d1.w),a0
        jmp     (a0)
        site 0x1ED7C
handler_table:
        .long   handler_states, handler_states
handler_states:
        .long   handler, handler, handler, handler

| ---------------------------------------------------------------- sprite refresh

        at 0x1F258
        lea     0x2A4(a4),a2
        jsr     (0x1C82).l
        move.w  #0,d6
        move.w  #8,d7
        lsl.w   #3,d6
        addi.w  #128,d6
        lsl.w   #3,d7
        addi.w  #128,d7
        movea.l a4,a1
        move.w  d5,-(a7)
        site 0x1F27A
        bsr.w   0x1F2A8
        move.w  (a7)+,d5
        lea     28(a4),a0
        site 0x1F284
        jsr     (0x1D1A).l
        lea     28(a4),a0
        move.w  d7,d0
        bne.s   1f
        rts
1:      lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        site 0x1F2A0
        jsr     (0x1272).l
        rts

        site 0x1F2A8
        move.l  a4,-(a7)
        movem.w d5-d7,-(a7)
        move.w  (a1),d0
        move.w  d0,d1
        lsl.w   #2,d1
        movea.l draw_table(pc,d1.w),a0
        site 0x1F2B8
        jsr     (a0)
        movem.w (a7)+,d5-d7
        movea.l (a7)+,a4
        rts

        at 0x1F2FA
draw_table:
        .long   draw_one, draw_one, draw_one, draw_one

| ---------------------------------------------------------------- background

        at 0x1F434
        lea     (0x0B0000).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        site 0x1F43E
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        site 0x1F448
        bsr.w   0x2086C
        movea.l a4,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #0,d6
        move.w  #1,d7
        movem.l d1-d7/a0-a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x2000,d5
        site 0x1F47A
        jsr     (0x1476).l
        movem.w (a7)+,d3-d5
        movea.l a4,a0
        move.w  d3,d0
        mulu.w  d4,d0
        lsr.w   #1,d0
        move.w  #0xC000,d1
        site 0x1F490
        jsr     (0x10EC).l
        .irp row, 1, 6, 11, 16, 21
        movem.l (a7)+,d1-d7/a0-a2
        movem.l d1-d7/a0-a2,-(a7)
        move.w  #\row,d7
        jsr     (0x148E).l
        .endr
        site 0x1F4F0
        movem.l (a7)+,d1-d7/a0-a2
        movea.l a4,a0
        move.w  d3,d0
        mulu.w  d4,d0
        lsr.w   #1,d0
        move.w  #0xE000,d1
        site 0x1F500
        jsr     (0x10EC).l
        rts

| ---------------------------------------------------------------- more stand-ins

        site 0x1F508
        jmp     (sb_mode).l
        at 0x2086C
        jmp     (sb_p_tiles).l
        at 0x2088C
        jmp     (sb_o_tiles).l
| The password scenes: logged; D0.w := the word at $FFEFFA, A0 := $FFEF00.
        at 0x23BE0
        jmp     (sb_copy).l
        at 0x23C60
        jmp     (sb_scene).l
        at 0x24404
        jmp     (sb_scene).l
        at 0x25018
        jmp     (sb_5018).l
        at 0x2514E
        jmp     (sb_514e).l
        at 0x251D8
        jmp     (sb_51d8).l

        at 0x30100
| A menu handler: logged; answers D0.w := the word at $FFEFFC.
handler:
        log_call 0x0AAA
        move.w  (0xFFEFFC).l,d0
        moveq   #-1,d1
        rts

        at 0x30200
| A draw routine: logged with D5-D7, A1 and A2; leaves D5-D7 and A4 at -1.
draw_one:
        log_call 0x0D0D
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        movem.w d5-d7,(a5)
        lea     6(a5),a5
        move.l  a1,(a5)+
        move.l  a2,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        moveq   #-1,d5
        moveq   #-1,d6
        moveq   #-1,d7
        movea.l d7,a4
        rts

        at 0x30300
sb_mode:
        log_call 0xF508
        rts
sb_scene:
        log_call 0x3C60
        move.w  #0x2700,sr
        move.w  (0xFFEFFA).l,d0
        lea     (0xFFEF00).l,a0
        rts
| The 16 characters at A0 to (A1)+.
sb_copy:
        moveq   #0,d0
        moveq   #15,d7
1:      move.b  0(a0,d0.w),(a1)+
        addq.w  #1,d0
        dbra    d7,1b
        rts
sb_5018:
        log_call 0x5018
        rts
sb_514e:
        log_call 0x514E
        moveq   #0,d0
        rts
sb_51d8:
        log_call 0x51D8
        rts
