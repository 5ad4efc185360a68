| Reference listings of the per-frame dashboard update: the update itself
| ($00F522), one player's gauge pass ($00F5A0), the glyph entry ($00F78E)
| falling into the slot store ($00F79A), the counter tiles ($00FC5E), the
| track-map markers ($00FE8A) with the map-point offset ($00FF3E) and the
| car-table leader ($00FF4E), each at its guest address with its calls at
| their sites; the race-start dashboard set-up ($00F7FA) falling into one
| player's panels ($00F952), the panel tile writer ($00FC2E) and the plane-A
| layout ($00FD9C). The ROM tables the routines read ($00F7D2, $00F7F2 and
| the tile blocks from $0A0D2E) are left to the fixtures.
|
| The panels' track data routine ($00378C) with its decompressor ($004512)
| as the track cartridge has them, and a stand-in for the set-up's VRAM fill
| by DMA ($0011CC: the same port writes without the Z80 bus).

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ TRACK_PTR,  0xFF241C
        .equ PASS_COUNT, 0xFF168E
        .equ PENDING1,   0xFF238E
        .equ PENDING2,   0xFF2392
        .equ LEAD_SRC,   0xFF88AE
        .equ QUEUE1,     0xFF874E
        .equ MARKERS,    0xFF8B76
        .equ MAP_POINTS, 0xFF2554
        .equ POINT_IDX,  0xFF2F4A
        .equ CARS,       0xFF0478
        .equ CAR_COUNT,  0xFF217E
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ P1_POS,     0xFF199C
        .equ P2_POS,     0xFF1DF4
        .equ P1_INDEX,   0xFF193E
        .equ P2_INDEX,   0xFF1D96
        .equ DEMO,       0xFF183A
        .equ LAP_PARAM,  0xFF16B2
        .equ HUD1,       0xFF8AD6
        .equ HUD2,       0xFF8B26
        .equ DECOMP,     0xFF9F3C
        .equ REG1,       0xFF0108
        .equ PAIRS,      MAP_POINTS

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST DASHBOARD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

        at 0x11CC
fill_standin:
        move    sr,-(a7)
        move    #0x2700,sr
        ori.w   #0x0010,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x8F01,4(a6)
        move.w  d0,d3
        andi.w  #0x00FF,d3
        ori.w   #0x9300,d3
        move.w  d3,4(a6)
        move.w  d0,d3
        lsr.w   #8,d3
        ori.w   #0x9400,d3
        move.w  d3,4(a6)
        move.w  #0x9780,4(a6)
        move.w  d1,d0
        andi.w  #0x3FFF,d0
        ori.w   #0x4000,d0
        move.w  d0,4(a6)
        move.w  d1,d0
        rol.w   #2,d0
        andi.w  #0x0003,d0
        ori.w   #0x0080,d0
        move.w  d0,4(a6)
        andi.w  #0x00FF,d2
        move.w  d2,d0
        lsl.w   #8,d0
        or.w    d2,d0
        move.w  d0,(a6)
1:      move.w  4(a6),d0
        btst    #1,d0
        bne.s   1b
        andi.w  #0xFFEF,(REG1).l
        move.w  (REG1).l,4(a6)
        move.w  #0x8F02,4(a6)
        clr.w   d0
        move    (a7)+,sr
        rts

        .include "track_data_378c.inc"
        .include "unpack_4512.inc"

| ---------------------------------------------------------------- per-frame update

        at 0xF522
dash_update:
        bsr.w   markers
        moveq   #0,d2
        move.w  (P1_POS-RAM)(a3),d0
        subq.w  #1,d0
        bne.s   1f
        addq.w  #1,d2
1:      tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   3f
        move.w  (P2_POS-RAM)(a3),d1
        tst.w   d2
        beq.s   2f
        subq.w  #1,d1
        subq.w  #1,d1
        bne.s   3f
        addq.w  #1,d2
        bra.s   3f
2:      subq.w  #1,d1
        bne.s   3f
        addq.w  #1,d2
        subq.w  #1,d0
        bne.s   3f
        addq.w  #1,d2
