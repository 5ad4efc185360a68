| Reference listings of the sound routines, each at its guest address, with
| its calls at the guest call sites (so the return addresses pushed match the
| translations): the music driver's upload and mailbox accessors, the music
| requests, and the effect engine at $070000 (entries, stubs, commands, PSG
| and FM parts). Fixture data in ROM: a Z80 program that echoes the mailbox
| (the driver image at $02589A, padded to 8 KiB with a pattern), the race
| music table, the PSG channel codes and sound bank, three FM instruments and
| the FM sound table with its sequences. The guest bench runs the listings on
| the interpreter against the translations.

        .equ BUSREQ,   0xA11100
        .equ Z80RESET, 0xA11200
        .equ YM0,      0xA04000
        .equ YM1,      0xA04001
        .equ YM2,      0xA04002
        .equ YM3,      0xA04003
        .equ PSG,      0xC00011
        .equ RAMBASE,  0xFF8408
        .equ DEMO_D,   0xFF183A - RAMBASE
        .equ SOUND_D,  0xFF240E - RAMBASE
        .equ TRACK_D,  0xFF16BE - RAMBASE

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST SOUND TEST CARTRIDGE"

| at ADDR: the next instruction stands at ADDR (a gap is filled with $FF).
.macro at addr
        .org \addr, 0xFF
.endm
| exact ADDR: the listing must reach ADDR by itself here (call sites,
| fall-throughs); a gap would be $FF filler and fails the tests.
.macro exact addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- music driver

        at 0x024C76
        move.w  #0x0100,Z80RESET
        exact 0x024C7E
        bsr.w   busreq
        lea     z80_image(pc),a0
        lea     0xA00000,a1
        move.w  #0x1FFF,d7
1:      move.b  (a0)+,(a1)+
        dbf     d7,1b
        move.l  #0x000F0000,d0
        move.b  d0,0xA00087
        lsr.l   #8,d0
        move.b  d0,0xA00088
        lsr.l   #8,d0
        move.b  d0,0xA00089
        lsr.l   #8,d0
        move.b  d0,0xA0008A
        move.w  #0,Z80RESET
        move.w  #0,BUSREQ
        move.w  #0x0100,Z80RESET
        rts

        exact 0x024CD4
send_music:
        bsr.w   busreq
        move.b  d0,0xA00080
        move.b  #0,0xA00081
        move.w  #0,BUSREQ
        rts

        at 0x024D04
send_stop:
        bsr.w   busreq
        move.b  #0xFF,0xA00080
        move.b  #0,0xA00081
        move.w  #0,BUSREQ
        rts

        at 0x024D22
read_current:
        bsr.w   busreq
        move.b  0xA00081,d0
        move.w  #0,BUSREQ
        rts

        at 0x024D64
        bsr.w   busreq
        move.b  #0,0xA00084
        move.w  #0,BUSREQ
        rts

        at 0x024D9C
busreq: move.w  d1,-(sp)
1:      move.w  #0x0100,BUSREQ
        .rept 9
        nop
        .endr
        btst    #0,BUSREQ
        bne.s   1b
        move.w  (sp)+,d1
        rts

| ---------------------------------------------------------------- music requests

.macro music_request n, read_site, send_site
        move    sr,-(sp)
        move    #0x2700,sr
        exact \read_site
        bsr.w   read_current
        cmpi.b  #\n,d0
        beq.s   1f
        move.b  #\n,d0
        exact \send_site
        bsr.w   send_music
1:      move    (sp)+,sr
        rts
.endm

        at 0x025184
        music_request 2, 0x02518A, 0x025198
        exact 0x0251A0
        music_request 3, 0x0251A6, 0x0251B4
        exact 0x0251BC
        music_request 6, 0x0251C2, 0x0251D0
        exact 0x0251D8
        music_request 1, 0x0251DE, 0x0251EC

        exact 0x0251F4
        move    sr,-(sp)
        move    #0x2700,sr
        tst.w   DEMO_D(a3)
        bne.s   2f
        exact 0x025200
        tst.w   SOUND_D(a3)
        exact 0x025204
        beq.s   1f
        exact 0x025206
        bsr.w   read_current
        move.w  TRACK_D(a3),d1
        andi.w  #3,d1
        cmp.b   race_music(pc,d1.w),d0
        beq.s   2f
        move.b  race_music(pc,d1.w),d0
        exact 0x02521C
        bsr.w   send_music
        bra.s   2f
