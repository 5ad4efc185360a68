| Reference listings of the car contact steps: the car-table position
| ($009408), the two other-player loaders and car against car ($009510,
| $009520, $009530), the car step tail ($0091C8) with its four message codes
| at $009276, the car event step ($00929A) with the look-ahead ($009336),
| and the timer step ($00E082) with its duration table at $00E0B2 and its
| message table at $00E104, each at its guest address with its calls at
| their sites (`site` stops the assembly when the next instruction would not
| stand at the address). The race random step ($00445A) and the counter
| slots ($008BC8..) are the shared listings.
|
| The ROM tables are fixture bytes the tests overwrite. The timer step's
| duration table lies inside the routine's first block, so the listing steps
| over it with one BRA.S that the cartridge's code does not have; it holds
| eight entries (+664 = 0..7).
|
| Stand-ins: the banner's message start ($0102DC) logs D0 and D1, counts its
| calls and refuses (D0.w := 0) while BANNER_REFUSE is non-zero; the sound
| request ($025114) logs D0 and counts. A continuation test entry at $009F00
| pushes $009F10 and runs on into the car step tail, as a routine that tails
| into it with a word pair pushed would; $009F10 marks CONT_MARK.

        .equ RAM,          0xFF8408
        .equ CARS,         0xFF053C
        .equ FACTORS,      0xFF1654
        .equ SEGS,         0xFF16B4
        .equ TWO_PLAYER,   0xFF189E
        .equ CAR_COUNT,    0xFF217E
        .equ CAR_LAST,     0xFF2180
        .equ RACE_VBLANK,  0xFF238C
        .equ RACE_RNG,     0xFF23A0
        .equ SCAN_OFF,     0xFF2418
        .equ WRAP,         0xFF2F4A
        .equ SEGMENTS,     0xFF6422
        .equ BANNER_D0,    0xFFF020
        .equ BANNER_D1,    0xFFF022
        .equ BANNER_CALLS, 0xFFF024
        .equ BANNER_REFUSE, 0xFFF026
        .equ SOUND_D0,     0xFFF028
        .equ SOUND_CALLS,  0xFFF02A
        .equ CONT_MARK,    0xFFF02C

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST CAR CONTACT TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
        .set at_base, .
        .set at_addr, \addr
.endm
.macro site addr
        .if (. - at_base) - (\addr - at_addr)
        .error "the next instruction is not at \addr"
        .endif
.endm

        .org 0x200
reset:  bra.s   reset

        .include "race_rng_445a.inc"
        .include "counter_slots_8bc8.inc"

| ---------------------------------------------------------------- car step tail

        at 0x91C8
car_step_tail:
        move.w  736(a4),d0
        tst.w   158(a4)
        bne.w   object_path
        move.w  182(a4),d0
        beq.w   tail_ret
        bpl.s   1f
        neg.w   d0
        rol.w   #5,d0
        andi.w  #3,d0
        addq.w  #1,d0
        site    0x91E8
        bsr.w   slot_1
        bra.s   2f
1:      rol.w   #5,d0
        andi.w  #3,d0
        addq.w  #1,d0
        site    0x91F6
        bsr.w   slot_0
2:      move.w  #5,d0
        site    0x91FE
        jsr     (0x025114).l
        move.w  182(a4),d0
        blt.w   tail_ret
        move.w  730(a4),d1
        or.w    728(a4),d1
        bne.w   tail_ret
        tst.w   54(a4)
        bne.w   tail_ret
        site    0x9220
        bsr.w   car_event_step
        move.w  730(a4),d1
        or.w    728(a4),d1
        beq.s   3f
        move.w  736(a4),194(a4)
        move.w  736(a4),14(a4)
        rts
3:      btst    #0,659(a4)
        beq.w   tail_ret
        site    0x9246
4:      jsr     (0x00445A).l
        tst.w   d0
        bmi.w   tail_ret
        andi.w  #3,d0
        move.b  tail_messages(pc,d0.w),d0
        cmp.b   658(a4),d0
        beq.s   4b
        move.w  #1,d1
        site    0x9264
        jsr     (0x0102DC).l
        tst.w   d0
        beq.w   tail_ret
        move.b  d0,658(a4)
tail_ret:
        rts
        site    0x9276
tail_messages:
        .byte   3, 6, 3, 12
        site    0x927A
object_path:
        move.w  d0,-(sp)
        move.w  #1,d0
        site    0x9280
        bsr.w   slot_0
        move.w  (sp)+,d0
        move.w  730(a4),d1
        or.w    728(a4),d1
        bne.s   5f
        tst.w   54(a4)
        beq.w   car_event_step
5:      rts

| ---------------------------------------------------------------- car events

        site    0x929A
car_event_step:
        cmpi.w  #0x0C00,d0
        bcs.w   1f
        move.w  #16,d1
        cmpi.w  #0x1000,d0
        bcs.s   sequence_b
        addi.w  #16,d1
        cmpi.w  #0x1200,d0
        bcs.s   sequence_b
        site    0x92B6
        bsr.w   look_ahead
        beq.w   message
        btst    #0,(RACE_VBLANK+1-RAM)(a3)
        bne.s   message
        tst.b   675(a4)
        beq.s   2f
        clr.b   674(a4)
        clr.b   675(a4)
