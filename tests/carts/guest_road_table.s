| Reference listings of the road-table step and its kernel sets and of the
| scanline-table merge, each at its guest address: the merge, the two player
| entries with the family head (set A's preparation falls into its core),
| set A's core and five variants, sets B and C (head, core, keep, raise and
| the two rebuilds). The cores reach their line routines through the tables
| behind them (pushed long, RTS); the tables here lead code c to routine
| c mod 5 (set A) or c mod 4 (sets B and C), and fixtures may rewrite them.
| The segment tables and the records are left to the fixtures.

        .equ RAM,         0xFF8408
        .equ P1,          0xFF18CA
        .equ P2,          0xFF1D22
        .equ VIEW_HEIGHT, 0xFF17BC
        .equ TWO_PLAYER,  0xFF189E
        .equ SCAN_PTR,    0xFF231A
        .equ SCAN2_PTR,   0xFF2328
        .equ TRACK_PTR,   0xFF241C
        .equ INDEX,       0xFF2F4A
        .equ PATTERNS,    0xFF8EBC
        .equ DELTAS,      0xFF5F6A
        .equ RECORDS1,    0xFF0654
        .equ RECORDS2,    0xFF0C54

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ROAD TABLE TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- scanline-table merge

        at 0x6996
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.w   merge_two
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x38(a0),a0
        move.w  (VIEW_HEIGHT-RAM)(a3),d0
        move.w  #103,d3
        sub.w   d0,d3
        lsl.w   #3,d0
        move.w  d3,0(a0,d0.w)
        rts
merge_two:
        movea.l (SCAN_PTR-RAM)(a3),a0
        lea     0x38(a0),a0
        move.w  (VIEW_HEIGHT-RAM)(a3),d0
        subq.w  #1,d0
        move.w  #103,d3
        sub.w   d0,d3
        lsl.w   #3,d0
        move.w  d3,0(a0,d0.w)
        subq.w  #1,d3
        move.w  d3,8(a0,d0.w)
        movea.l (SCAN_PTR-RAM)(a3),a0
        movea.l (SCAN2_PTR-RAM)(a3),a1
        lea     32(a1),a1
        movea.l #64,a2
        .rept 53
        movem.l (a0)+,d0-d7
        movem.l d0-d7,-(a1)
        adda.l  a2,a1
        .endr
        lea     (DELTAS+14-RAM)(a3),a0
        movea.l (SCAN2_PTR-RAM)(a3),a1
        lea     58(a1),a1
        moveq   #8,d1
        .rept 96
        move.w  (a0)+,d0
        beq.s   1f
        add.w   d0,(a1)
1:      adda.w  d1,a1
        .endr
        lea     (DELTAS+220-RAM)(a3),a0
        movea.l (SCAN2_PTR-RAM)(a3),a1
        lea     0x372(a1),a1
        .rept 96
        move.w  (a0)+,d0
        beq.s   1f
        add.w   d0,(a1)
1:      adda.w  d1,a1
        .endr
        rts

| ---------------------------------------------------------------- road-table step

        at 0x79D6
        move.w  (P1+14-RAM)(a3),d1
        move.w  (P1+26-RAM)(a3),d2
        movea.l (SCAN_PTR-RAM)(a3),a1
        lea     0x38(a1),a1
        lea     (RECORDS1+10-RAM)(a3),a2
        move.w  (P1+156-RAM)(a3),d0
        move.w  #0x0068,d4
        move.l  (P1+124-RAM)(a3),d5
        move.w  (VIEW_HEIGHT-RAM)(a3),d6
        move.w  #0x0007,d7
        lea     (DELTAS+14-RAM)(a3),a4
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.w   step_clear_d3
        clr.w   d3
        bra.w   family_head

        at 0x7A10
        lea     (DELTAS+440-RAM)(a3),a2
        moveq   #0,d0
        moveq   #0,d1
        moveq   #0,d2
        moveq   #0,d3
        moveq   #0,d4
        moveq   #0,d5
        moveq   #0,d6
        moveq   #0,d7
        movea.l d0,a0
        movea.l d0,a1
        .rept 11
        movem.l d0-d7/a0-a1,-(a2)
        .endr
        move.w  (P2+14-RAM)(a3),d1
        move.w  (P2+26-RAM)(a3),d2
        movea.l (SCAN_PTR-RAM)(a3),a1
        lea     0x370(a1),a1
        lea     (RECORDS2+10-RAM)(a3),a2
        move.w  (P2+156-RAM)(a3),d0
        move.w  #0x0001,d4
        move.l  (P2+124-RAM)(a3),d5
        move.w  (VIEW_HEIGHT-RAM)(a3),d6
        move.w  #0x006E,d7
        lea     (DELTAS+220-RAM)(a3),a4
step_clear_d3:
        clr.w   d3
family_head:
        movea.l (TRACK_PTR-RAM)(a3),a0
        btst    #3,3(a0)
        bne.w   set_b_head
        btst    #4,3(a0)
        bne.w   set_c_head