1:
        exact 0x025222
        bsr.w   send_stop
2:      move    (sp)+,sr
        rts
        exact 0x02522A
race_music:
        .byte   4, 5, 7, 8

        exact 0x02522E
        move    sr,-(sp)
        move    #0x2700,sr
        tst.w   DEMO_D(a3)
        bne.s   2f
        exact 0x02523A
        tst.w   SOUND_D(a3)
        exact 0x02523E
        beq.s   1f
        exact 0x025240
        bsr.w   read_current
        cmpi.b  #6,d0
        beq.s   2f
        move.b  #6,d0
        exact 0x02524E
        bsr.w   send_music
        bra.s   2f
1:
        exact 0x025254
        bsr.w   send_stop
2:      move    (sp)+,sr
        rts

| ---------------------------------------------------------------- the Z80 program (driver image)

        at 0x02589A
z80_image:
        .incbin "z80_copy_stub.z80bin"
        .org 0x02589A + 0x100, 0x5A
        .set pat, 0
        .rept 0x1F00
        .byte (pat * 7 + 3) & 0xFF
        .set pat, pat + 1
        .endr
        exact 0x02789A

| ---------------------------------------------------------------- effect engine: entries and stubs

        at 0x070000
        bra.w   stub_upload
        bra.w   stub_command
        bra.w   stub_silence
        bra.w   stub_start
        bra.w   stub_psg_tick
        bra.w   stub_stop_fm
        bra.w   stub_reset
        bra.w   stub_fm_tick
        bra.w   tl_channel0
        bra.w   tl_channel1
        bra.w   freq_channel0
        bra.w   freq_channel1

.macro stub target
        lea     \target,a1
        jmp     (a1)
.endm
        exact 0x070030
stub_upload:    stub 0x0700C8
stub_command:   stub 0x07018A
stub_silence:   stub 0x0708E0
stub_start:     stub 0x07090E
stub_psg_tick:  stub 0x07092C
stub_stop_fm:   stub 0x0709FC
stub_reset:     stub 0x070A12
stub_fm_tick:   stub 0x070AC0

| ---------------------------------------------------------------- commands

        exact 0x070070
tl_channel0:
        movem.l d0-d1,-(sp)
        move.b  d0,108(a4)
        move.b  d1,114(a4)
        move.b  d2,120(a4)
        move.b  d3,126(a4)
        movem.l (sp)+,d0-d1
        rts
        exact 0x07008A
tl_channel1:
        movem.l d0-d1,-(sp)
        move.b  d0,109(a4)
        move.b  d1,115(a4)
        move.b  d2,121(a4)
        move.b  d3,127(a4)
        movem.l (sp)+,d0-d1
        rts
        exact 0x0700A4
freq_channel0:
        movem.l d0-d1,-(sp)
        move.b  d0,102(a4)
        move.b  d1,96(a4)
        movem.l (sp)+,d0-d1
        rts
        exact 0x0700B6
freq_channel1:
        movem.l d0-d1,-(sp)
        move.b  d0,103(a4)
        move.b  d1,97(a4)
        movem.l (sp)+,d0-d1
        rts
        exact 0x0700C8

| ---------------------------------------------------------------- PSG part

        .equ PSG_BANK,  0x071014
        .equ PSG_CODES, 0x0709F4

        at 0x0708E0
        movem.l d0/a3/a4,-(sp)
        movea.l #PSG,a3
        move.b  #0x9F,(a3)
        move.b  #0xBF,(a3)
        move.b  #0xDF,(a3)
        move.b  #0xFF,(a3)
        moveq   #0,d0
        move.l  d0,(a4)
        move.l  d0,4(a4)
        move.l  d0,8(a4)
        movem.l (sp)+,d0/a3/a4
        rts

        at 0x07090E
        movem.l d0-d7/a0-a4,-(sp)
        movea.l #PSG,a3
        movea.l #PSG_BANK,a2
        add.w   d0,d0
        move.w  0(a2,d0.w),d0
        exact 0x070924
        bsr.s   psg_event
        movem.l (sp)+,d0-d7/a0-a4
        rts

        exact 0x07092C
        movem.l d0-d7/a0-a4,-(sp)
        move.w  4(a4),d0
        beq.s   1f
        clr.w   d1
        exact 0x070938
        bsr.s   psg_count
1:      move.w  6(a4),d0
        beq.s   2f
        move.w  #1,d1
        exact 0x070944
        bsr.s   psg_count
