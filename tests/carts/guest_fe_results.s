| Reference listings of the post-race results scene's routines, each at its
| guest address: the scene ($020A62), its result block ($020D36), picture
| panel ($020DF8) and exit ($020E3A). `site` pins each call site and branch
| target at the address the routine is known by.
|
| The routines they call are stand-ins that append a record to the call log
| at CALL_LOG (its write pointer at CALL_LOG_PTR, set by the fixture): the
| callee's address word, then D0.w, D1.w, D2.l, A0.l. The tile loaders hand
| out tiles from vram_tile_cursor, the text and object stand-ins count their
| sprites in the list at A2, and the sprite table stand-in returns that
| count; the immediate DMA really sends its words. The ROM tables and texts
| the block reads are written by the fixture (the caption has a default).

        .equ TWO_PLAYER, -0x6B6A        | $FF189E as d16(A3), A3 = $FF8408
        .equ PAD1,       -0x685F        | $FF1BA9
        .equ TILE_CUR,   -0x6110        | $FF22F8
        .equ TRACK_PTR,  -0x5FEC        | $FF241C
        .equ NAME_P1,    -0x6D88        | $FF1680
        .equ RECORD_P1,  -0x6B3E        | $FF18CA
        .equ REG1,       0xFF0108
        .equ PALETTE,    0xFF0146
        .equ VBLANK,     0xFF01C6
        .equ ROW_BYTES,  0xFF01CE
        .equ ROWS,       0xFF01D0
        .equ PLANE_BYTES, 0xFF01D2
        .equ PLANE_WORDS, 0xFF01D4
        .equ TEXT_CURSOR, 0xFF01D8
        .equ TEXT_DEST,  0xFF01E0
        .equ TEXT_STEP,  0xFF01E4
        .equ TILE_CUR_L, 0xFF22F8
        .equ WORK,       0xFF9F3C       | decomp_buffer
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004
        | offsets in decomp_buffer
        .equ TEXT_REC,   34
        .equ SPRITES,    42
        .equ SPRITE_LIST, 0x2B2
        .equ PLANE_IMG,  0x598
        .equ UNPACK,     0x2598
        | PlayerRecord fields
        .equ PLACE,      210
        .equ AWARD,      698

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RESULTS SCENE TEST CARTRIDGE"

        .include "fe_listing_macros.inc"
        .include "fe_scene_steps.inc"

reset:  bra.s   reset

| object_origin: D6 := D2 x 8, D7 := D1 x 8 (the text cell as pixels), then
| D0 := 0 by MOVE.L #0,D0, whose words are written out (the assembler would
| shorten the instruction to MOVEQ).
.macro object_origin
        move.w  d2,d6
        lsl.w   #3,d6
        move.w  d1,d7
        lsl.w   #3,d7
        .word   0x203C, 0x0000, 0x0000
.endm

| ---------------------------------------------------------------- stand-ins

| Each stand-in address jumps to its body in the stand-in area at $60000.
        at 0x10EC
        jmp     (sb_10ec).l
        at 0x12E8
        jmp     (sb_12e8).l
        at 0x148E
        jmp     (sb_148e).l
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x1864
        jmp     (sb_1864).l
        at 0x189A
        jmp     (sb_189a).l
        at 0x1B1C
        jmp     (sb_1b1c).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1D1A
        jmp     (sb_1d1a).l
        at 0x4512
        jmp     (sb_4512).l
        at 0x1F434
        jmp     (sb_1f434).l
        at 0x1F508
        jmp     (sb_1f508).l
        at 0x206AE
        jmp     (sb_206ae).l
        at 0x2086C
        jmp     (sb_2086c).l
        at 0x2088C
        jmp     (sb_2088c).l