2:      move.w  #39,d1
        btst    #7,4(a4)
        beq.s   3f
        neg.w   d1
3:      move.w  d1,730(a4)
        move.b  #1,732(a4)
1:      rts
        site    0x92EE
message:
        move.w  #1,d0
        site    0x92F2
        bsr.w   slot_0
        move.w  #20,d0
        clr.w   d1
        jmp     (0x0102DC).l
        site    0x9302
sequence_b:
        bsr.w   look_ahead
        beq.w   message
        btst    #0,(RACE_VBLANK+1-RAM)(a3)
        bne.s   message
        tst.b   675(a4)
        beq.s   4f
        clr.b   674(a4)
        clr.b   675(a4)
4:      btst    #7,4(a4)
        beq.s   5f
        neg.w   d1
5:      move.w  d1,728(a4)
        move.b  #1,732(a4)
        rts

        site    0x9336
look_ahead:
        tst.b   (SCAN_OFF-RAM)(a3)
        bne.w   7f
        move.w  0.w(a4),d0
        lea     (WRAP-RAM)(a3),a0
        move.b  0(a0,d0.w),d0
        andi.w  #0xFF,d0
        lsl.w   #4,d0
        lea     (SEGMENTS+2-RAM)(a3),a0
        adda.w  d0,a0
        move.w  #19,d7
        clr.w   d0
        move.w  #0x8A,d2
        move.w  #0xF8,d3
        move.w  #0xF9,d4
        move.w  #0xFC,d5
        move.w  #0xFD,d6
.macro codes
        cmp.w   d2,d0
        beq.s   6f
        cmp.w   d3,d0
        beq.s   6f
        cmp.w   d4,d0
        beq.s   6f
        cmp.w   d5,d0
        beq.s   6f
        cmp.w   d6,d0
        beq.s   6f
.endm
1:      move.b  (a0),d0
        codes
        move.b  2(a0),d0
        codes
        move.b  4(a0),d0
        codes
        lea     16(a0),a0
        dbf     d7,1b
        tst.w   d1
6:      rts
7:      clr.w   d0
        rts

| ---------------------------------------------------------------- car-table position

        at 0x9408
car_table_position:
        clr.w   182(a4)
        clr.b   659(a4)
        moveq   #0,d1
        move.w  (SEGS-RAM)(a3),d1
        swap    d1
        lea     (CARS-RAM)(a3),a0
        move.l  0.w(a4),d5
        move.w  (CAR_LAST-RAM)(a3),d6
        move.l  (a0),d3
        move.l  0(a0,d6.w),d4
        move.l  d5,d6
        subi.l  #0x2000,d5
        addi.l  #0x2000,d6
1:      cmp.l   d3,d5
        bmi.s   2f
        sub.l   d1,d5
        sub.l   d1,d6
        bra.s   1b
2:      cmp.l   d4,d6
        bpl.s   3f
        add.l   d1,d5
        add.l   d1,d6
        bra.s   2b
3:      move.w  (CAR_COUNT-RAM)(a3),d7
4:      move.l  (a0)+,d1
        move.l  (a0)+,d4
        addq.l  #4,a0
        cmp.l   d5,d1
        bmi.s   no_contact
        sub.l   d6,d1
        bmi.s   5f
        dbf     d7,4b
no_contact:
        bra.s   position_ret
5:      move.l  d4,d2
        swap    d2
        sub.w   4(a4),d2
        cmpi.w  #-56,d2
        bmi.s   no_contact
        cmpi.w  #56,d2
        bpl.s   no_contact
        addi.l  #0x2000,d1
        bmi.s   sideways
        cmp.w   14(a4),d4
        bcc.s   sideways
        subi.l  #0x2000,d1
        add.l   d1,0.w(a4)
        move.w  14(a4),d0
        move.w  d0,d4
        move.w  d0,d1
        mulu.w  (FACTORS+2-RAM)(a3),d0
        swap    d0
        move.w  d0,194(a4)
        move.w  d0,14(a4)
        lsr.w   #8,d1
        lsr.w   #3,d1
        move.w  d1,d0
        addi.w  #16,d0
        move.w  #-8,d1
        sub.w   -6(a0),d4
        bmi.s   8f
        move.w  d4,182(a4)
        bset    #0,659(a4)
6:      tst.w   d2
        bmi.s   7f
        neg.w   d0
        neg.w   d1
7:      move.w  d0,28(a4)
        move.w  d1,196(a4)
position_ret:
        rts
8:      move.w  d4,182(a4)
        bset    #1,659(a4)
        bra.s   6b
sideways:
        tst.w   d2
        bpl.s   9f
        move.w  #-56,d2
        tst.w   -2(a0)
        bmi.s   10f
        neg.w   -2(a0)