3:      lsl.w   #7,d2
        lea     (0x0A410E).l,a2
        adda.w  d2,a2
        lea     (LEAD_SRC).l,a0
        clr.l   d6
        clr.w   d7
        bsr.w   store_slot
        move.w  d6,(a0)
        lea     (QUEUE1).l,a0
        lea     (P1-RAM)(a3),a4
        move.l  (PENDING1-RAM)(a3),d5
        bsr.w   gauge_pass
        or.l    d6,d5
        move.l  d5,(PENDING1-RAM)(a3)
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   4f
        lea     (P2-RAM)(a3),a4
        move.l  (PENDING2-RAM)(a3),d5
        bsr.s   gauge_pass
        or.l    d6,d5
        move.l  d5,(PENDING2-RAM)(a3)
4:      rts

| ---------------------------------------------------------------- gauge pass

        at 0xF5A0
gauge_pass:
        moveq   #0,d6
        clr.w   d7
| slots 0-5: the +42 gauge
        move.w  42(a4),d0
        mulu.w  #0xC7FF,d0
        swap    d0
        cmpi.w  #0x1800,d0
        blt.s   1f
        move.w  #0x1800,d0
1:      andi.w  #0x1E00,d0
        lsr.w   #8,d0
        lsr.w   #1,d0
        mulu.w  #320,d0
        lea     (0x0A15CE).l,a2
        adda.w  d0,a2
        bsr.w   store_slot
        lea     64(a2),a2
        bsr.w   store_slot
        lea     64(a2),a2
        bsr.w   store_slot
        lea     64(a2),a2
        bsr.w   store_slot
        lea     64(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
| slots 6-8: the speed readout
        move.w  14(a4),d0
        move.w  d0,d1
        add.w   d0,d0
        add.w   d1,d0
        lsr.w   #7,d0
        move.w  #1059,d1
        tst.w   762(a4)
        beq.s   1f
        move.w  #1709,d1
1:      mulu.w  d1,d0
        divu.w  #1000,d0
        andi.l  #0xFFFF,d0
        divu.w  #10,d0
        move.l  d0,d3
        swap    d3
        ext.l   d0
        divu.w  #10,d0
        move.l  d0,d2
        move.w  d2,d0
        beq.s   2f
        swap    d2
        addq.w  #1,d0
        bsr.w   glyph_slot
        move.w  d2,d0
        addq.w  #1,d0
        bsr.w   glyph_slot
        move.w  d3,d0
        addq.w  #1,d0
        bsr.w   glyph_slot
        bra.s   4f
2:      bsr.w   glyph_slot
        swap    d2
        move.w  d2,d0
        beq.s   3f
        addq.w  #1,d0
3:      bsr.w   glyph_slot
        move.w  d3,d0
        addq.w  #1,d0
        bsr.w   glyph_slot
| slots 9-15: the +724 gauge
4:      moveq   #0,d0
        move.b  724(a4),d0
        ext.w   d0
        move.w  d0,d1
        lsl.w   #8,d0
        lsl.w   #5,d1
        sub.w   d1,d0
        ext.l   d0
        lea     (0x0A260E).l,a2
        adda.l  d0,a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
| slots 16-21: the +38 gauge from the option byte's base
        moveq   #0,d0
        move.b  663(a4),d0
        add.w   d0,d0
        lea     (0x00F7F2).l,a2
        move.w  0(a2,d0.w),d0
        lea     (0x0A2ECE).l,a2
        adda.w  d0,a2
        move.w  38(a4),d0
        lsl.w   #6,d0
        move.w  d0,d1
        add.w   d0,d0
        add.w   d1,d0
        adda.w  d0,a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
        lea     32(a2),a2
        bsr.w   store_slot
| slot 22: the counter tiles
        lea     272(a4),a2
        move.l  264(a4),d0
        cmp.l   268(a4),d0
        beq.s   5f
        bsr.w   counter_tiles
        clr.w   (a0)
5:      bsr.w   store_slot
| slot 23: the one-glyph counter, capped by the track
        move.w  202(a4),d0
        bpl.s   6f
        moveq   #0,d0
6:      addq.w  #1,d0
        movea.l (TRACK_PTR-RAM)(a3),a2
        moveq   #0,d1
        move.b  7(a2),d1
        cmp.w   d1,d0
        ble.s   7f
        move.w  d1,d0
7:      lsl.w   #6,d0
        lea     (0x0A108E).l,a2
        adda.w  d0,a2
        bsr.w   store_slot
| slots 24-25: the position digits
        move.w  210(a4),d0
        ext.l   d0
        divu.w  #10,d0
        move.l  d0,d3
        swap    d3
        andi.l  #0xFFFF,d0
        beq.s   8f
        addq.w  #1,d0
8:      bsr.w   glyph_slot
        move.w  d3,d0
        addq.w  #1,d0
        bsr.s   glyph_slot
| slots 26-27: the position tiles
        move.w  210(a4),d2
        cmpi.w  #4,d2
        blt.s   9f
        moveq   #4,d2
9:      subq.w  #1,d2
        lsl.w   #3,d2
        movea.l pos_tiles(pc,d2.w),a2
        bsr.w   store_slot
        movea.l pos_tiles+4(pc,d2.w),a2
        bsr.w   store_slot
        addq.w  #1,(PASS_COUNT-RAM)(a3)
        rts

| ---------------------------------------------------------------- slot stores

        at 0xF78E
glyph_slot:
        lsl.w   #6,d0
        addq.w  #8,d0
        lea     (0x0A104E).l,a2
        adda.w  d0,a2
store_slot:
        move.l  a2,d0
        lsr.l   #1,d0
        move.w  #0x9500,d1
        move.b  d0,d1
        swap    d1
        lsr.l   #8,d0
        move.w  #0x9600,d1
        move.b  d0,d1
        lsr.l   #8,d0
        andi.w  #0x007F,d0
        ori.w   #0x9700,d0
        cmp.l   (a0),d1
        bne.s   2f
        cmp.w   4(a0),d0
        bne.s   2f
        addq.l  #6,a0
        clr.w   d0
1:      addq.w  #1,d7
        rts
2:      move.l  d1,(a0)+
        move.w  d0,(a0)+
        bset    d7,d6
        bra.s   1b
| the position tiles (four pairs of longs) and the option bases (four words)
| follow; the fixtures fill them
        at 0xF7D2
pos_tiles:

| ---------------------------------------------------------------- race-start set-up

        at 0xF7FA
dash_setup:
        lea     (MARKERS).l,a0
        move.w  #0x008E,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0x8106,(a0)+
        move.w  #0x0130,(a0)+
        move.w  #0x009E,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0x810E,(a0)+
        move.w  #0x0140,(a0)+
        move.w  #0x0096,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0xA10A,(a0)+
        move.w  #0x0138,(a0)+
        move.w  #0x00FD,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0xA10A,(a0)+
        move.w  #0x0138,(a0)+
        move.w  #0x0105,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0x810E,(a0)+
        move.w  #0x0140,(a0)+
        move.w  #0x00F5,(a0)+
        move.w  #0x0500,(a0)+
        move.w  #0x8106,(a0)+
        move.w  #0x0130,(a0)+
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.l  #0x60C00000,4(a6)
        move.w  #0x0180,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        lea     (0x0A400E).l,a0
1:      move.l  (a0)+,(a6)
        dbf     d7,1b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.b  (P1+668-RAM)(a3),d0
        tst.w   (DEMO-RAM)(a3)
        beq.s   2f
        move.b  136(a0),d0
2:      cmpi.b  #2,d0
        bne.s   3f
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.l  #0x60C00000,4(a6)
        move.w  #0x0080,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        lea     (0x0A428E).l,a0
1:      move.l  (a0)+,(a6)
        dbf     d7,1b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
3:      move.b  (P2+668-RAM)(a3),d0
        tst.w   (DEMO-RAM)(a3)
        beq.s   4f
        move.b  137(a0),d0
4:      cmpi.b  #2,d0
        bne.s   5f
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.l  #0x61400000,4(a6)
        move.w  #0x0080,d7
        lsr.w   #2,d7
        subq.w  #1,d7
        lea     (0x0A430E).l,a0
1:      move.l  (a0)+,(a6)
        dbf     d7,1b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
5:      bsr.w   layout
        move.w  #4,d1
        move.w  d1,d0
        lsl.w   #5,d1
        movem.w d0-d1,-(a7)
        move.w  #0x203F,d0
        move.w  #0x0000,d2
        jsr     (0x0011CC).l
        movem.w (a7)+,d0-d1
        bset    #15,d0
        lea     (HUD1).l,a0
        lea     (P1-RAM)(a3),a4
        move.w  #0x0090,d6
        move.w  #0x008E,d7
        bsr.w   panels
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   6f
        rts
6:      lea     (HUD2).l,a0
        lea     (P2-RAM)(a3),a4
        move.w  #0x0090,d6
        move.w  #0x00F5,d7
        addi.w  #0x1020,d1

| ---------------------------------------------------------------- panels

        at 0xF952
panels:
        move.w  d1,-(a7)
        move.w  d6,-(a7)
        move.w  d7,-(a7)
        move.w  d7,(a0)+
        move.w  #0x0F00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addi.w  #16,d0
        move.w  d6,d5
        addi.w  #32,d5
        move.w  d7,(a0)+
        move.w  #0x0700,(a0)+
        move.w  d0,(a0)+
        move.w  d5,(a0)+
        addq.w  #8,d0
        move.w  d1,d5
        addi.w  #0x0160,d5
        move.w  #0x0080,d3
        tst.w   762(a4)
        beq.s   1f
        add.w   d3,d5
        lea     (0x0A0F4E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FAE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0F2E).l,a2
        bsr.w   panel_tile
        bra.s   2f
1:      add.w   d3,d5
        lea     (0x0A0F6E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FAE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0F2E).l,a2
        bsr.w   panel_tile
2:      addi.w  #0x0300,d1
        addi.w  #32,d7
        move.w  d7,(a0)+
        move.w  #0x0E00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addi.w  #12,d0
        move.w  d6,d5
        addi.w  #32,d5
        move.w  d7,(a0)+
        move.w  #0x0A00,(a0)+
        move.w  d0,(a0)+
        move.w  d5,(a0)+
        addi.w  #9,d0
        move.w  d1,d5
        addi.w  #32,d5
        move.w  #0x0060,d3
        tst.w   760(a4)
        bne.s   3f
        lea     (0x0A0F6E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FEE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0ECE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A100E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FEE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FCE).l,a2
        bsr.w   panel_tile
        bra.w   4f
3:      lea     (0x0A0D2E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FEE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A100E).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0EAE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A102E).l,a2
        bsr.w   panel_tile
