| Reference listings of the front-end display helpers and the front-end
| screens' shared loaders and palette core, each at its guest address: the
| front-end mode ($01F508), the tile loaders ($02086C, $02088C), the
| two-layout picture ($0207F2), the shared background picture ($01FC5A), the
| per-cell tile upload ($01FB94), display objects as sprites and as plane
| cells ($0206AE, $0206EE, $0207D6, $0208AC, $0208DA with its size table at
| $02094A), the palette step ($0203E0), the palette objects ($02038E,
| $01EE6C, $01EE96, $01EEC0), the closing fade ($022076), the follow-up
| selector ($022064), the three follow-up screens ($0220A6, $0223D0,
| $022716) with their steps and draws, the text scene ($022CBC) and its
| line printer ($022F28). The per-player options screen ($01FD48) with the
| option rows both ways ($02009A, $020114), its phase dispatch ($0201AA)
| with its phase table, the editing handler ($0201D2) with its limit and
| price tables, the release wait and finished handler ($020378, $020452),
| the sprite refresh ($020458) and one player's half ($0204E0) with its
| group bytes; the tables hold made-up values of this cartridge.
|
| The system-library routines they call are stand-ins here that append a
| record to the call log at CALL_LOG (its write pointer at CALL_LOG_PTR, set
| by the fixture): the callee's address word, then the registers the callee
| takes. $004512 is the packed-stream decompressor itself and $0010EC the
| immediate-DMA stand-in of the race-screen graphics cartridge.

        .equ REG_SHADOW, 0xFF0106
        .equ REG1,       0xFF0108
        .equ PALETTE,    0xFF0146
        .equ VBLANK,     0xFF01C6
        .equ ROW_BYTES,  0xFF01CE
        .equ ROWS,       0xFF01D0
        .equ PLANE_BYTES, 0xFF01D2
        .equ TILE_CUR,   -0x6110        | vram_tile_cursor $FF22F8 from A3
        .equ TWO_PLAYER, 0xFF189E
        .equ VSCROLL,    -0x5DC4        | options_vscroll $FF2644 from A3
        .equ PLANE_IMG,  0xFF9F3C
        .equ SPRITE_COUNT, 0xFFEFFE
        .equ TITLE_OPTION, 0xFF2420
        .equ PLANE_A,    0xFF01C8
        .equ TEXT_ATTR,  0xFF01D8
        .equ TEXT_W,     0xFF01DA
        .equ TEXT_H,     0xFF01DC
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST FRONT END TEST CARTRIDGE"

        .include "fe_listing_macros.inc"
        .include "fe_scene_steps.inc"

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
        at 0x1372
        jmp     (sb_1372).l
| The plane sizes by register 16's size fields, read by the layout
| derivation at $001372 (a fixture table).
        at 0x13FE
        .word   64, 128, 256, 256

        at 0x1406
        jmp     (sb_1406).l
        at 0x1442
        jmp     (sb_1442).l
        at 0x1458
        jmp     (sb_1458).l
        at 0x1476
        jmp     (sb_1476).l
        at 0x148E
        jmp     (sb_148e).l
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x1708
        jmp     (sb_1708).l
        at 0x1864
        jmp     (sb_1864).l
        at 0x1B1C
        jmp     (sb_1b1c).l
        at 0x1B60
        jmp     (sb_1b60).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1CE0
        jmp     (sb_1ce0).l
        at 0x1D1A
        jmp     (sb_1d1a).l

        .include "unpack_4512.inc"

        at 0x5000
        .include "standin_dma_10ec.inc"
| Queue append: logged only (D0 length, D1 destination, D2 command, A0 source).
sb_1272:
        log_call 0x1272
        rts
sb_12e8:
        log_call 0x12E8
        rts
sb_1372:
        log_call 0x1372
        rts
sb_1406:
        log_call 0x1406
        rts
sb_1442:
        log_call 0x1442
        rts
sb_1458:
        log_call 0x1458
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
| Fades: logged; the fade loop also logs A3 and A4 and clears D3.
sb_14fc:
        log_call 0x14FC
        move.w  #0xFF12,d0
        rts
sb_1680:
        log_call 0x1680
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a3,(a5)+
        move.l  a4,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        moveq   #0,d3
        rts
| One line one step: logged with A4; ORs the line's first colour into D3.
sb_1708:
        log_call 0x1708
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a4,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        or.w    (a4),d3
        moveq   #-1,d7
        rts
sb_1b60:
        log_call 0x1B60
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
| Print a string: logged with A0 (its start) and D1/D2 (row, column);
| leaves A0 just past the string's zero byte.
sb_1864:
        log_call 0x1864
1:      tst.b   (a0)+
        bne.s   1b
        rts
| Text record of a font: logged; writes 8 fixture bytes at A1 (attribute
| D0.w, glyph width 1, height 1, 0).
sb_1b1c:
        log_call 0x1B1C
        move.w  d0,(a1)
        move.w  #1,2(a1)
        move.w  #1,4(a1)
        clr.w   6(a1)
        rts
| Sound request: logged only.
sb_251bc:
        log_call 0x51BC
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
| Close a sprite pool into the table at A0: logged; D7.w := the word at
| SPRITE_COUNT (the number of sprites the fixture wants answered).
sb_1d1a:
        log_call 0x1D1A
        move.w  (SPRITE_COUNT).l,d7
        rts


| ---------------------------------------------------------------- palette objects

        at 0x1EE6C
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #8,d0
        lea     (PALETTE).l,a4
        lea     (0x01E636).l,a3
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        addq.w  #1,2(a4)
        clr.w   d0
        rts

        at 0x1EE96
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #8,d0
        lea     (PALETTE).l,a4
        lea     (0x0BAC3E).l,a3
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        addq.w  #1,2(a4)
        clr.w   d0
        rts

        at 0x1EEC0
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #8,d0
        lea     (PALETTE).l,a4
        lea     (0x0BAC3E).l,a3
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        clr.w   2(a4)
        clr.w   d0
        rts

| ---------------------------------------------------------------- front-end mode

        at 0x1F508
        move.w  sr,-(a7)
        move.w  #0x2700,sr
        move.w  #0x8014,4(a6)
        move.w  #0x8014,(REG_SHADOW + 0).l
        move.w  #0x8164,4(a6)
        move.w  #0x8164,(REG_SHADOW + 2).l
        move.w  #0x8230,4(a6)
        move.w  #0x8230,(REG_SHADOW + 4).l
        move.w  #0x832C,4(a6)
        move.w  #0x832C,(REG_SHADOW + 6).l
        move.w  #0x8407,4(a6)
        move.w  #0x8407,(REG_SHADOW + 8).l
        move.w  #0x8554,4(a6)
        move.w  #0x8554,(REG_SHADOW + 10).l
        move.w  #0x8700,4(a6)
        move.w  #0x8700,(REG_SHADOW + 14).l
        move.w  #0x8A00,4(a6)
        move.w  #0x8A00,(REG_SHADOW + 20).l
        move.w  #0x8B00,4(a6)
        move.w  #0x8B00,(REG_SHADOW + 22).l
        move.w  #0x8C81,4(a6)
        move.w  #0x8C81,(REG_SHADOW + 24).l
        move.w  #0x8D2B,4(a6)
        move.w  #0x8D2B,(REG_SHADOW + 26).l
        move.w  #0x9011,4(a6)
        move.w  #0x9011,(REG_SHADOW + 32).l
        move.w  #0x8F02,4(a6)
        move.w  #0x8F02,(REG_SHADOW + 30).l
        move.w  #0x9100,4(a6)
        move.w  #0x9100,(REG_SHADOW + 34).l
        move.w  #0x929C,4(a6)
        move.w  #0x929C,(REG_SHADOW + 36).l
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        jsr     (0x12E8).l
        jsr     (0x1406).l
        jsr     (0x1442).l
        jsr     (0x1458).l
        jsr     (0x1372).l
        jsr     (0x1B60).l
        move.w  (a7)+,sr
        rts

