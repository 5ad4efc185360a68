| Reference listings of the car steps: the four race counter slots and their
| level update, the car step (handler sequence, lateral limit, track-object
| contact) and the two car update chains, each at its guest address with its
| calls at their sites (`site` marks where one must stand). The race
| random step at $00445A is the race field's (race_rng_445a.inc), the counter
| slots are the car events cartridge's too (counter_slots_8bc8.inc).
|
| Stand-ins: the sound request ($025114) and the banner's message start
| ($0102DC) return at once; the car-table position ($009408), the two
| other-player steps ($009510, $009520) and the car step tail ($0091C8) return
| at once; the car events ($009336) answer Z from the word EVENTS_Z (0: Z set).
| Fixture handlers: the handler table at $008C96 names ten handlers, each of
| which stores its number in HANDLER_N, the D0.w it received in HANDLER_D0
| and counts HANDLER_CALLS; a fixture object table at $005930 holds entries
| for the attributes 112 to 255.

        .equ RAM,          0xFF8408
        .equ SEGS,         0xFF16B4
        .equ TWO_PLAYER,   0xFF189E
        .equ RACE_RNG,     0xFF23A0
        .equ FACTORS,      0xFF1654
        .equ LIMIT_A,      0xFF23D0
        .equ LIMIT_B,      0xFF1698
        .equ WRAP,         0xFF2F4A
        .equ SEGMENTS,     0xFF6422
        .equ OBJECTS,      0xFF2736
        .equ REMAP,        0xFF8CEC
        .equ P1,           0xFF18CA
        .equ P2,           0xFF1D22
        .equ HANDLER_N,    0xFFF000
        .equ HANDLER_D0,   0xFFF002
        .equ HANDLER_CALLS, 0xFFF004
        .equ EVENTS_Z,     0xFFF010

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST CAR STEPS TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| the next instruction must stand at addr: a symbol site_ADDR, checked
| against ADDR by the tests
.macro site addr
site_\addr:
.endm
.macro ret_at addr
        at \addr
        rts
.endm

        .org 0x200
reset:  bra.s   reset

        .include "race_rng_445a.inc"

| ---------------------------------------------------------------- fixture object table

| Entry of attribute a at $005930 + 4 (a - 128), a = 0..255: width byte
| 7a, a spare byte, a spare byte, sound code a AND 63.
        at 0x5730
        .set    attr, 0
        .rept   256
        .byte   (attr * 7) & 0xFF, 0x5A, 0xA5, attr & 63
        .set    attr, attr + 1
        .endr

| ---------------------------------------------------------------- fixture handlers

.macro handler n
        at 0x8A00 + 32 * \n
handler_\n:
        move.w  #\n,(HANDLER_N).l
        move.w  d0,(HANDLER_D0).l
        addq.w  #1,(HANDLER_CALLS).l
        rts
.endm
        handler 0
        handler 1
        handler 2
        handler 3
        handler 4
        handler 5
        handler 6
        handler 7
        handler 8
        handler 9

| ---------------------------------------------------------------- counter slots

        .include "counter_slots_8bc8.inc"

| ---------------------------------------------------------------- handler table

        site    0x8C96
handler_table:
        .long   handler_0, handler_1, handler_2, handler_3, handler_4
        .long   handler_5, handler_6, handler_7, handler_8, handler_9

| ---------------------------------------------------------------- car step

        site    0x8CBE
car_step:
        clr.w   754(a4)
        tst.b   163(a4)
        beq.w   limit
        move.b  163(a4),d0
        addq.w  #1,d0
        andi.w  #15,d0
        move.b  d0,163(a4)
        cmpi.w  #2,d0
        bne.w   limit
        move.b  162(a4),d0
        bmi.s   1f
        addq.w  #5,d0
1:      andi.w  #15,d0
        lsl.w   #2,d0
        movea.l handler_table(pc,d0.w),a0
        move.w  14(a4),d0
        rol.w   #5,d0
        andi.w  #3,d0
        site    0x8CFC
        jsr     (a0)
