| Reference listings of the pre-race screens' small routines, each at its
| guest address: the track presentation's band step ($01FC2C), the set-up
| screen's object dispatcher ($0219B6), descending scroll table ($02184C),
| sprite refresh ($021E6E) with its draw caller ($021EEA), and the empty
| routine at $024FC4.
|
| The system-library routines they call are stand-ins that append a record
| to the call log at CALL_LOG (its write pointer at CALL_LOG_PTR, set by the
| fixture): the callee's address word, then D0.w, D1.w, D2.l, A0.l, and for
| the sprite-list stand-ins A2.l. The handler tables at $0219CA and the draw
| table at $021F2C are written by the fixture; the handler at $030100 answers
| D0.w from HANDLER_ANSWER, the draw routine at $030200 logs A1, D5-D7 and A4
| and then spoils D5-D7 and A4.

        .equ TWO_PLAYER, -0x6B6A        | $FF189E as d16(A3), A3 = $FF8408
        .equ PAD1,       -0x685F        | $FF1BA9
        .equ PAD2,       -0x6407        | $FF2001
        .equ TILE_CUR,   -0x6110        | $FF22F8
        .equ TWO_PLAYER_L, 0xFF189E
        .equ REG1,       0xFF0108
        .equ REG12,      0xFF011E
        .equ PALETTE,    0xFF0146
        .equ VBLANK,     0xFF01C6
        .equ ROW_BYTES,  0xFF01CE
        .equ ROWS,       0xFF01D0
        .equ PLANE_BYTES, 0xFF01D2
        .equ PLANE_WORDS, 0xFF01D4
        .equ VINT_OP,    0xFF01EA
        .equ VINT_LONG,  0xFF01EC
        .equ HINT_OP,    0xFFF9FE
        .equ HINT_LONG,  0xFFFA00
        .equ PLANE_IMG,  0xFF9F3C
        .equ SETUP_BASE, 0xFF2554
        .equ HANDLER_ANSWER2, 0xFFEFFA
        .equ UNPACK_END, 0xFFEFF6
        .equ ADDED,      0xFFEFF4
        .equ TRACK_PTR,  -0x5FEC        | $FF241C
        .equ REG11,      0xFF011C
        .equ HANDLER_ANSWER, 0xFFEFFC
        .equ SPRITE_COUNT, 0xFFEFFE
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFD000

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST PRE-RACE SCREENS TEST CARTRIDGE"

        .include "fe_listing_macros.inc"
        .include "fe_scene_steps.inc"

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

        at 0x10EC
        jmp     (sb_10ec).l
        at 0x1272
        jmp     (sb_1272).l
        at 0x1372
        jmp     (sb_1372).l
        at 0x148E
        jmp     (sb_148e).l
        at 0x14D0
        jmp     (sb_14d0).l
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x15B2
        jmp     (sb_15b2).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x17A6
        jmp     (sb_17a6).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1CE0
        jmp     (sb_1ce0).l
        at 0x1D1A
        jmp     (sb_1d1a).l
        at 0x4512
        jmp     (sb_4512).l

        at 0x5000
sb_10ec:
        log_call 0x10EC
        rts
sb_1372:
        log_call 0x1372
        rts
| Placement: logged with D3-D7 and A1 as well.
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
| Rectangle of consecutive tile words: logged with D3-D7 and A1 as well.
sb_14d0:
        log_call 0x14D0
        bra.s   log_plane
sb_14fc:
        log_call 0x14FC
        rts
| The fades of the track presentation: logged, then the per-frame routine
| at A5 called twice.
sb_17a6:
        log_call 0x17A6
        jsr     (a5)
        jsr     (a5)
        rts
sb_15b2:
        log_call 0x15B2
        jsr     (a5)
        jsr     (a5)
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
        rts
| Unpacker: logged with A1; A1 := the long at UNPACK_END when it is not 0,
| else A1 + $40; D7.w := 0 as the unpacker leaves it.
sb_4512:
        log_call 0x4512
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a1,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        lea     0x40(a1),a1
        tst.l   (UNPACK_END).l
        beq.s   1f
        movea.l (UNPACK_END).l,a1
1:      moveq   #0,d7
        rts
