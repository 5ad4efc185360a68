| Reference listings of the kind-$F8 actor's drawing, each at its guest
| address: the drawing routine ($00C404: the tail to the single draw without a
| kind-$F9 partner in the pass; with one, the body's rows stepped at the
| partner's lines, the two-buffer kernel called at $00C5A6, stages 2 and 3)
| and the single draw ($00CBAE: one body row, plane B row $1B0 at or above the
| split line, the first kernel called at $00CCD4, stages 2 and 3). Both
| kernels are recorders: each appends to the call log (its next free place in
| the long LOG_PTR) its tag word ($C180 or $C660), D1.l, D4.l, A3.l, A7 as it
| was on entry, the return address and the three words above it, and returns
| with every register and the stack above A7 as they came.

        .equ RAM,        0xFF8408
        .equ SIZE,       0xFF17E0
        .equ CLIP,       0xFF1836
        .equ DRAWN,      0xFF22E8
        .equ REQ_SCAN,   0xFF22EE
        .equ REQ_LINE,   0xFF22F2
        .equ REQ_FIRST,  0xFF22F6
        .equ SPLIT,      0xFF23BC
        .equ FLAGS,      0xFF23C0
        .equ PLINE,      0xFF23C6
        .equ PLIMIT,     0xFF23CC
        .equ PSCALE,     0xFF23CE
        .equ PLAYER,     0xFF23DE
        .equ DELTAS,     0xFF5F6A
        .equ LOG_PTR,    0xFF7000

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ACTORS 5 TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a site that must stand at its address: assembly stops when the code before
| it runs past it (and any gap is filled with $FF, an instruction that traps)
.macro site addr
        .org \addr, 0xFF
.endm
.macro recorder tag
        move.l  a5,-(a7)
        movea.l (LOG_PTR).l,a5
        move.w  #\tag,(a5)+
        move.l  d1,(a5)+
        move.l  d4,(a5)+
        move.l  a3,(a5)+
        move.l  a7,(a5)
        addq.l  #4,(a5)+
        move.l  4(a7),(a5)+
        move.l  8(a7),(a5)+
        move.w  12(a7),(a5)+
        move.l  a5,(LOG_PTR).l
        movea.l (a7)+,a5
        rts
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- first kernel (recorder)

        at 0x00C180
band_kernel:
        recorder 0xC180

| ---------------------------------------------------------------- kind $F8

        at 0x00C404
draw_f8:
        tst.w   d2
        bmi.w   f8_rts
        bset    #0,(FLAGS-RAM)(a3)
        btst    #1,(FLAGS-RAM)(a3)
        beq.w   draw_single
| with a partner: Q = P0 - hP to the upper word, the partner line limited
        movem.l d0-d7/a0-a2,-(a7)
        move.w  (PSCALE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        neg.w   d0
        add.w   (PLINE-RAM)(a3),d0
        swap    d0
        move.w  (PLINE-RAM)(a3),d0
        cmp.w   (PLIMIT-RAM)(a3),d0
        ble.s   1f
        move.w  (PLIMIT-RAM)(a3),(PLINE-RAM)(a3)
| request words, the half width and the horizontal window
1:      move.w  (REQ_FIRST-RAM)(a3),d7
        move.w  d7,d4
        subq.w  #1,d4
        add.w   d4,d4
        lea     (DELTAS-RAM)(a3),a0
        adda.w  d4,a0
        movea.l (REQ_LINE-RAM)(a3),a4
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  (SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        move.w  d0,d4
        lsr.w   #2,d0
        add.w   d4,d0
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   f8_outside
        cmpi.w  #0x80,d6
        bgt.s   f8_outside
        cmpi.w  #0x80,d4
        bge.s   f8_right
        cmpi.w  #0xFF80,d6
        ble.s   f8_left
        move.w  d0,d4
| row base R1, the body height, the three words, the vertical clip
f8_join:
        swap    d4
        move.w  (PLAYER-RAM)(a3),d4
        lsl.w   #2,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #0x58,d4
        move.w  (SIZE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.w   f8_pop
        move.w  d2,d3
        sub.w   d0,d3
        movem.w d0/d3/d7,-(a7)
        tst.w   d3
        bpl.s   1f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   2f
f8_outside:
        move.w  #0xFFFF,d4
        bra.s   f8_join
f8_right:
        move.w  #0x80,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x80,d1
        sub.w   d4,d1
        bra.s   f8_join
f8_left:
        addi.w  #0x80,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x80,d1
        bra.s   f8_join
1:      cmp.w   (CLIP-RAM)(a3),d3
        bge.w   f8_stage2
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   2f
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
2:      subq.w  #1,d0
        bmi.w   f8_stage2
| loop 1: rows R1 from line y up while above P + 1, plane B rewritten
        move.w  d2,d3
        add.w   d3,d3
        adda.w  d3,a0
        add.w   d3,d3
        adda.w  d3,a4
        add.w   d3,d3
        adda.w  d3,a1
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        move.w  d5,d3
        subi.w  #0xFF80,d1
        st      (DRAWN-RAM)(a3)
f8_loop1:
        subq.w  #1,d3
        subq.w  #1,d2
        cmp.w   (PLINE-RAM)(a3),d2
        ble.s   f8_stopped
        move.w  2(a1),d6
        add.w   d3,d6
        cmpi.w  #0x120,d6
        bge.s   1f
        subi.w  #0x90,d6
        lsr.w   #1,d6
        addi.w  #0x168,d6
        sub.w   d3,d6
        move.w  d6,2(a1)
        clr.w   (a0)
1:      move.w  d4,(a1)
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #8,a1
        subq.w  #2,a0
        addq.w  #1,d4
        dbf     d0,f8_loop1
| the row steps at P + 2 and Q + 2: loop 3 (R1 + 1), then loop 2 (R1 + 2)
f8_stopped:
        tst.w   d0
        bmi.s   f8_kernel
        addq.w  #1,d4
        swap    d0
        cmp.w   (PLIMIT-RAM)(a3),d0
        bgt.s   f8_second
        swap    d0
        move.w  d2,d6
        sub.w   d0,d6
        swap    d0
        cmp.w   d6,d0
        blt.s   f8_xchg
        move.w  d2,d6
        sub.w   d0,d6
        subq.w  #1,d6
        bmi.s   f8_second
        swap    d0
f8_loop3:
        move.w  d4,(a1)
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #8,a1
        addq.w  #1,d4
        subq.w  #1,d3
        subq.w  #1,d2
        subq.w  #1,d0
        dbf     d6,f8_loop3
        swap    d0
f8_second:
        addq.w  #1,d4
f8_xchg:
        swap    d0
f8_loop2:
        move.w  d4,(a1)
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #8,a1
        addq.w  #1,d4
        subq.w  #1,d3
        subq.w  #1,d2
        dbf     d0,f8_loop2
f8_kernel:
        swap    d4
        site    0x00C5A6
        bsr.w   pair_kernel
| stage 2: row R2 above the body
f8_stage2:
        movem.w (a7)+,d0/d3/d7
        move.w  #0x71,d4
        add.w   (PLAYER-RAM)(a3),d4
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        addq.w  #1,d0
        move.w  d3,d2
        bmi.w   f8_pop
        move.w  d2,d3
        sub.w   d0,d3
        bpl.s   1f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   2f
1:      cmp.w   (CLIP-RAM)(a3),d3
        bge.w   f8_pop
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   2f
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
2:      movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  d2,d3
        lsl.w   #3,d3
        adda.w  d3,a1
        subq.w  #1,d0
        bmi.s   f8_stage3
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        st      (DRAWN-RAM)(a3)
1:      move.w  d4,(a1)
        subq.w  #8,a1
        subq.w  #1,d2
        addq.w  #1,d4
        dbf     d0,1b
| stage 3: row R3 up to line P - h3 (not above line 0)
f8_stage3:
        move.w  (PSCALE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        addq.w  #1,d0
        neg.w   d0
        add.w   (PLINE-RAM)(a3),d0
        move.w  d0,d3
        bpl.s   1f
        clr.w   d3
1:      move.w  d2,d4
        addq.w  #1,d4
        bpl.s   2f
        clr.w   d4
2:      cmp.w   d3,d4
        ble.s   f8_pop
        move.w  d4,d0
        sub.w   d3,d0
        subq.w  #1,d0
        move.w  #0x73,d4
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        st      (DRAWN-RAM)(a3)
3:      move.w  d4,(a1)
        subq.w  #8,a1
        addq.w  #1,d4
        dbf     d0,3b
f8_pop:
        movem.l (a7)+,d0-d7/a0-a2
f8_rts: rts

| ---------------------------------------------------------------- two-buffer kernel (recorder)

        site    0x00C660
pair_kernel:
        recorder 0xC660

| ---------------------------------------------------------------- single draw

        at 0x00CBAE
draw_single:
| request words, the half width and the horizontal window
        movem.l d0-d7/a0-a2,-(a7)
        move.w  (REQ_FIRST-RAM)(a3),d7
        move.w  d7,d4
        subq.w  #1,d4
        add.w   d4,d4
        lea     (DELTAS-RAM)(a3),a0
        adda.w  d4,a0
        movea.l (REQ_LINE-RAM)(a3),a4
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  (SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        move.w  d0,d4
        lsr.w   #2,d0
        add.w   d4,d0
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   cb_outside
        cmpi.w  #0x80,d6
        bgt.s   cb_outside
        cmpi.w  #0x80,d4
        bge.s   cb_right
        cmpi.w  #0xFF80,d6
        ble.s   cb_left
        move.w  d0,d4
| row base R1, the body height, the three words, the vertical clip
cb_join:
        swap    d4
        move.w  (PLAYER-RAM)(a3),d4
        lsl.w   #2,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #0x58,d4
        move.w  (SIZE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.w   cb_pop
        move.w  d2,d3
        sub.w   d0,d3
        movem.w d0/d3/d7,-(a7)
        tst.w   d3
        bpl.s   1f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   2f
cb_outside:
        move.w  #0xFFFF,d4
        bra.s   cb_join
cb_right:
        move.w  #0x80,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x80,d1
        sub.w   d4,d1
        bra.s   cb_join
cb_left:
        addi.w  #0x80,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x80,d1
        bra.s   cb_join
1:      cmp.w   (CLIP-RAM)(a3),d3
        bge.w   cb_stage2
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   2f
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
2:      subq.w  #1,d0
        bmi.w   cb_stage2
| the body: row R1; plane B row $1B0 at or above the split line, else rewritten
        move.w  d2,d3
        add.w   d3,d3
        adda.w  d3,a0
        add.w   d3,d3
        adda.w  d3,a4
        add.w   d3,d3
        adda.w  d3,a1
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        move.w  d5,d3
        neg.w   d5
        addi.w  #0x1B0,d5
        subi.w  #0xFF80,d1
        st      (DRAWN-RAM)(a3)
cb_loop:
        subq.w  #1,d3
        subq.w  #1,d2
        cmp.w   (SPLIT-RAM)(a3),d2
        bge.s   1f
        move.w  d5,2(a1)
        bra.s   2f
1:      move.w  2(a1),d6
        add.w   d3,d6
        cmpi.w  #0x120,d6
        bge.s   2f
        subi.w  #0x90,d6
        lsr.w   #1,d6
        addi.w  #0x168,d6
        sub.w   d3,d6
        move.w  d6,2(a1)
        clr.w   (a0)
2:      addq.w  #1,d5
        move.w  d4,(a1)
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #8,a1
        subq.w  #2,a0
        addq.w  #1,d4
        dbf     d0,cb_loop
cb_kernel:
        swap    d4
        site    0x00CCD4
        bsr.w   band_kernel
| stage 2: row R2 above the body
cb_stage2:
        movem.w (a7)+,d0/d3/d7
        move.w  #0x71,d4
        add.w   (PLAYER-RAM)(a3),d4
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        addq.w  #1,d0
        move.w  d3,d2
        bmi.w   cb_pop
        move.w  d2,d3
        sub.w   d0,d3
        bpl.s   1f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   2f
1:      cmp.w   (CLIP-RAM)(a3),d3
        bge.w   cb_pop
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   2f
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
2:      movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  d2,d3
        lsl.w   #3,d3
        adda.w  d3,a1
        subq.w  #1,d0
        bmi.s   cb_stage3
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        st      (DRAWN-RAM)(a3)
1:      move.w  d4,(a1)
        subq.w  #8,a1
        subq.w  #1,d2
        addq.w  #1,d4
        dbf     d0,1b
| stage 3: row R3 up to the split line - 3 (not above line 0)
cb_stage3:
        move.w  (SPLIT-RAM)(a3),d3
        subq.w  #3,d3
        bpl.s   1f
        clr.w   d3
1:      move.w  d2,d4
        addq.w  #1,d4
        bpl.s   2f
        clr.w   d4
2:      cmp.w   d3,d4
        ble.s   cb_pop
        move.w  d4,d0
        sub.w   d3,d0
        subq.w  #1,d0
        move.w  #0x73,d4
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        st      (DRAWN-RAM)(a3)
3:      move.w  d4,(a1)
        subq.w  #8,a1
        addq.w  #1,d4
        dbf     d0,3b
cb_pop:
        movem.l (a7)+,d0-d7/a0-a2
cb_rts: rts

        site    0x00CD76

        .org 0x010000, 0xFF
