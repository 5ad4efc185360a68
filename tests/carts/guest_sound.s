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
        .equ PAUSE_D,  0xFF2332 - RAMBASE
        .equ HOLD_D,   0xFF240C - RAMBASE
        .equ TWO_D,    0xFF189E - RAMBASE
        .equ LATCH_D,  0xFF23F2 - RAMBASE
        .equ OFF_D,    0xFF18C2 - RAMBASE
        .equ SPARE_D,  0xFF18C4 - RAMBASE
        .equ SA_D,     0xFF23FE - RAMBASE
        .equ SB_D,     0xFF2400 - RAMBASE
        .equ SC_D,     0xFF2402 - RAMBASE
        .equ SD_D,     0xFF2404 - RAMBASE
        .equ PHASE_D,  0xFF1866 - RAMBASE
        .equ P1,       0xFF18CA - RAMBASE
        .equ P2,       0xFF1D22 - RAMBASE
        .equ PSGREC,   0xFF8622
        .equ FMREC,    0xFF862E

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

| An effect routine for the dispatcher's tests: appends D0.W-D3.W and A4 to
| the list whose write pointer is the long at $FF0100, then changes D2 and D3
| (the second call of a two-call entry sees them) and the registers the
| dispatcher must give back.
        at 0x000400
fx_record:
        movea.l 0xFF0100,a2
        move.w  d0,(a2)+
        move.w  d1,(a2)+
        move.w  d2,(a2)+
        move.w  d3,(a2)+
        move.l  a4,(a2)+
        move.l  a2,0xFF0100
        addi.w  #0x0100,d2
        addq.w  #1,d3
        moveq   #-1,d1
        moveq   #-1,d4
        move.l  d4,d5
        move.l  d4,d6
        move.l  d4,d7
        movea.l d4,a0
        movea.l d4,a1
        movea.l d4,a3
        movea.l d4,a4
        movea.l d4,a5
        rts

| ---------------------------------------------------------------- car sound step

        at 0x00DFFA
        tst.w   LATCH_D(a3)
        bne.w   car_done
        move.w  P1+0x1A(a3),d0
        move.w  P1+0xD2(a3),d1
        tst.w   TWO_D(a3)
        bne.s   car_two
        cmpi.w  #2,d0
        bne.w   car_done
        cmpi.w  #10,d1
        bgt.w   car_done
        move.l  a3,-(sp)
        exact 0x00E022
        jsr     0x02525C
        movea.l (sp)+,a3
car_latch:
        move.b  #0xFF,LATCH_D(a3)
        move.w  #0,d0
        jmp     0x02511C
car_done:
        rts
car_two:
        move.w  P2+0x1A(a3),d2
        move.w  P2+0xD2(a3),d3
        add.w   d2,d0
        cmpi.w  #2,d0
        ble.w   car_done
        cmpi.w  #10,d1
        ble.s   1f
        cmpi.w  #10,d3
        bgt.w   car_done
1:      move.l  a3,-(sp)
        exact 0x00E05E
        jsr     0x02527A
        movea.l (sp)+,a3
        bra.s   car_latch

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

        exact 0x024D36
gate1_go:
        bra.w   fx_dispatch
        exact 0x024D3A
gate2_go:
        bra.w   fx_dispatch

        at 0x024D64
clear_84:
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

| ---------------------------------------------------------------- effect dispatcher and its table

        at 0x024DF0
fx_dispatch:
        tst.b   d0
        bne.s   1f
        rts
1:      movem.l d1-d7/a0-a4,-(sp)
        lea     PSGREC,a4
        subq.w  #1,d0
        andi.w  #0xFF,d0
        andi.w  #0xFF,d1
        andi.w  #0xFF,d2
        andi.w  #0xFF,d3
        lsl.w   #3,d0
        lea     0x024E46,a1
        adda.w  d0,a1
        movea.l (a1)+,a0
        move.b  (a1)+,d0
        move.b  (a1)+,d1
        move.b  (a1)+,d2
        beq.s   3f
        move.b  (a1),d3
        bne.s   2f
        move.w  d7,d3
