| Reference listings of the password codec, each at its guest address: the
| power-on fill of both stored passwords ($0234C6), the encode drivers
| ($0234E2, $0234E6), the decode driver ($023586), the validation ($023594,
| with the game-layer hook sites at its two RTS), packing ($0235C6) and
| unpacking ($02371A) of the 80 bits, the encode-direction permutation
| ($023884), the inverse permutation ($0238D2), bits to characters
| ($02392A), characters to bits ($02396A), gathering the game state
| ($023A12) and the two 16-character copies ($023BE0, $023BF2).
|
| The character offsets ($0239B2, 16 bytes) and the permutation ($0239C2,
| 80 bytes) are cartridge data: this image holds zeros there and the tests
| poke their own tables into the ROM buffer.

        .equ RAM,        0xFF8408
        .equ TRACK,      0xFF16BE
        .equ PLAYERS,    0xFF18A0
        .equ SLOT1,      0xFF18A2
        .equ SLOT2,      0xFF18B2
        .equ TITLE,      0xFF2420
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ DECOMP,     0xFF9F3C
        .equ OFFSETS,    0x0239B2
        .equ PERM,       0x0239C2

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST PASSWORD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- power-on fill and encode drivers

        at 0x234C6
        lea     DECOMP,a0
        bsr.w   encode_index
        lea     (SLOT1-RAM)(a3),a1
        bsr.w   copy_out
        lea     (SLOT2-RAM)(a3),a1
        bsr.w   copy_out
        rts

encode_index:                           | $0234E2
        move.w  (TRACK-RAM)(a3),d0
encode:                                 | $0234E6
        bsr.w   gather
        bsr.w   pack
        bsr.w   permute
        bsr.w   to_chars
        rts

| ---------------------------------------------------------------- decode and validation

        at 0x23586
decode:
        bsr.w   to_bits
        bsr.w   unpermute
        bsr.w   unpack
        rts

validate:                               | $023594
        movea.l a0,a1
        move.w  #15,d7
1:      tst.b   (a1)+
        beq.s   9f
        dbra    d7,1b
        bsr.s   decode
        cmp.w   38(a0),d7
        bne.s   9f
        cmpi.w  #2,44(a0)
        bgt.s   9f
        move.w  36(a0),d0
        cmp.w   40(a0),d0
        bgt.s   9f
        move.w  #1,d0
        rts                             | $0235C0: hook site
9:      clr.w   d0
        rts                             | $0235C4: hook site

| ---------------------------------------------------------------- packing

pack:                                   | $0235C6
        lea     26(a0),a1
        move.w  #9,d7
        clr.w   d0