| ---------------------------------------------------------------- per-cell tile upload

        at 0x1FB94
        movem.l d0-d7/a0-a4,-(a7)
        move.w  d7,-(a7)
        move.l  a0,-(a7)
        move.w  TILE_CUR(a3),d5
        add.w   d3,TILE_CUR(a3)
        move.w  d5,d6
        lsl.w   #5,d6
        subq.w  #1,d3
fb_cell:
        move.w  d6,-(a7)
        andi.l  #0xFFFF,d6
        lsl.l   #2,d6
        lsr.w   #2,d6
        ori.w   #0x4000,d6
        swap    d6
        move.l  d6,4(a6)
        move.w  (a0),d0
        move.w  d0,d4
        andi.w  #0xF800,d4
        or.w    d5,d4
        move.w  d4,(a0)+
        andi.w  #0x07FF,d0
        lsl.w   #5,d0
        lea     0(a1,d0.w),a2
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.l  (a2)+,(a6)
        move.w  (a7)+,d6
        addi.w  #32,d6
        addq.w  #1,d5
        dbra    d3,fb_cell
        movea.l (a7)+,a0
        move.w  (a7)+,d7
        subq.w  #1,d2
fb_row:
        move.w  d7,-(a7)
        andi.l  #0xFFFF,d7
        lsl.l   #2,d7
        lsr.w   #2,d7
        ori.w   #0x4000,d7
        swap    d7
        move.l  d7,4(a6)
        move.w  d1,d0
        subq.w  #1,d0
1:      move.w  (a0)+,(a6)
        dbra    d0,1b
        move.w  (a7)+,d7
        add.w   (ROW_BYTES).l,d7
        dbra    d2,fb_row
        movem.l (a7)+,d0-d7/a0-a4
        rts

| ---------------------------------------------------------------- shared background picture

        at 0x1FC5A
        move.w  (PLANE_BYTES).l,d0
        move.w  d0,-(a7)
        move.l  a4,-(a7)
        adda.w  d0,a4
        lea     (0x0B0702).l,a0
        movea.l a4,a1
        jsr     (0x4512).l
        movea.l a4,a0
        bsr.w   fe_load_tiles
        movea.l 4(a4),a0
        lea     0(a0,a4.l),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #0,d6
        move.w  #0,d7
        movea.l (a7),a1
        movem.l d1-d7/a0-a1,-(a7)
        movem.l a1,-(a7)
        movem.w d3-d4,-(a7)
        jsr     (0x1476).l
        movem.w (a7)+,d3-d4
        movea.l (a7)+,a0
        move.w  d3,d0
        mulu.w  d4,d0
        lsr.w   #1,d0
        move.w  #0xE000,d1
        jsr     (0x10EC).l
        movem.l (a7)+,d1-d7/a0-a1
        move.w  #32,d0
        sub.w   d2,d0
        mulu.w  d3,d0
        lsr.w   #1,d0
        move.w  #0xE000,d1
        mulu.w  d3,d2
        add.w   d2,d1
        movea.l (a7),a0
        mulu.w  #9,d3
        adda.w  d3,a0
        jsr     (0x10EC).l
        movea.l (a7)+,a4
        move.w  (a7)+,d0
        rts

| ---------------------------------------------------------------- options screen

        .equ OPT_TWO,    -0x6B6A        | two_player_flag $FF189E from A3
        .equ OPT_PAD1,   0xFF1BA9       | pad1_buttons
        .equ OPT_PAD2,   -0x6407        | pad2_buttons $FF2001 from A3
        .equ OPT_TILES,  -0x6110        | vram_tile_cursor $FF22F8 from A3

| The per-player options screen: both planes built from four packed
| pictures, the halved palettes in both option objects, the loop over the
| active players' objects until their results (ANDed) are non-zero, the
| values written back.
        at 0x01FD48
f_01fd48:
        move.w  #0x2700,sr
        lea     (0xC00000).l,a6
        bsr.w   0x01F508
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        jsr     (0x1372).l
        move.w  #0x4EF9,(0xFF01EA).l
        move.l  #0x01FCF0,(0xFF01EC).l
        move.w  #0x4EF9,(0xFFF9FE).l
        move.l  #0x01FD3C,(0xFFFA00).l
        move.l  #0x40000000,4(a6)
        move.w  #15,d7
        moveq   #0,d0
1:      move.l  d0,(a6)
        dbra    d7,1b
        move.w  #1,OPT_TILES(a3)
        lea     (PLANE_IMG).l,a4
        move.w  (PLANE_BYTES).l,d0
        adda.w  d0,a4
        lea     (0x0B684E).l,a0
        movea.l a4,a1
        jsr     (0x4512).l
        movea.l a4,a0
        bsr.w   0x02086C
        move.w  #1,d6
        bsr.w   0x0207F2
        lea     (0x0B469A).l,a0
        movea.l a4,a1
        jsr     (0x4512).l
        movea.l a4,a0
        bsr.w   0x02086C
        move.w  #7,d6
        movea.l 4(a4),a0
        lea     0(a0,a4.l),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #9,d7
        tst.w   (TWO_PLAYER).l
        beq.s   2f
        move.w  #2,d7
2:      lea     (PLANE_IMG).l,a1
        movem.l d1-d7/a0-a1,-(a7)
        jsr     (0x148E).l
        movem.l (a7)+,d1-d7/a0-a1
        tst.w   OPT_TWO(a3)
        beq.s   3f
        ori.w   #0x4000,d5
        move.w  #16,d7
        jsr     (0x148E).l
3:      lea     (PLANE_IMG).l,a0
        move.w  (0xFF01D4).l,d0
        move.w  #0xE000,d1
        jsr     (0x10EC).l
| The option objects' palette fields: delay 0, reload 1, the line mask, the
| two palettes halved.
        lea     -0x5EB4(a3),a4
        lea     50(a4),a0
        lea     170(a4),a1
        clr.w   (a0)+
        clr.w   (a1)+
        move.w  #1,(a0)+
        move.w  #1,(a1)+
        move.w  #3,(a0)+
        move.w  #12,(a1)+
        lea     (0x0B4BEC).l,a2
        move.w  #15,d7
4:      move.w  (a2)+,d0
        lsr.w   #1,d0
        andi.w  #0x0EEE,d0
        move.w  d0,(a0)+
        move.w  d0,(a1)+
        dbra    d7,4b
        lea     (0x01E6E2).l,a2
        move.w  #15,d7
5:      move.w  (a2)+,d0
        lsr.w   #1,d0
        andi.w  #0x0EEE,d0
        move.w  d0,(a0)+
        move.w  d0,(a1)+
        dbra    d7,5b
