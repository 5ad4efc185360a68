| Reference listings of the race sprite list: the object sprite builders
| ($009AF2, $009CF0, $009DEA, $009ED2), the actor sprite part ($00B6F0), the
| list finish ($00B85E), the dashboard sprite entries ($00F37E, $00F49C,
| $00F4EC) and the view tile window's routines (window sprite entries
| $00A796 and $00AC4C, tile buffer clear $00A8E8, composers $00A9EA and
| $00ACF2 with their selector $00ABA2, descriptor-list fill $00AEA6, $00AEC0,
| $00AEC2 and its block writer $00AF58), each at its guest address. The
| builders' code runs around their ROM tables (a few vertical words, then the
| placement entries), which are left to the fixtures, as are the extent table
| at $00B6B0, the mode entries' table at $00ABB0 and the composers' and the
| fill's ROM tables.

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ LINE_WORD,  0xFF1836
        .equ BASE_WORD,  0xFF17DA
        .equ SPRITE_WORD, 0xFF17E8
        .equ DRAW_ORIGIN, 0xFF17EC
        .equ DMA_REQ,    0xFF22C6
        .equ LIST_INDEX, 0xFF22D8
        .equ LIST_FLOOR, 0xFF22DE
        .equ DRAWN,      0xFF22E8
        .equ FRAME_CODE, 0xFF22FE
        .equ LIST_PTR,   0xFF2316
        .equ SCAN_PTR,   0xFF231A
        .equ WINDOW_MARK, 0xFF234A
        .equ PRIORITY,   0xFF234E
        .equ FRAME_COUNT, 0xFF23B4
        .equ CLIP_RIGHT, 0xFF23E0
        .equ CLIP_LEFT,  0xFF23E2
        .equ CLIP_TOP,   0xFF23E6
        .equ MARK_P1,    0xFF23FA
        .equ MARK_P2,    0xFF23FC
        .equ TILESET,    0xFF2419
        .equ STEP_WORD,  0xFF244E
        .equ SPRITE_Y,   0xFF2452
        .equ P1_VIEW,    0xFF1B9C
        .equ P2_VIEW,    0xFF1FF4
        .equ TILE_SELECT, 0xFF1878
        .equ COLUMN_BIAS, 0xFF187A
        .equ DIRTY_P1,   0xFF2348
        .equ DIRTY_P2,   0xFF2349
        .equ P1_PATTERNS, 0xFF1BA0

        .equ OBJ_WORD,   0xFF1800
        .equ OBJ_PARAM,  0xFF1802
        .equ OBJ_CURSOR, 0xFF1808
        .equ OBJ_ARG,    0xFF187E
        .equ OBJ_TABLE,  0xFF2222
        .equ KIND,       0xFF187C
        .equ REQ_MODE,   0xFF242A
        .equ REQ_WORDS,  0xFF17F0
        .equ OBJECTS,    0xFF2736
        .equ PART_TABLE, 0xFF2B36
        .equ DRAW_REQ,   0xFF22EE
        .equ SPLIT_LINE, 0xFF23BC
        .equ TRACK_PTR,  0xFF241C
        .equ DESC_PTR,   0xFF16A6
        .equ EVENT_WORD, 0xFF17C2
        .equ EVENT_ARG,  0xFF1806
        .equ EVENT_POS,  0xFF180E
        .equ EVENT_FRAC, 0xFF1810
        .equ EVENT_COPY, 0xFF1892
        .equ EVENT_TABLE, 0xFF2226
        .equ WINDOW_DMA, 0xFF233C
        .equ WINDOW_DMA_P2, 0xFF2342
        .equ PATTERN_REQ, 0xFF2350
        .equ PATTERN_REQ_P2, 0xFF235C
        .equ LAST_CODE,  0xFF2380
        .equ LAST_CODE_P2, 0xFF2382
        .equ START_STATE, 0xFF23C1
        .equ D1_WORD,    0xFF17E6
        .equ BLOCK_DMA,  0xFF23A6
        .equ BLOCK_DMA_P2, 0xFF23AC
        .equ WINDOW_MARK_P2, 0xFF234C
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ RECORD,     0xFFF000
        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST SPRITES TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

| The DMA source registers of the tile block in \r (already the block
| address) into \q and \r, stored at A0: $95ss $96ss, then $97ss.
.macro dma_step r, q
        lsr.l   #1,\r
        move.w  #0x9500,\q
        move.b  \r,\q
        swap    \q
        lsr.l   #8,\r
        move.w  #0x9600,\q
        move.b  \r,\q
        lsr.l   #8,\r
        andi.w  #0x007F,\r
        ori.w   #0x9700,\r
        move.l  \q,(a0)+
        move.w  \r,(a0)+
.endm

| One SpriteEntry written downward below A2: horizontal (table word + D6),
| attributes (table word + D7), size D4, vertical D5.
.macro push_entry
        move.w  (a1)+,-(a2)
        add.w   d6,(a2)
        move.w  (a1)+,-(a2)
        add.w   d7,(a2)
        move.w  d4,-(a2)
        move.w  d5,-(a2)
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- default object builder

        at 0x9AF2
        subq.w  #2,d0
        move.w  d0,d2
        bpl.s   1f
        neg.w   d0
1:      lea     0x0EC03A,a1
        tst.w   186(a4)
        bne.s   2f
        tst.w   (BASE_WORD-RAM)(a3)
        beq.s   af_phase_dist
        rts
2:      move.w  (FRAME_COUNT-RAM)(a3),d5
        andi.w  #3,d5
        bne.s   3f
        move.w  #2,d5
3:      tst.w   (BASE_WORD-RAM)(a3)
        bne.s   af_alt
        lsl.w   #8,d5
        move.w  d5,d4
        lsl.w   #3,d5
        add.w   d5,d4
        adda.w  d4,a1
        bra.s   af_phase_dist
af_alt: lea     0x0EE43A,a1
        subq.w  #1,d5
        move.w  d5,d1
        clr.w   d0
        bra.s   af_phase
af_phase_dist:
        ror.w   #7,d0
        move.w  d0,d1
        ror.w   #1,d1
        add.w   d1,d0
        move.w  d6,d1
af_phase:
        lsl.w   #6,d1
        move.w  d1,d6
        add.w   d1,d1
        add.w   d6,d1
        add.w   d1,d0
        adda.w  d0,a1
        move.l  a1,d1
        dma_step d1, d0
        move.w  #0x0800,d4
        move.w  #0xFFF8,d5
        add.w   (DRAW_ORIGIN-RAM)(a3),d5
        tst.w   (BASE_WORD-RAM)(a3)
        bne.s   4f
        add.w   (SPRITE_Y-RAM)(a3),d5
        bra.s   af_place
