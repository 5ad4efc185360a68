| Reference listings of the players' message banners: the per-frame banner
| step ($00FF6A, running on into the one-player step $00FFA6), the pause,
| $FF183A-mode and race-start pictures ($01016C, $0101BA, $01023C), the
| message start ($0102DC) and the block entry look-up ($010458), each at its
| guest address with its calls and continuations at their sites. The display
| times at $0102A6 are left zero here (the fixtures write them), as are the
| digit glyphs at $0A1352.

        .equ RAM,         0xFF8408
        .equ DEMO,        0xFF183A
        .equ TWO_PLAYER,  0xFF189E
        .equ LIST_INDEX,  0xFF22D8
        .equ LIST_PTR,    0xFF2316
        .equ PAUSED,      0xFF2332
        .equ RACE_OVER,   0xFF2336
        .equ VBL_COUNT,   0xFF238C
        .equ START_STATE, 0xFF23C1
        .equ TRACK_PTR,   0xFF241C
        .equ BLOCK,       0xFF9F3C
        .equ P1,          0xFF18CA
        .equ P2,          0xFF1D22
        .equ GLYPHS,      0x0A1352

| BannerState, offsets into the PlayerRecord.
        .equ HUD_SENT,    670
        .equ PREV_CODE,   671
        .equ PREV_TIME,   672
        .equ CODE,        674
        .equ TILES_LEFT,  675
        .equ PRIORITY,    676
        .equ TIME,        678
        .equ VRAM_ADDR,   680
        .equ SOURCE,      682
        .equ DMA_SRC,     686
        .equ DMA_HIGH,    690
        .equ DMA_CMD,     692
        .equ START_POS,   696
        .equ CANCEL,      697
        .equ STATUS,      26
        .equ POSITION,    211
        .equ MARKER_COUNT, 202

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST BANNER TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- per-frame step

        at 0xFF6A
banner_frame:
        move.w  #-32,d1
        move.w  #0xD0,d7
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #0x68,d7
        move.w  #-24,d1
1:      move.w  (PAUSED-RAM)(a3),d0
        lea     (P1-RAM)(a3),a4
        bsr.w   banner_player
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   2f
        rts
2:      move.w  (PAUSED-RAM)(a3),d0
        lsr.w   #1,d0
        move.w  #0xD0,d7
        move.w  #-24,d1
        lea     (P2-RAM)(a3),a4

        at 0xFFA6
banner_player:
        tst.w   (DEMO-RAM)(a3)
        bne.w   demo_picture
        tst.w   (RACE_OVER-RAM)(a3)
        bne.w   9f
        lsr.w   #1,d0
        bcc.s   1f
        bsr.w   pause_picture
1:      move.b  (START_STATE-RAM)(a3),d0
        cmpi.b  #12,d0
        beq.w   start_picture
        cmpi.b  #11,d0
        beq.w   start_picture
        move.w  STATUS(a4),d0
        cmpi.w  #2,d0
        beq.w   fixed_sprite
        cmpi.w  #1,d0
        bne.s   2f
        move.w  d7,-(a7)
        move.w  #1,d0
        bsr.w   banner_start
        move.w  (a7)+,d7
2:      moveq   #0,d0
        move.b  CODE(a4),d0
        beq.s   9f
        bmi.w   fixed_gate
        tst.b   TILES_LEFT(a4)
        beq.s   cancel_rule
        tst.b   PREV_CODE(a4)
        bmi.w   fixed_gate
9:      rts
| Cancel rule on the first frame with every tile in VRAM.
cancel_rule:
        move.b  POSITION(a4),d2
        move.b  CANCEL(a4),d3
        cmpi.b  #2,d3
        bne.s   1f
        cmp.b   START_POS(a4),d2
        bgt.s   2f
        bra.s   3f
1:      cmpi.b  #1,d3
        bne.s   3f
        cmp.b   START_POS(a4),d2
        bge.s   3f
2:      clr.b   CODE(a4)
        rts
3:      clr.b   CANCEL(a4)
| Position by message code: y base D6, x base D5, entry D0.
        cmpi.b  #1,d0
        bne.s   4f
        move.w  d7,d6
        addi.w  #40,d6
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        addi.w  #24,d6
1:      move.w  #220,d5
        clr.w   d0
        bra.s   picture
4:      cmpi.b  #2,d0
        bne.s   5f
        move.w  d7,d6
        addi.w  #40,d6
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        addq.w  #8,d6
1:      move.w  #212,d5
        move.w  #1,d0
        bra.s   picture
5:      cmpi.b  #4,d0
        bne.s   6f
        move.w  d7,d6
        addi.w  #40,d6
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        addq.w  #8,d6
1:      move.w  #224,d5
        move.w  #3,d0
        bra.s   picture