| The sprite block; an unpack ending at or past $1000000 stops here.
        lea     (0x0B4C0C).l,a0
        lea     0x285E(a4),a1
        jsr     (0x4512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   6f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        illegal
6:      lea     0x285E(a4),a0
        bsr.w   0x02088C
| The plane-A image cleared, the panel frames in lines 1 (and 3).
        lea     0x285E(a4),a0
        lea     0x578(a4),a1
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  d3,d7
        mulu.w  d4,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        moveq   #0,d0
        move.l  a1,-(a7)
7:      move.l  d0,(a1)+
        dbra    d7,7b
        movea.l (a7)+,a1
        move.w  #7,d6
        move.w  #9,d7
        tst.w   OPT_TWO(a3)
        beq.s   8f
        move.w  #2,d7
8:      move.w  #1,d0
        move.w  d5,-(a7)
        addi.w  #0x2000,d5
        bsr.w   0x0208AC
        move.w  (a7)+,d5
        tst.w   OPT_TWO(a3)
        beq.s   9f
        move.w  #16,d7
        move.w  d5,-(a7)
        move.w  #1,d0
        addi.w  #0x6000,d5
        bsr.w   0x0208AC
        move.w  (a7)+,d5
9:      move.w  d5,-(a7)
        lea     0x578(a4),a0
        move.w  (0xFF01D4).l,d0
        move.w  #0xC000,d1
        jsr     (0x10EC).l
        lea     -0x5DC4(a3),a0
        move.w  #127,d7
        moveq   #0,d0
1:      move.l  d0,(a0)+
        dbra    d7,1b
        clr.w   (a4)
        clr.w   120(a4)
        clr.w   2(a4)
        clr.w   122(a4)
        clr.w   6(a4)
        clr.w   126(a4)
        clr.w   8(a4)
        clr.w   128(a4)
        bsr.w   0x020114
        lea     10(a4),a0
        lea     30(a4),a1
        move.w  #9,d7
2:      move.w  (a0)+,(a1)+
        dbra    d7,2b
        lea     130(a4),a0
        lea     150(a4),a1
        move.w  #9,d7
3:      move.w  (a0)+,(a1)+
        dbra    d7,3b
        bsr.w   0x020458
| Fade-in.
        clr.w   (VBLANK).l
        move.w  #0x2300,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #3,d0
        lea     (PALETTE).l,a4
        lea     (0x0B4BEC).l,a0
        lea     (0x01E6E2).l,a1
        tst.w   OPT_TWO(a3)
        beq.s   4f
        movea.l a0,a2
        movea.l a1,a3
        ori.w   #0x000C,d0
4:      jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        move.w  (a7)+,d5
| The frame loop.
opt_loop:
        frame_wait
        move.l  a4,-(a7)
        move.b  (OPT_PAD1).l,d0
        bsr.w   0x0201AA
        movea.l (a7)+,a4
        tst.w   OPT_TWO(a3)
        beq.s   5f
        move.l  a4,-(a7)
        move.w  d0,-(a7)
        move.b  OPT_PAD2(a3),d0
        lea     120(a4),a4
        bsr.w   0x0201AA
        move.w  (a7)+,d1
        and.w   d1,d0
        movea.l (a7)+,a4
5:      move.w  d0,-(a7)
        bsr.w   0x020458
        move.w  (a7)+,d0
        tst.w   d0
        beq.w   opt_loop
        bsr.w   0x02009A
        jsr     (0x14FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x2700,sr
        rts

| The option rows both ways, as the menu cartridge has them.
        .equ P1_OPT,     -0x68AA       | player 1's option bytes $FF1B5E from A3
        .equ P2_OPT,     -0x6452       | player 2's $FF1FB6
        .equ P1_MONEY,   -0x6884       | player 1's money $FF1B84
        .equ P2_MONEY,   -0x642C       | player 2's $FF1FDC

        .include "option_copies_2009a.inc"

| ---------------------------------------------------------------- options screen: dispatch and editing


| The phase dispatch: the handler of (word +0 AND 3) from the phase table.
        at 0x0201AA
f_0201aa:
        move.w  (a4),d1
        andi.w  #3,d1
        lsl.w   #2,d1
        movea.l opt_phase_table(pc,d1.w),a0
        jmp     (a0)

        at 0x0201B8
opt_phase_table:
        .long   0x0201D2, 0x020378, 0x02038E, 0x020452
| The highest level Down may reach in each row (fixture bytes).
        at 0x0201C8
opt_limits:
        .byte   3, 3, 2, 3, 3, 1, 3, 3, 5

| Editing: the row cursor over rows 0-8, the level cursor (word +8) over
| the row's levels two a line, B buys the highlighted level, Start ends.
        at 0x0201D2
f_0201d2:
        andi.w  #0x00FF,d0
        beq.w   ed_none
        move.w  d0,2(a4)
        move.w  6(a4),d3
        moveq   #0,d4
        move.b  opt_limits(pc,d3.w),d4
        add.w   d3,d3
        move.w  8(a4),d6
        bne.s   ed_levels
        btst    #0,d0
        beq.s   1f
        tst.w   d3
        beq.w   ed_none
        subq.w  #2,d3
        bra.w   ed_store
1:      btst    #1,d0
        beq.s   2f
        cmpi.w  #16,d3
        beq.w   ed_none
        addq.w  #2,d3
        bra.w   ed_store
2:      btst    #2,d0
        bne.w   ed_none
        btst    #3,d0
        beq.s   ed_buttons
        moveq   #1,d6
        bra.w   ed_store
ed_levels:
        btst    #0,d0
        beq.s   1f
        cmpi.w  #3,d6
        blt.w   ed_none
        subq.w  #2,d6
        bra.w   ed_store
1:      btst    #1,d0
        beq.s   2f
        move.w  d6,d7
        addq.w  #1,d7
        cmp.w   d4,d7
        bgt.w   ed_none
        addq.w  #2,d6
        bra.w   ed_store
2:      btst    #2,d0
        beq.s   4f
        btst    #0,d6
        beq.s   3f
        moveq   #0,d6
        bra.w   ed_store
3:      subq.w  #1,d6
        bra.w   ed_store
4:      btst    #3,d0
        beq.s   ed_buttons
        btst    #0,d6
        beq.w   ed_none
        addq.w  #1,d6
        bra.w   ed_store
ed_buttons:
        btst    #7,d0
        beq.s   2f
        tst.w   OPT_TWO(a3)
        bne.s   1f
        move.w  #3,(a4)
        bra.w   ed_none
1:      move.w  #2,(a4)
        bra.w   ed_none
2:      btst    #4,d0
        beq.w   ed_none
        tst.w   d6
        beq.w   ed_none
        move.w  d6,d4
        subq.w  #1,d4
        move.w  10(a4,d3.w),d1
        cmp.w   d1,d4
        beq.w   ed_none
        cmpi.w  #16,d3
        beq.s   ed_take
        move.w  30(a4,d3.w),d2
        cmp.w   d2,d4
        blt.w   ed_none
        move.w  28(a4),d0
        cmp.w   d2,d1
        beq.s   1f
        move.w  d3,d2
        lsl.w   #2,d2
        add.w   d1,d1
        add.w   d1,d2
        add.w   opt_prices(pc,d2.w),d0
1:      cmp.w   30(a4,d3.w),d4
        beq.s   2f
        move.w  d3,d2
        lsl.w   #2,d2
        move.w  d4,d1
        add.w   d1,d1
        add.w   d1,d2
        move.w  opt_prices(pc,d2.w),d1
        cmp.w   d1,d0
        blt.w   ed_none
        sub.w   d1,d0
2:      move.w  d0,28(a4)
ed_take:
        move.w  d4,10(a4,d3.w)
        moveq   #0,d6
ed_store:
        addq.w  #1,(a4)
        move.w  #2,4(a4)
        lsr.w   #1,d3
        move.w  d3,6(a4)
        move.w  d6,8(a4)
ed_none:
        clr.w   d0
        rts

| The price of level l of row r at +8r + 2l (fixture words: l x (r + 4)).
        at 0x020338
opt_prices:
        .word   0, 4, 8, 12,   0, 5, 10, 15,   0, 6, 12, 18,   0, 7, 14, 21
        .word   0, 8, 16, 24,  0, 9, 18, 27,   0, 10, 20, 30,  0, 11, 22, 33

| The release wait of the option object, as the menu cartridge has it.
        at 0x020378
        andi.w  #0x00FF,d0
        cmp.w   2(a4),d0
        beq.s   1f
        subq.w  #1,4(a4)
        bne.s   1f
        subq.w  #1,(a4)
1:      clr.w   d0
        rts

| ---------------------------------------------------------------- palette object and palette step

        at 0x2038E
        tst.w   50(a4)
        bne.w   po_wait
        movem.w d4-d7,-(a7)
        movem.l a0-a4,-(a7)
        move.w  54(a4),d0
        move.w  d0,d1
        lea     56(a4),a0
        lea     32(a0),a1
        lea     (PALETTE).l,a4
        andi.w  #0x000C,d1
        beq.s   1f
        movea.l a0,a2
        movea.l a1,a3
1:      bsr.w   fe_palette_step
        movem.l (a7)+,a0-a4
        movem.w (a7)+,d4-d7
        tst.w   d3
        bne.s   2f
        addq.w  #1,(a4)
2:      move.w  52(a4),50(a4)
        clr.w   d0
        rts
po_wait:
        subq.w  #1,50(a4)
        clr.w   d0
        rts

        at 0x203E0
fe_palette_step:
        clr.w   d3
        move.l  a4,-(a7)
        move.l  a0,-(a7)
        move.w  d0,d2
        lsr.w   #1,d2
        bcc.s   1f
        jsr     (0x1708).l
1:      lea     0x20(a4),a4
        movea.l a1,a0
        lsr.w   #1,d2
        bcc.s   2f
        jsr     (0x1708).l
2:      lea     0x20(a4),a4
        movea.l a2,a0
        lsr.w   #1,d2
        bcc.s   3f
        jsr     (0x1708).l
3:      lea     0x20(a4),a4
        movea.l a3,a0
        lsr.w   #1,d2
        bcc.s   4f
        jsr     (0x1708).l
4:      movea.l (a7)+,a0
        movea.l (a7)+,a4
        move.l  a4,-(a7)
        move.l  a0,-(a7)
        movea.l a4,a0
        movem.l d0-d7/a0-a4,-(a7)
        move.w  #0x0040,d0
        move.w  #0x0000,d1
        move.w  #0x0080,d2
        swap    d2
        move.w  #0xC000,d2
        jsr     (0x1272).l
        movem.l (a7)+,d0-d7/a0-a4
        movea.l (a7)+,a0
        movea.l (a7)+,a4
        rts

| ---------------------------------------------------------------- options screen: finished, sprite refresh, one player's half

        at 0x020452
        move.w  #1,d0
        rts

| The refresh: pool emptied, player 1's half (and player 2's with two
| players), the table closed and queued when it holds sprites.
        at 0x020458
f_020458:
        lea     0x2578(a4),a2
        jsr     (0x1C82).l
        lea     0x285E(a4),a0
        move.w  #7,d6
        move.w  #9,d7
        tst.w   OPT_TWO(a3)
        beq.s   1f
        move.w  #2,d7
1:      lsl.w   #3,d6
        addi.w  #128,d6
        lsl.w   #3,d7
        addi.w  #128,d7
        movea.l a4,a1
        move.w  d5,-(a7)
        bsr.w   0x0204E0
        move.w  (a7)+,d5
        tst.w   OPT_TWO(a3)
        beq.s   2f
        move.w  #16,d7
        lsl.w   #3,d7
        addi.w  #128,d7
        lea     120(a4),a1
        move.w  d5,-(a7)
        addi.w  #0x4000,d5
        bsr.w   0x0204E0
        move.w  (a7)+,d5
2:      lea     0x2F0(a4),a0
        jsr     (0x1D1A).l
        movea.l a4,a0
        adda.w  #0x2F0,a0
        move.w  d7,d0
        beq.s   3f
        lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        jsr     (0x1272).l
3:      rts

| The group of each row (fixture bytes).
        at 0x0204D6
opt_groups:
        .byte   0, 0, 1, 1, 2, 2, 3, 3, 4

| One player's half: objects 0 and g + 2, the row's object with its cells,
| the row's level centred, the money in eight plane cells, the level cursor.
        at 0x0204E0
f_0204e0:
        move.l  a3,-(a7)
        movem.w d5-d7,-(a7)
        move.w  d5,-(a7)
        move.l  a1,-(a7)
        move.w  #0,d0
        bsr.w   0x0206AE
        moveq   #0,d0
        move.w  6(a1),d1
        move.b  opt_groups(pc,d1.w),d0
        move.w  d0,-(a7)
        addq.w  #2,d0
        bsr.w   0x0206AE
        addi.w  #0x2000,d5
        movea.l 2(a7),a1
        move.w  6(a1),d0
        addq.w  #4,d0
        bsr.w   0x0206EE
        move.w  #0,d0
        bsr.w   0x0207D6
        movea.l a1,a3
        move.l  a0,-(a7)
        movea.l 6(a7),a1
        move.w  6(a1),d0
        addq.w  #4,d0
        bsr.w   0x0207D6
        movea.l 6(a7),a0
        move.w  6(a0),d1
        add.w   d1,d1
        move.w  10(a0,d1.w),d1
        lsl.w   #3,d1
        adda.w  d1,a1
        move.w  (a3),d1
        addi.w  #16,d1
        add.w   d7,d1
        addi.w  #28,d1
        move.w  2(a1),d0
        andi.w  #0x0300,d0
        addi.w  #0x0100,d0
        lsr.w   #6,d0
        sub.w   d0,d1
        move.w  2(a1),d2
        andi.w  #0xFF00,d2
        move.w  4(a1),d3
        add.w   d5,d3
        move.w  6(a3),d4
        addi.w  #32,d4
        add.w   d6,d4
        addi.w  #24,d4
        move.w  2(a1),d0
        andi.w  #0x0C00,d0
        addi.w  #0x0400,d0
        lsr.w   #8,d0
        sub.w   d0,d4
        jsr     (0x1CE0).l
        movea.l (a7),a0
        move.w  #1,d0
        bsr.w   0x0207D6
        addq.l  #8,a1
        move.w  2(a1),d0
        andi.w  #0x0C00,d0
        addi.w  #0x0400,d0
        lsr.w   #7,d0
        add.w   6(a1),d0
        add.w   d6,d0
        subi.w  #128,d0
        lsr.w   #2,d0
        move.w  (a1),d1
        add.w   d7,d1
        subi.w  #128,d1
        lsr.w   #3,d1
        mulu.w  (ROW_BYTES).l,d1
        add.w   d0,d1
        move.w  d1,-(a7)
        movea.l a4,a1
        adda.w  #1400,a1
        adda.w  d1,a1
        moveq   #0,d0
        move.l  d0,(a1)
        move.l  d0,4(a1)
        move.l  d0,8(a1)
        move.l  d0,12(a1)
        move.w  d5,d2
        andi.w  #0x6000,d2
        ori.w   #0x2001,d2
        movea.l 8(a7),a0
        move.w  28(a0),d0
        movea.l a1,a0
        bne.w   1f
        move.w  d2,(a0)
        bra.w   5f
1:      move.w  d2,(a0)+
        move.w  d2,(a0)+
        move.w  d2,(a0)+
        move.w  #3,d3
2:      divu.w  #10,d0
        swap    d0
        move.w  d0,d4
        swap    d0
        andi.l  #0x0000FFFF,d0
        beq.s   3f
        add.w   d2,d4
        move.w  d4,(a0)+
        addq.w  #1,d3
        bra.s   2b
3:      tst.w   d4
        beq.s   4f
        add.w   d2,d4
        move.w  d4,(a0)+
        addq.w  #1,d3
4:      movea.l a1,a3
        lsr.w   #1,d3
        subq.w  #1,d3
6:      move.w  (a3),d4
        move.w  -(a0),(a3)+
        move.w  d4,(a0)
        dbra    d3,6b
5:      movea.l a1,a0
        move.w  (a7)+,d1
        addi.w  #0xC000,d1
        move.w  #8,d0
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        movea.l (a7)+,a0
        move.w  (a7)+,d3
        addi.w  #14,d3
        movea.l (a7),a1
        move.l  a0,-(a7)
        tst.w   8(a1)
        bne.s   7f
        moveq   #13,d0
        bsr.w   0x0206AE
        bra.s   8f
7:      move.w  8(a1),d4
        move.w  d3,d0
        bsr.w   0x0207D6
        subq.w  #1,d4
        lsl.w   #3,d4
        lea     0(a1,d4.w),a1
        move.w  (a1),d1
        add.w   d7,d1
        move.w  2(a1),d2
        andi.w  #0xFF00,d2
        move.w  4(a1),d3
        add.w   d5,d3
        move.w  6(a1),d4
        add.w   d6,d4
        jsr     (0x1CE0).l
8:      movea.l (a7)+,a0
        movea.l (a7)+,a1
        move.w  (a7)+,d5
        movem.w (a7)+,d5-d7
        movea.l (a7)+,a3
        rts

| ---------------------------------------------------------------- display objects

        at 0x206AE
        move.w  d0,-(a7)
        move.l  a0,-(a7)
        move.w  d0,d1
        add.w   d1,d1
        lsl.w   #2,d0
        add.w   d1,d0
        addq.w  #8,d0
        lea     0(a0,d0.w),a0
        move.w  (a0)+,d0
        movea.l (a0),a0
        adda.l  (a7),a0
        subq.w  #1,d0
1:      move.w  d0,-(a7)
        move.w  (a0)+,d1
        add.w   d7,d1
        move.w  (a0)+,d2
        andi.w  #0xFF00,d2
        move.w  (a0)+,d3
        add.w   d5,d3
        move.w  (a0)+,d4
        add.w   d6,d4
        jsr     (0x1CE0).l
        move.w  (a7)+,d0
        dbra    d0,1b
        movea.l (a7)+,a0
        move.w  (a7)+,d0
        rts

        at 0x206EE
        move.w  d0,-(a7)
        move.l  a0,-(a7)
        move.w  d0,d1
        add.w   d1,d1
        lsl.w   #2,d0
        add.w   d1,d0
        addq.w  #8,d0
        lea     0(a0,d0.w),a0
        move.w  (a0)+,d0
        movea.l (a0),a0
        adda.l  (a7),a0
        subq.w  #1,d0
oc_piece:
        move.w  d0,-(a7)
        move.w  (a0)+,d1
        add.w   d7,d1
        move.w  (a0)+,d2
        andi.w  #0xFF00,d2
        move.w  (a0)+,d3
        add.w   d5,d3
        move.w  (a0)+,d4
        add.w   d6,d4
        jsr     (0x1CE0).l
        move.w  (a7)+,d0
        cmpi.w  #3,d0
        beq.s   oc_plane
        dbra    d0,oc_piece
        bra.w   oc_done
oc_plane:
        move.w  #2,d0
        movem.w d0/d3-d7,-(a7)
        movem.l a1-a2,-(a7)
        lea     1400(a4),a1
        movea.l a1,a2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.l  a0,-(a7)
        subi.w  #128,d6
        subi.w  #128,d7
        move.w  d7,-(a7)
        lsr.w   #3,d6
        lsr.w   #3,d7
        move.w  d6,-(a7)
        move.w  d7,-(a7)
        bsr.w   fe_cells
        move.w  (a7)+,d1
        mulu.w  d3,d1
        move.w  (a7)+,d0
        add.w   d0,d0
        add.w   d0,d1
        movea.l a4,a0
        adda.w  #1400,a0
        adda.w  d1,a0
        addi.w  #0xC000,d1
        move.w  #12,d0
        move.l  #0x00804000,d2
        jsr     (0x1272).w
        move.w  (a7)+,d7
        movea.l (a7)+,a0
        add.w   (a0),d7
        move.w  d7,d0
        andi.w  #7,d0
        neg.w   d0
        andi.w  #0xFFF8,d7
        subq.w  #1,d7
        add.w   d7,d7
        lea     VSCROLL(a3),a1
        adda.w  d7,a1
        moveq   #15,d1
1:      move.w  d0,(a1)+
        dbra    d1,1b
        movem.l (a7)+,a1-a2
        movem.w (a7)+,d0/d3-d7
oc_done:
        movea.l (a7)+,a0
        move.w  (a7)+,d0
        rts

        at 0x207D6
        move.w  d0,-(a7)
        move.l  a0,-(a7)
        move.w  d0,d1
        add.w   d1,d1
        lsl.w   #2,d0
        add.w   d1,d0
        addq.w  #8,d0
        adda.w  d0,a0
        move.w  (a0)+,d0
        movea.l (a0),a1
        adda.l  (a7),a1
        movea.l (a7)+,a0
        move.w  (a7)+,d0
        rts

| ---------------------------------------------------------------- pictures

        at 0x207F2
        lea     (0x0B4044).l,a0
        movea.l a4,a1
        move.w  d6,-(a7)
        jsr     (0x4512).l
        move.w  (a7)+,d6
        movea.l a4,a0
        bsr.w   fe_load_tiles
        movea.l 4(a4),a0
        lea     0(a0,a4.l),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #8,d7
        tst.w   (TWO_PLAYER).l
        beq.s   1f
        move.w  #1,d7
1:      lea     (PLANE_IMG).l,a1
        movem.l d1-d6/a0-a1,-(a7)
        jsr     (0x1476).l
        movem.l (a7)+,d1-d6/a0-a1
        tst.w   (TWO_PLAYER).l
        beq.s   2f
        ori.w   #0x4000,d5
        move.w  d1,d0
        mulu.w  d2,d0
        add.w   d0,d0
        adda.w  d0,a0
        moveq   #15,d7
        lea     (PLANE_IMG).l,a1
        jsr     (0x148E).l
2:      rts

        at 0x2086C
fe_load_tiles:
        move.w  12(a0),d0
        adda.l  8(a0),a0
        move.w  TILE_CUR(a3),d1
        move.w  d1,-(a7)
        add.w   d0,TILE_CUR(a3)
        lsl.w   #4,d0
        lsl.w   #5,d1
        jsr     (0x10EC).l
        move.w  (a7)+,d5
        rts

        at 0x2088C
        move.w  2(a0),d0
        adda.l  4(a0),a0
        move.w  TILE_CUR(a3),d1
        move.w  d1,-(a7)
        add.w   d0,TILE_CUR(a3)
        lsl.w   #4,d0
        lsl.w   #5,d1
        jsr     (0x10EC).l
        move.w  (a7)+,d5
        rts

| ---------------------------------------------------------------- pieces into plane cells

        at 0x208AC
        movem.w d0/d3-d7,-(a7)
        movem.l a0-a2,-(a7)
        movea.l a1,a2
        move.w  d0,d1
        add.w   d1,d1
        lsl.w   #2,d0
        add.w   d1,d0
        addq.w  #8,d0
        lea     0(a0,d0.w),a0
        move.w  (a0)+,d0
        movea.l (a0),a0
        adda.l  (a7),a0
        subq.w  #1,d0
        bsr.w   fe_cells
        movem.l (a7)+,a0-a2
        movem.w (a7)+,d0/d3-d7
        rts

        at 0x208DA
fe_cells:
        move.l  a2,-(a7)
        move.w  d0,-(a7)
        move.w  (a0),d0
        bpl.s   1f
        neg.w   d0
        lsr.w   #3,d0
        neg.w   d0
        bra.s   2f
1:      lsr.w   #3,d0
2:      add.w   d7,d0
        mulu.w  d3,d0
        move.w  6(a0),d1
        bpl.s   3f
        neg.w   d1
        lsr.w   #3,d1
        neg.w   d1
        bra.s   4f
3:      lsr.w   #3,d1
4:      add.w   d6,d1
        add.w   d1,d1
        add.w   d1,d0
        adda.w  d0,a2
        move.w  2(a0),d1
        andi.w  #0x0F00,d1
        lsr.w   #6,d1
        lea     fe_sizes(pc),a1
        move.w  0(a1,d1.w),d0
        move.w  2(a1,d1.w),d1
        move.w  4(a0),d2
        andi.w  #0x03FF,d2
        add.w   d5,d2
5:      movea.l a2,a1
        move.w  d1,-(a7)
6:      move.w  d2,(a1)
        addq.w  #1,d2
        adda.w  d3,a1
        dbra    d1,6b
        move.w  (a7)+,d1
        addq.l  #2,a2
        dbra    d0,5b
        addq.l  #8,a0
        move.w  (a7)+,d0
        movea.l (a7)+,a2
        dbra    d0,fe_cells
        rts

| Sprite sizes by size code (bits 11-8 of a size word): columns - 1, rows - 1.
        at 0x2094A
fe_sizes:
        .word 0,0, 0,1, 0,2, 0,3, 1,0, 1,1, 1,2, 1,3
        .word 2,0, 2,1, 2,2, 2,3, 3,0, 3,1, 3,2, 3,3

| ---------------------------------------------------------------- follow-up selector

        at 0x22064
        move.w  (TITLE_OPTION).l,d0
        beq.s   0x220A6
        subq.w  #1,d0
        beq.w   0x223D0
        bra.w   0x22716

| ---------------------------------------------------------------- closing fade

        at 0x22076
        jsr     (0x14FC).w
        move.w  d0,-(a7)
        move.w  (VBLANK).l,d0
1:      cmp.w   (VBLANK).l,d0
        beq.s   1b
        move.w  (a7)+,d0
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x2700,sr
        st      d0
        rts

| ---------------------------------------------------------------- follow-up screens

        .equ FOLLOW_UP,  -0x5EB4        | follow_up_work $FF2554 from A3
        .equ PAD1,       -0x685F        | pad1_buttons $FF1BA9 from A3

| unpack ROM: the picture unpacked at A2 and its tiles loaded (D5 = first tile).
.macro unpack rom
        lea     (\rom).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        bsr.w   0x2086C
.endm

| map_args COL, ROW: the placing routine's arguments from the picture at A2
| (A1 already set by the caller).
.macro map_args col, row
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #\col,d6
        move.w  #\row,d7
.endm

| to_plane VRAM: the plane image at A4 to VRAM at once.
.macro to_plane vram
        movea.l a4,a0
        move.w  d3,d0
        mulu    d4,d0
        lsr.w   #1,d0
        move.w  #\vram,d1
        jsr     (0x10EC).l
.endm

| fade_in L0, L1, L2, L3: the four palette lines faded in from black.
.macro fade_in l0, l1, l2, l3
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #15,d0
        lea     (PALETTE).l,a4
        lea     (\l0).l,a0
        lea     (\l1).l,a1
        lea     (\l2).l,a2
        lea     (\l3).l,a3
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
.endm

| Screen 0: still picture in 32-cell mode, sprites once, 250-frame hold.
        at 0x220A6
        move.w  #0x2700,sr
        handlers 0x01E722, 0x01E762
        bsr.w   0x1F508
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(0xFF011C).l
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        jsr     (0x1372).l
        jsr     (0x251BC).l
        clr.w   TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        unpack  0x0A4958
        lea     (PLANE_IMG).l,a1
        map_args 0, 3
        move.l  a2,-(a7)
        jsr     (0x1476).l
        movea.l (a7)+,a2
        unpack  0x0A4F94
        lea     (PLANE_IMG).l,a1
        map_args 8, 6
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xE000
        movea.l (a7)+,a2
        unpack  0x0A5474
        movea.l a4,a1
        map_args 8, 6
        movem.w d3-d5,-(a7)
        addi.w  #0x2000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xC000
        lea     (0x0A5C56).l,a0
        lea     0x570(a4),a1
        jsr     (0x4512).l
        lea     0x570(a4),a0
        bsr.w   0x2088C
        move.w  d5,-(a7)
        bsr.w   0x222F2
        move.w  (a7)+,d5
        clr.w   (VBLANK).l
        move.w  #250,(a4)
        move.w  #0x2500,sr
        frame_wait
        display_on
        fade_in 0x0A8568, 0x0A8588, 0x0A85A8, 0x0A85C8
s0_hold:
        frame_wait
        tst.w   (a4)
        beq.s   1f
        subq.w  #1,(a4)
1:      move.b  PAD1(a3),d0
        andi.b  #0x80,d0
        beq.s   s0_hold
        tst.w   (a4)
        bne.s   s0_hold
        jsr     (0x14FC).l
        frame_wait
        display_off
        move.w  #0x2700,sr
        bsr.w   0x1F508
        bra.w   0x22CBC


| ---------------------------------------------------------------- follow-up screens' steps

| Screen 0: sprites once at cell (0, 3), and its draw.
        at 0x222F2
        lea     0x28A(a4),a2
        jsr     (0x1C82).l
        move.w  #0,d6
        move.w  #3,d7
        lsl.w   #3,d6
        lsl.w   #3,d7
        addi.w  #128,d6
        addi.w  #128,d7
        move.w  d5,-(a7)
        bsr.w   0x22340
        move.w  (a7)+,d5
        lea     2(a4),a0
        jsr     (0x1D1A).l
        lea     2(a4),a0
        move.w  d7,d0
        bne.s   1f
        rts
1:      lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        rts

        at 0x22340
        move.w  d5,-(a7)
        addi.w  #0x4000,d5
        move.w  #0,d0
        lea     0x570(a4),a0
        bsr.w   0x206AE
        move.w  #1,d0
        lea     0x570(a4),a0
        bsr.w   0x206AE
        move.w  (a7)+,d5
        addi.w  #0x6000,d5
        move.w  #2,d0
        lea     0x570(a4),a0
        bsr.w   0x206AE
        rts

| Screen 1: four scroll positions, alternating object, 250-frame hold.
        at 0x223D0
        move.w  #0x2700,sr
        handlers 0x022372, 0x0223CE
        bsr.w   0x1F508
        jsr     (0x251BC).l
        clr.w   TILE_CUR(a3)
        lea     FOLLOW_UP(a3),a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        unpack  0x0A6426
        movea.l a4,a1
        map_args 0, 2
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x1476).l
        movem.w (a7)+,d3-d5
        movea.l (a7)+,a2
        unpack  0x0A6A0C
        movea.l a4,a1
        map_args 0, 5
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xE000
        movea.l (a7)+,a2
        unpack  0x0A6D42
        movea.l a4,a1
        map_args 0, 0
        movem.w d3-d5,-(a7)
        addi.w  #0x6000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xC000
        lea     (0x060000).l,a0
        lea     0x574(a4),a1
        jsr     (0x4512).l
        lea     0x574(a4),a0
        bsr.w   0x2088C
        move.w  d5,-(a7)
        clr.w   (VBLANK).l
        move.w  #250,(a4)
        bsr.w   0x22638
        bsr.w   0x22610
        move.w  #0x2500,sr
        frame_wait
        display_on
        fade_in 0x0A85E8, 0x0A8608, 0x0A8628, 0x0A8668
        move.w  (a7)+,d5