4:      move.w  (FRAME_CODE-RAM)(a3),d0
        cmpi.w  #0x1F,d0
        bcs.s   5f
        subi.w  #0x20,d0
5:      add.w   d0,d0
        add.w   af_vtable(pc,d0.w),d5
        bra.s   af_place
        at 0x9BA2
af_vtable:
        at 0x9BAE
af_place:
        move.w  (SPRITE_WORD-RAM)(a3),d6
        addi.w  #0x100,d6
        lea     af_place_mid(pc),a1
        tst.w   d2
        beq.s   6f
        lea     af_place_left(pc),a1
        bmi.s   6f
        lea     af_place_right(pc),a1
6:      movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #2,d0
        ble.s   7f
        move.w  d0,(LIST_INDEX-RAM)(a3)
        lsl.w   #3,d1
        adda.w  d1,a2
        push_entry
        push_entry
7:      rts
        at 0x9BFA
af_place_left:
        at 0x9C02
af_place_mid:
        at 0x9C0A
af_place_right:

| ---------------------------------------------------------------- odd-frame builder, one or two entries

        at 0x9CF0
        move.w  (FRAME_COUNT-RAM)(a3),d5
        lsr.w   #1,d5
        bcs.s   1f
cf_fail: sf     d0
        rts
1:      andi.w  #3,d5
        bne.s   2f
        move.w  #2,d5
2:      subq.w  #1,d5
        lsl.w   #7,d5
        lea     0x0EBA3A,a1
        adda.w  d5,a1
        move.l  a1,d5
        dma_step d5, d4
        move.w  #0x0500,d4
        move.w  #0xFFF0,d5
        add.w   (DRAW_ORIGIN-RAM)(a3),d5
        add.w   (SPRITE_Y-RAM)(a3),d5
        move.w  (SPRITE_WORD-RAM)(a3),d6
        addi.w  #0x100,d6
        lsl.w   #3,d0
        lea     cf_table(pc,d0.w),a1
        tst.w   190(a4)
        beq.s   cf_one
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #2,d0
        ble.s   cf_fail
        move.w  d0,(LIST_INDEX-RAM)(a3)
        lsl.w   #3,d1
        adda.w  d1,a2
        push_entry
        push_entry
        st      d0
        rts
        at 0x9D8E
cf_table:
        at 0x9DB6
cf_one: movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #1,d0
        ble.s   3f
        move.w  d0,(LIST_INDEX-RAM)(a3)
        lsl.w   #3,d1
        adda.w  d1,a2
        btst    #0,748(a4)
        bne.s   4f
        addq.w  #4,a1
4:      push_entry
        st      d0
        rts
3:      sf      d0
        rts

| ---------------------------------------------------------------- odd-frame builder, entries by +750

        at 0x9DEA
        move.w  (FRAME_COUNT-RAM)(a3),d5
        lsr.w   #1,d5
        bcs.s   1f
de_fail: sf     d0
        rts
1:      lsr.w   #1,d5
        andi.w  #3,d5
        bne.s   2f
        move.w  #2,d5
2:      subq.w  #1,d5
        lsl.w   #7,d5
        lea     0x0EBBBA,a1
        tst.b   (TILESET-RAM)(a3)
        beq.s   3f
        lea     0x0EBD3A,a1
3:      adda.w  d5,a1
        move.l  a1,d5
        dma_step d5, d4
        move.w  #0x0500,d4
        move.w  #0xFFF0,d5
        add.w   (DRAW_ORIGIN-RAM)(a3),d5
        add.w   (SPRITE_Y-RAM)(a3),d5
        move.w  (SPRITE_WORD-RAM)(a3),d6
        addi.w  #0x100,d6
        lsl.w   #3,d0
        lea     de_table(pc,d0.w),a1
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #1,d0
        ble.s   de_fail
        lsl.w   #3,d1
        adda.w  d1,a2
        move.w  750(a4),d2
        btst    #1,d2
        beq.s   4f
        move.w  (a1),-(a2)
        add.w   d6,(a2)
        move.w  2(a1),-(a2)
        add.w   d7,(a2)
        move.w  d4,-(a2)
        move.w  d5,-(a2)
        move.w  d0,(LIST_INDEX-RAM)(a3)
        subq.w  #1,d0
        ble.s   5f
4:      btst    #0,d2
        beq.s   5f
        addq.w  #4,a1
        push_entry
        move.w  d0,(LIST_INDEX-RAM)(a3)
5:      st      d0
        rts
        at 0x9EAA
de_table:

| ---------------------------------------------------------------- odd-frame builder, two entries

        at 0x9ED2
        move.w  (FRAME_COUNT-RAM)(a3),d5
        lsr.w   #1,d5
        bcc.s   ed_fail
        lsr.w   #1,d5
        andi.w  #1,d5
        addq.w  #1,d5
        lsl.w   #7,d5
        lea     0x0EBA3A,a1
        adda.w  d5,a1
        move.l  a1,d5
        dma_step d5, d4
        move.w  #0xFFEC,d5
        add.w   (DRAW_ORIGIN-RAM)(a3),d5
        tst.w   (BASE_WORD-RAM)(a3)
        bne.s   1f
        add.w   (SPRITE_Y-RAM)(a3),d5
        bra.s   ed_place
1:      move.w  (FRAME_CODE-RAM)(a3),d4
        cmpi.w  #0x1F,d4
        bcs.s   2f
        subi.w  #0x20,d4
2:      add.w   d4,d4
        add.w   ed_vtable(pc,d4.w),d5
        bra.s   ed_place
        at 0x9F3A
ed_vtable:
        at 0x9F46
ed_fail: sf     d0
        rts
ed_place:
        move.w  (SPRITE_WORD-RAM)(a3),d6
        addi.w  #0x100,d6
        move.w  #0x0500,d4
        lsl.w   #3,d0
        lea     ed_table(pc,d0.w),a1
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  d0,d1
        subq.w  #2,d0
        ble.s   ed_fail
        move.w  d0,(LIST_INDEX-RAM)(a3)
        lsl.w   #3,d1
        adda.w  d1,a2
        push_entry
        push_entry
        st      d0
        rts
        at 0x9F8E
ed_table:

| ---------------------------------------------------------------- object passes and actor requests

| The next instruction's guest address, reached by the code before it.
.macro expect addr
        .org \addr
.endm

        at 0xA41C
object_lookup:
        move.w  d1,d7
        andi.w  #0x00FF,d7
        lea     (OBJECTS-RAM)(a3),a0
        lsl.w   #4,d7
        lea     0(a0,d7.w),a0
        move.b  (a0),d1
        move.w  2(a0),d4
        move.w  #2,d5
        move.w  #5,d7
        rts