2:
        exact 0x024E2C
        jsr     (a0)
        movem.l (sp)+,d1-d7/a0-a4
        rts
3:      movem.l d0-d1/a0/a4,-(sp)
        exact 0x024E38
        jsr     (a0)
        movem.l (sp)+,d0-d1/a0/a4
        not.w   d1
        andi.w  #3,d1
        bra.s   2b

| The effect table: ROUTINE, D0, D1, D2, D3 (the fixture's entries; the rest 0).
.macro effect routine, b0, b1, b2, b3
        .long   \routine
        .byte   \b0, \b1, \b2, \b3
.endm
        exact 0x024E46
        effect  fx_record, 0x11, 0x81, 0x05, 0x07       | 1: one call
        effect  fx_record, 0x22, 0x01, 0x00, 0x09       | 2: two calls, D1 1 then 2
        effect  fx_record, 0x33, 0x03, 0x00, 0x00       | 3: two calls, D1 3 then 0
        effect  fx_record, 0x44, 0x02, 0x06, 0x00       | 4: D3.W from D7.W
        effect  0x070004, 0x2A, 0x01, 0x40, 0x05        | 5: sample player command
        effect  0x07000C, 0x00, 0x02, 0x01, 0x01        | 6: PSG sound 0 on channel 2
        .org    0x024E46 + 8 * 39, 0
        effect  fx_record, 0x5A, 0x02, 0x03, 0x04       | 40: D0.W = $015A
        .org    0x025018, 0

| ---------------------------------------------------------------- sound-state words and pause requests

| A level command to one engine channel: D0-D2 := 0, D3 := LEVEL, A4 on the
| FM record, the call of ENTRY at SITE.
.macro level_command level, entry, site
        move.w  #0,d0
        move.w  #0,d1
        move.w  #0,d2
        move.w  #\level,d3
        lea     FMREC,a4
        exact \site
        jsr     \entry
.endm

| SR and D0.W saved with interrupts masked, then the two sound-state words
| loaded into D0 (D0 is put back before the return).
.macro masked_state_words
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  d0,-(sp)
        move.w  SA_D(a3),d0
        move.w  SC_D(a3),d0
.endm

| The level senders of both engine channels, each call between a push and a
| pop of A3 at its site; channel 1 only in a two-player race (else to OUT).
.macro silence_engines size, site0, site1, out
        move.l  a3,-(sp)
        exact \site0
        bsr.\size   level0
        movea.l (sp)+,a3
        tst.w   TWO_D(a3)
        beq.s   \out
        move.l  a3,-(sp)
        exact \site1
        bsr.\size   level1
        movea.l (sp)+,a3
.endm

        exact 0x025018
        masked_state_words
        exact 0x025028
        bsr.w   clear_84
        move.w  (sp)+,d0
        move    (sp)+,sr
        rts

        exact 0x025032
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  d0,-(sp)
        exact 0x02503A
        tst.w   SOUND_D(a3)
        exact 0x02503E
        move    sr,-(sp)
        beq.s   1f
        exact 0x025042
        jsr     0x024D04
1:      move    (sp)+,sr
        exact 0x02504A
        tst.w   SOUND_D(a3)
        exact 0x02504E
        bne.s   2f
        tst.w   DEMO_D(a3)
        bne.s   2f
        silence_engines w, 0x025058, 0x025066, 2f
2:      clr.w   d0
        move.b  #0x7F,d0
        move.w  (sp)+,d0
        move    (sp)+,sr
        rts

        exact 0x025078
        masked_state_words
        exact 0x025088
        tst.w   SOUND_D(a3)
        exact 0x02508C
        move    sr,-(sp)
        beq.s   1f
        exact 0x025090
        bsr.w   race_music_req
1:      move    (sp)+,sr
        move.l  a3,-(sp)
        level_command 10, 0x070020, 0x0250AE
        movea.l (sp)+,a3
        tst.w   TWO_D(a3)
        beq.s   2f
        move.l  a3,-(sp)
        level_command 10, 0x070024, 0x0250D4
        movea.l (sp)+,a3
2:      move.w  (sp)+,d0
        move    (sp)+,sr
        rts

| ---------------------------------------------------------------- effect gates

        exact 0x0250E2
        tst.w   SOUND_D(a3)
        exact 0x0250E6
        bne.s   1f
        tst.w   DEMO_D(a3)
        bne.s   1f
        tst.w   PAUSE_D(a3)
        bne.s   1f
        tst.w   HOLD_D(a3)
        bne.s   1f
        tst.w   26(a4)
        bne.s   1f
        tst.b   d0
        beq.s   1f
        bra.w   gate2_go
1:      rts

        at 0x025114
        tst.w   26(a4)
        beq.s   gate1
        rts
        exact 0x02511C
gate1:  tst.w   SOUND_D(a3)
        exact 0x025120
        bne.s   1f
        tst.w   DEMO_D(a3)
        bne.s   1f
        tst.w   PAUSE_D(a3)
        bne.s   1f
        tst.b   d0
        beq.s   1f
        move.w  #10,HOLD_D(a3)
        bra.w   gate1_go
1:      rts

        at 0x025144
        clr.w   OFF_D(a3)
        clr.w   SPARE_D(a3)
        rts
        exact 0x02514E
        move.w  #0x7F,d0
        move.w  d0,SA_D(a3)
        move.w  d0,SB_D(a3)
        move.w  #0,d0
        move.w  d0,SC_D(a3)
        move.w  d0,SD_D(a3)
        rts

        at 0x025184
        music_request 2, 0x02518A, 0x025198
        exact 0x0251A0
        music_request 3, 0x0251A6, 0x0251B4
        exact 0x0251BC
        music_request 6, 0x0251C2, 0x0251D0
        exact 0x0251D8
        music_request 1, 0x0251DE, 0x0251EC

        exact 0x0251F4
race_music_req:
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

| ---------------------------------------------------------------- level senders, silence request, engine sound

        exact 0x02525C
level0: level_command 0x7F, 0x070020, 0x025272
        rts
        exact 0x02527A
level1: level_command 0x7F, 0x070024, 0x025290
        rts

        exact 0x025298
        move    sr,-(sp)
        exact 0x02529A
        tst.w   SOUND_D(a3)
        exact 0x02529E
        bne.s   1f
        tst.w   DEMO_D(a3)
        bne.s   1f
        move    #0x2700,sr
        silence_engines s, 0x0252AC, 0x0252B8, 1f
1:      move    (sp)+,sr
        rts

        at 0x0252CC
        tst.w   SOUND_D(a3)
        exact 0x0252D0
        bne.s   1f
        tst.w   DEMO_D(a3)
        bne.s   1f
        tst.w   OFF_D(a3)
        beq.w   pitch
1:      rts

        at 0x0253EE
        move    #0x2700,sr
        lea     PSGREC,a4
        exact 0x0253F8
        jsr     0x070000
        lea     PSGREC,a4
        exact 0x025404
        jsr     0x070008
        lea     FMREC,a4
        exact 0x025410
        jsr     0x070014
        rts

.macro engine_channel channel, freq, levels, reset_site, freq_site, levels_site
        move.w  #2,d0
        move.w  #\channel,d7
        lea     FMREC,a4
        exact \reset_site
        jsr     0x070018
        move.w  #0x1A,d0
        move.w  #0x69,d1
        lea     FMREC,a4
        exact \freq_site
        jsr     \freq
        level_command 0x0A, \levels, \levels_site
.endm
        exact 0x025418
        tst.w   DEMO_D(a3)
        bne.w   2f
        move.l  a3,-(sp)
        engine_channel 0, 0x070028, 0x070020, 0x025430, 0x025444, 0x025460
        movea.l (sp)+,a3
        move.l  a3,-(sp)
        tst.w   TWO_D(a3)
        beq.s   1f
        engine_channel 1, 0x07002C, 0x070024, 0x02547E, 0x025492, 0x0254AE
1:      movea.l (sp)+,a3
2:      rts

| During the start sequence a player's two engine words are read and written back.
.macro rewrite_engine_words rec
        move.w  \rec+0x42(a3),d1
        move.w  \rec+0x2A(a3),d2
        move.w  d2,\rec+0x2A(a3)
        move.w  d1,\rec+0x42(a3)
.endm

| Pitch tests of one player; NO: where the pitch is not sent.
.macro pitch_tests rec, dist, no, gate
        tst.w   PHASE_D(a3)
        bmi.s   \gate
        btst    #1,\rec+0x1B(a3)
        bne.s   \no
        tst.w   \rec+0x1A(a3)
        beq.s   \gate
        tst.w   \rec+0x0E(a3)
        beq.s   \no
\gate:
        tst.l   \dist
        bpl.s   9f
        neg.l   \dist
9:      lsl.l   #4,\dist
        swap    \dist
        subi.w  #0x40,\dist
        neg.w   \dist
        tst.w   \dist
        bmi.s   \no
.endm

        exact 0x0254B8
pitch:  move.l  P1+8(a3),d3
        sub.l   P1(a3),d3
        move.l  P2+8(a3),d4
        sub.l   P2(a3),d4
        move.w  P1+0x2A(a3),d0
        move.w  P2+0x2A(a3),d1
        tst.w   PHASE_D(a3)
        bpl.s   2f
        rewrite_engine_words P1
        tst.w   TWO_D(a3)
        beq.s   1f
        rewrite_engine_words P2
1:      move.w  P1+0x2A(a3),d0
        move.w  P2+0x2A(a3),d1
2:      movem.l d0-d7/a0-a2,-(sp)
        tst.w   d0
        bne.s   1f
        move.w  #1000,d0
1:      andi.l  #0xFFFF,d0
        move.w  P1+0x2F4(a3),d2
        beq.s   3f
        bpl.s   2f
        addq.w  #1,d2
        move.w  d2,P1+0x2F4(a3)
        bra.s   3f
2:      subq.w  #1,d2
        move.w  d2,P1+0x2F4(a3)
3:      tst.w   d2
        beq.s   5f
        bmi.s   4f
        move.l  #218,d2
        tst.w   TWO_D(a3)
        beq.s   6f
        move.l  #218,d2
        bra.s   6f
4:      moveq   #114,d2
        tst.w   TWO_D(a3)
        beq.s   6f
        moveq   #114,d2
        bra.s   6f
5:      move.l  #192,d2
        tst.w   TWO_D(a3)
        beq.s   6f
        move.l  #150,d2
6:      divu.w  d2,d0
        exg     d0,d2
        tst.w   DEMO_D(a3)
        bne.s   pitch_restore
        tst.w   PAUSE_D(a3)
        beq.s   1f
pitch_no1:
        bra.s   pitch_restore
1:      pitch_tests P1, d3, pitch_no1, pitch_gate1
        lea     P1(a3),a4
        bra.s   1f
| (the call keeps its site: its return address stays on the stack)
        at 0x0255C4
1:      bsr.w   pitch_send0
pitch_restore:
        movem.l (sp)+,d0-d7/a0-a2
        tst.w   TWO_D(a3)
        beq.s   pitch_done
        tst.w   d1
        bne.s   1f
        move.w  #1000,d1
1:      andi.l  #0xFFFF,d1
        move.l  #192,d2
        tst.w   TWO_D(a3)
        beq.s   1f
        move.l  #150,d2
1:      divu.w  d2,d1
        exg     d1,d2
        tst.w   DEMO_D(a3)
        bne.s   pitch_done
        tst.w   PAUSE_D(a3)
        bne.s   pitch_done
        pitch_tests P2, d4, pitch_done, pitch_gate2
        bra.w   pitch_send1
pitch_done:
        rts

.macro pitch_sender entry, site
        movem.l a3-a4,-(sp)
        move.w  d2,d0
        move.w  d0,d1
        lsl.w   #1,d1
        addq.w  #3,d1
        lsl.w   #2,d0
        addq.w  #4,d0
        lsl.w   #4,d2
        add.w   d0,d2
        add.w   d1,d2
        move.w  #0x1A69,d1
        add.w   d2,d1
        move.w  d1,d0
        andi.w  #0xFF,d1
        lsr.w   #8,d0
        lea     FMREC,a4
        exact \site
        jsr     \entry
        movem.l (sp)+,a3-a4
        rts
.endm
        at 0x025694
pitch_send0:
        pitch_sender 0x070028, 0x0256BE
        at 0x02576E
pitch_send1:
        pitch_sender 0x07002C, 0x025798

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

| ---------------------------------------------------------------- race Z80 sample player: upload and sender

        movem.l d0-d7/a0-a3,-(sp)
        move.w  #0x0100,BUSREQ
        move.w  #0x0100,Z80RESET
        lea     0xA00000,a3
        lea     0x0701F6,a2
        move.w  #0x06E9,d7
1:      move.b  (a2)+,(a3)+
        dbf     d7,1b
        lea     0xA00194,a1
        lea     0x070FF0,a0
2:      tst.w   (a0)
        beq.w   3f
        move.b  1(a0),(a1)
        move.b  (a0),1(a1)
        addq.w  #2,a0
        addq.w  #2,a1
        bra.w   2b
3:      lea     0xA00004,a1
        lea     0xA000CC,a2
        lea     0x070FA8,a0
4:      lea     0x070FA8,a3
        tst.l   (a0)
        beq.w   5f
        move.l  (a0),d0
        add.l   a3,d0
        move.l  d0,d1
        andi.w  #0x7FFF,d0
        ori.w   #0x8000,d0
        ror.w   #8,d0
        move.b  d0,(a1)+
        ror.w   #8,d0
        move.b  d0,(a1)+
        lsl.l   #1,d1
        swap    d1
        lsl.w   #7,d1
        move.b  d1,(a2)+
        ror.w   #8,d1
        move.b  d1,(a2)+
        addq.w  #4,a0
        bra.s   4b
5:      clr.b   0xA0025E
        clr.b   0xA00260
        move.w  #0,Z80RESET
        move.w  #0xFFFF,d0
6:      dbf     d0,6b
        move.w  #0,BUSREQ
        move.w  #0x0100,Z80RESET
        movem.l (sp)+,d0-d7/a0-a3
        exact 0x070188
        rts

        exact 0x07018A
        movem.l d0-d4,-(sp)
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  #0x0100,BUSREQ
1:      btst    #0,BUSREQ
        bne.s   1b
        move    (sp)+,sr
        move.b  0xA00260,d4
        cmp.b   d4,d2
        bge.s   2f
        movem.l (sp)+,d0-d4
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  #0,BUSREQ
        move    (sp)+,sr
        rts
2:      move.b  d2,0xA00260
        move.b  d1,0xA0025F
        move.b  d3,0xA00261
        exact 0x0701DA
        move.b  d0,0xA0025E
        move    sr,-(sp)
        move    #0x2700,sr
        move.w  #0,BUSREQ
        move    (sp)+,sr
        movem.l (sp)+,d0-d4
        rts

| The sample player's image: the mailbox stand-in (begins C3 10 04).
        exact 0x0701F6
        .incbin "z80_mailbox_stub.z80bin"
        .org    0x0708E0, 0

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

| The sample player's tables: longs relative to $070FA8 (v = $071234,
| $0F8001, $070000), then words; each ended by zero.
        .org 0x070FA8, 0xFF
        .long   0x0000028C, 0x00087059, 0xFFFFF058, 0
        .org 0x070FF0, 0xFF
        .word   0x1234, 0xABCD, 0x0001, 0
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