6:      cmpi.b  #12,d0
        bge.s   7f
        add.w   d1,d7
        move.w  d7,d6
        addi.w  #63,d6
        move.w  #256,d5
        subq.w  #1,d0
        bra.s   picture
7:      move.w  d7,d6
        addi.w  #63,d6
        move.w  #256,d5
        subq.w  #1,d0
| The picture: the entry's records as sprite entries on the banner tiles.
picture:
        move.w  #0x1A9,d4
        cmpa.l  #P1,a4
        beq.s   1f
        move.w  #0x1BB,d4
1:      bsr.w   block_entry
        move.w  (LIST_INDEX-RAM)(a3),d1
        cmp.w   d0,d1
        blt.s   9f
        sub.w   d0,d1
        move.w  d1,(LIST_INDEX-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        lsl.w   #3,d1
        adda.w  d1,a0
        move.w  4(a2),d3
        andi.w  #0x03FF,d3
        sub.w   d3,d4
        subq.w  #1,d0
2:      move.w  (a2)+,d2
        add.w   d6,d2
        move.w  d2,(a0)+
        move.w  (a2)+,d2
        andi.w  #0xFF00,d2
        move.w  d2,(a0)+
        move.w  (a2)+,d2
        move.w  d2,d3
        andi.w  #0x03FF,d2
        add.w   d4,d2
        andi.w  #0xF800,d3
        or.w    d3,d2
        ori.w   #0x8000,d2
        move.w  d2,(a0)+
        move.w  (a2)+,d2
        add.w   d5,d2
        move.w  d2,(a0)+
        dbf     d0,2b
9:      rts
| The fixed sprite of a negative message, once the dashboard list has run.
fixed_gate:
        tst.b   HUD_SENT(a4)
        beq.s   9b
fixed_sprite:
        move.w  (LIST_INDEX-RAM)(a3),d1
        cmpi.w  #1,d1
        blt.s   9b
        subq.w  #1,d1
        move.w  d1,(LIST_INDEX-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        lsl.w   #3,d1
        adda.w  d1,a0
        move.w  d7,d6
        addi.w  #47,d6
        move.w  d6,(a0)+
        move.w  #0x0D00,(a0)+
        cmpa.l  #P1,a4
        bne.s   1f
        move.w  #0x807D,(a0)+
        bra.s   2f
1:      move.w  #0x80FE,(a0)+
2:      move.w  #240,(a0)+
        rts

| ---------------------------------------------------------------- pictures

        at 0x01016C
pause_picture:
        move.w  #-40,d0
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #-40,d0
1:      move.w  d7,d6
        sub.w   d0,d6
        move.w  #236,d5
        move.w  #0x819F,d4
        move.w  (LIST_INDEX-RAM)(a3),d3
        cmpi.w  #2,d3
        blt.s   9f
        subq.w  #2,d3
        move.w  d3,(LIST_INDEX-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        lsl.w   #3,d3
        adda.w  d3,a0
        move.w  d6,(a0)+
        move.w  #0x0D00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #32,d5
        addq.w  #8,d4
        move.w  d6,(a0)+
        move.w  #0x0100,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
9:      rts

        at 0x0101BA
demo_picture:
        move.w  (VBL_COUNT-RAM)(a3),d0
        cmpi.w  #128,d0
        blt.w   9f
        btst    #5,d0
        bne.w   9f
        move.w  #-40,d0
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #-48,d0
1:      move.w  d7,d6
        sub.w   d0,d6
        move.w  #212,d5
        move.w  #0x81A9,d4
        move.w  (LIST_INDEX-RAM)(a3),d3
        cmpi.w  #4,d3
        blt.s   9f
        subq.w  #4,d3
        move.w  d3,(LIST_INDEX-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        lsl.w   #3,d3
        adda.w  d3,a0
        move.w  d6,(a0)+
        move.w  #0x0D00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #32,d5
        addq.w  #8,d4
        move.w  d6,(a0)+
        move.w  #0x0100,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #16,d5
        addq.w  #2,d4
        move.w  d6,(a0)+
        move.w  #0x0D00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #32,d5
        addq.w  #8,d4
        move.w  d6,(a0)+
        move.w  #0x0100,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
9:      rts

        at 0x01023C
start_picture:
        move.w  #-40,d0
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        move.w  #-48,d0
1:      move.w  d7,d6
        sub.w   d0,d6
        move.w  #208,d5
        move.w  #0x81A9,d4
        cmpa.l  #P1,a4
        beq.s   2f
        move.w  #0x81BB,d4
2:      move.w  (LIST_INDEX-RAM)(a3),d3
        cmpi.w  #3,d3
        blt.s   9f
        subq.w  #3,d3
        move.w  d3,(LIST_INDEX-RAM)(a3)
        movea.l (LIST_PTR-RAM)(a3),a0
        lsl.w   #3,d3
        adda.w  d3,a0
        move.w  d6,(a0)+
        move.w  #0x0C00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #32,d5
        addq.w  #4,d4
        move.w  d6,(a0)+
        move.w  #0x0C00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
        addi.w  #32,d5
        addq.w  #4,d4
        move.w  d6,(a0)+
        move.w  #0x0C00,(a0)+
        move.w  d4,(a0)+
        move.w  d5,(a0)+
9:      rts

| ---------------------------------------------------------------- message start

        at 0x0102A6
display_times:
        .space  54

        at 0x0102DC
banner_start:
        tst.w   (DEMO-RAM)(a3)
        bne.s   8f
        tst.w   d0
        beq.w   9f
        bmi.w   negative
        move.w  d1,d3
        move.w  d0,d2
        subq.w  #1,d2
        add.w   d2,d2
        move.w  display_times(pc,d2.w),d2
        clr.w   d1
        cmpi.w  #1,d0
        beq.s   1f
        move.w  #2,d1
        cmpi.w  #5,d0
        bge.s   1f
        move.w  #1,d1
1:      tst.w   CODE(a4)
        beq.s   2f
        cmp.w   PRIORITY(a4),d1
        blt.s   2f
        clr.w   d0
8:      rts
2:      move.b  CODE(a4),PREV_CODE(a4)
        move.w  TIME(a4),PREV_TIME(a4)
        clr.b   TILES_LEFT(a4)
        move.b  d0,CODE(a4)
        move.w  d1,PRIORITY(a4)
        move.w  d2,TIME(a4)
        move.b  d3,CANCEL(a4)
        move.b  POSITION(a4),START_POS(a4)
        clr.w   d2
        cmpa.l  #P1,a4
        bne.s   3f
        move.w  #0x3520,VRAM_ADDR(a4)
        move.w  #0x7520,DMA_CMD(a4)
        move.w  #0x0080,DMA_CMD+2(a4)
        move.w  #0x1A9,d5
        bra.s   4f
3:      move.w  #0x3760,VRAM_ADDR(a4)
        move.w  #0x7760,DMA_CMD(a4)
        move.w  #0x0080,DMA_CMD+2(a4)
        move.w  #0x1BB,d5
        cmpi.w  #2,d0
        bne.s   4f
        move.w  #1,d2
4:      move.w  d0,-(a7)
        subq.w  #1,d0
        add.w   d2,d0
        bsr.w   block_entry
| First tile of the entry, its source and DMA source registers.
        move.w  4(a2),d1
        andi.w  #0x03FF,d1
        lsl.w   #5,d1
        movea.l a1,a0
        adda.w  d1,a0
        move.l  a0,SOURCE(a4)
        move.l  a0,d1
        lsr.l   #1,d1
        move.b  d1,DMA_SRC+1(a4)
        move.b  #0x95,DMA_SRC(a4)
        lsr.l   #8,d1
        move.b  d1,DMA_SRC+3(a4)
        move.b  #0x96,DMA_SRC+2(a4)
        lsr.l   #8,d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        move.w  d1,DMA_HIGH(a4)
        move.w  (a7)+,d0
| Message 2: the digit glyph over the first two tiles.
        cmpi.w  #2,d0
        bne.w   5f
        movea.l (TRACK_PTR).l,a1
        clr.w   d1
        move.b  7(a1),d1
        sub.w   MARKER_COUNT(a4),d1
        lsl.w   #6,d1
        lea     (GLYPHS).l,a1
        adda.w  d1,a1
        .rept 16
        move.l  (a1)+,(a0)+
        .endr
5:      move.b  #18,TILES_LEFT(a4)
9:      rts
| A negative code: the fixed sprite, never over a positive message.
negative:
        tst.w   CODE(a4)
        beq.s   1f
        cmpi.w  #3,PRIORITY(a4)
        bge.s   1f
        rts
1:      move.b  CODE(a4),PREV_CODE(a4)
        move.w  TIME(a4),PREV_TIME(a4)
        clr.b   TILES_LEFT(a4)
        move.b  d0,CODE(a4)
        move.w  #3,PRIORITY(a4)
        move.w  #30,TIME(a4)
        tst.b   PREV_CODE(a4)
        bpl.s   2f
        tst.w   PREV_TIME(a4)
        bne.s   3f
2:      clr.b   HUD_SENT(a4)
3:      rts

        at 0x010458
block_entry:
        lea     (BLOCK).l,a0
        movea.l a0,a1
        adda.l  4(a0),a1
        add.w   d0,d0
        move.w  d0,d1
        add.w   d0,d0
        add.w   d1,d0
        addq.w  #8,d0
        movea.l a0,a2
        adda.l  2(a0,d0.w),a2
        move.w  0(a0,d0.w),d0
        rts
