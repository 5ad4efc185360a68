| Reference listings of the race actors' band drawing: the drawing routines
| of actor kinds $FC ($00BCFC) and $FD ($00BEC2) and the deferred draw
| ($00CA42), the block-fill kernel ($00C180) they call at $00BE20, $00BFDA
| and $00CB58, and the kind-$F9 steps ($00C3C4, calling $00C9B6 at $00C3D8,
| and $00C3E2, going on into $00CA42), each at its guest address. Around
| them stand-ins:
| - $00C9B6 (kind-$F9 extent step): actor_drawn := $FF, bit 1 of the pass
|   flags, the pass centre := D1.w, and D0, D2, D3, D4 and D6 overwritten
|   whole (the step may change them);
| - $00C404 (kind-$F8 drawing routine): with D2.w not negative, bit 0 of the
|   pass flags and the pass line := D2.w.
| The kernel's two partial-cell tables at $00C030 and $00C0A0 hold fixture
| longs (table at $00C030: $1111111r for r = 1-7; at $00C0A0: $2222222r).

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
        .equ PCENTRE,    0xFF23C8
        .equ SAVED_CLIP, 0xFF23CC
        .equ SAVED_SIZE, 0xFF23CE
        .equ PLAYER_PTR, 0xFF23DA
        .equ PLAYER,     0xFF23DE
        .equ DELTAS,     0xFF5F6A

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ACTORS 2 TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a site that must stand at its address: assembly stops when the code before
| it runs past it
.macro expect addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- kind $FC

        at 0x00BCFC
draw_fc:
        tst.w   d2
        bmi.w   fc_rts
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
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   1f
        cmpi.w  #0x80,d6
        bgt.s   1f
        cmpi.w  #0x80,d4
        bge.s   2f
        cmpi.w  #0xFF80,d6
        ble.s   3f
        move.w  d0,d4
        bra.s   4f
1:      move.w  #0xFFFF,d4
        bra.s   4f
2:      move.w  #0x80,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x80,d1
        sub.w   d4,d1
        bra.s   4f
3:      addi.w  #0x80,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x80,d1
4:      swap    d4
        move.w  (PLAYER-RAM)(a3),d4
        lsl.w   #2,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #88,d4
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.w   fc_pop
        move.w  d2,d3
        sub.w   d0,d3
        movem.w d0/d3/d7,-(a7)
        tst.w   d3
        bpl.s   5f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   6f
