| Reference listings of the race actors: the actor builder ($00B314, with its
| view_height reads at $00B42E and $00B4D6), the actor draw dispatcher
| ($00B584: part-edge compare at $00B5FA, the sprite part call at $00B626,
| the kind switch falling into the empty handler $00B6AE) and the composite
| actor entries ($00B986, $00B990, $00B99A), each at its guest address, with
| the race loop's mask band steps ($00B7C0, $00B7CE, $00B80A) from their
| include. Around them stand-ins:
| - $00B6F0 (sprite part): one 8-byte log record per piece (D1, D2, D6 and
|   the piece's first word) at the long PIECE_LOG_PTR, +1 to
|   actor_sprite_count per piece, A1 past the pieces; A0, D1, D2, D5 and D6
|   kept;
| - $00B9A2 (composite entry), $00B9FA, $00BCFC, $00BEC2, $00C3C4 and $00C404
|   (kind routines): each writes its address to KIND_MARK (and $00B9A2 its A4
|   and D6 behind it) and returns.
| The frame table at $0057C8, the road table and the road line list are left
| to the fixtures.

        .equ RAM,        0xFF8408
        .equ LINES,      0xFF1254
        .equ VHEIGHT,    0xFF17BC
        .equ P1SLOT,     0xFF17D6
        .equ P2SLOT,     0xFF17D8
        .equ ELEV,       0xFF17DC
        .equ LBIAS,      0xFF17DE
        .equ SIZE,       0xFF17E0
        .equ SX,         0xFF17E6
        .equ SY,         0xFF17EC
        .equ LCOUNT,     0xFF17F0
        .equ VLAT,       0xFF17F2
        .equ CLIP,       0xFF1836
        .equ SELECT,     0xFF1878
        .equ CBIAS,      0xFF187A
        .equ KIND,       0xFF187C
        .equ FBASE,      0xFF1894
        .equ TWO_PLAYER, 0xFF189E
        .equ ROADTAB,    0xFF221E
        .equ FRAME,      0xFF22FE
        .equ PAIR,       0xFF2322
        .equ HSHIFT,     0xFF242A
        .equ SCOUNT,     0xFF244E
        .equ PART_TABLE, 0xFF2B36
        .equ PIECE_LOG_PTR, 0xFF7000
        .equ KIND_MARK,  0xFF7010

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST ACTORS TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| a site that must stand at its address: assembly stops when the code before
| it runs past it
.macro expect addr
        .org \addr, 0xFF
.endm
| a kind routine's stand-in: its address to KIND_MARK, then RTS
.macro kind_standin addr
        at \addr
        move.w  #(\addr & 0xFFFF),KIND_MARK
        rts
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- actor builder

        at 0x00B314
builder:
        move.w  d4,(ELEV-RAM)(a3)
| Kind groups: lateral 0 and drawn by a kind routine; composite; the rest.
        cmpi.w  #0xF8,(KIND-RAM)(a3)
        beq.w   lateral0
        cmpi.w  #0xF9,(KIND-RAM)(a3)
        beq.w   lateral0
        cmpi.w  #0xFC,(KIND-RAM)(a3)
        beq.w   lateral0
        cmpi.w  #0xFD,(KIND-RAM)(a3)
        beq.w   lateral0
        cmpi.w  #0x8A,(KIND-RAM)(a3)
        beq.w   lateral0
        cmpi.w  #0x83,(KIND-RAM)(a3)
        beq.w   composite
        cmpi.w  #0x84,(KIND-RAM)(a3)
        beq.w   composite
        cmpi.w  #0xBD,(KIND-RAM)(a3)
        beq.w   composite
        bra.s   near
composite:
        move.w  #0xFFFE,(SELECT-RAM)(a3)
        bra.s   interp_choice
lateral0:
        move.w  #0xFFFE,(SELECT-RAM)(a3)
        clr.w   d1
| Near actors of the part-list path interpolate between two lines.
near:
        cmpi.w  #0x40,d0
        bcc.w   direct_choice
        cmpi.w  #0xFFFE,(SELECT-RAM)(a3)
        beq.w   direct_choice
| Interpolating choice: one line fewer; kind $82 takes the direct choice.
interp_choice:
        subq.w  #1,(LCOUNT-RAM)(a3)
        cmpi.w  #0x82,(KIND-RAM)(a3)
        beq.w   direct_choice
        cmp.w   (LCOUNT-RAM)(a3),d0
        bcc.w   empty
| Interpolating projection between line n and line n + 1 by q = f / 2.
        lsr.w   #1,d2
        add.w   d0,d0
        move.w  d2,d3
        move.w  d0,d4
        add.w   d4,d4
        add.w   d4,d4
        lea     (LINES-RAM)(a3),a0
        move.w  4(a0,d4.w),(CLIP-RAM)(a3)
        move.w  6(a0,d4.w),(LBIAS-RAM)(a3)
        move.w  8(a0,d4.w),d2
        move.w  0(a0,d4.w),d5
        sub.w   d5,d2
        asr.w   #1,d5
        muls.w  d3,d2
        swap    d2
        add.w   d5,d2
        sub.w   (VLAT-RAM)(a3),d1
        sub.w   d2,d1
| sat4 of D1
        tst.w   d1
        bmi.s   4f
        add.w   d1,d1
        bmi.s   3f
        add.w   d1,d1
        bpl.s   5f
3:      move.w  #0x7FFF,d1
        bra.s   5f
4:      neg.w   d1
        add.w   d1,d1
        bmi.s   6f
        add.w   d1,d1
        bmi.s   6f
        neg.w   d1
        bra.s   5f
6:      move.w  #0x8001,d1
5:      move.w  10(a0,d4.w),d2
        move.w  2(a0,d4.w),d5
        sub.w   d5,d2
        muls.w  d3,d2
        add.l   d2,d2
        swap    d2
        add.w   d5,d2
        movea.l (ROADTAB-RAM)(a3),a0
        move.w  0(a0,d0.w),(SIZE-RAM)(a3)
        move.w  2(a0,d0.w),d4
        move.w  0(a0,d0.w),d5
        sub.w   d5,d4
        muls.w  d3,d4
        add.l   d4,d4
        swap    d4
        add.w   d5,d4
        lsl.w   #2,d4
        muls.w  d4,d1
        swap    d1
        expect  0x00B42E
        move.w  (VHEIGHT-RAM)(a3),d6
        subq.w  #2,d6
        cmp.w   d6,d2
        bls.s   1f
        move.w  d6,d2
1:      bra.w   common
| Direct choice: kinds $82, $F8, $F9, $FD, $FC are pinned to the last line,
| the others beyond it are dropped.
direct_choice:
        cmpi.w  #0x82,(KIND-RAM)(a3)
        beq.s   pin
        cmpi.w  #0xF8,(KIND-RAM)(a3)
        beq.s   pin
        cmpi.w  #0xF9,(KIND-RAM)(a3)
        beq.s   pin
        cmpi.w  #0xFD,(KIND-RAM)(a3)
        beq.s   pin
        cmpi.w  #0xFC,(KIND-RAM)(a3)
        beq.s   pin
        cmp.w   (LCOUNT-RAM)(a3),d0
        bcc.w   empty
        bra.w   direct
pin:
        cmp.w   (LCOUNT-RAM)(a3),d0
        bcs.w   direct
        move.w  (LCOUNT-RAM)(a3),d0
        subq.w  #1,d0
| Direct projection on line n.
direct:
        add.w   d0,d0
        move.w  d0,d2
        add.w   d2,d2
        add.w   d2,d2
        lea     (LINES-RAM)(a3),a0
        move.w  4(a0,d2.w),(CLIP-RAM)(a3)
        move.w  6(a0,d2.w),(LBIAS-RAM)(a3)
        sub.w   (VLAT-RAM)(a3),d1
        lsl.w   #3,d1
        asr.w   #1,d1
| sat2 of the line's centre
        move.w  0(a0,d2.w),d4
        bmi.s   1f
        add.w   d4,d4
        bpl.s   3f
        move.w  #0x7FFF,d4
        bra.s   3f
1:      neg.w   d4
        add.w   d4,d4
        bmi.s   2f
        neg.w   d4
        bra.s   3f
2:      move.w  #0x8001,d4
3:      sub.w   d4,d1
        move.w  2(a0,d2.w),d2
        movea.l (ROADTAB-RAM)(a3),a0
        move.w  0(a0,d0.w),d4
        move.w  d4,(SIZE-RAM)(a3)
        lsl.w   #2,d4
        muls.w  d4,d1
        swap    d1
        expect  0x00B4D6
        move.w  (VHEIGHT-RAM)(a3),d6
        subq.w  #2,d6
        cmp.w   d6,d2
        bls.s   common
        move.w  d6,d2
| Common tail: clip line, elevation, the $82 lift.
common:
        cmp.w   (CLIP-RAM)(a3),d2
        bpl.s   1f
        move.w  d2,(CLIP-RAM)(a3)
1:      move.w  (ELEV-RAM)(a3),d6
        beq.s   2f
        muls.w  (SIZE-RAM)(a3),d6
        swap    d6
        move.w  (HSHIFT-RAM)(a3),d4
        asr.w   d4,d6
        sub.w   d6,d2
2:      cmpi.w  #0x82,(KIND-RAM)(a3)
        bne.w   3f
        move.w  (SIZE-RAM)(a3),d6
        asr.w   #5,d6
        move.w  d6,d4
        asr.w   #1,d4
        add.w   d4,d6
        sub.w   d6,d2
3:      cmpi.w  #0xFFFE,(SELECT-RAM)(a3)
        beq.w   dispatcher
        cmpa.l  #0x00FF8E94,a1
        blt.w   dispatcher
| Frame mapping through the ROM table at $0057C8 (nine bytes per row).
        move.w  d7,d6
        lsl.w   #3,d7
        add.w   d6,d7
        move.w  d1,d6
        neg.w   d6
        addi.w  #144,d6
        asr.w   #2,d6
        move.w  (P1SLOT-RAM)(a3),d4
        cmp.w   (SELECT-RAM)(a3),d4
        beq.s   4f
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   5f
        move.w  (P2SLOT-RAM)(a3),d4
        cmp.w   (SELECT-RAM)(a3),d4
        bne.s   5f
4:      move.w  (CBIAS-RAM)(a3),d4
        add.w   d4,d6
5:      move.w  (LBIAS-RAM)(a3),d4
        asr.w   #2,d4
        sub.w   d4,d6
        asr.w   #3,d6
        bpl.s   6f
        moveq   #0,d6
6:      cmpi.w  #8,d6
        bmi.s   7f
        moveq   #8,d6
7:      add.w   d6,d7
        add.w   (FBASE-RAM)(a3),d7
        lea     0x57C8.w,a0
        move.b  0(a0,d7.w),d7
        andi.w  #0xFF,d7

| ---------------------------------------------------------------- actor draw dispatcher

        expect  0x00B584
dispatcher:
        clr.w   (SCOUNT-RAM)(a3)
        move.w  d1,(SX-RAM)(a3)
        move.w  d2,(SY-RAM)(a3)
        move.w  d7,(FRAME-RAM)(a3)
        cmpi.w  #0xFFFE,(SELECT-RAM)(a3)
        beq.w   kinds
| The part descriptor, its art block, part-list table and the selected list.
        cmpa.l  #0,a1
        ble.w   done
        movea.l (a1),a2
        movea.l 4(a1),a0
        cmpa.l  #0,a0
        ble.w   done
        move.w  8(a1),d5
        cmpa.l  #0,a2
        ble.w   done
        add.w   d7,d7
        add.w   d7,d7
        movea.l 0(a0,d7.w),a0
        cmpa.l  #0,a0
        beq.w   done
| One pass per list entry, every part placed from the actor's own position.
part:
        movem.l d1-d2/a2,-(a7)
        move.w  (a0)+,d7
        lea     8(a2,d7.w),a1
        move.w  (a1)+,d7
        movea.l (a1),a1
        adda.l  a2,a1
        addi.w  #0x80,d1
        move.w  d1,d3
        move.w  (a0)+,d6
        cmpi.w  #0xFD66,(SELECT-RAM)(a3)
        beq.s   1f
        sub.w   d6,d3
1:
        expect  0x00B5FA
        cmpi.w  #0x100,d3
        bge.s   stop
        add.w   d6,d3
        add.w   d6,d3
        blt.s   stop
        move.w  (a0)+,d4
        tst.w   d2
        ble.s   stop
        cmpi.w  #0xFD66,(SELECT-RAM)(a3)
        beq.s   3f
| Anchor: + half width with bit 11 of the attribute word, else - half width.
        btst    #3,(a0)
        bne.s   2f
        neg.w   d6
2:      add.w   d6,d1
3:      sub.w   d4,d2
        move.w  (a0)+,d6
        or.w    d5,d6
        subq.w  #1,d7
        expect  0x00B626
        jsr     sprite_part(pc)
        movem.l (a7)+,d1-d2/a2
        cmpi.w  #0x8888,(a0)+
        bne.w   part
        bra.s   after
stop:   movem.l (a7)+,d1-d2/a2
| Below the clip line with entries drawn: the mask band steps.
after:  cmp.w   (CLIP-RAM)(a3),d2
        ble.s   1f
        tst.w   (SCOUNT-RAM)(a3)
        beq.s   1f
        move.w  (CLIP-RAM)(a3),(SCOUNT-RAM)(a3)
        bra.w   0x00B7C0
1:      tst.w   (PAIR-RAM)(a3)
        bmi.s   done
        bra.w   0x00B7CE
done:   rts
| Kind switch; any other kind falls into the empty handler.
kinds:  cmpi.w  #0x83,(KIND-RAM)(a3)
        beq.w   0x00B990
        cmpi.w  #0x84,(KIND-RAM)(a3)
        beq.w   0x00B986
        cmpi.w  #0xBD,(KIND-RAM)(a3)
        beq.w   0x00B99A
        cmpi.w  #0xF8,(KIND-RAM)(a3)
        beq.w   0x00C404
        cmpi.w  #0xF9,(KIND-RAM)(a3)
        beq.w   0x00C3C4
        cmpi.w  #0x8A,(KIND-RAM)(a3)
        beq.w   0x00B9FA
        cmpi.w  #0xFD,(KIND-RAM)(a3)
        beq.w   0x00BEC2
        cmpi.w  #0xFC,(KIND-RAM)(a3)
        beq.w   0x00BCFC
        expect  0x00B6AE
empty:  rts

| ---------------------------------------------------------------- stand-in of the sprite part

        at 0x00B6F0
sprite_part:
        movea.l PIECE_LOG_PTR,a2
1:      move.w  d1,(a2)+
        move.w  d2,(a2)+
        move.w  d6,(a2)+
        move.w  (a1),(a2)+
        addq.w  #1,(SCOUNT-RAM)(a3)
        addq.l  #8,a1
        dbra    d7,1b
        move.l  a2,PIECE_LOG_PTR
        rts

        .include "mask_band_b7c0.inc"

| ---------------------------------------------------------------- composite actor entries

        at 0x00B986
        movea.l (PART_TABLE+4*0x84-RAM)(a3),a4
        move.l  (PART_TABLE+4*0x103-RAM)(a3),d6
        bra.s   composite_entry
        expect  0x00B990
        movea.l (PART_TABLE+4*0x83-RAM)(a3),a4
        move.l  (PART_TABLE+4*0x102-RAM)(a3),d6
        bra.s   composite_entry
        expect  0x00B99A
        movea.l (PART_TABLE+4*0xBD-RAM)(a3),a4
        move.l  (PART_TABLE+4*0x101-RAM)(a3),d6
| stand-in of the composite entry
        expect  0x00B9A2
composite_entry:
        move.w  #0xB9A2,KIND_MARK
        move.l  a4,KIND_MARK+2
        move.l  d6,KIND_MARK+6
        rts

        kind_standin 0x00B9FA
        kind_standin 0x00BCFC
        kind_standin 0x00BEC2
        kind_standin 0x00C3C4
        kind_standin 0x00C404
