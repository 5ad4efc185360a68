| Reference listings of the race sprite list: the object sprite builders
| ($009AF2, $009CF0, $009DEA, $009ED2), the actor sprite part ($00B6F0), the
| list finish ($00B85E) and the dashboard sprite entries ($00F37E, $00F49C,
| $00F4EC), each at its guest address. The builders' code runs around their
| ROM tables (a few vertical words, then the placement entries), which are
| left to the fixtures, as is the extent table at $00B6B0.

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