| ---------------------------------------------------------------- the scene

        at 0x20A62
        movea.l TRACK_PTR(a3),a0
        btst    #1,3(a0)
        bne.w   0x20E94
        | display set-up, default handler pair
        move.w  #0x2700,sr
        movea.l #0xC00000,a6
        site 0x20A7A
        bsr.w   0x1F508
        site 0x20A7E
        jsr     (0x251A0).l
        display_off
        site 0x20A94
        jsr     (0x12E8).l
        handlers 0x1E722, 0x1E762
        clr.w   TILE_CUR(a3)
        lea     (WORK).l,a4
        move.l  a4,-(a7)
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        site 0x20AD2
        bsr.w   0x1F434
        | the plane A image cleared, a long at a time
        movea.l (a7),a0
        lea     PLANE_IMG(a0),a0
        move.w  (PLANE_WORDS).l,d7
        lsr.w   #1,d7
        subq.w  #1,d7
        clr.l   d0
1:      move.l  d0,(a0)+
        dbra    d7,1b
        | the picture panels, palette line 1
        tst.w   TWO_PLAYER(a3)
        bne.s   l_two_panels
        lea     (0xB7AE2).l,a0
        move.w  #9,d6
        move.w  #6,d7
        site 0x20B02
        bsr.w   l_20df8
        lea     (0xB82C6).l,a0
        move.w  #6,d6
        move.w  #15,d7
        site 0x20B14
        bsr.w   l_20df8
        bra.s   l_font
l_two_panels:
        lea     (0xB7312).l,a0
        move.w  #9,d6
        move.w  #3,d7
        site 0x20B28
        bsr.w   l_20df8
        lea     (0xB7AE2).l,a0
        move.w  #9,d6
        move.w  #11,d7
        site 0x20B3A
        bsr.w   l_20df8
        lea     (0xB82C6).l,a0
        move.w  #6,d6
        move.w  #20,d7
        site 0x20B4C
        bsr.w   l_20df8
        | the font, its text record to text_cursor (palette line 2), sprite
        | text into the scene's SpriteWorkList
l_font: lea     (0xB6E4E).l,a0
        lea     UNPACK(a4),a1
        site 0x20B5A
        jsr     (0x4512).l
        lea     UNPACK(a4),a0
        site 0x20B64
        bsr.w   0x2086C
        move.w  d5,d0
        lea     UNPACK(a4),a0
        move.w  (a0),d1
        move.w  2(a0),d2
        lea     TEXT_REC(a4),a1
        site 0x20B78
        jsr     (0x1B1C).l
        move.l  TEXT_REC(a4),(TEXT_CURSOR).l
        move.l  TEXT_REC+4(a4),(TEXT_CURSOR+4).l
        ori.w   #0x4000,(TEXT_CURSOR).l
        lea     SPRITE_LIST(a4),a2
        move.l  a2,(TEXT_DEST).l
        ori.b   #0x80,(TEXT_DEST).l
        move.w  (ROW_BYTES).l,(TEXT_STEP).l
        site 0x20BB2
        jsr     (0x1C82).l
        | the result blocks; D1 := the caption's or object's row, D2 := its
        | column
        tst.w   TWO_PLAYER(a3)
        bne.s   l_two_blocks
        lea     NAME_P1(a3),a0
        lea     RECORD_P1(a3),a1
        move.w  #9,d5
        move.w  #6,d6
        site 0x20BCE
        bsr.w   l_20d36
        move.w  #7,d2
        move.w  #16,d1
        cmpi.w  #10,d0
        bgt.s   l_object
        moveq   #11,d2
        moveq   #16,d1
        bra.w   l_caption
l_two_blocks:
        lea     (0xFF1680).l,a0
        lea     (0xFF18CA).l,a1
        move.w  #9,d5
        move.w  #3,d6
        site 0x20BFC
        bsr.w   l_20d36
        move.w  d0,-(a7)
        lea     (0xFF1674).l,a0
        lea     (0xFF1D22).l,a1
        moveq   #9,d5
        moveq   #11,d6
        site 0x20C12
        bsr.w   l_20d36
        move.w  (a7)+,d3
        move.w  #11,d2
        move.w  #21,d1
        cmpi.w  #10,d0
        ble.s   l_caption
        cmpi.w  #10,d3
        ble.s   l_caption
        move.w  #7,d2
        move.w  #21,d1
        | display object 0 at the text cell as pixels, palette line 2;
        | outcome $00FF