2:      move.w  8(a4),d0
        beq.s   3f
        move.w  #2,d1
        exact 0x070950
        bsr.s   psg_count
3:      move.w  10(a4),d0
        beq.s   4f
        move.w  #3,d1
        exact 0x07095C
        bsr.s   psg_count
4:      movem.l (sp)+,d0-d7/a0-a4
psg_rts:
        rts

        exact 0x070964
psg_count:
        subq.b  #1,0(a4,d1.w)
        bne.w   psg_rts
        movea.l #PSG_BANK,a2
        movea.l #PSG,a3
        exact 0x070978
psg_event:
        move.b  0(a2,d0.w),d2
        or.b    1(a2,d0.w),d2
        or.b    2(a2,d0.w),d2
        or.b    3(a2,d0.w),d2
        bne.s   1f
        add.w   d1,d1
        clr.w   4(a4,d1.w)
        move.b  #0x0F,d2
        lea     PSG_CODES,a1
        or.b    0(a1,d1.w),d2
        move.b  d2,(a3)
        rts
1:      move.b  0(a2,d0.w),d2
        move.b  1(a2,d0.w),d3
        move.b  2(a2,d0.w),d4
        cmpi.b  #0x40,d3
        bcc.s   2f
        move.b  3(a2,d0.w),0(a4,d1.w)
        lea     PSG_CODES,a1
        add.w   d1,d1
        or.b    0(a1,d1.w),d2
        move.b  d2,(a3)
        or.b    1(a1,d1.w),d4
        move.b  d4,(a3)
        nop
        move.b  d3,(a3)
        addq.w  #4,d0
        move.w  d0,4(a4,d1.w)
        rts
2:      move.b  3(a2,d0.w),3(a4)
        ori.b   #0xF0,d2
        move.b  d2,(a3)
        ori.b   #0xE0,d4
        move.b  d4,(a3)
        addq.w  #4,d0
        move.w  d0,10(a4)
        rts

        at 0x0709F4
psg_codes:
        .byte   0x90, 0x80, 0xB0, 0xA0, 0xD0, 0xC0, 0xF0, 0xE0

| ---------------------------------------------------------------- FM part

        .equ INS_TABLE, 0x070EF6
        .equ FM_TABLE,  0x070F02

.macro ym_wait
ymw\@:  btst    #7,YM0
        bne.s   ymw\@
.endm
.macro bus_request
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  #0x0100,BUSREQ
brq\@:  btst    #0,BUSREQ
        bne.s   brq\@
        move    (sp)+,sr
.endm
.macro bus_release
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  #0,BUSREQ
        move    (sp)+,sr
.endm
.macro four_regs
        move.w  #3,d2
frg\@:  addq.b  #4,d1
        ym_wait
        move.b  d1,(a0)
        ym_wait
        move.b  (a2)+,(a1)
        dbf     d2,frg\@
.endm
.macro tl_slot off
        addq.b  #4,d1
        ym_wait
        move.b  d1,(a0)
        move.b  (a2)+,d3
        tst.b   \off(a4,d7.w)
        beq.s   tls\@
        move.b  \off(a4,d7.w),d3
tls\@:  ym_wait
        move.b  d3,(a1)
.endm
.macro total_levels
        tl_slot 108
        tl_slot 114
        tl_slot 120
        tl_slot 126
.endm

        exact 0x0709FC
        movem.w d0/a4,-(sp)
        .rept 6
        clr.l   (a4)+
        .endr
        movem.w (sp)+,d0/a4
        rts

        exact 0x070A12
        movem.l d0-d7/a0-a4,-(sp)
        move.w  d7,d5
        cmpi.b  #3,d5
        bcs.s   1f
        addq.b  #1,d5
1:      clr.b   96(a4,d7.w)
        clr.b   102(a4,d7.w)
        clr.b   108(a4,d7.w)
        clr.b   114(a4,d7.w)
        clr.b   120(a4,d7.w)
        clr.b   126(a4,d7.w)
        add.w   d7,d7
        move.w  d7,d6
        add.w   d6,d6
        lea     FM_TABLE,a3
        lsl.w   #2,d0
        move.l  0(a3,d0.w),0(a4,d6.w)
        move.w  d0,24(a4,d7.w)
        move.w  #1,36(a4,d7.w)
        move.w  #2,48(a4,d7.w)
        move.w  #0xFFFF,60(a4,d7.w)
        move.w  #0xFFFF,72(a4,d7.w)
        bus_request
        movea.l #YM0,a0
        movea.l #YM1,a1
        ym_wait
        move.b  #0x28,(a0)
        ym_wait
        move.b  d5,(a1)
        bus_release
        exact 0x070AB8
        bsr.s   fm_tick
        movem.l (sp)+,d0-d7/a0-a4
        rts

        exact 0x070AC0