limit:  move.l  (LIMIT_A-RAM)(a3),d0
        tst.w   34(a4)
        bne.w   2f
        tst.w   32(a4)
        beq.w   contact
        move.l  (LIMIT_B-RAM)(a3),d0
2:      move.l  4(a4),d4
        swap    d4
        cmp.w   d0,d4
        bmi.w   3f
        neg.l   d0
        cmp.w   d0,d4
        beq.w   no_hit
        bmi.s   no_hit
        move.l  d0,d4
        move.b  #2,162(a4)
        bra.w   4f
3:      move.l  d0,d4
        move.b  #0x82,162(a4)
4:      move.b  #1,163(a4)
        swap    d4
        move.l  d4,4(a4)
        move.w  #7,d0
        site    0x8D50
        jsr     (0x025114).l
        move.w  14(a4),d1
        move.w  d1,d0
        mulu.w  (FACTORS-RAM)(a3),d0
        swap    d0
        move.w  d0,194(a4)
        move.w  d0,14(a4)
        move.w  d1,d0
        lsr.w   #8,d0
        addi.w  #10,d0
        move.w  4(a4),d2
        tst.w   d2
        bmi.s   5f
        neg.w   d0
5:      move.w  d0,28(a4)
        rts
no_hit: swap    d4
        move.l  d4,4(a4)

| track-object contact
contact:
        move.l  (a4),d6
        addi.l  #0x2000,d6
        btst    #13,d6
        bne.w   outside
        move.l  d6,d7
        swap    d7
        lea     (WRAP-RAM)(a3),a1
        move.b  0(a1,d7.w),d7
        andi.w  #0xFF,d7
        lsl.w   #4,d7
        rol.w   #2,d6
        andi.w  #3,d6
        cmpi.w  #3,d6
        beq.w   exit_clear
        add.w   d6,d6
        add.w   d6,d7
        lea     (SEGMENTS-RAM)(a3),a0
        clr.w   d3
        move.b  2(a0,d7.w),d3
        beq.w   exit_clear
        cmpi.w  #112,d3
        blt.s   6f
        cmpi.w  #127,d3
        bgt.s   6f
        lea     (REMAP-RAM)(a3),a1
        move.b  -112(a1,d3.w),d3
6:      cmpi.w  #130,d3
        beq.w   exit_clear
        cmpi.w  #248,d3
        bcc.w   exit_clear
        move.w  d3,d1
        subi.w  #128,d3
        lsl.w   #2,d3
        lea     (0x005930).l,a1
        move.w  2(a1,d3.w),d0
        andi.w  #0xFF,d0
        move.w  0(a1,d3.w),d3
        lsr.w   #8,d3
        addi.w  #56,d3
        lsr.w   #1,d3
        move.w  d3,d4
        neg.w   d4
        move.b  3(a0,d7.w),d2
        ext.w   d2
        cmpi.w  #138,d1
        bne.s   7f
        move.w  #16,d2
        move.w  d2,d5
        asl.w   #4,d2
        tst.w   4(a4)
        bpl.s   touch_test
        neg.w   d2
        bra.s   touch_test
7:      move.w  d2,d5
        asl.w   #4,d2
        cmpi.w  #134,d1
        beq.w   moving
        cmpi.w  #129,d1
        beq.w   moving
touch_test:
        sub.w   4(a4),d2
        cmp.w   d4,d2
        bcc.s   touch
        cmp.w   d3,d2
        bcc.w   miss
touch:  move.w  (FACTORS+4-RAM)(a3),d2
        tst.w   158(a4)
        bne.w   exit_set
        move.w  d1,d3
        cmpi.w  #147,d3
        beq.w   object_147
        cmpi.w  #165,d3
        beq.w   object_165
        cmpi.w  #139,d3
        beq.w   object_139
        cmpi.w  #140,d3
        beq.w   object_140
        cmpi.w  #141,d3
        beq.w   object_141
        cmpi.w  #135,d3
        beq.w   object_135
        cmpi.w  #149,d3
        beq.w   object_149
        bra.w   usual