| The front end's callees: logged; the tile loaders answer D5.w.
sb_front:
        log_call 0xF508
        rts
sb_pictures:
        log_call 0x07F2
        rts
sb_p_tiles:
        log_call 0x086C
        move.w  #0x0101,d5
        rts
sb_o_tiles:
        log_call 0x088C
        move.w  #0x0180,d5
        rts
| The shared background: logged with D1 := vram_tile_cursor; D0.w := bytes
| per plane.
sb_background:
        move.w  TILE_CUR(a3),d1
        log_call 0xFC5A
        move.w  (PLANE_BYTES).l,d0
        rts
| A map piece: logged with D7 (as D1) and A0; registers kept.
sb_piece:
        move.w  d1,-(a7)
        move.w  d7,d1
        log_call 0xFB94
        move.w  (a7)+,d1
        rts
sb_words_in:
        log_call 0x1930
        rts
sb_words_out:
        log_call 0x1860
        rts
sb_music:
        log_call 0x5184
        rts
| DMA queue entry: logged.
sb_1272:
        log_call 0x1272
        rts
| Empty a sprite list: logged with A2; the count of added sprites cleared.
sb_1c82:
        log_call 0x1C82
        clr.w   (ADDED).l
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.l  a2,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        rts
| Add a sprite: logged with D3-D7 and A1; counted.
sb_1ce0:
        addq.w  #1,(ADDED).l
        log_call 0x1CE0
        bra.w   log_plane
| Close a sprite list into the table at A0: logged; D7.w := the word at
| SPRITE_COUNT plus the sprites added since the list was emptied.
sb_1d1a:
        log_call 0x1D1A
        move.w  (SPRITE_COUNT).l,d7
        add.w   (ADDED).l,d7
        rts

        at 0x1F508
        jmp     (sb_front).l

| ---------------------------------------------------------------- track presentation

        at 0x1F618
        move.w  #0x2700,sr
        lea     (0xC00000).l,a6
        site 0x1F622
        bsr.w   0x1F508
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(REG12).l
        site 0x1F644
        jsr     (0x1372).l
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x01E722,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x01E762,(HINT_LONG).l
        move.l  #0x40000000,4(a6)
        move.w  #15,d7
        moveq   #0,d0
1:      move.l  d0,(a6)
        dbra    d7,1b
        move.w  #1,TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        site 0x1F68E
        bsr.w   0x1FC5A
        adda.w  d0,a4
        move.w  d0,-(a7)
        movea.l TRACK_PTR(a3),a0
        movea.l 88(a0),a0
        movea.l a4,a1
        site 0x1F6A0
        jsr     (0x4512).l
        movea.l a4,a0
        movea.l a4,a1
        movem.w (a0)+,d6-d7
        adda.l  (a0)+,a1
        mulu.w  d6,d7
        move.w  d7,d6
        subq.w  #1,d6
        movea.l a1,a2
        move.w  TILE_CUR(a3),d0
        addi.w  #0x2000,d0
2:      add.w   d0,(a2)+
        dbra    d6,2b
        move.l  a0,-(a7)
        movea.l a1,a0
        move.w  d7,d0
        move.w  #1,d1
        mulu.w  (ROW_BYTES).l,d1
        subi.w  #0x2000,d1
        site 0x1F6DA
        jsr     (0x10EC).l
        movea.l (a7)+,a0
        movea.l a4,a1
        adda.l  (a0)+,a1
        move.w  (a0)+,d0
        move.w  TILE_CUR(a3),d1
        add.w   d0,TILE_CUR(a3)
        lsl.w   #4,d0
        lsl.w   #5,d1
        movea.l a1,a0
        site 0x1F6F6
        jsr     (0x10EC).l
        move.w  (a7)+,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        moveq   #0,d0
        lea     (PLANE_IMG).l,a0
