| Reference listings of the kind-$F8/$F9 actor pair, each at its guest
| address: the kind-$F9 extent step ($00C9B6: the pass mark, then the centre
| and half width of the visible box, or its half height when the box starts
| at or below the clip line).

        .equ RAM,        0xFF8408
        .equ DRAWN,      0xFF22E8
        .equ FLAGS,      0xFF23C0
        .equ PCENTRE,    0xFF23C8
        .equ PEXTENT,    0xFF23CA
        .equ SAVED_CLIP, 0xFF23CC
        .equ SAVED_SIZE, 0xFF23CE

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
