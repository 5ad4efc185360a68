| Reference listings of the kind-$F8/$F9 actor pair, each at its guest
| address: the two-buffer kernel ($00C660: the band row of 64 name words and
| its pattern records for the current player, uniform, plain or windowed by
| the sign of pair_actor_extent) with its edge tables, and the kind-$F9 extent
| step ($00C9B6: the pass mark, then the centre and half width of the visible
| box, or its half height when the box starts at or below the clip line).
|
| The edge tables at $00C030-$00C17F are fixture data: long k - 1 of each
| serves an edge k pixels into a cell, with pixel 0 in the top nibble. The
| band's masks are 0 inside the band and $F outside; its fill is 5 inside and
| the player's nibble (A for player 1, B for player 2) outside; the window's
| longs are 0 inside the window and 5 outside it.

        .equ RAM,        0xFF8408
        .equ DRAWN,      0xFF22E8
        .equ FLAGS,      0xFF23C0
        .equ PCENTRE,    0xFF23C8
        .equ PEXTENT,    0xFF23CA
        .equ SAVED_CLIP, 0xFF23CC
        .equ SAVED_SIZE, 0xFF23CE
        .equ PLAYER_PTR, 0xFF23DA
        .equ PLAYER,     0xFF23DE
        .equ SCRATCH,    0xFF6122

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ACTORS 4 TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- edge tables

        at 0x00C030
pk_table_p1:
        .long   0x0AAAAAAA, 0x00AAAAAA, 0x000AAAAA, 0x0000AAAA, 0x00000AAA, 0x000000AA, 0x0000000A
        .long   0x5AAAAAAA, 0x55AAAAAA, 0x555AAAAA, 0x5555AAAA, 0x55555AAA, 0x555555AA, 0x5555555A
        .long   0xAAAAAAA0, 0xAAAAAA00, 0xAAAAA000, 0xAAAA0000, 0xAAA00000, 0xAA000000, 0xA0000000
        .long   0xAAAAAAA5, 0xAAAAAA55, 0xAAAAA555, 0xAAAA5555, 0xAAA55555, 0xAA555555, 0xA5555555
pk_table_p2:
        .long   0x0BBBBBBB, 0x00BBBBBB, 0x000BBBBB, 0x0000BBBB, 0x00000BBB, 0x000000BB, 0x0000000B
        .long   0x5BBBBBBB, 0x55BBBBBB, 0x555BBBBB, 0x5555BBBB, 0x55555BBB, 0x555555BB, 0x5555555B
        .long   0xBBBBBBB0, 0xBBBBBB00, 0xBBBBB000, 0xBBBB0000, 0xBBB00000, 0xBB000000, 0xB0000000
        .long   0xBBBBBBB5, 0xBBBBBB55, 0xBBBBB555, 0xBBBB5555, 0xBBB55555, 0xBB555555, 0xB5555555
pk_window_last:
        .long   0x05555555, 0x00555555, 0x00055555, 0x00005555, 0x00000555, 0x00000055, 0x00000005
pk_edge_right:
        .long   0x0FFFFFFF, 0x00FFFFFF, 0x000FFFFF, 0x0000FFFF, 0x00000FFF, 0x000000FF, 0x0000000F
pk_edge_left:
        .long   0xFFFFFFF0, 0xFFFFFF00, 0xFFFFF000, 0xFFFF0000, 0xFFF00000, 0xFF000000, 0xF0000000
pk_window_first:
        .long   0x50000000, 0x55000000, 0x55500000, 0x55550000, 0x55555000, 0x55555500, 0x55555550

| ---------------------------------------------------------------- two-buffer kernel

        at 0x00C660
pair_kernel:
        move.w  d4,d0
        beq.w   pk_rts
        tst.w   (PEXTENT-RAM)(a3)
        bmi.w   pk_plain
| windowed mode: the player's pattern and table
        move.l  a4,-(a7)
        move.l  #0xBBBBBBBB,d4
        lea     pk_table_p2(pc),a2
        movea.l (PLAYER_PTR-RAM)(a3),a0
        tst.w   (PLAYER-RAM)(a3)
        bne.s   1f
        move.l  #0xAAAAAAAA,d4
        lea     pk_table_p1(pc),a2
1:      lea     0x300(a0),a0
        move.l  d4,d5
        tst.w   d0
        bmi.w   pk_uniform
        cmpi.w  #0x1FF,d0
        bgt.w   pk_blank
