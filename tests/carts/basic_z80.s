; Z80 sound program of the basic test cartridge.
; Sets up YM2612 channel 1 (algorithm 7, one carrier) playing A4
; (block 4, F-number 0x43B), then idles with IM 1 interrupts enabled;
; the handler counts interrupts in Z80 RAM at 0x1F00 (16-bit, little-endian).
        .org 0
        di
        ld sp, 0x1FF0
        im 1
        jp start

        .org 0x38
irq:    push af
        push hl
        ld hl, (0x1F00)
        inc hl
        ld (0x1F00), hl
        pop hl
        pop af
        ei
        reti

        .org 0x80
start:  ld hl, 0
        ld (0x1F00), hl
        ld hl, ym_table
ym_loop:
        ld a, (hl)
        cp 0xFF
        jr z, ym_done
        ld (0x4000), a
        inc hl
        ld a, (hl)
        ld (0x4001), a
        inc hl
        jr ym_loop
ym_done:
        ld a, 1
        ld (0x1F02), a          ; "note started" flag
        ei
idle:   halt
        jr idle

ym_table:
        .byte 0x22, 0x00        ; LFO off
        .byte 0x27, 0x00        ; channel 3 normal, timers off
        .byte 0x2B, 0x00        ; DAC off
        .byte 0x28, 0x00        ; key off channel 1
        .byte 0x30, 0x01, 0x34, 0x01, 0x38, 0x01, 0x3C, 0x01   ; DT/MUL
        .byte 0x40, 0x7F, 0x44, 0x7F, 0x48, 0x7F, 0x4C, 0x08   ; TL: operator 4 only
        .byte 0x50, 0x1F, 0x54, 0x1F, 0x58, 0x1F, 0x5C, 0x1F   ; KS/AR
        .byte 0x60, 0x00, 0x64, 0x00, 0x68, 0x00, 0x6C, 0x00   ; AM/D1R
        .byte 0x70, 0x00, 0x74, 0x00, 0x78, 0x00, 0x7C, 0x00   ; D2R
        .byte 0x80, 0x0F, 0x84, 0x0F, 0x88, 0x0F, 0x8C, 0x0F   ; SL/RR
        .byte 0x90, 0x00, 0x94, 0x00, 0x98, 0x00, 0x9C, 0x00   ; SSG-EG off
        .byte 0xB0, 0x07        ; feedback 0, algorithm 7
        .byte 0xB4, 0xC0        ; left and right
        .byte 0xA4, 0x24        ; block 4, F-number high bits
        .byte 0xA0, 0x3B        ; F-number low bits
        .byte 0x28, 0xF0        ; key on, all operators, channel 1
        .byte 0xFF
