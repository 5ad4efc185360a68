| Reference listings of the display library: VDP set-up, plane maps, the
| sprite slot list, the palette line step and text output, each at its guest
| address. Calls whose sites are fixed are made from out-of-line bodies as
| PEA of the return address and JMP, so the return addresses pushed are the
| translations'; the return address holds a JMP back into the body.

        .equ REG_SHADOW, 0xFF0106
        .equ LAYOUT,  0xFF01C8
        .equ PALETTE, 0xFF0146
        .equ TEXT,    0xFF01D8

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST DISPLAY LIBRARY TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| call_at SITE, TARGET: a call whose return address is SITE + 4 (the body
| continues at the label `9` after it: a JMP at SITE + 4 comes back).
.macro call_at site, target
        pea     (\site + 4).l
        jmp     (\target).l
.endm
| ret_at SITE, LABEL: the code at the return address of call_at SITE.
.macro ret_at site, label
        at      \site + 4
        jmp     (\label).w
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- VDP set-up

        at 0x1372
layout:
        move.w  REG_SHADOW+4,d0
        lsl.w   #2,d0
        lsl.w   #8,d0
        move.w  d0,LAYOUT
        move.w  REG_SHADOW+8,d0
        lsl.w   #5,d0
        lsl.w   #8,d0
        move.w  d0,LAYOUT+2
        move.w  REG_SHADOW+6,d0
        lsl.w   #2,d0
        lsl.w   #8,d0
        move.w  d0,LAYOUT+4
        move.w  REG_SHADOW+32,d0
        move.w  d0,d1
        andi.w  #3,d0
        add.w   d0,d0
        move.w  (size_table,pc,d0.w),d0
        move.w  d0,LAYOUT+6
        andi.w  #0x30,d1
        lsr.w   #3,d1
        move.w  (size_table,pc,d1.w),d1
        lsr.w   #1,d1
        move.w  d1,LAYOUT+8
        mulu.w  d1,d0
        move.w  d0,LAYOUT+10
        lsr.w   #1,d0
        move.w  d0,LAYOUT+12
        move.w  REG_SHADOW+24,d0
        andi.w  #0x81,d0
        beq.s   1f
        move.w  #80,d0
        bra.s   2f
1:      move.w  #64,d0
2:      move.w  d0,LAYOUT+14
        rts
        at 0x13FE
| Plane-map row pitch in bytes by the size field (a fixture table).
size_table:
        .word   64, 128, 256, 256

        at 0x1406
vram_clear:
        moveq   #0,d5
        move.w  #0x0FFF,d6
        move.l  #0x40000000,4(a6)
        bsr.w   data_fill
        move.l  #0x40000001,4(a6)
        bsr.w   data_fill
        move.l  #0x40000002,4(a6)
        bsr.w   data_fill
        move.l  #0x40000003,4(a6)
        at 0x1438
data_fill:
        move.w  d6,d7
1:      move.l  d5,(a6)
        dbf     d7,1b
        rts

        at 0x1442
vsram_clear:
        move.l  #0x40000010,4(a6)
        moveq   #0,d6
        move.w  #19,d7
1:      move.l  d6,(a6)
        dbf     d7,1b
        rts

        at 0x1458
cram_clear:
        move.l  #0xC0000000,4(a6)
        lea     PALETTE,a0
        move.w  #31,d7
        moveq   #0,d0
1:      move.l  d0,(a6)
        move.l  d0,(a0)+
        dbf     d7,1b
        rts

        at 0x1476
map_fill:
        move.w  d5,d0
        swap    d5
        move.w  d0,d5
        move.w  d4,d0
        mulu.w  d3,d0
        lsr.w   #2,d0
        subi.w  #1,d0
        movea.l a1,a2
1:      move.l  d5,(a2)+
        dbf     d0,1b
        at 0x148E
map_copy:
        move.w  d7,d0
        mulu.w  d3,d0
        add.w   d6,d0
        add.w   d6,d0
        lea     0(a1,d0.w),a2
        move.w  d3,d0
        sub.w   d1,d0
        sub.w   d1,d0
        subq.w  #1,d1
        subq.w  #1,d2