| An object pass requesting through \request.
.macro object_pass request
        clr.w   d4
        move.w  #5,d5
        move.w  #4,d7
        move.w  (OBJ_WORD-RAM)(a3),d1
        move.w  d1,d2
        andi.w  #0xFF00,d2
        lsr.w   #8,d2
        move.w  d2,(KIND-RAM)(a3)
        cmpi.w  #0x81,d2
        bne.s   1f
        bsr.w   object_lookup
1:      cmpi.w  #0x86,d2
        bne.s   2f
        bsr.w   object_lookup
2:      move.w  d5,(REQ_MODE-RAM)(a3)
        move.w  d1,(OBJ_PARAM-RAM)(a3)
        ext.w   d1
        asl.w   d7,d1
        move.w  (OBJ_CURSOR-RAM)(a3),d0
        movea.l (OBJ_TABLE-RAM)(a3),a0
        move.w  d0,d6
        add.w   d6,d6
        move.w  0(a0,d6.w),d7
        bmi.s   3f
        move.w  (OBJ_ARG-RAM)(a3),d2
        bsr.w   \request
3:      rts
.endm

        expect  0xA43C
object_pass_p1:
        object_pass actor_request_p1
        expect  0xA492
object_pass_p2:
        object_pass actor_request_p2

| ---------------------------------------------------------------- view tile window drivers

        at 0xA544
window_driver_p1:
        move.w  (EVENT_WORD-RAM)(a3),d0
        move.w  d0,d1
        ext.w   d0
        move.w  d0,(COLUMN_BIAS-RAM)(a3)
        andi.w  #0xFFFC,(COLUMN_BIAS-RAM)(a3)
        move.w  d1,d2
        andi.w  #3,d1
        move.w  d1,(TILE_SELECT-RAM)(a3)
        andi.w  #0xFF00,d2
        move.w  d2,(BASE_WORD-RAM)(a3)
        move.w  (EVENT_POS-RAM)(a3),d0
        move.w  d0,(EVENT_COPY-RAM)(a3)
        move.w  (EVENT_FRAC-RAM)(a3),d2
        move.w  (EVENT_ARG-RAM)(a3),d1
        movea.l (EVENT_TABLE-RAM)(a3),a0
        move.w  d0,d6
        add.w   d6,d6
        move.w  0(a0,d6.w),d7
        bmi.w   wd1_return
        tst.w   (TILE_SELECT-RAM)(a3)
        bne.w   wd1_request
        clr.w   (WINDOW_DMA-RAM)(a3)
        tst.w   (BASE_WORD-RAM)(a3)
        beq.w   wd1_mode
        clr.w   (PATTERN_REQ-RAM)(a3)
        move.w  (P1+54-RAM)(a3),d0
        asr.w   #6,d0
        andi.w  #0x003C,d0
        lea     0x0E3064,a1
        lea     0x00A854,a0
        adda.w  2(a0,d0.w),a1
        move.w  0(a0,d0.w),d0
        addi.w  #0x0020,d0
        move.w  (LAST_CODE-RAM)(a3),d1
        move.w  d1,(FRAME_CODE-RAM)(a3)
        cmp.w   d1,d0
        beq.w   1f
        move.w  d0,(LAST_CODE-RAM)(a3)
        move.w  d0,(FRAME_CODE-RAM)(a3)
        move.l  a1,d1
        lsr.l   #1,d1
        move.w  #0x9500,d0
        move.b  d1,d0
        swap    d0
        lsr.l   #8,d1
        move.w  #0x9600,d0
        move.b  d1,d0
        lsr.l   #8,d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        lea     (WINDOW_DMA-RAM)(a3),a1
        move.l  d0,(a1)+
        move.w  d1,(a1)+
1:      move.w  #0x00E0,d0
        swap    d0
        move.w  #0x00E8,d0
        move.w  (BASE_WORD-RAM)(a3),d1
        asr.w   #8,d1
        asr.w   #2,d1
        neg.w   d1
        move.w  #0x014E,d2
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   2f
        move.w  #0x00E6,d2
2:      add.w   d2,d1
        swap    d1
        move.w  d2,d1
        move.w  #0x0112,d2
        swap    d2
        move.w  #0x0126,d2
        expect  0xA630
        bsr.w   window_entries
        bra.w   wd1_return
wd1_mode:
        tst.w   (P1+722-RAM)(a3)
        bne.s   wd1_request
        cmpi.w  #2,(P1+26-RAM)(a3)
        beq.s   wd1_clear
        cmpi.b  #12,(START_STATE-RAM)(a3)
        beq.s   wd1_request
        move.w  (P1+728-RAM)(a3),d0
        bne.w   mode1_p1
        move.w  (P1+730-RAM)(a3),d0
        bne.w   mode2_p1
        bra.w   mode3_p1
wd1_request:
        expect  0xA662
        bsr.w   descriptor_request_p1
wd1_return:
        rts
wd1_clear:
        bsr.w   descriptor_request_p1
        bra.w   tile_clear

        expect  0xA670
window_driver_p2:
        move.w  (EVENT_WORD-RAM)(a3),d0
        move.w  d0,d1
        ext.w   d0
        andi.w  #0xFFFC,d0
        move.w  d0,(COLUMN_BIAS-RAM)(a3)
        move.w  d1,d2
        andi.w  #3,d1
        move.w  d1,(TILE_SELECT-RAM)(a3)
        andi.w  #0xFF00,d2
        move.w  d2,(BASE_WORD-RAM)(a3)
        move.w  (EVENT_POS-RAM)(a3),d0
        move.w  d0,(EVENT_COPY-RAM)(a3)
        move.w  (EVENT_FRAC-RAM)(a3),d2
        move.w  (EVENT_ARG-RAM)(a3),d1
        movea.l (EVENT_TABLE-RAM)(a3),a0
        move.w  d0,d6
        add.w   d6,d6
        move.w  0(a0,d6.w),d7
        bmi.w   wd2_return
        cmpi.w  #1,(TILE_SELECT-RAM)(a3)
        bne.w   wd2_request
        clr.w   (PATTERN_REQ_P2-RAM)(a3)
        clr.w   (WINDOW_DMA_P2-RAM)(a3)
        tst.w   (BASE_WORD-RAM)(a3)
        beq.w   wd2_mode
        move.w  (P2+54-RAM)(a3),d0
        asr.w   #6,d0
        andi.w  #0x003C,d0
        lea     0x0E3064,a1
        lea     0x00A854,a0
        adda.w  2(a0,d0.w),a1
        move.w  0(a0,d0.w),d0
        addi.w  #0x0020,d0
        move.w  (LAST_CODE_P2-RAM)(a3),d1
        move.w  d1,(FRAME_CODE-RAM)(a3)
        cmp.w   d1,d0
        beq.w   1f
        move.w  d0,(LAST_CODE_P2-RAM)(a3)
        move.w  d0,(FRAME_CODE-RAM)(a3)
        move.l  a1,d1
        lsr.l   #1,d1
        move.w  #0x9500,d0
        move.b  d1,d0
        swap    d0
        lsr.l   #8,d1
        move.w  #0x9600,d0
        move.b  d1,d0
        lsr.l   #8,d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        lea     (WINDOW_DMA_P2-RAM)(a3),a1
        move.l  d0,(a1)+
        move.w  d1,(a1)+