5:      cmp.w   (CLIP-RAM)(a3),d3
        bge.w   fc_upper
        cmp.w   (CLIP-RAM)(a3),d2
        blt.s   6f
        move.w  (CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
6:      subq.w  #1,d0
        bmi.s   fc_upper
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
        addi.w  #432,d5
        addi.w  #0x80,d1
        move.b  #0xFF,(DRAWN-RAM)(a3)
fc_body:
        subq.w  #1,d3
        subq.w  #1,d2
        cmp.w   (SPLIT-RAM)(a3),d2
        bge.s   7f
        move.w  d5,2(a1)
        clr.w   (a0)
        bra.s   8f
7:      move.w  2(a1),d6
        add.w   d3,d6
        cmpi.w  #0x120,d6
        bge.s   8f
        subi.w  #0x90,d6
        lsr.w   #1,d6
        addi.w  #0x168,d6
        sub.w   d3,d6
        move.w  d6,2(a1)
        clr.w   (a0)
8:      addq.w  #1,d5
        move.w  d4,(a1)
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #8,a1
        subq.w  #2,a0
        addq.w  #1,d4
        dbf     d0,fc_body
        swap    d4
        expect  0x00BE20
        bsr.w   kernel
fc_upper:
        movem.w (a7)+,d0/d3/d7
        move.w  #113,d4
        add.w   (PLAYER-RAM)(a3),d4
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        addq.w  #1,d0
        move.w  d3,d2
        bmi.s   fc_pop
        move.w  d2,d3
        sub.w   d0,d3
        bpl.s   1f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   2f
1:      cmp.w   (CLIP-RAM)(a3),d3
        bge.s   fc_pop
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
        bmi.s   fc_column
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        move.b  #0xFF,(DRAWN-RAM)(a3)
3:      move.w  d4,(a1)
        subq.w  #8,a1
        subq.w  #1,d2
        addq.w  #1,d4
        dbf     d0,3b
fc_column:
        move.w  (SPLIT-RAM)(a3),d3
        subq.w  #3,d3
        bpl.s   1f
        clr.w   d3
1:      move.w  d2,d4
        addq.w  #1,d4
        bpl.s   2f
        clr.w   d4
2:      cmp.w   d3,d4
        ble.s   fc_pop
        move.w  d4,d0
        sub.w   d3,d0
        subq.w  #1,d0
        move.w  #115,d4
        move.w  d2,d5
        add.w   d7,d5
        sub.w   d5,d4
        move.b  #0xFF,(DRAWN-RAM)(a3)
3:      move.w  d4,(a1)
        subq.w  #8,a1
        addq.w  #1,d4
        dbf     d0,3b
fc_pop:
        movem.l (a7)+,d0-d7/a0-a2
fc_rts:
        rts

| ---------------------------------------------------------------- kind $FD

        at 0x00BEC2
draw_fd:
        move.w  (SIZE-RAM)(a3),(SAVED_SIZE-RAM)(a3)
        move.w  (CLIP-RAM)(a3),(SAVED_CLIP-RAM)(a3)
        tst.w   d2
        bmi.w   fd_rts
        movem.l d0-d7/a0-a2,-(a7)
        move.w  (REQ_FIRST-RAM)(a3),d7
        move.w  d7,d4
        subq.w  #1,d4
        add.w   d4,d4
        lea     (DELTAS-RAM)(a3),a0
        adda.w  d4,a0
        movea.l (REQ_LINE-RAM)(a3),a4
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  (SAVED_SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   1f
        cmpi.w  #0x80,d6
        bgt.s   1f
        cmpi.w  #0x80,d4
        bge.s   2f
        cmpi.w  #0xFF80,d6
        ble.s   3f
        move.w  d0,d4
        bra.s   4f
1:      move.w  #0xFFFF,d4
        bra.s   4f
2:      move.w  #0x80,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x80,d1
        sub.w   d4,d1
        bra.s   4f
3:      addi.w  #0x80,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x80,d1
4:      swap    d4
        move.w  (PLAYER-RAM)(a3),d4
        lsl.w   #2,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #88,d4
        lsr.w   #1,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.w   fd_pop
        move.w  d2,d3
        sub.w   d0,d3
        movem.w d3/d7,-(a7)
        tst.w   d3
        bpl.s   5f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   6f
5:      cmp.w   (SAVED_CLIP-RAM)(a3),d3
        bge.s   fd_upper
        cmp.w   (SAVED_CLIP-RAM)(a3),d2
        blt.s   6f
        move.w  (SAVED_CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
6:      subq.w  #1,d0
        bmi.s   fd_upper
        move.w  d2,d3
        add.w   d3,d3
        adda.w  d3,a0
        add.w   d3,d3
        adda.w  d3,a4
        add.w   d3,d3
        adda.w  d3,a1
        move.w  d2,d3
        add.w   d7,d3
        sub.w   d3,d4
        addi.w  #0x80,d1
        move.b  #0xFF,(DRAWN-RAM)(a3)
fd_body:
        subq.w  #1,d3
        subq.w  #1,d2
        cmp.w   (SPLIT-RAM)(a3),d2
        ble.s   7f
        move.w  2(a1),d6
        add.w   d3,d6
        cmpi.w  #0x120,d6
        blt.s   7f
        subi.w  #0x120,d6
        add.w   d6,d6
        sub.w   d3,d6
        move.w  d6,2(a1)
        clr.w   (a0)
7:      move.w  d4,(a1)
        subq.w  #8,a1
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #2,a0
        addq.w  #1,d4
        dbf     d0,fd_body
        swap    d4
        expect  0x00BFDA
        bsr.w   kernel
fd_upper:
        movem.w (a7)+,d3/d7
        move.w  d3,d2
        bmi.s   fd_pop
        move.w  d3,d0
        clr.w   d3
        cmp.w   (SAVED_CLIP-RAM)(a3),d3
        bge.s   fd_pop
        cmp.w   (SAVED_CLIP-RAM)(a3),d2
        blt.s   1f
        move.w  (SAVED_CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
1:      tst.w   d0
        bmi.s   fd_pop
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  d2,d3
        lsl.w   #3,d3
        adda.w  d3,a1
        move.w  #113,d4
        add.w   (PLAYER-RAM)(a3),d4
        add.w   d7,d2
        sub.w   d2,d4
        move.b  #0xFF,(DRAWN-RAM)(a3)
2:      move.w  d4,(a1)
        subq.w  #8,a1
        addq.w  #1,d4
        dbf     d0,2b
fd_pop:
        movem.l (a7)+,d0-d7/a0-a2
fd_rts:
        rts

| ---------------------------------------------------------------- partial-cell tables

        at 0x00C030
table_p1:
        .long   0x11111111, 0x11111112, 0x11111113, 0x11111114, 0x11111115, 0x11111116, 0x11111117
        at 0x00C0A0
table_p2:
        .long   0x22222221, 0x22222222, 0x22222223, 0x22222224, 0x22222225, 0x22222226, 0x22222227

| ---------------------------------------------------------------- block-fill kernel

        at 0x00C180
kernel:
        move.w  d4,d0
        beq.w   k_rts
        move.l  #0xBBBBBBBB,d4
        lea     table_p2(pc),a2
        movea.l (PLAYER_PTR-RAM)(a3),a0
        tst.w   (PLAYER-RAM)(a3)
        bne.s   1f
        move.l  #0xAAAAAAAA,d4
        lea     table_p1(pc),a2
1:      lea     768(a0),a0
        tst.w   d0
        bmi.w   k_solid
        cmpi.w  #511,d0
        bgt.w   k_blank
        lea     128(a0),a1
        move.w  #32,d1
        move.w  d0,d2
        move.w  #0xA186,d3
        lsr.w   #3,d0
        beq.s   3f
        subq.w  #1,d0
        move.w  #2,d5
2:      move.w  d5,(a0)+
        subq.w  #1,d1
        dbf     d0,2b
3:      andi.w  #7,d2
        beq.s   4f
        subq.w  #1,d2
        lsl.w   #2,d2
        move.l  0(a2,d2.w),(a1)
        lea     12(a1),a1
        move.w  d3,(a0)+
        addq.w  #1,d3
        subq.w  #1,d1
        beq.s   k_mirror
4:      move.l  d4,(a1)
        lea     12(a1),a1
        subq.w  #1,d1
5:      move.w  d3,(a0)+
        dbf     d1,5b
k_mirror:
        movea.l a0,a1
        move.l  #0x08000800,d1
        .rept 16
        move.l  -(a0),d0
        eor.l   d1,d0
        swap    d0
        move.l  d0,(a1)+
        .endr
        rts
k_blank:
        clr.l   d4
k_solid:
        move.w  #0xA186,d0
        swap    d0
        move.w  #0xA186,d0
        move.l  d0,d1
        move.l  d0,d2
        move.l  d0,d3
        lea     128(a0),a0
        move.l  d4,(a0)
        .rept 8
        movem.l d0-d3,-(a0)
        .endr
k_rts:
        rts

| ---------------------------------------------------------------- kind-$F9 steps

        at 0x00C3C4
        move.w  (CLIP-RAM)(a3),(SAVED_CLIP-RAM)(a3)
        move.w  d2,(PLINE-RAM)(a3)
        move.w  (SIZE-RAM)(a3),(SAVED_SIZE-RAM)(a3)
        movem.l d0-d7,-(a7)
        expect  0x00C3D8
        bsr.w   extent_step
        movem.l (a7)+,d0-d7
        rts

        expect  0x00C3E2
deferred:
        move.b  (FLAGS-RAM)(a3),d0
        btst    #0,d0
        bne.w   1f
        btst    #1,(FLAGS-RAM)(a3)
        beq.s   1f
        move.w  (PCENTRE-RAM)(a3),d1
        move.w  (PLINE-RAM)(a3),d2
        bra.w   draw_deferred
1:      rts

| stand-in of the kind-$F8 drawing routine
        expect  0x00C404
        tst.w   d2
        bmi.s   1f
        bset    #0,(FLAGS-RAM)(a3)
        move.w  d2,(PLINE-RAM)(a3)
1:      rts

| stand-in of the kind-$F9 extent step
        at 0x00C9B6
extent_step:
        move.b  #0xFF,(DRAWN-RAM)(a3)
        bset    #1,(FLAGS-RAM)(a3)
        move.w  d1,(PCENTRE-RAM)(a3)
        move.l  #0x0D0D0D0D,d0
        move.l  #0x2D2D2D2D,d2
        move.l  #0x3D3D3D3D,d3
        move.l  #0x4D4D4D4D,d4
        move.l  #0x6D6D6D6D,d6
        rts

| ---------------------------------------------------------------- deferred draw

        at 0x00CA42
draw_deferred:
        tst.w   d2
        bmi.w   dd_rts
        movem.l d0-d7/a0-a2,-(a7)
        move.w  (REQ_FIRST-RAM)(a3),d7
        move.w  d7,d4
        subq.w  #1,d4
        add.w   d4,d4
        lea     (DELTAS-RAM)(a3),a0
        adda.w  d4,a0
        movea.l (REQ_LINE-RAM)(a3),a4
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  (SAVED_SIZE-RAM)(a3),d0
        lsr.w   #4,d0
        move.w  d0,d4
        lsr.w   #2,d0
        add.w   d4,d0
        move.w  d1,d4
        move.w  d1,d6
        add.w   d0,d4
        sub.w   d0,d6
        cmpi.w  #0xFF80,d4
        blt.s   1f
        cmpi.w  #0x80,d6
        bgt.s   1f
        cmpi.w  #0x80,d4
        bge.s   2f
        cmpi.w  #0xFF80,d6
        ble.s   3f
        move.w  d0,d4
        bra.s   4f
1:      move.w  #0xFFFF,d4
        bra.s   4f
2:      move.w  #0x80,d4
        sub.w   d6,d4
        lsr.w   #1,d4
        move.w  #0x80,d1
        sub.w   d4,d1
        bra.s   4f
3:      addi.w  #0x80,d4
        lsr.w   #1,d4
        move.w  d4,d1
        subi.w  #0x80,d1
4:      swap    d4
        move.w  (PLAYER-RAM)(a3),d4
        lsl.w   #2,d4
        move.w  d4,d3
        add.w   d4,d4
        add.w   d3,d4
        addi.w  #88,d4
        move.w  (SAVED_SIZE-RAM)(a3),d0
        lsr.w   #5,d0
        move.w  d0,d6
        lsr.w   #1,d6
        add.w   d6,d0
        bmi.w   dd_pop
        move.w  d2,d3
        sub.w   d0,d3
        movem.w d3/d7,-(a7)
        tst.w   d3
        bpl.s   5f
        add.w   d3,d0
        addq.w  #1,d0
        bra.s   6f
5:      cmp.w   (SAVED_CLIP-RAM)(a3),d3
        bge.s   dd_upper
        cmp.w   (SAVED_CLIP-RAM)(a3),d2
        blt.s   6f
        move.w  (SAVED_CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
        sub.w   d3,d0
6:      subq.w  #1,d0
        bmi.s   dd_upper
        move.w  d2,d3
        add.w   d3,d3
        adda.w  d3,a0
        add.w   d3,d3
        adda.w  d3,a4
        add.w   d3,d3
        adda.w  d3,a1
        move.w  d2,d3
        add.w   d7,d3
        sub.w   d3,d4
        addi.w  #0x80,d1
        move.b  #0xFF,(DRAWN-RAM)(a3)
dd_body:
        subq.w  #1,d3
        subq.w  #1,d2
        cmp.w   (SPLIT-RAM)(a3),d2
        blt.s   7f
        move.w  2(a1),d6
        add.w   d3,d6
        cmpi.w  #0x120,d6
        blt.s   7f
        subi.w  #0x120,d6
        add.w   d6,d6
        sub.w   d3,d6
        move.w  d6,2(a1)
        clr.w   (a0)
7:      move.w  d4,(a1)
        subq.w  #8,a1
        move.w  d1,(a4)
        subq.w  #4,a4
        subq.w  #2,a0
        addq.w  #1,d4
        dbf     d0,dd_body
        swap    d4
        expect  0x00CB58
        bsr.w   kernel
dd_upper:
        movem.w (a7)+,d3/d7
        move.w  d3,d2
        bmi.s   dd_pop
        move.w  d3,d0
        clr.w   d3
        cmp.w   (SAVED_CLIP-RAM)(a3),d3
        bge.s   dd_pop
        cmp.w   (SAVED_CLIP-RAM)(a3),d2
        blt.s   1f
        move.w  (SAVED_CLIP-RAM)(a3),d2
        subq.w  #1,d2
        move.w  d2,d0
1:      tst.w   d0
        bmi.s   dd_pop
        movea.l (REQ_SCAN-RAM)(a3),a1
        move.w  d2,d3
        lsl.w   #3,d3
        adda.w  d3,a1
        move.w  #113,d4
        add.w   (PLAYER-RAM)(a3),d4
        add.w   d7,d2
        sub.w   d2,d4
        move.b  #0xFF,(DRAWN-RAM)(a3)
2:      move.w  d4,(a1)
        subq.w  #8,a1
        addq.w  #1,d4
        dbf     d0,2b
dd_pop:
        movem.l (a7)+,d0-d7/a0-a2
dd_rts:
        rts