s1_hold:
        move.w  d5,-(a7)
        bsr.w   0x22638
        bsr.w   0x22610
        tst.w   (a4)
        beq.s   1f
        subq.w  #1,(a4)
1:      move.w  (a7)+,d5
        frame_wait
        move.b  PAD1(a3),d0
        andi.b  #0x80,d0
        beq.s   s1_hold
        tst.w   (a4)
        bne.s   s1_hold
        jsr     (0x14FC).l
        frame_wait
        display_off
        move.w  #0x2700,sr
        bsr.w   0x1F508
        bra.w   0x22CBC


| Screen 1: scroll step, sprite refresh at cell (4, 2), draw.
        at 0x22610
        move.w  (VBLANK).l,d0
        lsr.w   #3,d0
        move.w  d0,d1
        andi.w  #1,d0
        lsl.w   #8,d0
        subi.w  #0x40,d0
        move.w  d0,4(a4)
        andi.w  #2,d1
        lsl.w   #7,d1
        subi.w  #0x20,d1
        move.w  d1,2(a4)
        rts

        at 0x22638
        lea     654(a4),a2
        jsr     (0x1C82).l
        move.w  #4,d6
        move.w  #2,d7
        lsl.w   #3,d6
        lsl.w   #3,d7
        addi.w  #128,d6
        addi.w  #128,d7
        move.w  d5,-(a7)
        bsr.w   0x22686
        move.w  (a7)+,d5
        lea     6(a4),a0
        jsr     (0x1D1A).l
        lea     6(a4),a0
        move.w  d7,d0
        bne.s   1f
        rts