1:      move.w  d1,d7
2:      move.w  (a0)+,d6
        add.w   d5,d6
        move.w  d6,(a2)+
        dbf     d7,2b
        adda.w  d0,a2
        dbf     d2,1b
        rts

        at 0x14D0
map_rect:
        move.w  d7,-(sp)
        move.w  d7,d0
        mulu.w  d3,d0
        add.w   d6,d0
        add.w   d6,d0
        lea     0(a0,d0.w),a1
        move.w  d3,d0
        sub.w   d1,d0
        sub.w   d1,d0
        subq.w  #1,d1
        subq.w  #1,d2
1:      move.w  d1,d7
2:      move.w  d5,(a1)+
        addq.w  #1,d5
        dbf     d7,2b
        adda.w  d0,a1
        dbf     d2,1b
        move.w  (sp)+,d7
        rts

| ---------------------------------------------------------------- palette line step

        at 0x1708
line_step:
        move.w  d0,-(sp)
        move.w  d2,-(sp)
        move.l  a0,-(sp)
        move.l  a4,-(sp)
        move.w  #15,d7
1:      move.w  (a4),d4
        andi.w  #0x0EEE,d4
        move.w  (a0),d5
        andi.w  #0x0EEE,d5
        cmp.w   d5,d4
        beq.s   8f
        move.w  d4,d6
        andi.w  #0x0E00,d6
        move.w  d4,d2
        andi.w  #0x0E00,d2
        move.w  d5,d0
        andi.w  #0x0E00,d0
        cmp.w   d0,d2
        beq.s   3f
        bhi.s   2f
        addi.w  #0x0200,d6
        bra.s   3f
2:      subi.w  #0x0200,d6
3:      move.w  d4,d2
        andi.w  #0x00E0,d2
        or.w    d2,d6
        move.w  d5,d0
        andi.w  #0x00E0,d0
        cmp.w   d0,d2
        beq.s   5f
        bhi.s   4f
        addi.w  #0x0020,d6
        bra.s   5f
4:      subi.w  #0x0020,d6
5:      move.w  d4,d2
        andi.w  #0x000E,d2
        or.w    d2,d6
        move.w  d5,d0
        andi.w  #0x000E,d0
        cmp.w   d0,d2
        beq.s   7f
        bhi.s   6f
        addq.w  #2,d6
        bra.s   7f
6:      subq.w  #2,d6
7:      move.w  d6,(a4)
        sub.w   d5,d6
        or.w    d6,d3
8:      addq.l  #2,a0
        addq.l  #2,a4
        dbf     d7,1b
        movea.l (sp)+,a4
        movea.l (sp)+,a0
        move.w  (sp)+,d2
        move.w  (sp)+,d0
        rts

| ---------------------------------------------------------------- text output

        at 0x1838
put_char:
        jmp     (put_char_body).w
        ret_at  0x184C, r184C
        ret_at  0x1852, r1852
        ret_at  0x1856, r1856
        at 0x1864
put_string:
        jmp     (put_string_body).w
        ret_at  0x187C, r187C
        ret_at  0x1882, r1882
        ret_at  0x188A, r188A
        at 0x189A
put_count:
        jmp     (put_count_body).w
        ret_at  0x18B4, r18B4
        ret_at  0x18C0, r18C0
        ret_at  0x18C8, r18C8
        at 0x1964
put_glyph:
        jmp     (put_glyph_body).w
        ret_at  0x1A4A, r1A4A
        ret_at  0x1A86, r1A86
        at 0x1A90
cell_address:
        jmp     (cell_address_body).w
        at 0x1ACE
cell_store:
        jmp     (cell_store_body).w

| ---------------------------------------------------------------- sprite list

        at 0x1B1C
block_desc:
        move.w  d0,(a1)
        move.w  d1,2(a1)
        move.w  d2,4(a1)
        move.w  d1,d3
        mulu.w  d2,d3
        cmpi.w  #1,d3
        bne.s   1f
        clr.w   d3