l_object:
        movem.w d1-d2,-(a7)
        lea     (0xB71CE).l,a0
        lea     UNPACK(a4),a1
        move.l  a2,-(a7)
        site 0x20C44
        jsr     (0x4512).l
        movea.l (a7)+,a2
        lea     UNPACK(a4),a0
        site 0x20C50
        bsr.w   0x2088C
        addi.w  #0x4000,d5
        movem.w (a7)+,d1-d2
        object_origin
        movea.l a4,a0
        adda.l  #UNPACK,a0
        site 0x20C72
        bsr.w   0x206AE
        clr.w   d0
        move.b  #0xFF,d0
        bra.s   l_outcome
l_caption:
        lea     l_caption_text(pc),a0
        site 0x20C82
        jsr     (0x1864).l
        move.w  #0,d0
l_outcome:
        move.w  d0,-(a7)
        | the sprite table and the plane image to VRAM
        lea     SPRITES(a4),a0
        site 0x20C92
        jsr     (0x1D1A).l
        lea     SPRITES(a4),a0
        move.w  d7,d0
        lsl.w   #2,d0
        move.w  #0xA800,d1
        site 0x20CA4
        jsr     (0x10EC).l
        lea     PLANE_IMG(a4),a0
        move.w  (PLANE_WORDS).l,d0
        move.w  #0xC000,d1
        site 0x20CB8
        jsr     (0x10EC).l
        | only the outcome word stays on the stack
        move.w  (a7)+,d0
        movea.l (a7)+,a4
        move.w  d0,-(a7)
        | fade-in of palette lines 0-2; line 3 stays black
        clr.w   (VBLANK).l
        move.w  #0x2500,sr
        frame_wait
        display_on
        move.w  #1,d1
        move.w  #7,d0
        lea     (PALETTE).l,a4
        lea     (0x1E5D6).l,a0
        lea     (0x1E5B6).l,a1
        lea     (0x1E696).l,a2
        site 0x20D10
        jsr     (0x1680).l
        | Start on pad 1, seen after a frame
l_wait: frame_wait
        move.b  PAD1(a3),d0
        andi.b  #0x80,d0
        beq.s   l_wait
        bra.w   l_20e3a

| ---------------------------------------------------------------- result block

| One player's result block: A0 = name, A1 = PlayerRecord, D5.w = left
| column, D6.w = top row; D0.w = the place.
        site 0x20D36
l_20d36:
        move.w  PLACE(a1),d0
        move.w  d0,-(a7)
        subq.w  #1,d0
        add.w   d0,d0
        move.l  a0,-(a7)
        lea     (0x23098).l,a0
        adda.w  d0,a0
        move.w  (a0),d3
        movea.l (a7)+,a0
        move.w  d3,-(a7)
        bne.s   1f
        addq.w  #1,d6
        | line 1: the name (12 characters) and the place label (4)
1:      move.w  d5,d2
        addq.w  #2,d2
        move.w  d6,d1
        addq.w  #1,d1
        move.w  #12,d7
        site 0x20D60
        jsr     (0x189A).l
        move.w  2(a7),d3
        move.w  #4,d7
        subq.w  #1,d3
        mulu    d7,d3
        lea     (0x230F2).l,a0
        adda.w  d3,a0
        move.w  d5,d2
        addi.w  #16,d2
        site 0x20D80
        jsr     (0x189A).l
        move.w  (a7)+,d3
        beq.w   2f
        | line 2: the row text (2 characters) and the text after it
        move.w  (a7),d3
        move.w  #2,d7
        subq.w  #1,d3
        mulu    d7,d3
        lea     (0x230C6).l,a0
        adda.w  d3,a0
        move.w  d6,d1
        addq.w  #4,d1
        move.w  d5,d2
        addq.w  #2,d2
        site 0x20DA6
        jsr     (0x189A).l
        lea     (0x23232).l,a0
        cmpi.w  #6,(a7)
        bne.s   1f
        lea     (0x2323A).l,a0