4:      addi.w  #0x02A0,d1
        addi.w  #24,d7
        addq.w  #8,d6
        move.w  d7,(a0)+
        move.w  #0x0E00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addi.w  #12,d0
        bsr.w   counter_tiles
        addi.w  #0x0180,d1
        move.w  (a7)+,d7
        move.w  (a7)+,d6
        addi.w  #160,d6
        move.w  d7,(a0)+
        move.w  #0x0F00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addi.w  #16,d0
        move.w  d6,d5
        addi.w  #32,d5
        move.w  d7,(a0)+
        move.w  #0x0F00,(a0)+
        move.w  d0,(a0)+
        move.w  d5,(a0)+
        addi.w  #16,d0
        addi.w  #32,d7
        move.w  d7,(a0)+
        move.w  #0x0F00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addi.w  #16,d0
        move.w  d6,d5
        addi.w  #32,d5
        move.w  d7,(a0)+
        move.w  #0x0F00,(a0)+
        move.w  d0,(a0)+
        move.w  d5,(a0)+
        addi.w  #16,d0
        movem.l d0-d7/a0-a6,-(a7)
        jsr     (0x00378C).l
        movem.l (a7)+,d0-d7/a0-a6
        lea     (DECOMP).l,a2
        adda.w  4(a2),a2
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.w  d1,-(a7)
        move.w  d1,d7
        andi.l  #0x0000FFFF,d7
        lsl.l   #2,d7
        lsr.w   #2,d7
        bset    #14,d7
        swap    d7
        move.l  d7,4(a6)
        move.w  (a7)+,d1
        movea.l a2,a0
        move.w  #0x00FF,d7