| jumps
.macro jump sound
        tst.w   26(a4)
        bne.w   exit_clear
        move.w  52(a4),d1
        cmpi.w  #0x2000,d1
        bcc.w   exit_clear
        cmpi.w  #-15,16(a4)
        bmi.w   usual
        cmpi.w  #16,16(a4)
        bpl.w   usual
        clr.w   16(a4)
        move.w  14(a4),d1
        cmpi.w  #0x0800,d1
        bmi.w   usual
        lsr.w   #4,d1
        addi.w  #0x0600,d1
        move.w  730(a4),d6
        or.w    728(a4),d6
        bne.w   usual
        move.w  d1,54(a4)
        move.w  #\sound,d0
.endm
        at 0x8EA6
object_135:
        jump    2
        site    0x8EF8
        jsr     (0x025114).l
        move.w  #1,56(a4)
        bra.w   exit_clear
object_149:
        jump    39
        site    0x8F5A
        jsr     (0x025114).l
        move.w  #1,56(a4)
        bra.w   exit_set

| pick-ups
object_139:
        move.w  #25,754(a4)
        clr.w   2(a0,d7.w)
        move.w  (SEGS-RAM)(a3),d0
        lsl.w   #4,d0
        add.w   d7,d0
        clr.w   2(a0,d0.w)
        cmpi.b  #8,724(a4)
        bcc.w   8f
        addq.b  #1,724(a4)
        move.w  #9,d0
        clr.w   d1
        site    0x8F94
        jsr     (0x0102DC).l
8:      rts
object_140:
        tst.w   746(a4)
        bne.w   8b
        move.w  #25,754(a4)
        move.w  #200,746(a4)
        move.w  #10,d0
        clr.w   d1
        site    0x8FB6
        jsr     (0x0102DC).l
        rts
object_141:
        move.w  #25,754(a4)
        clr.w   2(a0,d7.w)
        move.w  (SEGS-RAM)(a3),d0
        lsl.w   #4,d0
        add.w   d7,d0
        clr.w   2(a0,d0.w)
        addq.w  #1,698(a4)
        move.w  #11,d0
        clr.w   d1
        site    0x8FDE
        jsr     (0x0102DC).l
        rts

| object 165
object_165:
        tst.w   26(a4)
        bne.w   exit_clear
        move.w  52(a4),d1
        bne.w   exit_clear
        cmpi.w  #0x0800,14(a4)
        bmi.w   exit_clear
        move.w  730(a4),d6
        or.w    728(a4),d6
        bne.w   exit_clear
        tst.w   16(a4)
        bne.s   9f
        move.w  #36,d0
        site    0x9016
        jsr     (0x025114).l
        bra.w   11f
9:      move.w  #2,d0
        site    0x9024
        jsr     (0x025114).l
        move.w  194(a4),d0
        cmpi.w  #0x0C00,d0
        bcs.w   10f
        move.w  #16,d1
        cmpi.w  #0x1000,d0
        bcs.s   10f
        move.w  #32,d1
        cmpi.w  #0x1200,d0
        bcs.s   10f
        move.w  #48,d1
10:
        site    0x904E
        jsr     car_events(pc)
        beq.w   exit_clear
        move.w  16(a4),d2
        bpl.s   12f
        neg.w   d1
12:     move.w  d1,728(a4)
        move.b  #1,732(a4)
11:     move.w  14(a4),d1
        move.w  d1,d0
        mulu.w  #0xC000,d0
        swap    d0
        move.w  d0,194(a4)
        move.w  d0,14(a4)
        bra.w   exit_clear

| object 147 and the usual effect
object_147:
        cmpi.w  #42,d0
        ble.w   13f
        move.w  #7,d0