3:      move.l  d0,(a0)+
        dbra    d7,3b
        lea     (0x0B0E2E).l,a0
        movea.l a4,a1
        site 0x1F718
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x1F720
        bsr.w   0x2086C
        movea.l a4,a0
        adda.l  4(a4),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #1,d6
        move.w  #12,d7
        ori.w   #0x4000,d5
        lea     (PLANE_IMG).l,a1
        site 0x1F74E
        jsr     (0x148E).l
        lea     (0x0B3788).l,a0
        movea.l a4,a1
        site 0x1F75C
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x1F764
        bsr.w   0x2086C
        ori.w   #0x2000,d5
        move.w  d5,-(a7)
        addi.w  #14,d5
        move.w  #16,d1
        move.w  #1,d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #15,d6
        move.w  #15,d7
        lea     (PLANE_IMG).l,a0
        site 0x1F794
        jsr     (0x14D0).l
        movea.l TRACK_PTR(a3),a0
        move.w  8(a0),d0
        move.w  d0,-(a7)
        lsr.w   #8,d0
        subi.w  #0x30,d0
        move.w  2(a7),d5
        add.w   d0,d5
        move.w  #1,d1
        moveq   #1,d2
        addq.w  #7,d6
        move.w  #15,d7
        lea     (PLANE_IMG).l,a0
        site 0x1F7C2
        jsr     (0x14D0).l
        move.w  (a7)+,d0
        andi.w  #0x00FF,d0
        subi.w  #0x30,d0
        move.w  (a7),d5
        add.w   d0,d5
        move.w  #1,d1
        move.w  #1,d2
        addq.w  #2,d6
        move.w  #15,d7
        lea     (PLANE_IMG).l,a0
        site 0x1F7EA
        jsr     (0x14D0).l
        move.w  (a7),d5
        addi.w  #10,d5
        move.w  #4,d1
        move.w  #1,d2
        move.w  #20,d6
        move.w  #17,d7
        lea     (PLANE_IMG).l,a0
        site 0x1F80C
        jsr     (0x14D0).l
        movea.l TRACK_PTR(a3),a0
        move.b  7(a0),d0
        andi.w  #0x00FF,d0
        move.w  (a7)+,d5
        add.w   d0,d5
        move.w  #1,d1
        move.w  #1,d2
        addq.w  #5,d6
        move.w  #17,d7
        lea     (PLANE_IMG).l,a0
        site 0x1F836
        jsr     (0x14D0).l
        lea     (0x0B38AA).l,a0
        movea.l a4,a1
        site 0x1F844
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x1F84C
        bsr.w   0x2086C
        movea.l a4,a0
        adda.l  4(a4),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #16,d6
        move.w  #19,d7
        ori.w   #0x6000,d5
        lea     (PLANE_IMG).l,a1
        site 0x1F87A
        jsr     (0x148E).l
        lea     (0x0B3B62).l,a0
        movea.l a4,a1
        site 0x1F888
        jsr     (0x4512).l
        movea.l TRACK_PTR(a3),a0
        move.b  10(a0),d0
        andi.w  #0x00FF,d0
        move.w  (a4),d1
        move.w  2(a4),d2
        movem.w d1-d2,-(a7)
        move.w  d1,d3
        mulu.w  d2,d3
        move.w  d3,d4
        mulu.w  d0,d4
        lsl.w   #5,d4
        movea.l a4,a0
        adda.l  8(a4),a0
        adda.w  d4,a0
        move.w  d3,d0
        lsl.w   #4,d0
        move.w  TILE_CUR(a3),d1
        move.w  d1,-(a7)
        add.w   d3,TILE_CUR(a3)
        lsl.w   #5,d1
        site 0x1F8C6
        jsr     (0x10EC).l
        move.w  (a7)+,d5
        movem.w (a7)+,d1-d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #18,d6
        move.w  #22,d7
        ori.w   #0x6000,d5
        lea     (PLANE_IMG).l,a0
        site 0x1F8F0
        jsr     (0x14D0).l
        lea     (PLANE_IMG).l,a0
        move.w  (PLANE_WORDS).l,d0
        move.w  #0xC000,d1
        site 0x1F906
        jsr     (0x10EC).l
        lea     (0x0B3F8C).l,a0
        movea.l a4,a1
        site 0x1F914
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x1F91C
        bsr.w   0x2086C
        ori.w   #0x2000,d5
        lea     (PLANE_IMG).l,a2
        site 0x1F92A
        jsr     (0x1C82).l
        movea.l TRACK_PTR(a3),a0
        move.l  12(a0),d6
        move.b  16(a0),d7
        move.w  #312,d1
        move.w  #0x0100,d2
        move.w  d5,d3
        move.w  #328,d4
        swap    d6
        move.w  d6,d0
        lsr.w   #8,d0
        cmpi.w  #0x20,d0
        beq.s   4f
        subi.w  #0x30,d0
        add.w   d0,d0
        add.w   d0,d3
        site 0x1F95E
        jsr     (0x1CE0).l