| The start line's entry, pointers and pattern window, the quarter into D1.w
| and the fine position into D5.w (set A; sets B and C add SWAP D3, CLR.W D3).
.macro prepare group
        add.w   d0,d7
        move.w  d7,-(a7)
        swap    d5
        move.w  d5,d7
        swap    d5
        move.w  d0,d2
        add.w   d0,d0
        adda.w  d0,a4
        adda.w  d0,a2
        add.w   d0,d0
        adda.w  d0,a2
        add.w   d0,d0
        adda.w  d0,a1
        lea     (INDEX-RAM)(a3),a0
        move.b  0(a0,d7.w),d7
        andi.w  #0x00FF,d7
        add.w   d7,d7
        add.w   d7,d7
        movea.l #PATTERNS,a0
        adda.w  d7,a0
        move.l  d5,d7
        ror.w   #4,d5
        andi.w  #0x03FF,d5
        asl.l   #2,d7
        swap    d7
        andi.w  #0x0003,d7
        move.w  d7,d1
        sub.w   d2,d4
.if \group
        swap    d3
        clr.w   d3
.endif
        move.w  (a7)+,d7
.endm

        prepare 0

| ---------------------------------------------------------------- kernel set A

        at 0x7AE2
core_a:
        move.w  (a2),d0
        add.w   d5,d0
        bpl.s   1f
        move.w  #0x7FFF,d0
1:      rol.w   #6,d0
        andi.w  #0x003F,d0
        add.w   d1,d0
        move.b  0(a0,d0.w),d0
        andi.w  #0x000F,d0
        add.w   d3,d0
        lsl.w   #2,d0
        move.l  (table_a,pc,d0.w),d0
        move.l  d0,-(a7)
        rts
table_a:
        .rept 6
        .long   0x7B88, 0x7BA4, 0x7BEC, 0x7C14, 0x7C3E
        .endr
        .long   0x7B88, 0x7BA4

| The end of a line: pointers and counters one line on, back to the core or
| out after the last line.
.macro line_end core
        lea     6(a2),a2
        addq.w  #1,d7
        addq.w  #1,d2
        cmp.w   d6,d2
        bne.w   \core
        rts
.endm

| Data word 1 rebuilt: ((d1 + e) >> 1) - e + K.
.macro rebuild delta, k, core
.ifeq \delta
        clr.w   (a4)+
.else
        move.w  #\delta,(a4)+
.endif
        move.w  d4,(a1)+
        subq.w  #1,d4
        move.w  (a1),d0
        add.w   d7,d0
        lsr.w   #1,d0
        sub.w   d7,d0
        addi.w  #\k,d0
        move.w  d0,(a1)+
        lea     4(a1),a1
        line_end \core
.endm

        at 0x7B88
        move.w  #0x0090,(a4)+
        move.w  d4,(a1)
        subq.w  #1,d4
        lea     8(a1),a1
        line_end core_a

        at 0x7BA4
        move.w  #0xFF70,(a4)+
        move.w  d4,(a1)+
        subq.w  #1,d4
        addi.w  #0x0090,(a1)+
        lea     4(a1),a1
        line_end core_a

        at 0x7BEC
        rebuild 0, 0x0168, core_a
        at 0x7C14
        rebuild 0x0048, 0x0120, core_a
        at 0x7C3E
        rebuild 0xFFB8, 0x0168, core_a

| ---------------------------------------------------------------- kernel sets B and C

.macro kernel_set far, head, core, table, keep, raise, rebuild1, rebuild2
\head:
        prepare 1
\core:
        move.w  (a2),d0
        cmpi.w  #\far,d0
        sge     d3
        add.w   d5,d0
        bpl.s   1f
        move.w  #0x7FFF,d0
1:      rol.w   #6,d0
        andi.w  #0x003F,d0
        add.w   d1,d0
        move.b  0(a0,d0.w),d0
        andi.w  #0x0007,d0
        swap    d3
        add.w   d3,d0
        swap    d3
        lsl.w   #2,d0
        move.l  (\table,pc,d0.w),d0
        move.l  d0,-(a7)
        rts
\table:
        .rept 8
        .long   \keep, \raise, \rebuild1, \rebuild2
        .endr
\keep:
        tst.w   d3
        bne.s   \rebuild1
        move.w  #0x0090,(a4)+
        move.w  d4,(a1)
        subq.w  #1,d4
        lea     8(a1),a1
        line_end \core
\raise:
        tst.w   d3
        bne.s   \rebuild2
        move.w  #0xFF70,(a4)+
        move.w  d4,(a1)+
        subq.w  #1,d4
        addi.w  #0x0090,(a1)+
        lea     4(a1),a1
        line_end \core
\rebuild1:
        rebuild 0x0048, 0x0120, \core
\rebuild2:
        rebuild 0xFFB8, 0x0168, \core
.endm

        at 0x7C68
        kernel_set 0x1100, set_b_head, core_b, table_b, keep_b, raise_b, rebuild_b1, rebuild_b2
        at 0x7DFC
        kernel_set 0x0A00, set_c_head, core_c, table_c, keep_c, raise_c, rebuild_c1, rebuild_c2
        at 0x7F90
        rts