1:      lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        rts

        at 0x22686
        move.w  d5,-(a7)
        addi.w  #0x2000,d5
        move.w  #2,d0
        lea     0x574(a4),a0
        bsr.w   0x206AE
        move.w  (a7)+,d5
        move.w  #0,d0
        move.w  (VBLANK).l,d1
        btst    #4,d1
        beq.s   1f
        move.w  #1,d0
1:      lea     0x574(a4),a0
        bsr.w   0x206AE
        rts

| Screen 2: five pictures, two movers; Start once both have arrived.
        at 0x22716
        move.w  #0x2700,sr
        handlers 0x0226B8, 0x022714
        bsr.w   0x1F508
        jsr     (0x251BC).l
        clr.w   TILE_CUR(a3)
        lea     FOLLOW_UP(a3),a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        unpack  0x0A7C3E
        movea.l a4,a1
        map_args 0, 2
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x1476).l
        movem.w (a7)+,d3-d5
        movea.l (a7)+,a2
        unpack  0x0A84B2
        movea.l a4,a1
        map_args 0, 0
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        movea.l (a7)+,a2
        unpack  0x0A850C
        movea.l a4,a1
        map_args 0, 26
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        movea.l (a7)+,a2
        unpack  0x0A6A0C
        movea.l a4,a1
        map_args 0, 6
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        addi.w  #0x4000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xE000
        movea.l (a7)+,a2
        unpack  0x0A6D42
        movea.l a4,a1
        map_args 0, 0
        movem.w d3-d5,-(a7)
        addi.w  #0x6000,d5
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        to_plane 0xC000
        lea     (0x060000).l,a0
        lea     0x580(a4),a1
        jsr     (0x4512).l
        lea     0x580(a4),a0
        bsr.w   0x2088C
        move.w  d5,-(a7)
        clr.w   (VBLANK).l
        clr.w   (a4)
        move.w  #344,2(a4)
        move.w  #0xFFE7,4(a4)
        bsr.w   0x22A04
        bsr.w   0x22AB8
        bsr.w   0x22A90
        move.w  #0x2500,sr
        frame_wait
        display_on
        fade_in 0x0A85E8, 0x0A8688, 0x0A8648, 0x0A8668
        move.w  (a7)+,d5