4:      move.w  d5,d3
        addq.w  #8,d4
        move.w  d6,d0
        andi.w  #0x00FF,d0
        subi.w  #0x30,d0
        add.w   d0,d0
        add.w   d0,d3
        site 0x1F976
        jsr     (0x1CE0).l
        move.w  d5,d3
        addq.w  #8,d4
        swap    d6
        move.w  d6,d0
        lsr.w   #8,d0
        subi.w  #0x30,d0
        add.w   d0,d0
        add.w   d0,d3
        site 0x1F98E
        jsr     (0x1CE0).l
        move.w  d5,d3
        addq.w  #8,d4
        move.w  d6,d0
        andi.w  #0x00FF,d0
        subi.w  #0x30,d0
        add.w   d0,d0
        add.w   d0,d3
        site 0x1F9A6
        jsr     (0x1CE0).l
        move.w  d5,d3
        move.w  #328,d1
        move.w  #0x0400,d2
        addi.w  #20,d3
        add.w   d7,d7
        add.w   d7,d3
        move.w  #337,d4
        site 0x1F9C2
        jsr     (0x1CE0).l
        lea     -0x476E(a3),a0
        site 0x1F9CC
        jsr     (0x1D1A).l
        lea     -0x476E(a3),a0
        move.w  d7,d0
        lsl.w   #2,d0
        move.w  #0xA800,d1
        site 0x1F9DE
        jsr     (0x10EC).l
        lea     (0x0B175C).l,a0
        lea     (0xFF6422).l,a1
        site 0x1F9F0
        jsr     (0x4512).l
        lea     (0xFF6422).l,a4
        movea.l a4,a0
        adda.l  4(a4),a0
        movea.l a4,a1
        adda.l  8(a4),a1
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  d1,d3
        mulu.w  d2,d3
        movea.l TRACK_PTR(a3),a2
        move.b  6(a2),d0
        andi.w  #0x00FF,d0
        move.w  d0,d4
        andi.w  #0xFFFC,d4
        move.w  d4,d5
        lsr.w   #2,d5
        add.w   d5,d4
        mulu.w  d3,d4
        add.w   d4,d4
        adda.w  d4,a0
        move.w  #10,d7
        mulu.w  (ROW_BYTES).l,d7
        subi.w  #0x3FE4,d7
        site 0x1FA3E
        bsr.w   0x1FB94
        move.w  d0,d4
        andi.w  #3,d4
        addq.w  #1,d4
        mulu.w  d3,d4
        add.w   d4,d4
        adda.w  d4,a0
        move.w  #12,d7
        mulu.w  (ROW_BYTES).l,d7
        subi.w  #0x3FE4,d7
        site 0x1FA5E
        bsr.w   0x1FB94
        lea     (0xFF9F5C).l,a0
        move.w  #63,d7
        moveq   #0,d0
5:      move.l  d0,(a0)+
        dbra    d7,5b
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(REG11).l
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        lea     (PLANE_IMG).l,a0
        move.w  #7,d7
6:      clr.l   (a0)+
        dbra    d7,6b
        lea     (PLANE_IMG).l,a0
        movea.l TRACK_PTR(a3),a1
        movea.l 112(a1),a1
        move.w  #7,d7
7:      move.l  (a1)+,(a0)+
        dbra    d7,7b
        lea     (0x01E6D6).l,a1
        lea     (PLANE_IMG).l,a0
        move.w  #5,d7
8:      move.w  (a1)+,(a0)+
        dbra    d7,8b
        movem.l a3,-(a7)
        move.w  #1,d1
        move.w  #15,d0
        lea     (PALETTE).l,a4
        lea     (0x01E576).l,a0
        lea     (PLANE_IMG).l,a1
        lea     (0x0B173C).l,a2
        lea     (0x01E6B6).l,a3
        lea     (0x01FC2C).l,a5
        site 0x1FB1C
        jsr     (0x17A6).l
        movea.l (a7)+,a3