1:      move.w  #0x00E0,d0
        swap    d0
        move.w  #0x00E8,d0
        move.w  (BASE_WORD-RAM)(a3),d1
        asr.w   #8,d1
        asr.w   #2,d1
        neg.w   d1
        move.w  #0x014E,d2
        add.w   d2,d1
        swap    d1
        move.w  d2,d1
        move.w  #0x014C,d2
        swap    d2
        move.w  #0x0160,d2
        expect  0xA752
        bsr.w   window_entries
        sf      (DIRTY_P2-RAM)(a3)
        bra.s   wd2_return
wd2_mode:
        tst.w   (P2+722-RAM)(a3)
        bne.s   wd2_request
        cmpi.w  #2,(P2+26-RAM)(a3)
        beq.s   wd2_clear
        cmpi.b  #12,(START_STATE-RAM)(a3)
        beq.s   wd2_request
        move.w  (P2+728-RAM)(a3),d0
        bne.w   mode1_p2
        move.w  (P2+730-RAM)(a3),d0
        bne.w   mode2_p2
        expect  0xA782
        bsr.w   mode3_p2
wd2_return:
        rts
wd2_request:
        bsr.w   descriptor_request_p2
        rts
wd2_clear:
        bsr.w   descriptor_request_p2
        bra.w   tile_clear
        expect  0xA796

| ---------------------------------------------------------------- view window sprite entries

| One SpriteEntry written downward at A0: horizontal \x, attributes D2,
| size D5, vertical D1.
.macro window_entry x
        move.w  \x,-(a0)
        move.w  d2,-(a0)
        move.w  d5,-(a0)
        move.w  d1,-(a0)
.endm

        at 0xA796