5:      move.l  (a0)+,(a6)
        dbf     d7,5b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
        lea     0x400(a2),a2
        addi.w  #0x0400,d1
        move.w  d1,d3
        move.l  d7,-(a7)
        move.w  #7,d7
6:
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.w  d3,-(a7)
        move.w  d3,d7
        andi.l  #0x0000FFFF,d7
        lsl.l   #2,d7
        lsr.w   #2,d7
        bset    #14,d7
        swap    d7
        move.l  d7,4(a6)
        move.w  (a7)+,d3
        movea.l a2,a0
        move.w  #0x000F,d7
7:      move.l  (a0)+,(a6)
        dbf     d7,7b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
        lea     0x40(a2),a2
        addi.w  #0x0080,d3
        dbf     d7,6b
        move.l  (a7)+,d7
        move.w  d1,d5
        addi.w  #0x00D4,d5
        move.w  #0x0080,d3
        lea     (0x0A0FCE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FEE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        lea     (0x0A0FAE).l,a2
        bsr.w   panel_tile
        add.w   d3,d5
        add.w   d3,d5
        add.w   d3,d5
        lea     (0x0A0F8E).l,a2
        bsr.w   panel_tile
        move.w  d1,d5
        addi.w  #0x03C0,d5
        move.w  (LAP_PARAM-RAM)(a3),d3
        lsl.w   #6,d3
        lea     (0x0A108E).l,a2
        adda.w  d3,a2
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.w  d5,-(a7)
        move.w  d5,d7
        andi.l  #0x0000FFFF,d7
        lsl.l   #2,d7
        lsr.w   #2,d7
        bset    #14,d7
        swap    d7
        move.l  d7,4(a6)
        move.w  (a7)+,d5
        movea.l a2,a0
        move.w  #0x000F,d7
8:      move.l  (a0)+,(a6)
        dbf     d7,8b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
        addi.w  #0x0400,d1
        addi.w  #32,d7
        addi.w  #16,d6
        move.w  d7,(a0)+
        move.w  #0x0D00,(a0)+
        move.w  d0,(a0)+
        move.w  d6,(a0)+
        addq.w  #8,d0
        move.w  (a7)+,d1
        rts

| ---------------------------------------------------------------- counter tiles

.macro tile
        movem.l (a0)+,d0-d7
        movem.l d0-d7,-(a1)
        lea     64(a1),a1
.endm

        at 0xFC2E
panel_tile:
        move.l  a0,-(a7)
        move.l  d7,-(a7)
        move.w  d5,-(a7)
        move.w  d5,d7
        andi.l  #0x0000FFFF,d7
        lsl.l   #2,d7
        lsr.w   #2,d7
        bset    #14,d7
        swap    d7
        move.l  d7,4(a6)
        move.w  (a7)+,d5
        movea.l a2,a0
        moveq   #7,d7
1:      move.l  (a0)+,(a6)
        dbf     d7,1b
        move.l  (a7)+,d7
        movea.l (a7)+,a0
        rts

        at 0xFC5E
counter_tiles:
        movem.l d0-d7/a0,-(a7)
        moveq   #0,d0
        move.b  264(a4),d0
        cmp.b   268(a4),d0
        beq.s   1f
        mulu.w  #96,d0
        lea     (0x0A3A0E).l,a0
        adda.w  d0,a0
        lea     592(a4),a1
        tile
        tile
        tile
1:      moveq   #0,d0
        move.b  265(a4),d0
        cmp.b   269(a4),d0
        beq.s   2f
        mulu.w  #96,d0
        lea     (0x0A3B8E).l,a0
        adda.w  d0,a0
        lea     304(a4),a1
        tile
        tile
        tile
2:      moveq   #0,d0
        move.b  266(a4),d0
        cmp.b   270(a4),d0
        beq.s   3f
        lsl.w   #7,d0
        lea     (0x0A3D0E).l,a0
        adda.w  d0,a0
        lea     400(a4),a1
        move.l  a1,-(a7)
        tile
        tile
        movea.l (a7)+,a1
        lea     96(a1),a1
        tile
        tile
3:      moveq   #0,d0
        move.b  267(a4),d0
        cmp.b   271(a4),d0
        beq.s   4f
        lsl.w   #6,d0
        lea     (0x0A3F0E).l,a0
        adda.w  d0,a0
        lea     464(a4),a1
        move.l  a1,-(a7)
        tile
        movea.l (a7)+,a1
        lea     96(a1),a1
        tile
4:      move.l  264(a4),268(a4)
        movem.l (a7)+,d0-d7/a0
        rts

| ---------------------------------------------------------------- plane-A layout

        at 0xFD9C
layout:
        move.l  #0x40000003,4(a6)
        move.w  #0x02BF,d7
        move.w  #0x0002,d0
1:      move.w  d0,(a6)
        dbf     d7,1b
        movea.l #0x0000C000,a0
        move.w  #0x0004,d0
        ori.w   #0x8000,d0
        bsr.w   layout_copy
        movea.l #0x0000C040,a0
layout_copy:
        clr.w   d7
        move.w  #6,d4
        move.w  #4,d5
        move.w  #2,d6
        bsr.s   rect
        addq.w  #4,d7
        move.w  #7,d4
        move.w  #3,d5
        bsr.s   rect
        addq.w  #3,d7
        addq.w  #1,d6
        move.w  #4,d4
        move.w  #3,d5
        bsr.s   rect
        clr.w   d7
        move.w  #4,d4
        move.w  #4,d5
        move.w  #22,d6
        bsr.s   rect
        move.w  #4,d4
        move.w  #4,d5
        move.w  #26,d6
        bsr.s   rect
        addq.w  #4,d7
        move.w  #4,d4
        move.w  #4,d5
        move.w  #22,d6
        bsr.s   rect
        move.w  #4,d4
        move.w  #4,d5
        move.w  #26,d6
        bsr.s   rect
        addq.w  #4,d7
        move.w  #4,d4
        move.w  #2,d5
        move.w  #24,d6
        bsr.s   rect
        rts

rect:   movem.w d6-d7,-(a7)
        move.l  a0,d1
        subq.w  #1,d4
        subq.w  #1,d5
        lsl.w   #7,d7
        add.w   d6,d6
        add.w   d6,d7
        add.w   d7,d1
        move.w  #0x0080,d3
1:      move.w  d1,d2
        move.w  d5,d7
2:      move.w  d2,-(a7)
        andi.l  #0x0000FFFF,d2
        lsl.l   #2,d2
        lsr.w   #2,d2
        ori.w   #0x4000,d2
        swap    d2
        move.l  d2,4(a6)
        move.w  (a7)+,d2
        move.w  d0,(a6)
        add.w   d3,d2
        addq.w  #1,d0
        dbf     d7,2b
        addq.w  #2,d1
        dbf     d4,1b
        movem.w (a7)+,d6-d7
        rts

| ---------------------------------------------------------------- track-map markers

        at 0xFE8A
markers:
        lea     (MARKERS).l,a0
        lea     (MAP_POINTS-RAM)(a3),a1
        move.w  #0x008A,d6
        move.w  #0x0125,d7
        move.w  (P1_INDEX-RAM)(a3),d0
        bsr.w   map_point
        move.w  d7,d1
        add.b   0(a1,d0.w),d1
        move.w  d1,6(a0)
        move.w  d6,d1
        add.b   1(a1,d0.w),d1
        move.w  d1,(a0)
        bsr.w   car_leader
        bsr.w   map_point
        move.w  d7,d1
        add.b   0(a1,d0.w),d1
        move.w  d1,14(a0)
        move.w  d6,d1
        add.b   1(a1,d0.w),d1
        move.w  d1,8(a0)
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   1f
        rts
1:      move.w  (P2_INDEX-RAM)(a3),d0
        bsr.w   map_point
        move.w  d7,d1
        add.b   0(a1,d0.w),d1
        move.w  d1,22(a0)
        move.w  d6,d1
        add.b   1(a1,d0.w),d1
        move.w  d1,16(a0)
        lea     24(a0),a2
        move.w  #103,d7
        move.w  16(a0),d0
        add.w   d7,d0
        move.w  d0,(a2)
        move.l  18(a0),2(a2)
        move.w  22(a0),6(a2)
        move.w  8(a0),d0
        add.w   d7,d0
        move.w  d0,8(a2)
        move.l  10(a0),10(a2)
        move.w  14(a0),14(a2)
        move.w  (a0),d0
        add.w   d7,d0
        move.w  d0,16(a2)
        move.l  2(a0),18(a2)
        move.w  6(a0),22(a2)
        rts

        at 0xFF3E
map_point:
        lea     (POINT_IDX-RAM)(a3),a2
        move.b  0(a2,d0.w),d0
        andi.w  #0x00FF,d0
        add.w   d0,d0
        rts

        at 0xFF4E
car_leader:
        lea     (CARS-RAM)(a3),a2
        clr.l   d0
        move.w  (CAR_COUNT-RAM)(a3),d2
1:      move.l  (a2),d1
        addq.l  #8,a2
        cmp.l   d0,d1
        bmi.s   2f
        move.l  d1,d0
2:      dbf     d2,1b
        swap    d0
        rts
        at 0xFF6A