track_keys:
        frame_wait
        site 0x1FB36
        bsr.w   0x1FC2C
        move.b  PAD1(a3),d0
        andi.w  #0x0080,d0
        beq.w   track_keys
        lea     (0x01FC2C).l,a5
        site 0x1FB4C
        jsr     (0x24FC4).l
        site 0x1FB52
        jsr     (0x15B2).l
        site 0x1FB58
        jsr     (0x14FC).l
        frame_wait
        move.w  #0x2700,sr
        move.w  #0x8B00,4(a6)
        move.w  #0x8B00,(REG11).l
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        rts
        site 0x1FB94
        jmp     (sb_piece).l

| ---------------------------------------------------------------- band step

        at 0x1FC2C
        lea     (0xFF9F5E).l,a0
        move.w  #63,d7
1:      subq.w  #2,(a0)+
        addq.l  #2,a0
        dbra    d7,1b
        lea     (0xFF9F5C).l,a0
        move.w  #128,d0
        move.w  #0xAC20,d1
        move.l  #0x00804000,d2
        site 0x1FC52
        jsr     (0x1272).l
        rts
        at 0x1FC5A
        jmp     (sb_background).l

| ---------------------------------------------------------------- set-up screen

        at 0x207F2
        jmp     (sb_pictures).l
        at 0x2086C
        jmp     (sb_p_tiles).l
        at 0x2088C
        jmp     (sb_o_tiles).l

        at 0x2147E
        move.w  #0x2700,sr
        site 0x21482
        jsr     (0x25184).l
        lea     (0xC00000).l,a6
        site 0x2148E
        bsr.w   0x1F508
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(REG12).l
        site 0x214B0
        jsr     (0x1372).l
        move.w  #0x4EF9,(VINT_OP).l
        move.l  #0x0213D8,(VINT_LONG).l
        move.w  #0x4EF9,(HINT_OP).l
        move.l  #0x021472,(HINT_LONG).l
        move.l  #0x40000000,4(a6)
        move.w  #15,d7
1:      move.l  #0,(a6)
        dbra    d7,1b
        move.w  #1,TILE_CUR(a3)
        lea     (PLANE_IMG).l,a4
        adda.w  (PLANE_BYTES).l,a4
        move.w  #1,d6
        site 0x21506
        bsr.w   0x207F2
        lea     (0x0BA3F4).l,a0
        movea.l a4,a1
        site 0x21512
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x2151A
        bsr.w   0x2086C
        move.w  #7,d6
        movea.l a4,a0
        adda.l  4(a4),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        tst.w   (TWO_PLAYER_L).l
        bne.s   1f
        move.w  #8,d7
        bra.s   2f
1:      move.w  #1,d7
2:      lea     (PLANE_IMG).l,a1
        movem.l d1-d7/a0-a1,-(a7)
        site 0x21556
        jsr     (0x148E).l
        movem.l (a7)+,d1-d7/a0-a1
        tst.w   TWO_PLAYER(a3)
        beq.s   3f
        ori.w   #0x4000,d5
        move.w  #15,d7
        site 0x2156E
        jsr     (0x148E).l
3:      lea     (PLANE_IMG).l,a0
        move.w  (PLANE_WORDS).l,d0
        move.w  #0xE000,d1
        site 0x21584
        jsr     (0x10EC).l
        move.w  (PLANE_BYTES).l,d7
        lsr.w   #2,d7
        subi.w  #1,d7
        lea     (PLANE_IMG).l,a0
        moveq   #0,d0
3:      move.l  d0,(a0)+
        dbra    d7,3b
        lea     (PLANE_IMG).l,a4
        adda.w  (PLANE_BYTES).l,a4
        lea     (0x0BA928).l,a0
        movea.l a4,a1
        site 0x215B8
        jsr     (0x4512).l
        movea.l a4,a0
        site 0x215C0
        bsr.w   0x2086C
        move.w  d5,-(a7)
        ori.w   #0x2000,d5
        move.w  #13,d6
        movea.l a4,a0
        adda.l  4(a4),a0
        move.w  (a4),d1
        move.w  2(a4),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  #8,d7
        tst.w   TWO_PLAYER(a3)
        beq.s   4f
        move.w  #1,d7