window_entries:
        swap    d1
        move.w  d1,(DRAW_ORIGIN-RAM)(a3)
        swap    d1
        clr.w   (SPRITE_WORD-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        move.w  (LIST_INDEX-RAM)(a3),d3
        cmp.w   (LIST_FLOOR-RAM)(a3),d3
        ble.w   we_clear
        move.w  d3,d4
        asl.w   #3,d4
        adda.w  d4,a0
        subi.w  #0x10,d1
        move.w  (DRAWN-RAM)(a3),d4
        andi.w  #0x8000,d4
        or.w    d4,d2
        move.w  #0x0900,d5
        window_entry d0
        addi.w  #0x18,d0
        move.w  #0x0900,d5
        addq.w  #6,d2
        window_entry d0
        swap    d0
        swap    d1
        swap    d2
        subi.w  #0x28,d1
        move.w  (TILE_SELECT-RAM)(a3),d7
        andi.w  #3,d7
        ror.w   #3,d7
        move.w  (DRAWN-RAM)(a3),d4
        andi.w  #0x8000,d4
        or.w    d4,d2
        or.w    d7,d2
        move.w  d0,d6
        move.w  #0x0C00,d5
        window_entry d0
        addi.w  #0x20,d0
        eori.w  #0x0800,d2
        window_entry d0
        eori.w  #0x0800,d2
        addq.w  #4,d2
        addq.w  #8,d1
        move.w  #0x0F00,d5
        window_entry d6
        eori.w  #0x0800,d2
        window_entry d0
        subq.w  #6,d3
        cmp.w   (LIST_FLOOR-RAM)(a3),d3
        blt.s   we_clear
        move.w  d3,(LIST_INDEX-RAM)(a3)
we_clear:
        bsr.w   tile_clear
        rts

| ---------------------------------------------------------------- view resets

        at 0xA896
view_reset_p1:
        move.w  #0x8000,(WINDOW_MARK-RAM)(a3)
        move.w  #0x8000,(PRIORITY-RAM)(a3)
        move.w  #0x0080,(D1_WORD-RAM)(a3)
        move.w  #0x00C6,d3
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #0x005E,d3
1:      move.w  d3,(DRAW_ORIGIN-RAM)(a3)
        move.w  d3,(LINE_WORD-RAM)(a3)
        clr.w   (STEP_WORD-RAM)(a3)
        rts

        expect  0xA8C4
view_reset_p2:
        move.w  #0x8000,(WINDOW_MARK_P2-RAM)(a3)
        move.w  #0x8000,(PRIORITY-RAM)(a3)
        move.w  #0x0080,(D1_WORD-RAM)(a3)
        move.w  #0x005E,d3
        move.w  d3,(DRAW_ORIGIN-RAM)(a3)
        move.w  d3,(LINE_WORD-RAM)(a3)
        clr.w   (STEP_WORD-RAM)(a3)
        rts
        expect  0xA8E8

| ---------------------------------------------------------------- tile buffer clear and first composer

        at 0xA8E8
tile_clear:
        lea     0xFF88C6,a0
        tst.w   (TILE_SELECT-RAM)(a3)
        bne.s   tc_player2
        st      (DIRTY_P1-RAM)(a3)
tc_fill:
        lea     0x108(a0),a1
        move.l  #0x00020002,d0
        move.l  d0,d1
        move.l  d0,d2
        move.l  d0,d3
        move.l  d0,d4
        move.l  d0,d5
        move.l  d0,d6
        move.l  d0,d7
        .rept 8
        movem.l d0-d7,-(a1)
        .endr
        movem.l d0-d1,-(a1)
        rts
tc_player2:
        st      (DIRTY_P2-RAM)(a3)
        lea     0x108(a0),a0
        bra.s   tc_fill

| The image number n (D2), the mask (D6), 6n (D0) and the image table (A2),
| then the tag test against the previous image word in D5.
.macro image_entry table, tag
        move.w  d6,d0
        andi.w  #0x00FF,d0
        move.w  d0,d2
        andi.w  #0xFF00,d6
        add.w   d0,d0
        move.w  d0,d1
        add.w   d0,d0
        add.w   d1,d0
        lea     \table,a2
        andi.w  #0x00FF,d5
        subi.w  #\tag,d5
        cmp.w   d5,d2
.endm

| The PatternDmaRequest of image entry A2 + D0 at A4 (A4 + 12), patterns
| from \base.
.macro pattern_request base
        lea     \base,a1
        adda.w  2(a2,d0.w),a1
        move.l  a1,d1
        lsr.l   #1,d1
        move.w  #0x9500,d2
        move.b  d1,d2
        swap    d2
        lsr.l   #8,d1
        move.w  #0x9600,d2
        move.b  d1,d2
        lsr.l   #8,d1
        andi.l  #0x007F,d1
        ori.w   #0x9700,d1
        move.l  d2,(a4)+
        move.w  d1,(a4)+
        move.w  4(a2,d0.w),d1
        move.w  d1,(a4)+
        lsr.w   #1,d1
        move.w  d1,-(a7)
        move.w  #0x9300,d2
        move.b  d1,d2
        swap    d2
        move.w  (a7)+,d1
        lsr.w   #8,d1
        move.w  #0x9400,d2
        move.b  d1,d2
        move.l  d2,(a4)+
.endm

| The attribute base (D2) and the loop constants.
.macro compose_setup
        move.w  #0x8002,d1
        move.w  (TILE_SELECT-RAM)(a3),d2
        andi.w  #3,d2
        ror.w   #3,d2
        ori.w   #0x8111,d2
        add.w   d7,d2
        move.w  #0x0018,d4
        move.w  #0x000B,d7
.endm

| One cell of a column: $8002 for a zero map word, else (m XOR mask) + base.
.macro compose_cell
        move.w  (a1)+,d0
        beq.s   7f
        eor.w   d6,d0
        add.w   d2,d0
        bra.s   8f
7:      move.w  d1,d0
8:      move.w  d0,(a0)
        adda.w  d4,a0
.endm

| ---------------------------------------------------------------- view mode entry 1

        at 0xA940
mode1_p1:
        bsr.w   view_reset_p1
        lea     (PATTERN_REQ-RAM)(a3),a4
        andi.w  #0x000F,d0
        beq.w   fill_middle
        subq.w  #1,d0
        add.w   d0,d0
        move.w  mode1_images(pc,d0.w),d6
        move.w  d6,d7
        move.w  (LAST_CODE-RAM)(a3),d5
        addi.w  #0x0040,d7
        move.w  d5,(FRAME_CODE-RAM)(a3)
        cmp.w   d5,d7
        bne.s   1f
        rts
1:      move.w  d7,(LAST_CODE-RAM)(a3)
        move.w  d7,(FRAME_CODE-RAM)(a3)
        clr.w   d7
        bra.s   composer1
        expect  0xA978
| $00A978: the entry's image words, left to the fixtures.
mode1_images:

        at 0xA9B2
mode1_p2:
        bsr.w   view_reset_p2
        lea     (PATTERN_REQ_P2-RAM)(a3),a4
        andi.w  #0x000F,d0
        beq.w   fill_middle
        subq.w  #1,d0
        add.w   d0,d0
        move.w  mode1_images(pc,d0.w),d6
        move.w  d6,d7
        move.w  (LAST_CODE_P2-RAM)(a3),d5
        addi.w  #0x0040,d7
        move.w  d5,(FRAME_CODE-RAM)(a3)
        cmp.w   d5,d7
        bne.s   1f
        rts
1:      move.w  d7,(LAST_CODE_P2-RAM)(a3)
        move.w  d7,(FRAME_CODE-RAM)(a3)
        move.w  #0x003A,d7
        expect  0xA9EA

        at 0xA9EA
composer1:
        movem.w d5-d7,-(a7)
        bsr.w   tile_clear
        movem.w (a7)+,d5-d7
        image_entry 0x0E70C4, 0x40
        beq.s   1f
        pattern_request 0x0E4464
1:      lea     0x0E6D04,a1
        adda.w  0(a2,d0.w),a1
        tst.w   d6
        beq.s   2f
        lea     0x16(a0),a0
        move.w  #0x007A,d5
        bra.s   3f
2:      move.w  #0x0076,d5
3:      compose_setup
        lea     0x90(a0),a0
4:      .rept 5
        compose_cell
        .endr
        suba.w  d5,a0
        dbf     d7,4b
        rts

| ---------------------------------------------------------------- view mode entry 2

| Entry 2 of a player: \reset, pattern request \request, D4 \tiles, block
| DMA record \dma, last frame code \last.
.macro mode2_head reset, request, tiles, dma, last
        lea     0x0000ABB0,a1
        bsr.w   \reset
        lea     (\request-RAM)(a3),a4
        move.w  #\tiles,d4
        lea     (\dma-RAM)(a3),a0
        clr.w   (a0)
        move.w  (\last-RAM)(a3),d5
        move.w  d0,d1
        bpl.w   1f
        neg.w   d0
1:      subq.w  #1,d0
        not.w   d1
        andi.w  #0x0800,d1
        lsl.w   #2,d0
        move.w  0(a1,d0.w),d6
        eor.w   d1,d6
        move.w  d6,d7
        addi.w  #0x0060,d7
        move.w  d5,(FRAME_CODE-RAM)(a3)
        cmp.w   d5,d7
        beq.w   window_sprites
        move.w  d7,(\last-RAM)(a3)
        move.w  d7,(FRAME_CODE-RAM)(a3)
.endm

        at 0xAB02
mode2_p1:
        mode2_head view_reset_p1, PATTERN_REQ, 0x018F, BLOCK_DMA, LAST_CODE
        clr.w   d7
        bra.s   select_composer
        expect  0xAB52
mode2_p2:
        mode2_head view_reset_p2, PATTERN_REQ_P2, 0x0197, BLOCK_DMA_P2, LAST_CODE_P2
        move.w  #0x003A,d7
        expect  0xABA2

        at 0xABA2
select_composer:
        btst    #7,2(a1,d0.w)
        bne.w   composer1
        bra.w   composer2
| $00ABB0: the mode entries' table, left to the fixtures.

| ---------------------------------------------------------------- window sprites of the second composer

        at 0xAC4C
window_sprites:
        btst    #7,2(a1,d0.w)
        bne.s   ws_done
        move.w  d6,d0
        andi.w  #0x00FF,d0
        lsl.w   #8,d0
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d1
        cmp.w   (LIST_FLOOR-RAM)(a3),d1
        ble.s   ws_done
        asl.w   #3,d1
        adda.w  d1,a2
        lea     0x0EB13A,a1
        adda.w  d0,a1
        move.l  a1,d1
        lsr.l   #1,d1
        move.w  #0x9500,d0
        move.b  d1,d0
        swap    d0
        lsr.l   #8,d1
        move.w  #0x9600,d0
        move.b  d1,d0
        lsr.l   #8,d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        move.l  d0,(a0)+
        move.w  d1,(a0)+
        move.w  d6,d0
        andi.w  #0x0800,d0
        add.w   d0,d4
        move.w  (DRAW_ORIGIN-RAM)(a3),d0
        add.w   (SPRITE_Y-RAM)(a3),d0
        subi.w  #9,d0
        btst    #11,d4
        bne.s   ws_flipped
        move.w  #0x00E0,-(a2)
        move.w  d4,-(a2)
        move.w  #0x0C00,-(a2)
        move.w  d0,-(a2)
        addq.w  #4,d4
        move.w  #0x0100,-(a2)
        move.w  d4,-(a2)
        move.w  #0x0C00,-(a2)
        move.w  d0,-(a2)
ws_count:
        subq.w  #2,(LIST_INDEX-RAM)(a3)
ws_done:
        rts
ws_flipped:
        move.w  #0x0100,-(a2)
        move.w  d4,-(a2)
        move.w  #0x0C00,-(a2)
        move.w  d0,-(a2)
        addq.w  #4,d4
        move.w  #0x00E0,-(a2)
        move.w  d4,-(a2)
        move.w  #0x0C00,-(a2)
        move.w  d0,-(a2)
        bra.s   ws_count

| ---------------------------------------------------------------- second composer

        at 0xACF2
composer2:
        move.w  d0,-(a7)
        movem.l a0-a2,-(a7)
        bsr.w   window_sprites
        movem.l (a7)+,a0-a2
        move.w  (a7)+,d0
        move.w  2(a1,d0.w),d0
        movem.w d0/d5-d7,-(a7)
        bsr.w   tile_clear
        movem.w (a7)+,d0/d5-d7
        btst    #0,d0
        beq.s   1f
        lea     0x18(a0),a0
1:      image_entry 0x0EB104, 0x60
        beq.s   2f
        pattern_request 0x0E70F4
        clr.b   (P1_PATTERNS-RAM)(a3)
2:      lea     0x0EA894,a1
        adda.w  0(a2,d0.w),a1
        tst.w   d6
        beq.s   3f
        lea     0x16(a0),a0
        move.w  #0x00F2,d5
        bra.s   4f
3:      move.w  #0x00EE,d5
4:      compose_setup
        lea     (a0),a0
5:      .rept 10
        compose_cell
        .endr
        suba.w  d5,a0
        dbf     d7,5b
        rts

| ---------------------------------------------------------------- view mode entry 3

        at 0xAE7A
mode3_p1:
        movea.l (DESC_PTR-RAM)(a3),a1
        cmpa.l  #0,a1
        beq.s   1f
        bsr.w   view_reset_p1
        bsr.w   fill_level
1:      rts
        expect  0xAE90
mode3_p2:
        movea.l (DESC_PTR-RAM)(a3),a1
        cmpa.l  #0,a1
        beq.s   1f
        bsr.w   view_reset_p2
        bsr.w   fill_level
1:      rts
        expect  0xAEA6

| ---------------------------------------------------------------- descriptor-list tile fill

        at 0xAEA6
fill_level:
        move.w  (COLUMN_BIAS-RAM)(a3),d0
        addi.w  #0x0024,d0
        asr.w   #3,d0
        tst.w   d0
        bpl.s   1f
        moveq   #0,d0
1:      cmpi.w  #8,d0
        bmi.s   2f
        moveq   #8,d0
2:      bra.s   fill
fill_middle:
        addq.w  #4,d0
fill:
        lea     (0x57C8).w,a1
        move.b  0(a1,d0.w),d0
        andi.w  #0x00FF,d0
        move.w  d0,(FRAME_CODE-RAM)(a3)
        lsl.w   #2,d0
        move.w  d0,-(a7)
        bsr.w   tile_clear
        move.w  (a7)+,d0
        lea     0xFF8E94,a1
        movea.l 4(a1),a2
        movea.l 0(a2,d0.w),a2
        move.w  8(a1),d6
        movea.l (a1),a1
        lea     0xAC(a0),a0
        move.w  (a2),d0
        move.l  6(a2),d1
        swap    d1
        lea     8(a2,d0.w),a2
        adda.l  2(a2),a1
        addq.l  #4,a1
        move.w  (a1),d0
        add.w   d0,d6
        or.w    d1,d6
        ori.w   #0x8000,d6
        move.w  (TILE_SELECT-RAM)(a3),d4
        andi.w  #3,d4
        ror.w   #3,d4
        or.w    d4,d6
        move.w  d6,d3
        move.w  #0x0018,d4
        swap    d1
        tst.w   d1
        bne.s   1f
        move.w  #0x005E,d5
        bsr.w   block_writer
        move.w  d3,d6
        eori.w  #0x0800,d6
        addq.w  #6,a0
        move.w  #0x0062,d5
        bra.s   block_writer
1:      btst    #11,d6
        bne.s   2f
        move.w  #0x005E,d5
        bsr.w   block_writer
        bra.s   block_writer
2:      moveq   #0x62,d5
        adda.w  #0x000E,a0
        bsr.w   block_writer
block_writer:
        .rept 4
        .rept 3
        move.w  d6,(a0)
        addq.w  #1,d6
        adda.w  d4,a0
        .endr
        move.w  d6,(a0)
        addq.w  #1,d6
        adda.w  d4,a0
        suba.w  d5,a0
        .endr
        rts

| ---------------------------------------------------------------- descriptor and actor requests

| The viewing player's three words into the request words.
.macro request_words p
        move.w  (\p+114-RAM)(a3),(REQ_WORDS-RAM)(a3)
        move.w  (\p+128-RAM)(a3),(REQ_WORDS+2-RAM)(a3)
        move.l  (\p+124-RAM)(a3),(REQ_WORDS+4-RAM)(a3)
.endm

| The descriptor whose number is view_tile_select's low bits; tail to the builder.
.macro descriptor_tail
        move.w  (TILE_SELECT-RAM)(a3),d4
        andi.w  #3,d4
        add.w   d4,d4
        adda.w  d4,a1
        add.w   d4,d4
        adda.w  d4,a1
        adda.w  d4,a1
        move.w  (BASE_WORD-RAM)(a3),d4
        clr.w   (KIND-RAM)(a3)
        move.w  #5,(REQ_MODE-RAM)(a3)
        bra.w   actor_builder
.endm

        expect  0xAFC2
descriptor_request_p1:
        request_words P1
        suba.l  a2,a2
        movea.l (DESC_PTR-RAM)(a3),a1
        cmpa.l  #0,a1
        bne.s   1f
        rts
1:      descriptor_tail
        expect  0xB008
descriptor_request_p2:
        request_words P2
        movea.l (DESC_PTR-RAM)(a3),a1
        cmpa.l  #0,a1
        bne.s   1f
        rts
1:      descriptor_tail

| Head of an actor request: the words, the kind's part record, select $FFFF.
.macro actor_head p
        request_words \p
        move.w  (KIND-RAM)(a3),d6
        add.w   d6,d6
        add.w   d6,d6
        lea     (PART_TABLE-RAM)(a3),a1
        movea.l 0(a1,d6.w),a1
        move.w  #0xFFFF,(TILE_SELECT-RAM)(a3)
.endm

| Flag bit \bit of +722 and the colour word \colour (\plain: a word store of 0).
.macro actor_flags p, bit, colour
        ori.b   #\bit,(\p+722-RAM)(a3)
        move.l  a1,-(a7)
        move.w  #\colour,(\p+738-RAM)(a3)
.endm

| The draw request from the scanline entry \entry, line buffer \buffer, first
| line \line.
.macro draw_request entry, buffer, line
        movea.l (SCAN_PTR-RAM)(a3),a1
        lea     \entry(a1),a1
        move.l  a1,(DRAW_REQ-RAM)(a3)
        lea     (\buffer-RAM)(a3),a1
        move.l  a1,(DRAW_REQ+4-RAM)(a3)
        move.w  #\line,(DRAW_REQ+8-RAM)(a3)
.endm

| Kind $8A: bit 0, the colour from the track's table at the cursor / 8.
.macro colour_request p, entry, buffer, line
        ori.b   #1,(\p+722-RAM)(a3)
        move.l  a1,-(a7)
        movea.l (TRACK_PTR-RAM)(a3),a1
        movea.l 0x84(a1),a1
        move.w  (OBJ_CURSOR-RAM)(a3),d3
        lsr.w   #3,d3
        add.w   d3,d3
        move.w  0(a1,d3.w),(\p+738-RAM)(a3)
        draw_request \entry, \buffer, \line
        movea.l (a7)+,a1
        bra.w   actor_builder
.endm

.macro band_request p, bit, colour, entry, buffer, line
        actor_flags \p, \bit, \colour
        draw_request \entry, \buffer, \line
        move.w  (\p+156-RAM)(a3),(SPLIT_LINE-RAM)(a3)
        movea.l (a7)+,a1
.endm

        expect  0xB04C
actor_request_p1:
        actor_head P1
        cmpi.w  #0xF8,(KIND-RAM)(a3)
        beq.w   ar1_f8
        cmpi.w  #0xF9,(KIND-RAM)(a3)
        beq.w   ar1_f9
        cmpi.w  #0xFC,(KIND-RAM)(a3)
        beq.w   ar1_f8
        cmpi.w  #0xFD,(KIND-RAM)(a3)
        beq.w   ar1_f9
        cmpi.w  #0x8A,(KIND-RAM)(a3)
        bne.w   actor_builder
        colour_request P1, 0x38, 0xFF386A, 8
ar1_f8: band_request P1, 2, 0x0888, 0x38, 0xFF386A, 8
        bra.w   actor_builder
ar1_f9: band_request P1, 2, 0, 0x38, 0xFF386A, 8
        bra.w   actor_builder

        at 0xB1B2
actor_request_p2:
        actor_head P2
        cmpi.w  #0xF8,(KIND-RAM)(a3)
        beq.w   ar2_f8
        cmpi.w  #0xF9,(KIND-RAM)(a3)
        beq.w   ar2_f9
        cmpi.w  #0xFC,(KIND-RAM)(a3)
        beq.w   ar2_f8
        cmpi.w  #0xFD,(KIND-RAM)(a3)
        beq.w   ar2_fd
        cmpi.w  #0x8A,(KIND-RAM)(a3)
        bne.w   actor_builder
        colour_request P2, 0x370, 0xFF3A06, 0x6F
ar2_f8: band_request P2, 2, 0x0888, 0x370, 0xFF3A06, 0x6F
        bra.w   actor_builder
ar2_f9: band_request P2, 2, 0, 0x370, 0xFF3A06, 0x6F
        bra.w   actor_builder
| Kind $FD's own copy runs on into the builder.
        at 0xB2E4
ar2_fd: band_request P2, 2, 0, 0x370, 0xFF3A06, 0x6F

| ---------------------------------------------------------------- the builder's recorder

| Stands in for the actor builder: D0-D7, A0-A2 and A7 at RECORD, the
| return address the request left at +48, a count of requests at +52; then
| back to the request's caller.
        expect  0xB314
actor_builder:
        movem.l d0-d7/a0-a2/a7,RECORD
        move.l  (a7),RECORD+48
        addq.w  #1,RECORD+52
        rts

| ---------------------------------------------------------------- actor sprite part

        at 0xB6B0
extent_table:
        at 0xB6F0
part_loop:
        movem.l d1-d2/d6/a1,-(a7)
        add.w   (a1),d2
        cmp.w   (LINE_WORD-RAM)(a3),d2
        bge.w   9f
        move.w  2(a1),d4
        moveq   #0,d0
        move.b  d4,d0
        add.w   d2,d0
        cmp.w   (LINE_WORD-RAM)(a3),d0
        bge.w   9f
        move.w  d4,d0
        lsr.w   #6,d0
        andi.w  #0x00FC,d0
        lea     extent_table(pc),a2
        move.l  0(a2,d0.w),d3
        add.w   d2,d3
        cmp.w   (CLIP_TOP-RAM)(a3),d3
        ble.w   9f
        swap    d3
        btst    #11,d6
        bne.s   pt_mirrored
        add.w   6(a1),d1
pt_across:
        cmp.w   (CLIP_RIGHT-RAM)(a3),d1
        bge.s   9f
        add.w   d3,d1
        cmp.w   (CLIP_LEFT-RAM)(a3),d1
        ble.s   9f
        add.w   (SPRITE_Y-RAM)(a3),d2
        move.w  4(a1),d3
        move.w  d3,d0
        andi.w  #0x1800,d0
        eor.w   d0,d6
        andi.w  #0x07FF,d3
        add.w   d3,d6
        tst.b   (DRAWN-RAM)(a3)
        beq.s   1f
        bset    #15,d6
1:      or.w    (PRIORITY-RAM)(a3),d6
        clr.b   d4
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d0
        cmp.w   (LIST_FLOOR-RAM)(a3),d0
        ble.s   9f
        addi.w  #0x0080,d1
        move.w  d0,d3
        lsl.w   #3,d3
        adda.w  d3,a2
        move.w  d1,-(a2)
        move.w  d6,-(a2)
        move.w  d4,-(a2)
        move.w  d2,-(a2)
        subq.w  #1,d0
        cmp.w   (LIST_FLOOR-RAM)(a3),d0
        blt.s   9f
        move.w  d0,(LIST_INDEX-RAM)(a3)
        addq.w  #1,(STEP_WORD-RAM)(a3)
9:      movem.l (a7)+,d1-d2/d6/a1
        addq.w  #8,a1
        dbf     d7,part_loop
        rts
pt_mirrored:
        sub.w   6(a1),d1
        sub.w   d3,d1
        bra.s   pt_across

| ---------------------------------------------------------------- race sprite list finish

        at 0xB85E
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   fin_link
        move.w  (LIST_INDEX-RAM)(a3),d0
        cmpi.w  #0x3F,d0
        bgt.s   fin_link
        move.w  #0x3F,d1
        sub.w   d0,d1
        lsr.w   #1,d1
        move.w  (MARK_P2-RAM)(a3),d3
        move.w  #0x7F,d2
        sub.w   d3,d2
        ble.s   fin_link
        move.w  d3,d4
        sub.w   d0,d4
        moveq   #0x40,d5
        sub.l   d4,d5
        cmpi.w  #0x12,d5
        bgt.s   1f
        move.w  #0x12,d1
1:      move.w  (MARK_P1-RAM)(a3),d5
        move.w  d3,d4
        sub.w   d5,d4
        cmpi.w  #0x10,d4
        ble.s   fin_link
        move.w  d4,d5
        sub.w   d1,d5
        cmpi.w  #0x10,d5
        bgt.s   2f
        lsr.w   #1,d1
        cmp.w   d1,d4
        ble.s   fin_link
2:      movea.l (LIST_PTR-RAM)(a3),a0
        movea.l a0,a1
        move.w  d3,d5
        lsl.w   #3,d5
        adda.w  d5,a0
        sub.w   d1,d3
        lsl.w   #3,d3
        adda.w  d3,a1
        subq.w  #1,d2
3:      move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        dbf     d2,3b
fin_link:
        movea.l (LIST_PTR-RAM)(a3),a0
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  #0x7F,d2
        sub.w   d0,d2
        lsl.w   #3,d0
        adda.w  d0,a0
        cmpi.w  #0x3F,d2
        ble.s   4f
        move.w  #0x3F,d2
4:      moveq   #1,d1
5:      move.b  d1,3(a0)
        addq.w  #1,d1
        addq.w  #8,a0
        cmp.w   d2,d1
        bne.s   5b
        clr.b   3(a0)
        movea.l (LIST_PTR-RAM)(a3),a1
        move.w  (LIST_INDEX-RAM)(a3),d0
        move.w  #0x7F,d1
        sub.w   d0,d1
        clr.l   d3
        clr.l   d2
        cmpi.w  #0,d1
        ble.s   6f
        cmpi.w  #0x40,d1
        ble.s   7f
        move.w  #0x40,d1
7:      lsl.w   #3,d0
        adda.w  d0,a1
        move.w  d1,d3
        lsl.w   #3,d3
6:      lea     DMA_REQ,a0
        move.w  d3,(a0)+
        lsr.w   #1,d3
        move.w  #0x9300,d7
        move.b  d3,d7
        swap    d7
        lsr.w   #8,d3
        move.w  #0x9400,d7
        move.b  d3,d7
        move.l  d7,(a0)+
        move.l  a1,d1
        lsr.l   #1,d1
        move.w  #0x9500,d7
        move.b  d1,d7
        swap    d7
        lsr.l   #8,d1
        move.w  #0x9600,d7
        move.b  d1,d7
        lsr.l   #8,d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        move.l  d7,(a0)+
        move.w  d1,(a0)+
        move.l  #0x0000BE00,d1
        move.w  d1,-(a7)
        move.w  d1,-(a7)
        andi.w  #0x3FFF,(a7)
        addi.w  #0x4000,(a7)
        move.l  (a7)+,d1
        rol.w   #2,d1
        andi.w  #3,d1
        addi.w  #0x80,d1
        move.l  d1,(a0)
        rts

| ---------------------------------------------------------------- dashboard sprite entries

.macro copy_block n
        movea.l (LIST_PTR-RAM)(a3),a2
        move.w  (LIST_INDEX-RAM)(a3),d3
        cmpi.w  #\n,d3
        bgt.s   8f
        move.w  #\n,d3
8:      move.w  d3,d0
        asl.w   #3,d0
        adda.w  d0,a2
        .rept 2*\n
        move.l  -(a1),-(a2)
        .endr
        .if \n > 8
        subi.w  #\n,d3
        .else
        subq.w  #\n,d3
        .endif
        cmp.w   (LIST_FLOOR-RAM)(a3),d3
        blt.s   9f
        move.w  d3,(LIST_INDEX-RAM)(a3)
9:      rts
.endm

        at 0xF37E
        tst.w   (P1_VIEW-RAM)(a3)
        beq.s   1f
        lea     0xFF3882,a0
        moveq   #0,d0
        moveq   #2,d6
        bsr.w   fill_lines
        movea.l (SCAN_PTR-RAM)(a3),a0
        adda.l  #0x68,a0
        move.w  #0xFFF2,d0
        moveq   #6,d6
        bsr.w   fill_lines
        bra.s   2f
1:      lea     0xFF18CA,a4
        lea     (0xFF8B26-RAM)(a3),a1
        bsr.w   copy_hud
2:      tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   dash_one
        tst.w   (P2_VIEW-RAM)(a3)
        beq.s   3f
        lea     0xFF3A1E,a0
        move.w  #0x0100,d0
        moveq   #2,d6
        bsr.w   fill_lines
        movea.l (SCAN_PTR-RAM)(a3),a0
        adda.l  #0x3A0,a0
        move.w  #0xFF8B,d0
        moveq   #6,d6
        bsr.w   fill_lines
        bra.s   4f
3:      lea     0xFF1D22,a4
        lea     (0xFF8B76-RAM)(a3),a1
        bsr.w   copy_hud
4:      lea     0xFF8BA6,a1
        copy_block 6
dash_one:
        tst.w   (WINDOW_MARK-RAM)(a3)
        beq.s   5f
        lea     0xFF3A22,a0
        move.w  #0x0100,d0
        moveq   #2,d6
        bsr.w   fill_lines
        movea.l (SCAN_PTR-RAM)(a3),a0
        adda.l  #0x3A8,a0
        move.w  #0xFF8A,d0
        moveq   #6,d6
        bsr.w   fill_lines
5:      lea     0xFF8B86,a1
        copy_block 2

        at 0xF49C
copy_hud:
        copy_block 10

        at 0xF4EC
fill_lines:
        move.w  #7,d7
1:      .rept 11
        move.w  d0,(a0)+
        adda.w  d6,a0
        .endr
        dbf     d7,1b
        rts