| window area: T and B from the centre offset
        move.l  a0,-(a7)
        move.l  d4,-(a7)
        lea     (SCRATCH+0x100-RAM)(a3),a0
        move.w  #0x3F,d4
        subi.w  #0x80,d1
        move.w  (PCENTRE-RAM)(a3),d7
        sub.w   d1,d7
        addi.w  #0x100,d7
        move.w  (PEXTENT-RAM)(a3),d6
        move.w  d7,d5
        sub.w   d6,d7
        bmi.w   pk_win_rest
        cmpi.w  #0x200,d7
        bge.w   pk_win_rest
        add.w   d6,d5
        bmi.w   pk_win_rest
        cmpi.w  #0x200,d5
        bge.w   pk_win_rest
        cmpi.w  #4,d6
        blt.w   pk_win_rest
        move.w  d7,d3
        move.w  d5,d2
        lsr.w   #3,d5
        lsr.w   #3,d7
        beq.s   pk_win_first
        subq.w  #1,d7
        move.l  #0x55555555,d1
1:      move.l  d1,(a0)+
        subq.w  #1,d4
        subq.w  #1,d5
        dbf     d7,1b
pk_win_first:
        andi.w  #7,d3
        beq.s   1f
        subq.w  #1,d3
        lsl.w   #2,d3
        lea     pk_window_first(pc),a4
        move.l  0(a4,d3.w),(a0)+
        bra.s   2f
1:      clr.l   (a0)+
2:      subq.w  #1,d4
        subq.w  #1,d5
        beq.s   pk_win_last
        subq.w  #1,d5
        clr.l   d1
1:      move.l  d1,(a0)+
        subq.w  #1,d4
        dbf     d5,1b
pk_win_last:
        andi.w  #7,d2
        beq.s   1f
        subq.w  #1,d2
        lsl.w   #2,d2
        lea     pk_window_last(pc),a4
        move.l  0(a4,d2.w),(a0)+
        bra.s   2f
1:      move.l  #0x55555555,(a0)+
2:      subq.w  #1,d4
        bmi.s   pk_edges
pk_win_rest:
        move.l  #0x55555555,d1
1:      move.l  d1,(a0)+
        dbf     d4,1b
| edge and fill areas, outward from their centres
pk_edges:
        move.w  #0x1F,d7
        lea     (SCRATCH+0x80-RAM)(a3),a0
        movea.l a0,a1
        move.w  d0,d1
        lsr.w   #3,d0
        beq.s   2f
        clr.l   d2
        move.l  #0x55555555,d3
        subq.w  #1,d0
1:      move.l  d3,0x200(a0)
        move.l  d3,0x1FC(a1)
        move.l  d2,(a0)+
        move.l  d2,-(a1)
        subq.w  #1,d7
        dbf     d0,1b
2:      moveq   #-1,d3
        move.l  (a7)+,d4
        andi.w  #7,d1
        beq.s   3f
        subq.w  #1,d1
        lsl.w   #2,d1
        move.l  0x1C(a2,d1.w),0x200(a0)
        lea     pk_edge_right(pc),a4
        move.l  0(a4,d1.w),(a0)+
        move.l  0x54(a2,d1.w),0x1FC(a1)
        lea     pk_edge_left(pc),a4
        move.l  0(a4,d1.w),-(a1)
        bra.s   4f
3:      move.l  d4,0x200(a0)
        move.l  d4,0x1FC(a1)
        move.l  d3,(a0)+
        move.l  d3,-(a1)
4:      subq.w  #1,d7
        bmi.s   pk_merge
5:      move.l  d4,0x200(a0)
        move.l  d4,0x1FC(a1)
        move.l  d3,(a0)+
        move.l  d3,-(a1)
        dbf     d7,5b
| merge: edge area masked by P, window area shows through outside the mask
pk_merge:
        move.w  #0x3F,d7
        lea     (SCRATCH-RAM)(a3),a0
        lea     (SCRATCH+0x100-RAM)(a3),a1
1:      move.l  (a0),d0
        move.l  d0,d1
        and.l   d4,d0
        not.l   d1
        and.l   (a1),d1
        or.l    d0,d1
        move.l  d0,(a0)+
        move.l  d1,(a1)+
        dbf     d7,1b
| words and records: a new record where a cell differs from the one before
        movea.l (a7)+,a0
        movea.l a0,a4
        lea     0x80(a0),a1
        lea     (SCRATCH-RAM)(a3),a2
        move.w  #0x3E,d7
        move.l  (a2),d0
        move.l  0x100(a2),d1
        move.l  0x200(a2),d2
        move.l  d0,(a1)
        move.l  d1,4(a1)
        move.l  d2,8(a1)
        lea     12(a1),a1
        move.w  #0xA186,d3
        move.w  d3,(a0)+
        addq.l  #4,a2
1:      move.l  (a2),d4
        move.l  0x100(a2),d5
        move.l  0x200(a2),d6
        cmp.l   d0,d4
        bne.s   2f
        cmp.l   d1,d5
        bne.s   2f
        cmp.l   d2,d6
        beq.s   3f
2:      move.l  d4,d0
        move.l  d5,d1
        move.l  d6,d2
        move.l  d0,(a1)
        move.l  d1,4(a1)
        move.l  d2,8(a1)
        lea     12(a1),a1
        addq.w  #1,d3