1:      move.w  d3,6(a1)
        rts

        at 0x1C82
list_init:
        clr.b   2(a2)
        clr.b   (a2)
        move.b  #1,1(a2)
        move.w  LAYOUT+14,d0
        move.b  d0,3(a2)
        lea     4(a2),a0
        subq.w  #2,d0
        move.w  #2,d1
1:      move.b  d1,(a0)+
        addq.w  #1,d1
        dbf     d0,1b
        clr.b   (a0)
        rts

        at 0x1CE0
list_add:
        moveq   #0,d0
        move.b  1(a2),d0
        beq.s   9f
        addq.b  #1,2(a2)
        move.b  3(a2,d0.w),1(a2)
        move.b  (a2),3(a2,d0.w)
        move.b  d0,(a2)
        lea     78(a2),a1
        lsl.w   #3,d0
        adda.w  d0,a1
        move.w  d1,(a1)
        move.w  d2,2(a1)
        move.w  d3,4(a1)
        move.w  d4,6(a1)
        moveq   #1,d0
9:      rts

        at 0x1D1A
list_close:
        clr.w   d7
        moveq   #0,d0
        move.b  (a2),d0
        beq.s   9f
        moveq   #1,d6
1:      move.w  d0,d1
        lsl.w   #3,d1
        move.l  78(a2,d1.w),(a0)+
        move.l  82(a2,d1.w),(a0)+
        move.b  d6,-5(a0)
        addq.w  #1,d6
        addq.w  #1,d7
        move.b  3(a2,d0.w),d0
        bne.s   1b
        clr.b   -5(a0)
9:      rts

| ---------------------------------------------------------------- the bodies of the text routines

        at 0x5000
put_char_body:
        movem.w d3-d7,-(sp)
        movem.l a1-a2,-(sp)
        lea     TEXT,a2
        move.w  6(a2),d3
        beq.s   1f
        call_at 0x184C, put_glyph
r184C:  bra.s   2f
1:      call_at 0x1852, cell_address
r1852:  call_at 0x1856, cell_store
r1856:
2:      movem.l (sp)+,a1-a2
        movem.w (sp)+,d3-d7
        rts

put_string_body:
        movem.w d3-d7,-(sp)
        movem.l a1-a2,-(sp)
        lea     TEXT,a2
        move.w  6(a2),d3
        bne.s   3f
        call_at 0x187C, cell_address
r187C:
1:      move.b  (a0)+,d0
        beq.s   9f
        call_at 0x1882, cell_store
r1882:  bra.s   1b
3:      move.b  (a0)+,d0
        beq.s   9f
        call_at 0x188A, put_glyph
r188A:  bra.s   3b
9:      movem.l (sp)+,a1-a2
        movem.w (sp)+,d3-d7
        rts

put_count_body:
        movem.w d3-d7,-(sp)
        movem.l a1-a2,-(sp)
        subq.w  #1,d7
        lea     TEXT,a2
        move.w  6(a2),d3
        bne.s   3f
        call_at 0x18B4, cell_address
r18B4:
1:      move.b  (a0)+,d0
        move.w  d7,-(sp)
        call_at 0x18C0, cell_store
r18C0:  move.w  (sp)+,d7
        dbf     d7,1b
        bra.s   9f
3:      move.b  (a0)+,d0
        move.w  d7,-(sp)
        call_at 0x18C8, put_glyph
r18C8:  move.w  (sp)+,d7
        dbf     d7,3b
9:      movem.l (sp)+,a1-a2
        movem.w (sp)+,d3-d7
        rts

cell_address_body:
        lea     TEXT+8,a1
        move.w  d1,d3
        mulu.w  TEXT+12,d3
        move.w  d2,d4
        add.w   d4,d4
        add.w   d4,d3
        add.l   TEXT+8,d3
        swap    d3
        tst.w   d3
        bne.s   1f
        swap    d3
        move.w  d3,d5
        rol.w   #2,d5
        andi.w  #3,d5
        andi.l  #0x3FFF,d3
        swap    d3
        or.w    d5,d3
        ori.l   #0x40000000,d3
        move.l  d3,4(a6)
        swap    d3
        rts
