; Z80 sound-driver test program, run on the Z80 memory map slice by slice.
; Writes the PSG and the YM2612 (memory and port forms), loads bank $1FF by
; nine writes and reads and writes work RAM through the 68000 window, then
; idles in HALT with IM 1; the handler counts interrupts.
; T-state offsets from reset are noted where a chip write starts.
;
; Z80 RAM results:
;   $1F00  interrupt count (16-bit, little-endian)
;   $1F02  1 once set-up is done
;   $1F03  YM2612 status read through port $40xx
;   $1F10  byte read from the window at $8010 (68000 $FF8010)
        .org 0
        di                      ; t=0
        ld sp, 0x1FF0           ; t=4
        im 1                    ; t=14
        jp start                ; t=22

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
start:  ld a, 0x9F              ; t=32
        ld (0x7F11), a          ; t=39   PSG $9F
        ld a, 0x28              ; t=52
        ld (0x4000), a          ; t=59   YM port 0 $28
        ld a, 0xF0              ; t=72
        ld (0x4001), a          ; t=79   YM port 1 $F0
        ld bc, 0x7F11           ; t=92
        ld a, 0xBF              ; t=102
        out (c), a              ; t=109  PSG $BF
        ld b, 0x40              ; t=121
        in a, (c)               ; t=128
        ld (0x1F03), a          ; t=140
        ld a, 1                 ; t=153
        ld hl, 0x6000           ; t=160
        ld b, 9                 ; t=170
bank:   ld (hl), a              ; nine bank writes of 1: bank $1FF
        djnz bank               ; t=177 .. 351
        ld a, (0x8010)          ; t=352
        ld (0x1F10), a          ; t=365
        ld a, 0x5A              ; t=378
        ld (0x8011), a          ; t=385  68000 $FF8011
        ld a, 0xDF              ; t=398
        ld (0x7F11), a          ; t=405  PSG $DF (line 1, offset 177)
        ld hl, 0
        ld (0x1F00), hl
        ld a, 1
        ld (0x1F02), a
        ei
idle:   halt
        jr idle