10:     bra.s   11f
9:      move.w  #56,d2
        tst.w   -2(a0)
        bpl.s   11f
        neg.w   -2(a0)
11:     add.w   4(a4),d2
        move.w  d2,-8(a0)
        bra.s   position_ret

| ---------------------------------------------------------------- car against car

        at 0x9510
        move.l  -26342(a3),d1
        move.w  -26338(a3),d2
        move.w  -26328(a3),d3
        site    0x951C
        bsr.s   car_against_car
        rts
        site    0x9520
        move.l  -27454(a3),d1
        move.w  -27450(a3),d2
        move.w  -27440(a3),d3
        site    0x952C
        bsr.s   car_against_car
        rts
        site    0x9530
car_against_car:
        sub.w   4(a4),d2
        cmpi.w  #-56,d2
        bmi.s   versus_ret
        cmpi.w  #56,d2
        bpl.s   versus_ret
        swap    d1
        tst.w   d1
        beq.s   versus_ret
        swap    d1
        sub.l   0.w(a4),d1
        swap    d1
        tst.w   d1
        bpl.s   2f
1:      add.w   (SEGS-RAM)(a3),d1
        bmi.s   1b
        bra.s   3f
2:      sub.w   (SEGS-RAM)(a3),d1
        bpl.s   2b
        add.w   (SEGS-RAM)(a3),d1
3:      swap    d1
        cmpi.l  #0x2000,d1
        bcc.s   versus_ret
        subi.l  #0x2000,d1
        add.l   d1,0.w(a4)
        move.w  14(a4),d0
        mulu.w  (FACTORS+2-RAM)(a3),d0
        swap    d0
        move.w  d0,194(a4)
        move.w  d0,14(a4)
        move.w  d0,d4
        lsr.w   #8,d0
        lsr.w   #2,d0
        addi.w  #16,d0
        sub.w   d3,d4
        bmi.s   5f
        move.w  d4,182(a4)
        bset    #0,659(a4)
4:      tst.w   d2
        bmi.s   6f
        neg.w   d0
6:      move.w  d0,28(a4)
versus_ret:
        rts
5:      move.w  d4,182(a4)
        bset    #1,659(a4)
        bra.s   4b

| ---------------------------------------------------------------- continuation test entry

        at 0x9F00
        pea     0x9F10
        bra.w   car_step_tail
        at 0x9F10
        move.w  #0x5A5A,(CONT_MARK).l
        rts

| ---------------------------------------------------------------- timer step

        at 0xE082
timer_step:
        tst.w   26(a4)
        bne.w   timer_clear
        move.w  730(a4),d0
        or.w    728(a4),d0
        bne.w   timer_ret
        tst.w   746(a4)
        bne.w   timer_first
        tst.w   186(a4)
        bne.w   timer_second
        btst    #4,48(a4)
        beq.w   timer_hold_off
        bra.s   1f
        site    0xE0B2
durations:
        .word   100, 200, 300, 400, 500, 600, 700, 800
1:      tst.b   724(a4)
        beq.s   timer_no_use
        subq.b  #1,724(a4)
        clr.w   d0
        move.b  664(a4),d0
        add.w   d0,d0
        move.w  durations(pc,d0.w),186(a4)
        move.w  #4,d0
        site    0xE0DE
        jsr     (0x025114).l
        site    0xE0E4
2:      jsr     (0x00445A).l
        andi.w  #7,d0
        move.b  timer_messages(pc,d0.w),d0
        cmp.b   656(a4),d0
        beq.s   2b
        move.b  d0,656(a4)
        clr.w   d1
        site    0xE0FE
        bsr.w   0x0102DC
        bra.s   timer_ret
        site    0xE104
timer_messages:
        .byte   21, 22, 23, 24, 21, 22, 23, 25
        site    0xE10C
timer_no_use:
        tst.b   742(a4)
        bne.s   timer_count
        btst    #4,50(a4)
        bne.s   timer_ret
        move.b  #15,d0
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   3f
        add.w   d0,d0
3:      move.b  d0,742(a4)
        move.w  #4,d0
        site    0xE12E
        jsr     (0x025114).l
timer_hold_off:
        tst.b   742(a4)
        beq.s   timer_ret
timer_count:
        subq.b  #1,742(a4)
        rts
timer_second:
        subq.w  #1,186(a4)
        bra.s   timer_ret
timer_first:
        subq.w  #1,746(a4)
        bra.s   timer_ret
timer_clear:
        clr.w   186(a4)
        rts
timer_ret:
        rts

| ---------------------------------------------------------------- stand-ins

        at 0x0102DC
        move.w  d0,(BANNER_D0).l
        move.w  d1,(BANNER_D1).l
        addq.w  #1,(BANNER_CALLS).l
        tst.w   (BANNER_REFUSE).l
        beq.s   1f
        clr.w   d0
1:      rts

        at 0x025114
        move.w  d0,(SOUND_D0).l
        addq.w  #1,(SOUND_CALLS).l
        rts