3:      move.w  d3,(a0)+
        addq.l  #4,a2
        dbf     d7,1b
| the row's halves exchanged
        lea     0x40(a4),a0
        move.w  #0x1F,d7
1:      move.w  (a4),d0
        move.w  (a0),(a4)+
        move.w  d0,(a0)+
        dbf     d7,1b
        movea.l (a7)+,a4
        rts
| uniform row: W above $1FF with a blank record, negative W with P
pk_blank:
        clr.l   d4
        move.l  #0x55555555,d5
pk_uniform:
        move.w  #0xA186,d0
        swap    d0
        move.w  #0xA186,d0
        move.l  d0,d1
        move.l  d0,d2
        move.l  d0,d3
        lea     0x80(a0),a0
        move.l  d4,(a0)
        move.l  d4,4(a0)
        move.l  d5,8(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movem.l d0-d3,-(a0)
        movea.l (a7)+,a4
pk_rts:
        rts
| plain mode: the player's pattern and table
pk_plain:
        move.l  a4,-(a7)
        move.l  #0xBBBBBBBB,d4
        lea     pk_table_p2(pc),a2
        movea.l (PLAYER_PTR-RAM)(a3),a0
        tst.w   (PLAYER-RAM)(a3)
        bne.s   1f
        move.l  #0xAAAAAAAA,d4
        lea     pk_table_p1(pc),a2
1:      lea     0x300(a0),a0
        move.l  d4,d5
        tst.w   d0
        bmi.w   pk_uniform
        cmpi.w  #0x1FF,d0
        bgt.w   pk_blank
| words from both ends: the band's inside, its edges, then the pattern tile
        lea     0x80(a0),a1
        movea.l a1,a4
        move.w  #0x20,d1
        move.w  d0,d2
        move.w  #0xA186,d3
        lsr.w   #3,d0
        beq.s   2f
        subq.w  #1,d0
1:      move.w  d3,(a0)+
        move.w  d3,-(a4)
        subq.w  #1,d1
        dbf     d0,1b
        clr.l   (a1)
        move.l  #0x55555555,4(a1)
        move.l  #0x55555555,8(a1)
        addq.w  #1,d3
        lea     12(a1),a1
2:      andi.w  #7,d2
        beq.s   3f
        subq.w  #1,d2
        lsl.w   #2,d2
        move.l  0(a2,d2.w),(a1)
        move.l  0x1C(a2,d2.w),4(a1)
        move.l  0x1C(a2,d2.w),8(a1)
        move.w  d3,(a0)+
        addq.w  #1,d3
        lea     12(a1),a1
        move.l  0x38(a2,d2.w),(a1)
        move.l  0x54(a2,d2.w),4(a1)
        move.l  0x54(a2,d2.w),8(a1)
        move.w  d3,-(a4)
        addq.w  #1,d3
        lea     12(a1),a1
        subq.w  #1,d1
        beq.s   4f
3:      move.l  d4,(a1)
        move.l  d4,4(a1)
        move.l  d4,8(a1)
        lea     12(a1),a1
        subq.w  #1,d1
1:      move.w  d3,(a0)+
        move.w  d3,-(a4)
        dbf     d1,1b
4:      movea.l (a7)+,a4
        rts

| ---------------------------------------------------------------- kind-$F9 extent step

        at 0x00C9B6
extent_step:
        st      (DRAWN-RAM)(a3)
        bset    #1,(FLAGS-RAM)(a3)
        tst.w   d2
        bmi.s   es_rts
        move.w  (SAVED_SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        beq.s   es_off
        move.w  d0,d4
        lsr.w   #2,d0
        add.w   d4,d0
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   es_off
        cmpi.w  #0x80,d6
        bgt.s   es_off
        bra.s   es_on
es_off: ori.w   #0xFFFF,d4
        bra.s   es_height
es_on:  move.w  d0,d4
es_height:
        move.w  (SAVED_SIZE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.s   es_rts
        move.w  d2,d3
        sub.w   d0,d3
        tst.w   d3
        bpl.s   es_in_view
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   es_count
es_in_view:
        cmp.w   (SAVED_CLIP-RAM)(a3),d3
        blt.s   es_above
        ori.w   #0xFFFF,d4
        bra.s   es_store
es_above:
        cmp.w   (SAVED_CLIP-RAM)(a3),d2
        blt.s   es_count
        move.w  (SAVED_CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
es_count:
        subq.w  #1,d0
        bmi.s   es_rts
        move.w  d4,d0
        beq.s   es_rts
es_store:
        move.w  d1,(PCENTRE-RAM)(a3)
        move.w  d0,(PEXTENT-RAM)(a3)
es_rts: rts

        .org 0x010000, 0xFF