fm_tick:
        movem.l d0-d7/a0-a4,-(sp)
        bus_request
        moveq   #0,d7
        moveq   #0,d6
        moveq   #0,d5
        moveq   #0,d4
        movea.l #YM0,a0
        movea.l #YM1,a1
        exact 0x070AF2
        bsr.s   fm_channel
        moveq   #2,d7
        moveq   #4,d6
        moveq   #1,d5
        moveq   #1,d4
        exact 0x070AFC
        bsr.s   fm_channel
        moveq   #4,d7
        moveq   #8,d6
        moveq   #2,d5
        moveq   #2,d4
        exact 0x070B06
        bsr.s   fm_channel
        movea.l #YM2,a0
        movea.l #YM3,a1
        moveq   #6,d7
        moveq   #12,d6
        moveq   #4,d5
        moveq   #0,d4
        exact 0x070B1C
        bsr.s   fm_channel
        moveq   #8,d7
        moveq   #16,d6
        moveq   #5,d5
        moveq   #1,d4
        exact 0x070B26
        bsr.s   fm_channel
        moveq   #10,d7
        moveq   #20,d6
        moveq   #6,d5
        moveq   #2,d4
        exact 0x070B30
        bsr.s   fm_channel
        movem.l (sp)+,d0-d7/a0-a4
        bus_release
        rts

        exact 0x070B48
fm_channel:
        tst.l   0(a4,d6.w)
        beq.w   fm_done
        move.w  36(a4,d7.w),d0
        cmp.w   48(a4,d7.w),d0
        bne.s   fm_count
        ym_wait
        move.b  #0x28,YM0
        ym_wait
        move.b  d5,YM1
fm_count:
        subq.w  #1,36(a4,d7.w)
        bne.w   fm_done
        movea.l 0(a4,d6.w),a3
        tst.w   (a3)
        bpl.w   fm_note
        move.w  (a3)+,d2
        cmpi.w  #0xFFFF,d2
        beq.s   fm_end
        cmpi.w  #0xFFFE,d2
        beq.s   fm_jump
        cmpi.w  #0xFFFD,d2
        beq.s   fm_off
        cmpi.w  #0xFFFC,d2
        beq.s   fm_on
        bra.w   fm_end
fm_end: clr.l   0(a4,d6.w)
        move.w  24(a4,d7.w),d0
        rts
fm_jump:
        move.l  (a3),0(a4,d6.w)
        move.w  #1,36(a4,d7.w)
        move.w  #2,48(a4,d7.w)
        rts
fm_on:  move.w  #0xFFFF,72(a4,d7.w)
        bra.s   fm_next
fm_off: clr.w   72(a4,d7.w)
fm_next:
        move.w  #1,36(a4,d7.w)
        move.w  #2,48(a4,d7.w)
        move.l  a3,0(a4,d6.w)
        rts
fm_note:
        move.b  (a3)+,d0
        move.b  (a3)+,d1
        lsr.w   #1,d7
        tst.b   96(a4,d7.w)
        bne.s   1f
        tst.b   102(a4,d7.w)
        bne.s   1f
        bra.s   2f
1:      move.b  96(a4,d7.w),d1
        move.b  102(a4,d7.w),d0
2:      asl.w   #1,d7
        move.b  d4,d2
        addi.b  #0xA4,d2
        ym_wait
        move.b  d2,(a0)
        ym_wait
        move.b  d0,(a1)
        subq.b  #4,d2
        ym_wait
        move.b  d2,(a0)
        ym_wait
        move.b  d1,(a1)
        move.w  (a3)+,d0
        cmp.w   60(a4,d7.w),d0
        bne.w   fm_new_instrument
        lsl.w   #2,d0
        lea     INS_TABLE,a2
        movea.l 0(a2,d0.w),a2
        addq.l  #4,a2
        move.b  d4,d1
        addi.b  #0x3C,d1
        lsr.w   #1,d7
        total_levels
        asl.w   #1,d7
        jmp     (fm_note_end).l