1:      swap    d3
        movea.l d3,a1
        swap    d3
        rts

cell_store_body:
        andi.w  #0x00FF,d0
        subi.w  #0x20,d0
        add.w   (a2),d0
        tst.w   d3
        bne.s   1f
        move.w  d0,(a6)
        bra.s   2f
1:      move.w  d0,(a1)+
2:      addq.w  #1,d2
        rts

put_glyph_body:
        lea     TEXT+8,a1
        andi.w  #0x00FF,d0
        subi.w  #0x20,d0
        move.w  d0,d5
        mulu.w  6(a2),d0
        add.w   (a2),d0
        btst    #7,(a1)
        bne.w   20f
| block output
        move.w  d1,d3
        mulu.w  12(a2),d3
        move.w  12(a2),d5
        move.w  4(a2),d6
        move.w  d2,d4
        move.w  2(a2),d7
        add.w   d7,d2
        add.w   d4,d4
        add.w   d4,d3
        add.l   (a1),d3
        swap    d3
        tst.w   d3
        bne.s   10f
        swap    d3
| VRAM: column by column, row by row
        move.w  d1,-(sp)
        move.w  d7,d1
        subq.w  #1,d1
1:      move.w  d6,d7
        subq.w  #1,d7
        move.w  d3,d4
2:      moveq   #0,d5
        move.w  d4,d5
        lsl.l   #2,d5
        lsr.w   #2,d5
        swap    d5
        ori.l   #0x40000000,d5
        move.l  d5,4(a6)
        move.w  d0,(a6)
        addq.w  #1,d0
        add.w   12(a2),d4
        dbf     d7,2b
        addq.w  #2,d3
        dbf     d1,1b
        move.w  (sp)+,d1
        rts
| RAM
10:     swap    d3
        move.l  a0,-(sp)
        move.w  d1,-(sp)
        move.w  d7,d1
        subq.w  #1,d1
11:     movea.l d3,a0
        move.w  d6,d7
        subq.w  #1,d7
12:     move.w  d0,(a0)
        adda.w  d5,a0
        addq.w  #1,d0
        dbf     d7,12b
        addq.w  #2,d3
        dbf     d1,11b
        move.w  (sp)+,d1
        movea.l (sp)+,a0
        rts
| sprite output
20:     btst    #6,(a1)
        bne.s   25f
        move.w  d2,d4
        add.w   2(a2),d2
        tst.w   d5
        beq.s   29f
        movem.w d1-d2,-(sp)
        lsl.w   #3,d4
        addi.w  #0x80,d4
        lsl.w   #3,d1
        addi.w  #0x80,d1
        move.w  4(a2),d2
        subq.w  #1,d2
        move.w  2(a2),d3
        subq.w  #1,d3
        lsl.w   #2,d3
        or.w    d3,d2
        lsl.w   #8,d2
        move.w  d0,d3
        move.l  (a1),d0
        andi.l  #0x3FFFFFFF,d0
        move.l  a2,-(sp)
        movea.l d0,a2
        call_at 0x1A4A, list_add
r1A4A:  movea.l (sp)+,a2
        movem.w (sp)+,d1-d2
29:     rts
25:     move.w  d2,d4
        move.w  2(a2),d3
        lsl.w   #3,d3
        add.w   d3,d2
        tst.w   d5
        beq.s   29b
        move.w  d2,-(sp)
        move.w  4(a2),d2
        subq.w  #1,d2
        move.w  2(a2),d3
        subq.w  #1,d3
        lsl.w   #2,d3
        or.w    d3,d2
        lsl.w   #8,d2
        move.w  d0,d3
        move.l  (a1),d0
        andi.l  #0x3FFFFFFF,d0
        move.l  a2,-(sp)
        movea.l d0,a2
        call_at 0x1A86, list_add
r1A86:  movea.l (sp)+,a2
        move.w  (sp)+,d2
        rts
