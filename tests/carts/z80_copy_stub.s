; Z80 stand-in for guest tests: copies the byte at Z80 RAM $0080 to $0081,
; over and over, so a test sees the 68000's writes to Z80 RAM answered.
        .org 0
        di
        ld sp, 0x1FF0
loop:   ld a, (0x0080)
        ld (0x0081), a
        jr loop
