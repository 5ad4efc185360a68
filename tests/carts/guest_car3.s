| Reference listings of the car physics entry ($00CDBE) and the two
| table-byte steps of the race start ($00D446 with its rise table at $00D48A,
| $00D492 with its start table at $00D4BE), each at its guest address.
|
| Stand-ins: a physics step at $00CF7A that writes fixed speed, steer, gear
| and engine speed words (5000, -3, 2, 4321) and returns; the two sound-effect
| requests ($0250E2, $025114) return at once; the four sequence routines
| ($031000 + 16k) keep the D0 and D1 words they receive at $FFF000 + 4k.
| Fixture data read by the physics step: the boost torque words at $00642A
| (word k is 300 + k), the divider bytes of sequence B at $00D042 (byte k is
| k + 2) and of sequence A at $00D0C2 (byte k is k + 3), the sound bytes
| around $00D0EE (byte at $00D0EE + i is 20 + i for i = -14..-1, and 0, 11,
| 12, 13, ... from $00D0EE on), and the sequence routine longs at $00D116.
| Rise table: 0, 20, -300, 40; start table: 100, 200, 300, 400.

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST CAR PHYSICS TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- boost torque

        at 0x00642A
        .irp k, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62
        .word   300 + \k
        .endr

| ---------------------------------------------------------------- physics entry

        at 0x00CDBE
        tst.w   26(a4)
        beq.w   0x00CF7A
        move.w  14(a4),-(a7)
        bsr.w   0x00CF7A
        move.w  (a7)+,14(a4)
        subi.w  #48,14(a4)
        move.w  14(a4),194(a4)
        bpl.s   1f
        clr.w   14(a4)
        clr.w   194(a4)
1:      rts

| ---------------------------------------------------------------- physics stand-in

        at 0x00CF7A
        move.w  #5000,14(a4)
        move.w  #-3,16(a4)
        move.w  #2,38(a4)
        move.w  #4321,42(a4)
        rts

| ---------------------------------------------------------------- tables of the physics

        at 0x00D042
        .irp k, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
        .byte   \k + 2
        .endr

        at 0x00D0C2
        .irp k, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
        .byte   \k + 3
        .endr

        at 0x00D0E0
        .irp k, 6,7,8,9,10,11,12,13,14,15,16,17,18,19
        .byte   \k
        .endr
        .byte   0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25
        .byte   26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41

        at 0x00D116
        .long   0x031000, 0x031010, 0x031020, 0x031030

| ---------------------------------------------------------------- table-byte steps

        at 0x00D446
rise:   move.w  42(a4),d0
        btst    #3,48(a4)
        bne.s   1f
        move.w  #-200,d1
        bra.s   2f
1:      clr.w   d1
        move.b  660(a3),d1
        andi.w  #3,d1
        add.w   d1,d1
        move.w  rise_table(pc,d1.w),d1
        addi.w  #200,d1
2:      add.w   d1,d0
        cmpi.w  #0,d0
        bpl.s   3f
        move.w  #0,d0
        bra.s   4f
3:      cmpi.w  #0x1F3F,d0
        bmi.s   4f
        move.w  #0x1F3F,d0
4:      move.w  d0,42(a4)
        rts
        at 0x00D48A
rise_table:
        .word   0, 20, -300, 40

        at 0x00D492
        bsr.s   rise
        cmpi.w  #0x1555,d0
        bpl.w   1f
        cmpi.w  #0x1000,d0
        bmi.w   1f
        clr.w   d1
        move.b  663(a3),d1
        andi.w  #3,d1
        add.w   d1,d1
        move.w  start_table(pc,d1.w),d1
        addi.w  #50,d1
        move.w  d1,746(a4)
1:      rts
        at 0x00D4BE
start_table:
        .word   100, 200, 300, 400

| ---------------------------------------------------------------- stand-ins

        at 0x0250E2
        rts
        at 0x025114
        rts

| Sequence routine k keeps the D0 and D1 words it received at $FFF000 + 4k.
        .irp k, 0,1,2,3
        at 0x031000 + 16 * \k
        move.w  d0,(0xFFF000 + 4 * \k).l
        move.w  d1,(0xFFF002 + 4 * \k).l
        rts
        .endr
        .org 0x031040, 0xFF
