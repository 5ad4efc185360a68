| Reference listings of the composite and band actors, each at its guest
| address: the composite actor entry ($00B9A2: a column of segment parts from
| the step table at $010AA4, the kind's own part on top), the kind-$8A band
| actor ($00B9FA: clipped band lines into the scanline table and the view line
| buffer, the band row, then the posts from the step table at $00BB78) and the
| band row generator ($00BBC6, with its partial-cell tables $00BB8E and
| $00BBAA right before it).
| Around them:
| - $00B584 (draw dispatcher) is a recorder: one 56-byte record per call at
|   the long CALL_LOG_PTR (D0-D7 and A0-A4 as longs, then view_tile_select
|   and a pad word), then D0-D7 and A0-A2 overwritten from JUNK, as the
|   dispatcher may change them; A3 and A4 kept;
| - the step tables and partial-cell tables hold sample values that fixtures
|   overwrite.

        .equ RAM,        0xFF8408
        .equ SIZE,       0xFF17E0
        .equ CLIP,       0xFF1836
        .equ SELECT,     0xFF1878
        .equ DRAWN,      0xFF22E8
        .equ REQUEST,    0xFF22EE
        .equ CUR_PTR,    0xFF23DA
        .equ CUR_INDEX,  0xFF23DE
        .equ PART_TABLE, 0xFF2B36
        .equ BAND_STATE, 0xFF8BE6
        .equ CALL_LOG_PTR, 0xFF7000

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ACTORS 3 TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a site that must stand exactly at its address: assembly stops when the
| code before it runs past it
.macro site addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- recorder of the draw dispatcher

        at 0x00B584
recorder:
        move.l  a5,-(a7)
        movea.l CALL_LOG_PTR,a5
        movem.l d0-d7/a0-a4,(a5)
        move.w  SELECT,52(a5)
        clr.w   54(a5)
        lea     56(a5),a5
        move.l  a5,CALL_LOG_PTR
        movea.l (a7)+,a5
        movem.l junk(pc),d0-d7/a0-a2
        rts
junk:   .long   0x0BAD0000, 0x0BAD1111, 0x0BAD2222, 0x0BAD3333, 0x0BAD4444, 0x0BAD5555
        .long   0x0BAD6666, 0x0BAD7777, 0x00DEAD00, 0x00DEAD10, 0x00DEAD20

| ---------------------------------------------------------------- composite actor entry

        at 0x00B9A2
composite:
        movem.l d0-d7/a0-a2,-(a7)
        move.w  #0xFFFF,(SELECT-RAM)(a3)
        move.w  d7,d4
        add.w   d4,d4
        lea     0x010AA4,a0
        move.w  0(a0,d4.w),d4
        beq.s   c_top
| the column: span (scale >> 4) + 3, limit line D3 below its top
        movea.l d6,a1
        move.w  (SIZE-RAM)(a3),d6
        lsr.w   #4,d6
        addq.w  #2,d6
        move.w  d2,d3
        sub.w   d6,d3
        subq.w  #1,d3
c_head: cmp.w   d3,d2
        ble.s   c_exit
        move.w  d2,d0
        sub.w   d4,d0
        cmp.w   d3,d0
        bgt.s   c_segment
| the top part one step above the limit line
        move.w  d3,d2
        add.w   d4,d2
c_top:  movea.l a4,a1
        site    0x00B9DE
        bsr.w   0x00B584
        bra.s   c_exit
c_segment:
        movem.l d0-d7/a0-a4,-(a7)
        site    0x00B9E8
        bsr.w   0x00B584
        movem.l (a7)+,d0-d7/a0-a4
        sub.w   d4,d2
        bra.s   c_head
c_exit: movem.l (a7)+,d0-d7/a0-a2
        rts

| ---------------------------------------------------------------- kind-$8A band actor

        site    0x00B9FA
band_actor:
        movem.l d0-d7/a0-a2,-(a7)
        lea     BAND_STATE,a2
        move.w  d7,(a2)+
        move.w  (REQUEST+8-RAM)(a3),d7
        movea.l (REQUEST+4-RAM)(a3),a4
        movea.l (REQUEST-RAM)(a3),a1
        move.w  d2,d5
        move.w  (SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        move.w  d0,(a2)+
        move.w  d1,(a2)+
        move.w  d1,d4
        add.w   d0,d4
        move.w  d1,d6
        sub.w   d0,d6
| horizontal clip
        cmpi.w  #0xFF80,d4
        blt.w   b_leave
        cmpi.w  #0x0080,d6
        bgt.w   b_leave
        cmpi.w  #0x0080,d4
        bge.s   b_right
        cmpi.w  #0xFF80,d6
        bgt.s   b_whole
        addi.w  #0x0080,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x0080,d1
        bra.s   b_width
b_right:
        move.w  #0x0080,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x0080,d1
        sub.w   d4,d1
        bra.s   b_width
b_whole:
        move.w  d0,d4
b_width:
        tst.w   d4
        ble.w   b_leave
| row base, height, bottom line
        swap    d4
        move.w  (CUR_INDEX-RAM)(a3),d4
        add.w   d4,d4
        add.w   d4,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #0x58,d4
        lsr.w   #2,d0
        move.w  d0,d6
        lsr.w   #5,d6
        lsl.w   #2,d6
        sub.w   d6,d0
        sub.w   d0,d2
        sub.w   d0,d2
        bmi.w   b_leave
        move.w  d2,d3
        sub.w   d0,d3
        move.w  d3,(a2)+
        move.w  d5,d6
        sub.w   d3,d6
        subq.w  #1,d6
        move.w  d6,(a2)+
        tst.w   d3
        bpl.s   b_top_in
| top above line 0: lines B down to 0
        add.w   d3,d5
        move.w  d2,d0
        addq.w  #1,d0
        bra.s   b_lines
b_top_in:
        sub.w   d3,d5
        cmp.w   (CLIP-RAM)(a3),d3
        bge.w   b_leave
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   b_lines
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
        sub.w   d3,d5
b_lines:
        move.w  d2,d6
        add.w   d6,d6
        add.w   d6,d6
        adda.w  d6,a4
        add.w   d6,d6
        adda.w  d6,a1
        add.w   d7,d2
        sub.w   d2,d4
        subq.w  #1,d0
        addi.w  #0x0080,d1
        tst.w   d0
        bmi.w   b_leave
        st      (DRAWN-RAM)(a3)
b_line: move.w  d4,(a1)
        subq.l  #8,a1
        move.w  d1,(a4)
        subq.l  #4,a4
        addq.w  #1,d4
        dbra    d0,b_line
        swap    d4
        site    0x00BAF4
        bsr.w   0x00BBC6
| the posts
        lea     BAND_STATE,a2
        move.w  (a2)+,d7
        move.w  (a2)+,d0
        move.w  (a2)+,d5
        move.w  (a2)+,d2
        move.w  (a2)+,d6
        lea     0x00BB78,a0
        move.w  d7,d4
        add.w   d4,d4
        move.w  0(a0,d4.w),d4
        move.w  #0xFFFF,(SELECT-RAM)(a3)
        movea.l (PART_TABLE+4*0x100-RAM)(a3),a1
        move.w  d2,d3
        add.w   d6,d2
b_post_head:
        cmp.w   d3,d2
        ble.s   b_leave
        move.w  d2,d1
        sub.w   d4,d1
        cmp.w   d3,d1
        bgt.s   b_pair
        move.w  d3,d2
        add.w   d4,d2
        move.w  d5,d1
        sub.w   d0,d1
        movem.l d0-d7/a0-a4,-(a7)
        site    0x00BB3C
        bsr.w   0x00B584
        movem.l (a7)+,d0-d7/a0-a4
        move.w  d5,d1
        add.w   d0,d1
        site    0x00BB48
        bsr.w   0x00B584
        bra.s   b_leave
b_pair: move.w  d5,d1
        sub.w   d0,d1
        movem.l d0-d7/a0-a4,-(a7)
        site    0x00BB56
        bsr.w   0x00B584
        movem.l (a7)+,d0-d7/a0-a4
        move.w  d5,d1
        add.w   d0,d1
        movem.l d0-d7/a0-a4,-(a7)
        site    0x00BB66
        bsr.w   0x00B584
        movem.l (a7)+,d0-d7/a0-a4
        sub.w   d4,d2
        bra.s   b_post_head
b_leave:
        movem.l (a7)+,d0-d7/a0-a2
        rts

| post steps by frame code (sample values)
        site    0x00BB78
post_steps:
        .word   4, 3, 2, 5, 6, 8, 1, 7, 10, 12, 16
| partial-cell pattern rows of k = 1..7 pixels, player 1 and player 2
        site    0x00BB8E
partial_p1:
        .long   0xA0000000, 0xAA000000, 0xAAA00000, 0xAAAA0000, 0xAAAAA000, 0xAAAAAA00, 0xAAAAAAA0
        site    0x00BBAA
partial_p2:
        .long   0xB0000000, 0xBB000000, 0xBBB00000, 0xBBBB0000, 0xBBBBB000, 0xBBBBBB00, 0xBBBBBBB0

| ---------------------------------------------------------------- band row generator

        site    0x00BBC6
band_row:
        move.w  d4,d0
        move.l  #0xBBBBBBBB,d4
        lea     partial_p2(pc),a2
        movea.l (CUR_PTR-RAM)(a3),a0
        tst.w   (CUR_INDEX-RAM)(a3)
        bne.s   r_base
        move.l  #0xAAAAAAAA,d4
        lea     partial_p1(pc),a2
r_base: lea     0x300(a0),a0
        cmpi.w  #0x1FF,d0
        bgt.w   r_full
| built row: full cells, the partial cell, blanks, then the mirrored half
        lea     0x80(a0),a1
        move.w  #32,d1
        move.w  d0,d2
        move.w  #0xA186,d3
        lsr.w   #3,d0
        beq.s   r_partial
        move.l  d4,(a1)
        lea     12(a1),a1
        subq.w  #1,d0
r_cell: move.w  d3,(a0)+
        subq.w  #1,d1
        dbra    d0,r_cell
        addq.w  #1,d3
r_partial:
        andi.w  #7,d2
        beq.s   r_blank
        subq.w  #1,d2
        lsl.w   #2,d2
        move.l  0(a2,d2.w),(a1)
        lea     12(a1),a1
        move.w  d3,(a0)+
        subq.w  #1,d1
        beq.s   r_mirror
r_blank:
        move.w  #0x0002,d3
        subq.w  #1,d1
r_blank_word:
        move.w  d3,(a0)+
        dbra    d1,r_blank_word
r_mirror:
        movea.l a0,a1
        move.l  #0x08000800,d1
        .rept 16
        move.l  -(a0),d0
        eor.l   d1,d0
        swap    d0
        move.l  d0,(a1)+
        .endr
        rts
| full row: 64 full cells
r_full: move.w  #0xA186,d0
        swap    d0
        move.w  #0xA186,d0
        move.l  d0,d1
        move.l  d0,d2
        move.l  d0,d3
        lea     0x80(a0),a0
        move.l  d4,(a0)
        .rept 8
        movem.l d0-d3,-(a0)
        .endr
        rts

| ---------------------------------------------------------------- composite step table (sample values)

        at 0x010AA4
        .word   0, 1, 2, 3, 4, 5, 6, 8, 12, 16, 24, 32, 1, 2, 3, 4