1:      site 0x20DBE
        jsr     (0x1864).l
        | the award: its word added to the player's (16 bits), its text
        move.w  (a7),d3
        subq.w  #1,d3
        move.w  d3,d0
        add.w   d0,d0
        lea     (0x23270).l,a0
        move.w  0(a0,d0.w),d0
        add.w   d0,AWARD(a1)
        move.w  #6,d7
        mulu    d7,d3
        lea     (0x2327C).l,a0
        adda.w  d3,a0
        move.w  d5,d2
        addi.w  #14,d2
        site 0x20DEE
        jsr     (0x189A).l
2:      move.w  (a7)+,d0
        rts

| ---------------------------------------------------------------- picture panel

| The packed picture at A0 as a panel at cell (D6.w, D7.w) of the plane
| image, palette line 1; ends in the map placer, whose RTS returns.
        site 0x20DF8
l_20df8:
        movem.w d6-d7,-(a7)
        lea     UNPACK(a4),a1
        site 0x20E00
        jsr     (0x4512).l
        lea     UNPACK(a4),a0
        site 0x20E0A
        bsr.w   0x2086C
        lea     UNPACK(a4),a0
        move.w  (a0),d1
        move.w  2(a0),d2
        adda.l  4(a0),a0
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        movem.w (a7)+,d6-d7
        ori.w   #0x2000,d5
        lea     PLANE_IMG(a4),a1
        jmp     (0x148E).l

| ---------------------------------------------------------------- exit

| Entered by a jump with the outcome word over the return address: 0 goes
| on to the standings, anything else returns.
        site 0x20E3A
l_20e3a:
        jsr     (0x14FC).l
        frame_wait
        move.w  #0x2700,sr
        display_off
        handlers 0x1E722, 0x1E762
        site 0x20E8A
        bsr.w   0x1F508
        move.w  (a7)+,d0
        beq.s   0x20E94
        rts

        at 0x20E94
        jmp     (sb_20e94).l

| The caption's default text.
        at 0x2325C
l_caption_text:
        .asciz  "WELL DONE"

        at 0x251A0
        jmp     (sb_251a0).l

| ---------------------------------------------------------------- stand-in bodies

        at 0x60000
        .include "standin_dma_10ec.inc"
sb_12e8:
        log_call 0x12E8
        rts
sb_148e:
        log_call 0x148E
        rts
sb_14fc:
        log_call 0x14FC
        rts
sb_1680:
        log_call 0x1680
        rts
| Text: one sprite per character counted in the list at A2.
sb_1864:
        log_call 0x1864
        addq.b  #1,2(a2)
        rts
sb_189a:
        log_call 0x189A
        add.b   d7,2(a2)
        rts
| The text record {D0, D1, D2, 6 cells per glyph} at A1.
sb_1b1c:
        log_call 0x1B1C
        move.w  d0,(a1)
        move.w  d1,2(a1)
        move.w  d2,4(a1)
        move.w  #6,6(a1)
        rts
| The list at A2 emptied.
sb_1c82:
        log_call 0x1C82
        clr.b   2(a2)
        rts
| The sprite table image at A0: D7 := the count of the list beside it.
sb_1d1a:
        log_call 0x1D1A
        moveq   #0,d7
        move.b  SPRITE_LIST-SPRITES+2(a0),d7
        move.w  d7,(a0)
        rts
sb_4512:
        log_call 0x4512
        rts
sb_1f434:
        log_call 0xF434
        rts
sb_1f508:
        log_call 0xF508
        rts
sb_206ae:
        log_call 0x06AE
        addq.b  #1,2(a2)
        rts
| The tile loaders: D5 := vram_tile_cursor, which moves on by 16 (by 32 for
| an object block).
sb_2086c:
        log_call 0x086C
        move.w  (TILE_CUR_L).l,d5
        addi.w  #16,(TILE_CUR_L).l
        rts
sb_2088c:
        log_call 0x088C
        move.w  (TILE_CUR_L).l,d5
        addi.w  #32,(TILE_CUR_L).l
        rts
| The standings scene: returns D0.b = 0.
sb_20e94:
        log_call 0x0E94
        clr.b   d0
        rts
sb_251a0:
        log_call 0x51A0
        rts