fm_new_instrument:
        move.w  d0,60(a4,d7.w)
        lsl.w   #2,d0
        lea     INS_TABLE,a2
        movea.l 0(a2,d0.w),a2
        move.b  d4,d1
        addi.b  #0x2C,d1
        four_regs
        lsr.w   #1,d7
        total_levels
        asl.w   #1,d7
        .rept 5
        four_regs
        .endr
        addi.b  #0x14,d1
        ym_wait
        move.b  d1,(a0)
        move.b  (a2)+,d2
        move.b  d2,84(a4,d7.w)
        ym_wait
        move.b  d2,(a1)
        addq.b  #4,d1
        ym_wait
        move.b  d1,(a0)
        ym_wait
        move.b  (a2)+,(a1)
fm_note_end:
        move.w  (a3)+,36(a4,d7.w)
        move.w  (a3)+,48(a4,d7.w)
        move.l  a3,0(a4,d6.w)
        tst.w   72(a4,d7.w)
        beq.s   fm_done
        ym_wait
        move.b  #0x28,YM0
        move.b  d5,d2
        ori.b   #0xF0,d2
        ym_wait
        move.b  d2,YM1
fm_done:
        rts

| ---------------------------------------------------------------- fixture data

        at 0x070EF6
        .long   ins0, ins1, ins2
        exact 0x070F02
        .long   seq_basic, seq_commands, seq_unknown, seq_long, seq_end, seq_keyoff

| note HI, LO, INSTRUMENT, DURATION, KEYOFF
.macro note hi, lo, ins, dur, ko
        .byte   \hi, \lo
        .word   \ins, \dur, \ko
.endm

        .org 0x071014, 0xFF
| Offsets of the sounds' first events, relative to the bank (plain numbers:
| a label difference in .word would be turned into a jump table).
psg_bank:
        .word   0x0010, 0x001C, 0x0024, 0x0028
        .word   0, 0, 0, 0
        exact 0x071024
p_tones:
        .byte   0x05, 0x12, 0x0A, 2
        .byte   0x03, 0x3F, 0x01, 0
        .byte   0, 0, 0, 0
        exact 0x071030
p_noise:
        .byte   0x04, 0x40, 0x03, 3
        .byte   0, 0, 0, 0
        exact 0x071038
p_end:
        .byte   0, 0, 0, 0
        exact 0x07103C
p_two:
        .byte   0x00, 0x01, 0x0F, 1
        .byte   0x0F, 0x20, 0x00, 1
        .byte   0, 0, 0, 0

        .org 0x071200, 0xFF
ins0:   .irp b, 0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,0x10,0x11,0x12,0x13,0x14,0x15,0x16,0x17,0x18,0x19,0x1A,0x1B,0x1C,0x1D,0x1E
        .byte   \b
        .endr
ins1:   .irp b, 0x41,0x42,0x43,0x44,0x45,0x46,0x47,0x48,0x49,0x4A,0x4B,0x4C,0x4D,0x4E,0x4F,0x50,0x51,0x52,0x53,0x54,0x55,0x56,0x57,0x58,0x59,0x5A,0x5B,0x5C,0x5D,0x5E
        .byte   \b
        .endr
ins2:   .irp b, 0x81,0x82,0x83,0x84,0x85,0x86,0x87,0x88,0x89,0x8A,0x8B,0x8C,0x8D,0x8E,0x8F,0x90,0x91,0x92,0x93,0x94,0x95,0x96,0x97,0x98,0x99,0x9A,0x9B,0x9C,0x9D,0x9E
        .byte   \b
        .endr

        .org 0x071300, 0xFF
seq_basic:
        note    0x22, 0x69, 0, 3, 1
        note    0x1A, 0x44, 0, 2, 2
        note    0x12, 0x34, 1, 1, 0
        .word   0xFFFF
seq_commands:
        .word   0xFFFD
        note    0x23, 0x45, 2, 2, 1
        .word   0xFFFC
        note    0x24, 0x56, 2, 1, 0
        .word   0xFFFE
        .long   seq_commands
seq_unknown:
        note    0x11, 0x22, 0, 1, 0
        .word   0x8123
        note    0x13, 0x24, 1, 1, 0
        .word   0xFFFF
seq_long:
        note    0x33, 0x44, 1, 0, 0
        .word   0xFFFF
seq_end:
        .word   0xFFFF
seq_keyoff:
        note    0x2A, 0x11, 0, 5, 3
        .word   0xFFFF