13:
        site    0x908C
        jsr     (0x025114).l
        move.w  (FACTORS+8-RAM)(a3),d2
        move.w  14(a4),d1
        mulu.w  d1,d2
        swap    d2
        move.w  d2,194(a4)
        move.w  d2,14(a4)
        rts
usual:  cmpi.w  #42,d0
        ble.w   14f
        move.w  #7,d0
14:
        site    0x90B4
        jsr     (0x025114).l
        move.w  14(a4),d1
        mulu.w  d1,d2
        swap    d2
        move.w  d2,194(a4)
        move.w  d2,14(a4)
        move.w  d1,d0
        lsr.w   #8,d0
        addi.w  #16,d0
        move.w  4(a4),d2
        tst.w   d2
        bmi.s   15f
        neg.w   d0
15:     move.w  d0,28(a4)

| the exits
exit_set:
        move.w  #1,158(a4)
        rts
exit_clear:
        clr.w   158(a4)
        rts
outside:
        clr.w   198(a4)
miss:   bra.s   exit_clear

| moving objects 129 and 134
        at 0x90F8
moving: cmpi.w  #0x4000,52(a4)
        bgt.w   exit_clear
        move.w  d0,d6
        lea     (OBJECTS-RAM)(a3),a1
        lsl.w   #4,d5
        adda.w  d5,a1
        move.w  52(a4),d5
        asr.w   #5,d5
        addi.w  #0x0900,d5
        cmp.w   2(a1),d5
        blt.w   exit_clear
        move.w  (a1),d2
        asr.w   #3,d2
        sub.w   4(a4),d2
        cmp.w   d3,d2
        bcs.s   16f
        cmp.w   d4,d2
        bcs.s   exit_clear
        site    0x912E
        jsr     (0x445A).w
        andi.w  #0x1F,d0
        addi.w  #32,d0
        neg.w   d0
        bra.s   17f
16:
        site    0x913E
        jsr     (0x445A).w
        andi.w  #0x1F,d0
        addi.w  #32,d0
17:     move.w  (FACTORS+8-RAM)(a3),d2
        cmpi.w  #129,d1
        beq.s   18f
        move.w  (FACTORS+14-RAM)(a3),d2
        move.w  d0,6(a1)
        add.w   d0,(a1)
        move.w  #0x0700,d1
        move.w  d1,8(a1)
        move.w  #0x0D00,2(a1)
        move.w  #1,d0
        site    0x9170
        jsr     slot_0(pc)
18:     tst.w   158(a4)
        bne.w   exit_set
        move.w  d6,d0
        cmpi.w  #42,d0
        ble.s   19f
        move.w  #7,d0
19:
        site    0x9188
        jsr     (0x025114).l
        move.w  14(a4),d1
        mulu.w  d1,d2
        swap    d2
        move.w  d2,194(a4)
        move.w  d2,14(a4)
        rts

| ---------------------------------------------------------------- car update chains

        at 0x91B0
        lea     (P1-RAM)(a3),a4
        clr.w   752(a4)
        site    0x91B8
        jsr     car_step(pc)
        move.w  (P1+4-RAM)(a3),d0
        site    0x91C0
        jsr     car_table_position(pc)
        site    0x91C4
        jsr     versus_player_2(pc)
        site    0x91C8
car_step_tail:
        rts

        at 0x9336
car_events:
        tst.w   (EVENTS_Z).l
        rts

        at 0x93E2
chain_2_off:
        rts
        site    0x93E4
        lea     (P2-RAM)(a3),a4
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.w   chain_2_off
        clr.w   752(a4)
        site    0x93F4
        jsr     car_step(pc)
        move.w  (P2+4-RAM)(a3),d0
        site    0x93FC
        jsr     car_table_position(pc)
        site    0x9400
        jsr     versus_player_1(pc)
        bra.w   car_step_tail

        site    0x9408
car_table_position:
        rts
        at 0x9510
versus_player_2:
        rts
        at 0x9520
versus_player_1:
        rts

| ---------------------------------------------------------------- stand-ins

        ret_at  0x0102DC
        ret_at  0x025114