s2_hold:
        move.w  d5,-(a7)
        bsr.w   0x22A04
        bsr.w   0x22AB8
        bsr.w   0x22A90
        move.w  (a7)+,d5
        frame_wait
        move.b  PAD1(a3),d0
        andi.b  #0x80,d0
        beq.s   s2_hold
        cmpi.w  #3,(a4)
        bne.s   s2_hold
        jsr     (0x14FC).l
        frame_wait
        display_off
        move.w  #0x2700,sr
        bsr.w   0x1F508
        bra.w   0x22CBC

| Screen 2: move step, its y offsets, scroll step, sprite refresh at cell
| (4, 3), draw and the mirrored object with its piece widths.
        at 0x22A04
        move.w  (VBLANK).l,d1
        btst    #0,d1
        bne.s   mv_done
        cmpi.w  #132,4(a4)
        bne.s   1f
        ori.w   #1,(a4)
        bra.s   mv_right
1:      addq.w  #1,4(a4)
        move.w  #3,d0
        moveq   #0,d1
        move.w  (VBLANK).l,d1
        addi.w  #15,d1
        lsr.w   #3,d1
        divu    #5,d1
        swap    d1
        move.w  #0,d2
        move.b  fu_y_offsets(pc,d1.w),d2
        move.w  d2,12(a4)
        add.w   d1,d0
        move.w  d0,8(a4)