4:      lea     (PLANE_IMG).l,a1
        movem.l d1-d7/a0-a1,-(a7)
        site 0x215FE
        jsr     (0x148E).l
        movem.l (a7)+,d1-d7/a0-a1
        tst.w   TWO_PLAYER(a3)
        beq.s   5f
        addi.w  #0x4000,d5
        move.w  #15,d7
        site 0x21616
        jsr     (0x148E).l
5:      lea     (PLANE_IMG).l,a0
        move.w  (PLANE_WORDS).l,d0
        move.w  #0xC000,d1
        site 0x2162C
        jsr     (0x10EC).l
        lea     -0x5EB4(a3),a4
        move.w  (a7)+,(a4)
        moveq   #1,d0
        move.l  d0,42(a4)
        move.l  d0,152(a4)
        move.w  #3,46(a4)
        move.w  #12,156(a4)
        lea     (0x01E5F6).l,a0
        lea     48(a4),a1
        move.w  #15,d7
6:      move.w  (a0)+,d0
        lsr.w   #1,d0
        andi.w  #0x0EEE,d0
        move.w  d0,110(a1)
        move.w  d0,(a1)+
        dbra    d7,6b
        lea     (0x01E702).l,a0
        move.w  #15,d7
7:      move.w  (a0)+,d0
        lsr.w   #1,d0
        andi.w  #0x0EEE,d0
        move.w  d0,110(a1)
        move.w  d0,(a1)+
        dbra    d7,7b
        lea     0x264C(a4),a0
        site 0x2168E
        bsr.w   0x2184C
        lea     0x284C(a4),a0
        site 0x21696
        bsr.w   0x2184C
        lea     0x285A(a4),a0
        move.w  #47,d7
        moveq   #0,d0
1:      move.l  d0,(a0)+
        dbra    d7,1b
        lea     0x2A4C(a4),a0
        site 0x216AE
        bsr.w   0x2184C
        lea     0x2B3A(a4),a0
        move.w  #47,d7
        moveq   #0,d0
2:      move.l  d0,(a0)+
        dbra    d7,2b
        lea     0x2C4C(a4),a0
        site 0x216C6
        bsr.w   0x2184C
        move.w  #127,d7
        moveq   #0,d0