1:      move.b  d0,(a1)+
        dbra    d7,1b
        lea     26(a0),a1
        | byte 0: check bits 6..0, players
        move.w  38(a0),d0
        lsl.w   #1,d0
        move.w  42(a0),d1
        andi.w  #1,d1
        or.w    d1,d0
        move.b  d0,(a1)
        | byte 1: track group, title option, money bits 9..8
        move.w  40(a0),d0
        andi.w  #15,d0
        lsl.w   #2,d0
        move.w  44(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        lsl.w   #2,d0
        move.w  46(a0),d2
        lsr.w   #8,d2
        andi.w  #3,d2
        or.w    d2,d0
        move.b  d0,1(a1)
        | byte 2: money bits 7..0
        move.w  46(a0),d0
        andi.w  #0xFF,d0
        move.b  d0,2(a1)
        | byte 3: player 2's money bits 9..2
        move.w  48(a0),d2
        move.w  d2,d0
        lsr.w   #2,d0
        move.b  d0,3(a1)
        | byte 4: its bits 1..0, then three option values
        move.w  d2,d0
        andi.w  #3,d0
        lsl.w   #6,d0
        move.w  50(a0),d1
        andi.w  #3,d1
        lsl.w   #4,d1
        or.w    d1,d0
        move.w  52(a0),d1
        andi.w  #3,d1
        lsl.w   #2,d1
        or.w    d1,d0
        move.w  54(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        move.b  d0,4(a1)
        | bytes 5 to 7: four option values each
        .irp    n,5,6,7
        move.w  (56+8*(\n-5))(a0),d0
        andi.w  #3,d0
        lsl.w   #6,d0
        move.w  (58+8*(\n-5))(a0),d1
        andi.w  #3,d1
        lsl.w   #4,d1
        or.w    d1,d0
        move.w  (60+8*(\n-5))(a0),d1
        andi.w  #3,d1
        lsl.w   #2,d1
        or.w    d1,d0
        move.w  (62+8*(\n-5))(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        move.b  d0,\n(a1)
        .endr
        | byte 8: the last two-bit value and both ninth values (three bits)
        move.w  80(a0),d0
        andi.w  #3,d0
        lsl.w   #3,d0
        move.w  82(a0),d1
        andi.w  #7,d1
        or.w    d1,d0
        lsl.w   #3,d0
        move.w  84(a0),d1
        andi.w  #7,d1
        or.w    d1,d0
        move.b  d0,8(a1)
        | byte 9: check bits 14..7
        move.w  38(a0),d0
        add.w   d0,d0
        lsr.w   #8,d0
        move.b  d0,9(a1)
        rts

| ---------------------------------------------------------------- unpacking

        at 0x2371A
unpack:
        lea     26(a0),a1
        clr.w   d7
        | byte 0
        move.b  (a1),d0
        andi.w  #0xFF,d0
        move.w  d0,d1
        lsr.w   #1,d1
        move.w  d1,38(a0)
        andi.w  #1,d0
        move.w  d0,42(a0)
        add.w   d0,d7
        | byte 1
        move.b  1(a1),d0
        andi.w  #0xFF,d0
        move.w  d0,d1
        lsr.w   #4,d1
        move.w  d1,40(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,44(a0)
        add.w   d1,d7
        andi.w  #3,d0
        lsl.w   #8,d0
        move.b  2(a1),d0
        move.w  d0,46(a0)
        add.w   d0,d7
        | bytes 3 and 4: player 2's money
        move.b  3(a1),d0
        andi.w  #0xFF,d0
        lsl.w   #8,d0
        move.b  4(a1),d0
        move.w  d0,d2
        lsr.w   #6,d2
        move.w  d2,48(a0)
        add.w   d2,d7
        | the rest of byte 4
        move.w  d0,d1
        lsr.w   #4,d1
        andi.w  #3,d1
        move.w  d1,50(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,52(a0)
        add.w   d1,d7
        andi.w  #3,d0
        move.w  d0,54(a0)
        add.w   d0,d7
        | bytes 5 to 7
        .irp    n,5,6,7
        clr.w   d0
        move.b  \n(a1),d0
        move.w  d0,d1
        lsr.w   #6,d1
        move.w  d1,(56+8*(\n-5))(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #4,d1
        andi.w  #3,d1
        move.w  d1,(58+8*(\n-5))(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,(60+8*(\n-5))(a0)
        add.w   d1,d7
        andi.w  #3,d0
        move.w  d0,(62+8*(\n-5))(a0)
        add.w   d0,d7
        .endr
        | byte 8
        clr.w   d0
        move.b  8(a1),d0
        move.w  d0,d1
        lsr.w   #6,d1
        move.w  d1,80(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #3,d1
        andi.w  #7,d1
        move.w  d1,82(a0)
        add.w   d1,d7
        andi.w  #7,d0
        move.w  d0,84(a0)
        add.w   d0,d7
        | byte 9: check bits 14..7
        clr.w   d0
        move.b  9(a1),d0
        lsl.w   #7,d0
        or.w    d0,38(a0)
        rts

| ---------------------------------------------------------------- permutation

        at 0x23884
permute:
        move.l  a2,-(a7)
        lea     16(a0),a1
        move.w  #9,d7
        clr.w   d0
1:      move.b  d0,(a1)+
        dbra    d7,1b
        clr.w   d0
        lea     16(a0),a1
        lea     PERM,a2
        move.l  26(a0),d1
        move.l  30(a0),d2
        move.w  34(a0),d3
        move.w  #79,d7
2:      move.b  (a2)+,d0
        add.w   d3,d3
        addx.l  d2,d2
        addx.l  d1,d1
        bcc.s   3f
        move.w  d0,d6
        not.w   d6
        andi.w  #7,d6
        lsr.w   #3,d0
        bset    d6,0(a1,d0.w)
3:      dbra    d7,2b
        move.l  (a7)+,a2
        rts

unpermute:                              | $0238D2
        movem.l a2/a4,-(a7)
        lea     26(a0),a1
        move.w  #9,d7
1:      clr.b   (a1)+
        dbra    d7,1b
        clr.w   d0
        clr.w   d4
        lea     26(a0),a1
        lea     PERM,a2
        lea     16(a0),a4
        move.w  #79,d7
2:      move.b  (a2)+,d0
        move.w  d0,d6
        not.w   d6
        andi.w  #7,d6
        lsr.w   #3,d0
        btst    d6,0(a4,d0.w)
        beq.s   3f
        move.w  d4,d5
        lsr.w   #3,d5
        move.w  d4,d6
        not.w   d6
        andi.w  #7,d6
        bset    d6,0(a1,d5.w)
3:      addq.w  #1,d4
        dbra    d7,2b
        movem.l (a7)+,a2/a4
        rts

| ---------------------------------------------------------------- characters

        at 0x2392A
to_chars:
        move.l  a2,-(a7)
        movea.l a0,a1
        lea     OFFSETS,a2
        move.l  16(a0),d1
        move.l  20(a0),d2
        move.w  24(a0),d3
        move.w  #15,d7
        move.w  #4,d5
1:      move.w  d5,d6
        clr.w   d0
2:      lsl.w   #1,d3
        addx.l  d2,d2
        addx.l  d1,d1
        roxl.w  #1,d0
        dbra    d6,2b
        add.b   (a2)+,d0
        andi.w  #31,d0
        addq.w  #1,d0
        move.b  d0,(a1)+
        dbra    d7,1b
        move.l  (a7)+,a2
        rts

to_bits:                                | $02396A
        move.l  a2,-(a7)
        lea     16(a0),a1
        lea     PERM,a2
        moveq   #0,d1
        moveq   #0,d2
        moveq   #0,d3
        move.w  #15,d7
        move.w  #4,d5
1:      clr.w   d0
        move.b  -(a1),d0
        subq.b  #1,d0
        sub.b   -(a2),d0
        andi.w  #0x1F,d0
        move.w  d5,d6
2:      lsr.w   #1,d0
        roxr.l  #1,d1
        roxr.l  #1,d2
        roxr.w  #1,d3
        dbra    d6,2b
        dbra    d7,1b
        move.l  d1,16(a0)
        move.l  d2,20(a0)
        move.w  d3,24(a0)
        move.l  (a7)+,a2
        rts

| ---------------------------------------------------------------- cartridge tables (zeros here)

        at 0x239B2
        .fill   16 + 80, 1, 0

| ---------------------------------------------------------------- gathering

gather:                                 | $023A12
        lsr.w   #2,d0
        andi.w  #15,d0
        move.w  d0,40(a0)
        move.w  d0,d1
        move.w  (PLAYERS-RAM)(a3),d0
        andi.w  #1,d0
        move.w  d0,42(a0)
        add.w   d0,d1
        move.w  (TITLE-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,44(a0)
        add.w   d0,d1
        move.w  (P1+698-RAM)(a3),d0
        move.w  d0,46(a0)
        add.w   d0,d1
        .irp    i,0,1,2,3,4,5,6,7
        move.b  (P1+660+\i-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,(50+4*\i)(a0)
        add.w   d0,d1
        .endr
        move.b  (P1+668-RAM)(a3),d0
        andi.w  #7,d0
        move.w  d0,82(a0)
        add.w   d0,d1
        move.w  (P2+698-RAM)(a3),d0
        move.w  d0,48(a0)
        add.w   d0,d1
        .irp    i,0,1,2,3,4,5,6,7
        move.b  (P2+660+\i-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,(52+4*\i)(a0)
        add.w   d0,d1
        .endr
        move.b  (P2+668-RAM)(a3),d0
        andi.w  #7,d0
        move.w  d0,84(a0)
        add.w   d0,d1
        move.w  d1,38(a0)
        rts

| ---------------------------------------------------------------- 16-character copies

        at 0x23BE0
copy_out:
        clr.w   d0
        move.w  #15,d7
1:      move.b  0(a0,d0.w),(a1)+
        addq.w  #1,d0
        dbra    d7,1b
        rts

copy_in:                                | $023BF2
        clr.w   d0
        move.w  #15,d7
1:      move.b  (a1)+,0(a0,d0.w)
        addq.w  #1,d0
        dbra    d7,1b
        rts