mv_right:
        cmpi.w  #200,2(a4)
        bne.s   1f
        ori.w   #2,(a4)
        rts
1:      subq.w  #1,2(a4)
        move.w  #3,d0
        moveq   #0,d1
        move.w  (VBLANK).l,d1
        lsr.w   #3,d1
        divu    #5,d1
        swap    d1
        move.w  #0,d2
        move.b  fu_y_offsets(pc,d1.w),d2
        move.w  d2,10(a4)
        add.w   d1,d0
        move.w  d0,6(a4)
mv_done:
        rts
| Fixture y offsets of objects 3-7.
        at 0x22A86
fu_y_offsets:
        .byte   0, 5, 12, 3, 250

        at 0x22A90
        move.w  (VBLANK).l,d0
        lsr.w   #2,d0
        move.w  d0,d1
        andi.w  #1,d0
        lsl.w   #8,d0
        subi.w  #72,d0
        move.w  d0,16(a4)
        andi.w  #2,d1
        lsl.w   #7,d1
        subi.w  #32,d1
        move.w  d1,14(a4)
        rts

        at 0x22AB8
        lea     666(a4),a2
        jsr     (0x1C82).l
        move.w  #4,d6
        move.w  #3,d7
        lsl.w   #3,d6
        lsl.w   #3,d7
        addi.w  #128,d6
        addi.w  #128,d7
        move.w  d5,-(a7)
        bsr.w   0x22B06
        move.w  (a7)+,d5
        lea     18(a4),a0
        jsr     (0x1D1A).l
        lea     18(a4),a0
        move.w  d7,d0
        bne.s   1f
        rts
1:      lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        rts

        at 0x22B06
        move.w  d5,-(a7)
        addi.w  #0x2000,d5
        move.w  #2,d0
        lea     1408(a4),a0
        bsr.w   0x206AE
        move.w  (a7)+,d5
        movem.w d5-d7,-(a7)
        addi.w  #0x2000,d5
        addi.w  #32,d7
        move.w  d7,-(a7)
        move.w  6(a4),d0
        move.w  2(a4),d6
        addi.w  #128,d6
        add.w   10(a4),d7
        lea     1408(a4),a0
        bsr.w   0x206AE
        move.w  (a7)+,d7
        move.w  8(a4),d0
        move.w  4(a4),d6
        addi.w  #128,d6
        add.w   12(a4),d7
        lea     1408(a4),a0
        bsr.w   0x22B7C
        movem.w (a7)+,d5-d7
        move.w  #0,d0
        move.w  (VBLANK).l,d1
        btst    #4,d1
        beq.s   1f
        move.w  #1,d0
1:      lea     1408(a4),a0
        bsr.w   0x206AE
        rts

        at 0x22B7C
        move.w  d0,-(a7)
        move.l  a0,-(a7)
        move.w  d0,d1
        add.w   d1,d1
        lsl.w   #2,d0
        add.w   d1,d0
        addq.w  #8,d0
        lea     0(a0,d0.w),a0
        move.w  (a0)+,d0
        movea.l (a0),a0
        adda.l  (a7),a0
        subq.w  #1,d0