3:      move.l  d0,(a0)+
        dbra    d7,3b
        lea     (0x0B87D0).l,a0
        lea     0x2E4C(a4),a1
        site 0x216E0
        jsr     (0x4512).l
        lea     (0x0B8D38).l,a0
        site 0x216EC
        jsr     (0x4512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   4f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        site 0x21708
        illegal
4:      lea     0x2E4C(a4),a0
        site 0x2170E
        bsr.w   0x2088C
        move.w  d5,-(a7)
        clr.w   2(a4)
        clr.w   112(a4)
        clr.w   4(a4)
        clr.w   114(a4)
        clr.w   6(a4)
        clr.w   116(a4)
        clr.w   30(a4)
        clr.w   140(a4)
        clr.w   8(a4)
        clr.w   118(a4)
        move.w  #6,34(a4)
        move.w  #4,36(a4)
        move.w  #6,144(a4)
        move.w  #4,146(a4)
        site 0x21754
        bsr.w   0x21930
        site 0x21758
        bsr.w   0x21E6E
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        tst.w   TWO_PLAYER(a3)
        beq.s   5f
        move.w  #0x2300,sr
5:      movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #3,d0
        lea     (PALETTE).l,a4
        lea     (0x01E5F6).l,a0
        lea     (0x01E702).l,a1
        tst.w   TWO_PLAYER(a3)
        beq.s   6f
        ori.w   #0x000C,d0
        movea.l a0,a2
        movea.l a1,a3
6:
        site 0x217BE
        jsr     (0x1680).l
        movem.l (a7)+,a0-a4
        move.w  (a7)+,d5
setup_frame:
        frame_wait
        move.l  a4,-(a7)
        clr.w   d0
        move.b  PAD1(a3),d0
        lea     2(a4),a4
        site 0x217E8
        bsr.w   0x219B6
        movea.l (a7)+,a4
        tst.w   TWO_PLAYER(a3)
        beq.s   7f
        move.l  a4,-(a7)
        move.w  d0,-(a7)
        clr.w   d0
        move.b  PAD2(a3),d0
        lea     112(a4),a4
        site 0x21802
        bsr.w   0x219B6
        move.w  (a7)+,d1
        and.w   d1,d0
        movea.l (a7)+,a4
7:      move.w  d0,-(a7)
        site 0x2180E
        bsr.w   0x21E6E
        move.w  (a7)+,d0
        tst.w   d0
        beq.w   setup_frame
        site 0x2181A
        bsr.w   0x21860
        site 0x2181E
        jsr     (0x14FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x2700,sr
        rts
        site 0x2184C
        movea.l a0,a1
        move.w  #255,d7
        move.w  #0x01F7,d0
1:      move.w  d0,(a1)+
        subq.w  #1,d0
        dbra    d7,1b
        rts

        at 0x21860
        jmp     (sb_words_out).l
        at 0x21930
        jmp     (sb_words_in).l

        at 0x219B6
        move.w  (a4),d1
        lsl.w   #2,d1
        movea.l handler_table(pc,d1.w),a0
        move.w  2(a4),d1
        lsl.w   #2,d1
        movea.l 0(a0,d1.w),a0
        jmp     (a0)
        site 0x219CA
handler_table:
        .space  16

        at 0x21E6E
        lea     0x2366(a4),a2
        site 0x21E72
        jsr     (0x1C82).l
        move.w  #7,d6
        move.w  #9,d7
        tst.w   TWO_PLAYER(a3)
        beq.s   1f
        move.w  #2,d7
1:      lsl.w   #3,d6
        addi.w  #128,d6
        lsl.w   #3,d7
        addi.w  #128,d7
        lea     2(a4),a1
        move.w  d5,-(a7)
        site 0x21E9C
        bsr.w   0x21EEA
        move.w  (a7)+,d5
        tst.w   TWO_PLAYER(a3)
        beq.s   2f
        move.w  #16,d7
        lsl.w   #3,d7
        addi.w  #128,d7
        lea     112(a4),a1
        move.w  d5,-(a7)
        addi.w  #0x4000,d5
        site 0x21EBC
        bsr.w   0x21EEA
        move.w  (a7)+,d5
2:      lea     222(a4),a0
        site 0x21EC6
        jsr     (0x1D1A).l
        lea     222(a4),a0
        move.w  d7,d0
        bne.s   3f
        rts
3:      lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        site 0x21EE2
        jsr     (0x1272).l
        rts

        site 0x21EEA
        move.l  a4,-(a7)
        movem.w d5-d7,-(a7)
        move.w  (a1),d0
        move.w  d0,d1
        lsl.w   #2,d1
        movea.l draw_table(pc,d1.w),a0
        site 0x21EFA
        jsr     (a0)
        movem.w (a7)+,d5-d7
        movea.l (a7)+,a4
        rts
        site 0x21F04
        .space  0x28, 0xFF
        site 0x21F2C
draw_table:
        .space  16

        at 0x24FC4
        rts
        at 0x25184
        jmp     (sb_music).l

| ---------------------------------------------------------------- doubles

| Object handler: D0.w := the word at HANDLER_ANSWER (player 2's object:
| HANDLER_ANSWER2).
        at 0x30100
        cmpa.l  #0xFF25C4,a4
        beq.s   1f
        move.w  (HANDLER_ANSWER).l,d0
        rts
1:      move.w  (HANDLER_ANSWER2).l,d0
        rts

| Draw routine: logs $0200 and D5-D7 (words), A1, A4; then spoils D5-D7, A4.
        at 0x30200
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.w  #0x0200,(a5)+
        movem.w d5-d7,(a5)
        lea     6(a5),a5
        move.l  a1,(a5)+
        move.l  a4,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
        move.l  #0x11117FFF,d5
        move.l  #0x22228001,d6
        moveq   #-1,d7
        lea     (0xFF0000).l,a4
        rts

        at 0x31000
        .word   0
