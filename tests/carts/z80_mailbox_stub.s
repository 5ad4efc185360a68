; Z80 stand-in for guest tests: begins with JP $0410 (bytes C3 10 04) as the
; sound program it stands in for does, then logs its mailbox: every change of
; the byte at $025E is appended to a 256-byte ring at $1E00, its next index at
; $1DFF.
        .org 0
        jp start

        .org 0x0410
start:  di
        ld sp, 0x1FF0
        xor a
        ld (0x1DFF), a
        ld a, (0x025E)
        ld c, a
loop:   ld a, (0x025E)
        cp c
        jr z, loop
        ld c, a
        ld a, (0x1DFF)
        ld l, a
        ld h, 0x1E
        ld (hl), c
        inc a
        ld (0x1DFF), a
        jr loop