1:      move.w  d0,-(a7)
        move.w  (a0)+,d1
        add.w   d7,d1
        move.w  (a0)+,d2
        andi.w  #0xFF00,d2
        move.w  (a0)+,d3
        add.w   d5,d3
        bset    #11,d3
        move.w  d2,d4
        lsr.w   #6,d4
        andi.w  #0xFC,d4
        move.w  fu_widths(pc,d4.w),d4
        add.w   (a0)+,d4
        neg.w   d4
        add.w   d6,d4
        jsr     (0x1CE0).l
        move.w  (a7)+,d0
        dbra    d0,1b
        movea.l (a7)+,a0
        move.w  (a7)+,d0
        rts
| Fixture piece sizes by size code: width and height in pixels.
        at 0x22BCE
fu_widths:
        .word   8,8, 8,16, 8,24, 8,32, 16,8, 16,16, 16,24, 16,32
        .word   24,8, 24,16, 24,24, 24,32, 32,8, 32,16, 32,24, 32,32

| ---------------------------------------------------------------- text scene

        at 0x22CBC
        move.w  #0x2700,sr
        move.w  #0x4EF9,(0xFF01EA).l
        move.l  #0x022C0E,(0xFF01EC).l
        move.w  #0x4EF9,(0xFFF9FE).l
        move.l  #0x022C98,(0xFFFA00).l
        bsr.w   0x1F508
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(0xFF011C).l
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        jsr     (0x1372).l
        jsr     (0x251BC).l
        move.l  #0x40000000,4(a6)
        move.w  #15,d7
        moveq   #0,d0
1:      move.l  d0,(a6)
        dbra    d7,1b
        move.w  #1,TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        lea     (0x0623DE).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        bsr.w   0x2086C
        lea     (PLANE_IMG).l,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #0,d6
        move.w  #0,d7
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        jsr     (0x1476).l
        movem.w (a7)+,d3-d5
        movea.l (a7)+,a2
        lea     (0x0619B8).l,a0
        movea.l a2,a1
        move.l  a2,-(a7)
        jsr     (0x4512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        bsr.w   0x2086C
        lea     (PLANE_IMG).l,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #0,d6
        move.w  #2,d7
        move.l  a2,-(a7)
        movem.w d3-d5,-(a7)
        jsr     (0x148E).l
        movem.w (a7)+,d3-d5
        movea.l a4,a0
        move.w  d3,d0
        mulu    d4,d0
        lsr.w   #1,d0
        move.w  #0xE000,d1
        jsr     (0x10EC).l
        movea.l (a7)+,a2
        lea     (0x0B68CE).l,a0
        movea.l a4,a1
        jsr     (0x4512).l
        movea.l a4,a0
        bsr.w   0x2086C
        move.w  d5,d0
        move.w  (a4),d1
        move.w  2(a4),d2
        lea     0x408(a4),a1
        jsr     (0x1B1C).l
        move.l  0x408(a4),(TEXT_ATTR).l
        move.l  0x40C(a4),(TEXT_H).l
        ori.w   #0x2000,(TEXT_ATTR).l
        lea     0x410(a4),a0
        move.l  a0,(0xFF01E0).l
        move.w  (ROW_BYTES).l,(0xFF01E4).l
        lea     0x410(a4),a0
        move.w  (0xFF01D4).l,d7
        lsr.w   #1,d7
        subq.w  #1,d7
        move.w  d5,d0
        swap    d0
        move.w  d5,d0
1:      move.l  d0,(a0)+
        dbra    d7,1b
        lea     6(a4),a0
        move.w  #127,d7
        moveq   #0,d0
1:      move.l  d0,(a0)+
        dbra    d7,1b
        clr.l   (a4)
        lea     6(a4),a5
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        move.w  d0,-(a7)
        move.w  (VBLANK).l,d0
1:      cmp.w   (VBLANK).l,d0
        beq.s   1b
        move.w  (a7)+,d0
        ori.w   #0x40,(REG1).l
        move.w  (REG1).l,4(a6)
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #3,d0
        lea     (PALETTE).l,a4
        lea     (0x062418).l,a0
        lea     (0x01E656).l,a1
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        move.w  #1,4(a4)
        lea     (0x02338A).l,a2
        move.w  #0x2300,sr
ts_frame:
        move.w  d0,-(a7)
        move.w  (VBLANK).l,d0
1:      cmp.w   (VBLANK).l,d0
        beq.s   1b
        move.w  (a7)+,d0
        move.w  (VBLANK).l,d0
        andi.w  #1,d0
        bne.s   ts_frame
        move.w  (a4),d0
        addq.w  #1,d0
        move.w  d0,(a4)
        andi.w  #7,d0
        bne.s   ts_frame
        bsr.w   0x22F28
        bne.s   ts_frame
        move.w  #0x2500,sr
        move.w  d0,-(a7)
        move.w  (VBLANK).l,d0
1:      cmp.w   (VBLANK).l,d0
        beq.s   1b
        move.w  (a7)+,d0
        move.w  #0x8F02,4(a6)
        move.w  #0x8F02,(0xFF0124).l
        bra.w   0x22076

| ---------------------------------------------------------------- text line printer

        at 0x22F28
        move.w  (TEXT_H).l,d5
        move.w  (ROW_BYTES).l,d4
        move.w  (a4),d0
        lsr.w   #3,d0
        sub.w   d5,d0
        move.w  (ROWS).l,d1
        subq.w  #1,d1
        and.w   d1,d0
        mulu    d4,d0
        add.w   (PLANE_A).l,d0
        move.w  d0,d1
        move.w  d4,d2
        mulu    d5,d2
        lea     0x410(a4),a0
        movea.l a0,a1
        lsr.w   #1,d2
        move.w  d2,d0
        move.w  d2,d3
        subq.w  #1,d3
        move.w  (TEXT_ATTR).l,d5
        move.w  d5,d4
        swap    d4
        move.w  d5,d4
1:      move.l  d4,(a1)+
        dbra    d3,1b
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        subq.w  #1,4(a4)
        bne.w   tp_done
        clr.w   d2
        move.b  (a2)+,d2
        beq.w   tp_done
        move.w  d2,4(a4)
        move.w  #0,d2
        move.w  #1,d1
        movea.l a2,a0
        move.l  a0,-(a7)
        jsr     (0x1864).l
        movea.l a0,a2
        move.w  (a4),d0
        lsr.w   #3,d0
        addi.w  #28,d0
        move.w  (ROWS).l,d1
        subq.w  #1,d1
        and.w   d1,d0
        move.w  d0,-(a7)
        move.w  (ROW_BYTES).l,d2
        mulu    d2,d0
        add.w   (PLANE_A).l,d0
        move.w  d0,d1
        mulu    (TEXT_H).l,d2
        lea     0x410(a4),a0
        adda.w  d2,a0
        move.w  d2,d0
        lsr.w   #1,d0
        move.l  #0x00804000,d2
        jsr     (0x1272).l
        move.w  (a7)+,d0
        movea.l (a7)+,a0
        moveq   #-1,d1
2:      addq.w  #1,d1
        tst.b   (a0)+
        bne.s   2b
        mulu    (TEXT_W).l,d1
        lsl.w   #2,d1
        subi.w  #128,d1
        neg.w   d1
        lsl.w   #4,d0
        lea     6(a4),a0
        adda.w  d0,a0
        movem.w d6-d7,-(a7)
        move.w  (TEXT_H).l,d7
        lsl.w   #3,d7
        subq.w  #1,d7
3:      move.w  d1,(a0)+
        dbra    d7,3b
        movem.w (a7)+,d6-d7
        move.w  #1,d0
tp_done:
        rts

        at 0x251BC
        jmp     (sb_251bc).l
