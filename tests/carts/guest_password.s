| Reference listings of the password codec, each at its guest address: the
| power-on fill of both stored passwords ($0234C6), the encode drivers
| ($0234E2, $0234E6), the decode driver ($023586), the validation ($023594,
| with the game-layer hook sites at its two RTS), packing ($0235C6) and
| unpacking ($02371A) of the 80 bits, the encode-direction permutation
| ($023884), the inverse permutation ($0238D2), bits to characters
| ($02392A), characters to bits ($02396A), gathering the game state
| ($023A12) and the two 16-character copies ($023BE0, $023BF2).
|
| The password scenes' helpers: the stored-password refresh ($024158, its
| band table at $024204 in the code), its draw ($02429E, the group offsets
| at $0242E8 behind it), the picture loaders ($024308, $024324, $024390),
| the entry scene ($024404) with its state dispatch ($024628, the state
| table at $024632), the entry object's input handlers ($024686 to
| $024834, the key grid at $024710), the starting characters ($024850),
| the entry scene's refresh and draw ($024858, $0248A8), the character row
| ($0249B0, $024A12) and the display scene's refresh and draw ($024B9C,
| $024BEA). The stored-password scene ($023C60) with its dispatch
| ($02409C, the handler table at $0240A8), start ($024126) and store
| ($02414A); its object's two handlers ($0240B0, $0240C8) are shared with
| the menu-object cartridge (stored_handlers_240b0.inc). The password
| display scene ($024A20). The release wait, the refusal handler and the two result stubs
| of the entry object ($02464A, $024650, $024656, $02483A) are shared with
| the menu-object cartridge (entry_results_2464a.inc, entry_release_2483a.inc).
|
| The character offsets ($0239B2, 16 bytes) and the permutation ($0239C2,
| 80 bytes) are cartridge data: this image holds zeros there and the tests
| poke their own tables into the ROM buffer. So are the band table, the
| group offsets, the state table and the key grid: this image holds made-up
| values there (the tests poke their own where a case needs it).
|
| The system library and front-end helpers the scenes call are stand-ins
| that append a record to the call log at CALL_LOG (write pointer at
| CALL_LOG_PTR, set by the fixture): the callee's address word, D0-D7
| (words), A0, A2 (longs) and SR, the record of the menu-object cartridge;
| the decompressor at $004512 is the real one (unpack_4512.inc).

        .equ RAM,        0xFF8408
        .equ TRACK,      0xFF16BE
        .equ PLAYERS,    0xFF18A0
        .equ SLOT1,      0xFF18A2
        .equ SLOT2,      0xFF18B2
        .equ TITLE,      0xFF2420
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ DECOMP,     0xFF9F3C
        .equ OFFSETS,    0x0239B2
        .equ PERM,       0x0239C2
        .equ REG1,       0xFF0108
        .equ VBLANK,     0xFF01C6
        .equ PLANE_BYTES, 0xFF01D2
        .equ ROW_BYTES,  0xFF01CE
        .equ ROWS,       0xFF01D0
        .equ TILE_CUR,   -0x6110        | vram_tile_cursor $FF22F8 from A3
        .equ PAD1,       -0x685F        | pad1_buttons $FF1BA9 from A3
        .equ PALETTE,    0xFF0146
        .equ SPRITE_COUNT, 0xFFEFFE
        .equ CALL_LOG_PTR, 0xFFF000
        .equ CALL_LOG,   0xFFF004

        .include "cart.inc"
        .include "fe_scene_steps.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST PASSWORD TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

| expect ADDR: marks where the next instruction must assemble (a call site
| or a routine's entry): the symbol at_ADDR, which the tests compare with
| its name through the listing's line table.
.macro expect addr
at_\addr:
.endm

| log_call ADDR: appends ADDR, D0-D7 (words), A0, A2 and SR to the call log.
.macro log_call addr
        move.l  a5,-(a7)
        movea.l (CALL_LOG_PTR).l,a5
        move.w  #\addr,(a5)+
        movem.w d0-d7,(a5)
        lea     16(a5),a5
        move.l  a0,(a5)+
        move.l  a2,(a5)+
        move.w  sr,(a5)+
        move.l  a5,(CALL_LOG_PTR).l
        movea.l (a7)+,a5
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

| Each stand-in address jumps to its body in the stand-in area at $5000.
        at 0x10EC
        jmp     (sb_10ec).l
        at 0x1272
        jmp     (sb_1272).l
        at 0x1372
        jmp     (sb_1372).l
| The plane sizes by register 16's size fields, read by the layout
| derivation at $001372 (a fixture table).
        at 0x13FE
        .word   64, 128, 256, 256
        at 0x1476
        jmp     (sb_1476).l
        at 0x148E
        jmp     (sb_148e).l
        at 0x14FC
        jmp     (sb_14fc).l
        at 0x1680
        jmp     (sb_1680).l
        at 0x1C82
        jmp     (sb_1c82).l
        at 0x1CE0
        jmp     (sb_1ce0).l
        at 0x1D1A
        jmp     (sb_1d1a).l

        .include "unpack_4512.inc"

        at 0x5000
| Immediate DMA, queue append, layout, fades: logged only (the fades also
| leave D0 changed, as a callee may).
sb_10ec:
        log_call 0x10EC
        rts
sb_1272:
        log_call 0x1272
        rts
sb_1372:
        log_call 0x1372
        rts
sb_14fc:
        log_call 0x14FC
        move.w  #0xFF12,d0
        rts
sb_1680:
        log_call 0x1680
        moveq   #0,d3
        rts
| Plane fill and block copy: logged; D0 changed.
sb_1476:
        log_call 0x1476
        move.w  #0x3C3C,d0
        rts
sb_148e:
        log_call 0x148E
        move.w  #0x3C3C,d0
        rts
| Empty a sprite pool: logged.
sb_1c82:
        log_call 0x1C82
        rts
| Add a sprite: logged; answers D0.w = 1 and leaves A1 changed, as the
| pool routine does.
sb_1ce0:
        log_call 0x1CE0
        lea     0x40(a2),a1
        moveq   #1,d0
        rts
| Close a sprite pool into the table at A0: logged; D7.w := the word at
| SPRITE_COUNT (the number of sprites the fixture wants answered).
sb_1d1a:
        log_call 0x1D1A
        move.w  (SPRITE_COUNT).l,d7
        rts
| Front-end mode: logged.
sb_1f508:
        log_call 0xF508
        rts
| Draw a display object: logged; D1-D4 and A1 changed as the routine leaves
| them (D0, A0 and D5-D7 kept).
sb_206ae:
        log_call 0x06AE
        moveq   #0x11,d1
        moveq   #0x22,d2
        moveq   #0x33,d3
        moveq   #0x44,d4
        lea     0x80(a0),a1
        rts
| Piece list of object D0.w: A1 := A0 + $40 + 16 x D0 (a fixture rule the
| tests follow), D1.w := 2 x D0; logged.
sb_207d6:
        log_call 0x07D6
        move.w  d0,d1
        lsl.w   #4,d1
        lea     0x40(a0,d1.w),a1
        move.w  d0,d1
        add.w   d1,d1
        rts
| Tiles of a picture block: logged; D5.w := vram_tile_cursor, which
| advances by the block's word +12; A0 := its tile data.
sb_2086c:
        log_call 0x086C
        move.w  (TILE_CUR)(a3),d5
        move.w  12(a0),d0
        add.w   d0,(TILE_CUR)(a3)
        adda.l  8(a0),a0
        rts
| Tiles of a display-object block: logged; D5.w := $0123.
sb_2088c:
        log_call 0x088C
        move.w  #0x0123,d5
        rts

        at 0x1F508
        jmp     (sb_1f508).l
        at 0x206AE
        jmp     (sb_206ae).l
        at 0x207D6
        jmp     (sb_207d6).l
        at 0x2086C
        jmp     (sb_2086c).l
        at 0x2088C
        jmp     (sb_2088c).l

| ---------------------------------------------------------------- power-on fill and encode drivers

        at 0x234C6
        lea     DECOMP,a0
        bsr.w   encode_index
        lea     (SLOT1-RAM)(a3),a1
        bsr.w   copy_out
        lea     (SLOT2-RAM)(a3),a1
        bsr.w   copy_out
        rts

encode_index:                           | $0234E2
        move.w  (TRACK-RAM)(a3),d0
encode:                                 | $0234E6
        bsr.w   gather
        bsr.w   pack
        bsr.w   permute
        bsr.w   to_chars
        rts

| ---------------------------------------------------------------- decode and validation

        at 0x23586
decode:
        bsr.w   to_bits
        bsr.w   unpermute
        bsr.w   unpack_bits
        rts

validate:                               | $023594
        movea.l a0,a1
        move.w  #15,d7
1:      tst.b   (a1)+
        beq.s   9f
        dbra    d7,1b
        bsr.s   decode
        cmp.w   38(a0),d7
        bne.s   9f
        cmpi.w  #2,44(a0)
        bgt.s   9f
        move.w  36(a0),d0
        cmp.w   40(a0),d0
        bgt.s   9f
        move.w  #1,d0
        rts                             | $0235C0: hook site
9:      clr.w   d0
        rts                             | $0235C4: hook site

| ---------------------------------------------------------------- packing

pack:                                   | $0235C6
        lea     26(a0),a1
        move.w  #9,d7
        clr.w   d0
1:      move.b  d0,(a1)+
        dbra    d7,1b
        lea     26(a0),a1
        | byte 0: check bits 6..0, players
        move.w  38(a0),d0
        lsl.w   #1,d0
        move.w  42(a0),d1
        andi.w  #1,d1
        or.w    d1,d0
        move.b  d0,(a1)
        | byte 1: track group, title option, money bits 9..8
        move.w  40(a0),d0
        andi.w  #15,d0
        lsl.w   #2,d0
        move.w  44(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        lsl.w   #2,d0
        move.w  46(a0),d2
        lsr.w   #8,d2
        andi.w  #3,d2
        or.w    d2,d0
        move.b  d0,1(a1)
        | byte 2: money bits 7..0
        move.w  46(a0),d0
        andi.w  #0xFF,d0
        move.b  d0,2(a1)
        | byte 3: player 2's money bits 9..2
        move.w  48(a0),d2
        move.w  d2,d0
        lsr.w   #2,d0
        move.b  d0,3(a1)
        | byte 4: its bits 1..0, then three option values
        move.w  d2,d0
        andi.w  #3,d0
        lsl.w   #6,d0
        move.w  50(a0),d1
        andi.w  #3,d1
        lsl.w   #4,d1
        or.w    d1,d0
        move.w  52(a0),d1
        andi.w  #3,d1
        lsl.w   #2,d1
        or.w    d1,d0
        move.w  54(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        move.b  d0,4(a1)
        | bytes 5 to 7: four option values each
        .irp    n,5,6,7
        move.w  (56+8*(\n-5))(a0),d0
        andi.w  #3,d0
        lsl.w   #6,d0
        move.w  (58+8*(\n-5))(a0),d1
        andi.w  #3,d1
        lsl.w   #4,d1
        or.w    d1,d0
        move.w  (60+8*(\n-5))(a0),d1
        andi.w  #3,d1
        lsl.w   #2,d1
        or.w    d1,d0
        move.w  (62+8*(\n-5))(a0),d1
        andi.w  #3,d1
        or.w    d1,d0
        move.b  d0,\n(a1)
        .endr
        | byte 8: the last two-bit value and both ninth values (three bits)
        move.w  80(a0),d0
        andi.w  #3,d0
        lsl.w   #3,d0
        move.w  82(a0),d1
        andi.w  #7,d1
        or.w    d1,d0
        lsl.w   #3,d0
        move.w  84(a0),d1
        andi.w  #7,d1
        or.w    d1,d0
        move.b  d0,8(a1)
        | byte 9: check bits 14..7
        move.w  38(a0),d0
        add.w   d0,d0
        lsr.w   #8,d0
        move.b  d0,9(a1)
        rts

| ---------------------------------------------------------------- unpacking

        at 0x2371A
unpack_bits:
        lea     26(a0),a1
        clr.w   d7
        | byte 0
        move.b  (a1),d0
        andi.w  #0xFF,d0
        move.w  d0,d1
        lsr.w   #1,d1
        move.w  d1,38(a0)
        andi.w  #1,d0
        move.w  d0,42(a0)
        add.w   d0,d7
        | byte 1
        move.b  1(a1),d0
        andi.w  #0xFF,d0
        move.w  d0,d1
        lsr.w   #4,d1
        move.w  d1,40(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,44(a0)
        add.w   d1,d7
        andi.w  #3,d0
        lsl.w   #8,d0
        move.b  2(a1),d0
        move.w  d0,46(a0)
        add.w   d0,d7
        | bytes 3 and 4: player 2's money
        move.b  3(a1),d0
        andi.w  #0xFF,d0
        lsl.w   #8,d0
        move.b  4(a1),d0
        move.w  d0,d2
        lsr.w   #6,d2
        move.w  d2,48(a0)
        add.w   d2,d7
        | the rest of byte 4
        move.w  d0,d1
        lsr.w   #4,d1
        andi.w  #3,d1
        move.w  d1,50(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,52(a0)
        add.w   d1,d7
        andi.w  #3,d0
        move.w  d0,54(a0)
        add.w   d0,d7
        | bytes 5 to 7
        .irp    n,5,6,7
        clr.w   d0
        move.b  \n(a1),d0
        move.w  d0,d1
        lsr.w   #6,d1
        move.w  d1,(56+8*(\n-5))(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #4,d1
        andi.w  #3,d1
        move.w  d1,(58+8*(\n-5))(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #2,d1
        andi.w  #3,d1
        move.w  d1,(60+8*(\n-5))(a0)
        add.w   d1,d7
        andi.w  #3,d0
        move.w  d0,(62+8*(\n-5))(a0)
        add.w   d0,d7
        .endr
        | byte 8
        clr.w   d0
        move.b  8(a1),d0
        move.w  d0,d1
        lsr.w   #6,d1
        move.w  d1,80(a0)
        add.w   d1,d7
        move.w  d0,d1
        lsr.w   #3,d1
        andi.w  #7,d1
        move.w  d1,82(a0)
        add.w   d1,d7
        andi.w  #7,d0
        move.w  d0,84(a0)
        add.w   d0,d7
        | byte 9: check bits 14..7
        clr.w   d0
        move.b  9(a1),d0
        lsl.w   #7,d0
        or.w    d0,38(a0)
        rts

| ---------------------------------------------------------------- permutation

        at 0x23884
permute:
        move.l  a2,-(a7)
        lea     16(a0),a1
        move.w  #9,d7
        clr.w   d0
1:      move.b  d0,(a1)+
        dbra    d7,1b
        clr.w   d0
        lea     16(a0),a1
        lea     PERM,a2
        move.l  26(a0),d1
        move.l  30(a0),d2
        move.w  34(a0),d3
        move.w  #79,d7
2:      move.b  (a2)+,d0
        add.w   d3,d3
        addx.l  d2,d2
        addx.l  d1,d1
        bcc.s   3f
        move.w  d0,d6
        not.w   d6
        andi.w  #7,d6
        lsr.w   #3,d0
        bset    d6,0(a1,d0.w)
3:      dbra    d7,2b
        move.l  (a7)+,a2
        rts

unpermute:                              | $0238D2
        movem.l a2/a4,-(a7)
        lea     26(a0),a1
        move.w  #9,d7
1:      clr.b   (a1)+
        dbra    d7,1b
        clr.w   d0
        clr.w   d4
        lea     26(a0),a1
        lea     PERM,a2
        lea     16(a0),a4
        move.w  #79,d7
2:      move.b  (a2)+,d0
        move.w  d0,d6
        not.w   d6
        andi.w  #7,d6
        lsr.w   #3,d0
        btst    d6,0(a4,d0.w)
        beq.s   3f
        move.w  d4,d5
        lsr.w   #3,d5
        move.w  d4,d6
        not.w   d6
        andi.w  #7,d6
        bset    d6,0(a1,d5.w)
3:      addq.w  #1,d4
        dbra    d7,2b
        movem.l (a7)+,a2/a4
        rts

| ---------------------------------------------------------------- characters

        at 0x2392A
to_chars:
        move.l  a2,-(a7)
        movea.l a0,a1
        lea     OFFSETS,a2
        move.l  16(a0),d1
        move.l  20(a0),d2
        move.w  24(a0),d3
        move.w  #15,d7
        move.w  #4,d5
1:      move.w  d5,d6
        clr.w   d0
2:      lsl.w   #1,d3
        addx.l  d2,d2
        addx.l  d1,d1
        roxl.w  #1,d0
        dbra    d6,2b
        add.b   (a2)+,d0
        andi.w  #31,d0
        addq.w  #1,d0
        move.b  d0,(a1)+
        dbra    d7,1b
        move.l  (a7)+,a2
        rts

to_bits:                                | $02396A
        move.l  a2,-(a7)
        lea     16(a0),a1
        lea     PERM,a2
        moveq   #0,d1
        moveq   #0,d2
        moveq   #0,d3
        move.w  #15,d7
        move.w  #4,d5
1:      clr.w   d0
        move.b  -(a1),d0
        subq.b  #1,d0
        sub.b   -(a2),d0
        andi.w  #0x1F,d0
        move.w  d5,d6
2:      lsr.w   #1,d0
        roxr.l  #1,d1
        roxr.l  #1,d2
        roxr.w  #1,d3
        dbra    d6,2b
        dbra    d7,1b
        move.l  d1,16(a0)
        move.l  d2,20(a0)
        move.w  d3,24(a0)
        move.l  (a7)+,a2
        rts

| ---------------------------------------------------------------- cartridge tables (zeros here)

        at 0x239B2
        .fill   16 + 80, 1, 0

| ---------------------------------------------------------------- gathering

gather:                                 | $023A12
        lsr.w   #2,d0
        andi.w  #15,d0
        move.w  d0,40(a0)
        move.w  d0,d1
        move.w  (PLAYERS-RAM)(a3),d0
        andi.w  #1,d0
        move.w  d0,42(a0)
        add.w   d0,d1
        move.w  (TITLE-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,44(a0)
        add.w   d0,d1
        move.w  (P1+698-RAM)(a3),d0
        move.w  d0,46(a0)
        add.w   d0,d1
        .irp    i,0,1,2,3,4,5,6,7
        move.b  (P1+660+\i-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,(50+4*\i)(a0)
        add.w   d0,d1
        .endr
        move.b  (P1+668-RAM)(a3),d0
        andi.w  #7,d0
        move.w  d0,82(a0)
        add.w   d0,d1
        move.w  (P2+698-RAM)(a3),d0
        move.w  d0,48(a0)
        add.w   d0,d1
        .irp    i,0,1,2,3,4,5,6,7
        move.b  (P2+660+\i-RAM)(a3),d0
        andi.w  #3,d0
        move.w  d0,(52+4*\i)(a0)
        add.w   d0,d1
        .endr
        move.b  (P2+668-RAM)(a3),d0
        andi.w  #7,d0
        move.w  d0,84(a0)
        add.w   d0,d1
        move.w  d1,38(a0)
        rts

| ---------------------------------------------------------------- 16-character copies

        at 0x23BE0
copy_out:
        clr.w   d0
        move.w  #15,d7
1:      move.b  0(a0,d0.w),(a1)+
        addq.w  #1,d0
        dbra    d7,1b
        rts

copy_in:                                | $023BF2
        clr.w   d0
        move.w  #15,d7
1:      move.b  (a1)+,0(a0,d0.w)
        addq.w  #1,d0
        dbra    d7,1b
        rts

| ---------------------------------------------------------------- stored-password scene

| vram_write D5: the VRAM write command for byte address D5 x 32 (16-bit)
| to the control port (D0, D1 changed).
.macro vram_write
        moveq   #0,d0
        move.w  d5,d0
        lsl.w   #5,d0
        move.l  d0,d1
        andi.l  #0x3FFF,d0
        swap    d0
        ori.l   #0x40000000,d0
        rol.w   #2,d1
        andi.l  #3,d1
        or.l    d1,d0
        move.l  d0,4(a6)
.endm

        at 0x23C60
stored_scene:
        move.l  a4,-(a7)
        expect  0x23C62
        jsr     (0x0014FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move    #0x2700,sr
        expect  0x23C8E
        jsr     (0x01F508).l
        movea.l (a7)+,a4
        expect  0x23C96
        bsr.w   stored_start
        | The build, again after a cancelled entry.
        expect  0x23C9A
stored_build:
        move.l  a4,-(a7)
        move.w  #0x4EF9,(0xFF01EA).l
        move.l  #0x023C04,(0xFF01EC).l
        move.w  #0x4EF9,(0xFFF9FE).l
        move.l  #0x023C54,(0xFFFA00).l
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(0xFF011C).l
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        expect  0x23CDC
        jsr     (0x001372).l
        clr.w   (TILE_CUR)(a3)
        lea     (DECOMP).l,a4
        expect  0x23CEC
        bsr.w   bg_picture
        lea     (0x0BBBB2).l,a0
        move.w  #0xE000,d0
        move.w  #0x2000,d5
        move.w  #4,d6
        move.w  #4,d7
        expect  0x23D06
        bsr.w   add_picture
        | Plane A's image: 2,049 longs of the first small glyph's tile.
        movea.l (a7),a4
        lea     3560(a4),a2
        movea.l a2,a0
        adda.w  #256,a0
        move.w  (TILE_CUR)(a3),d0
        swap    d0
        move.w  (TILE_CUR)(a3),d0
        move.w  #2048,d7
1:      move.l  d0,(a0)+
        dbra    d7,1b
        | Small font: one tile a character, rows 10 to 25 from column 0.
        move.l  a2,-(a7)
        lea     (0x0B68CE).l,a0
        lea     8448(a2),a1
        expect  0x23D36
        jsr     (0x004512).l
        movea.l (a7)+,a2
        move.w  (0xFF22F8).l,d5
        vram_write
        movea.l a2,a1
        adda.l  #8448,a1
        adda.l  8(a1),a1
        move.w  #0,d4
        move.w  #10,d3
        lea     (0x0232A0).l,a0
        move.w  #15,d7
small_line:
        move.w  #0,d6
small_next:
        move.b  (a0)+,d0
        cmpi.b  #0x20,d0
        blt.w   small_end
        | Known: searched from the last entry down.
        lea     0(a2,d4.w),a4
        move.w  d4,d1
        bra.w   2f
1:      cmp.b   -(a4),d0
        beq.w   small_put
2:      dbra    d1,1b
        | New: its glyph to the next tile.
        move.b  d0,0(a2,d4.w)
        move.w  d4,d1
        addi.w  #1,d4
        andi.w  #0x00FF,d0
        subi.w  #0x20,d0
        lsl.w   #5,d0
        lea     0(a1,d0.w),a4
        .rept   8
        move.l  (a4)+,(a6)
        .endr
        addq.w  #1,(0xFF22F8).l
small_put:
        add.w   d5,d1
        move.w  (ROW_BYTES).l,d2
        mulu.w  d3,d2
        add.w   d6,d2
        addi.w  #256,d2
        move.w  d1,0(a2,d2.w)
        addi.w  #2,d6
        bra.w   small_next
small_end:
        addi.w  #1,d3
        dbra    d7,small_line
        | Large font: two tiles a character, rows 0 to 31 from column 32.
        move.l  a2,-(a7)
        lea     (0x0BEBBE).l,a0
        lea     8448(a2),a1
        expect  0x23E06
        jsr     (0x004512).l
        movea.l (a7)+,a2
        move.w  (0xFF22F8).l,d5
        vram_write
        movea.l a2,a1
        adda.l  #8448,a1
        adda.l  8(a1),a1
        move.w  #0,d4
        move.w  #0,d3
        lea     (0x0232A0).l,a0
        move.w  #15,d7
large_line:
        move.w  #64,d6
large_next:
        move.b  (a0)+,d0
        cmpi.b  #0x20,d0
        blt.w   large_end
        lea     0(a2,d4.w),a4
        move.w  d4,d1
        bra.w   2f
1:      cmp.b   -(a4),d0
        beq.w   large_put
2:      dbra    d1,1b
        move.b  d0,0(a2,d4.w)
        move.w  d4,d1
        addi.w  #1,d4
        andi.w  #0x00FF,d0
        subi.w  #0x20,d0
        lsl.w   #6,d0
        lea     0(a1,d0.w),a4
        .rept   16
        move.l  (a4)+,(a6)
        .endr
        addi.w  #2,(0xFF22F8).l
large_put:
        add.w   d1,d1
        add.w   d5,d1
        move.w  (ROW_BYTES).l,d2
        mulu.w  d3,d2
        add.w   d6,d2
        addi.w  #256,d2
        move.w  d1,0(a2,d2.w)
        addi.w  #1,d1
        add.w   (ROW_BYTES).l,d2
        move.w  d1,0(a2,d2.w)
        addi.w  #2,d6
        bra.w   large_next
        | A line's terminator kept at area + 106 + line.
large_end:
        movea.l (a7),a4
        move.w  #15,d2
        sub.w   d7,d2
        move.b  d0,106(a4,d2.w)
        addi.w  #2,d3
        dbra    d7,large_line
        | Palette lines 1 and 2 (1,025 longs: one past the first half).
        movea.l a2,a0
        adda.w  #256,a0
        move.l  #1024,d7
1:      move.l  (a0),d0
        ori.l   #0x40004000,d0
        move.l  d0,4096(a0)
        ori.l   #0x20002000,(a0)+
        dbra    d7,1b
        movea.l a2,a0
        adda.w  #256,a0
        move.l  #0x1000,d0
        move.l  #0xC000,d1
        expect  0x23F2C
        jsr     (0x0010EC).l
        movea.l (a7)+,a4
        | The sprite art; an unpack ending at or past $1000000 stops here.
        lea     (0x0BC5B2).l,a0
        lea     3560(a4),a1
        expect  0x23F3E
        jsr     (0x004512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   1f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        expect  0x23F5A
        illegal
1:      lea     3560(a4),a0
        expect  0x23F60
        bsr.w   0x2088C
        lea     1146(a4),a0
        move.l  a0,(a4)
        lea     1658(a4),a0
        move.l  a0,4(a4)
        move.w  #0,12(a4)
        move.w  d5,-(a7)
        expect  0x23F7A
        bsr.w   refresh_stored
        move.w  (a7)+,d5
        clr.w   (VBLANK).l
        move    #0x2500,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        move    #0x2300,sr
        movem.l a0-a4,-(a7)
        move.w  d5,-(a7)
        move.w  #1,d1
        moveq   #15,d0
        lea     (PALETTE).l,a4
        lea     (0x0AAFAA).l,a0
        lea     (0x0AAFEA).l,a1
        lea     (0x0AAFCA).l,a2
        lea     (0x0BC592).l,a3
        expect  0x23FDA
        jsr     (0x001680).l
        move.w  (a7)+,d5
        movem.l (a7)+,a0-a4
        | Once a frame: pad 1 to the object's handler, then the refresh.
stored_frame:
        frame_wait
        move.w  d5,-(a7)
        move.l  a4,-(a7)
        clr.w   d0
        move.b  (0xFF1BA9).l,d0
        expect  0x24004
        bsr.w   stored_dispatch
        movea.l (a7)+,a4
        move.w  (a7)+,d5
        move.w  d0,-(a7)
        expect  0x2400E
        bsr.w   refresh_stored
        move.w  (a7)+,d0
        beq.s   stored_frame
        bgt.s   stored_exit
        | Start: a group up to the stored one at once, else the entry scene.
        move.w  8(a4),d0
        lea     (SLOT2-RAM)(a3),a1
        cmp.w   58(a4),d0
        ble.s   stored_take
        move.l  a4,-(a7)
        lea     122(a4),a4
        expect  0x2402C
        bsr.w   entry_scene
        movea.l (a7)+,a4
        tst.w   d0
        bmi.w   stored_build
        lea     (SLOT2-RAM)(a3),a1
        expect  0x2403C
        jsr     (0x023BE0).l
        expect  0x24042
        bsr.w   stored_store
        move.w  #-1,d0
        rts
stored_take:
        expect  0x2404C
        bsr.w   stored_store
        move.w  #-1,d0
stored_exit:
        move.w  d0,-(a7)
        expect  0x24056
        jsr     (0x0014FC).l
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move    #0x2700,sr
        handlers 0x01E722, 0x01E762
        expect  0x24094
        bsr.w   0x1F508
        move.w  (a7)+,d0
        rts

        expect  0x2409C
stored_dispatch:
        move.w  12(a4),d1
        lsl.w   #2,d1
        movea.l stored_handlers(pc,d1.w),a0
        jmp     (a0)
        expect  0x240A8
stored_handlers:
        .long   0x0240C8, 0x0240B0

        .include "stored_handlers_240b0.inc"

        at 0x24126
stored_start:
        move.w  (0xFF16C4).l,8(a4)
        lea     18(a4),a0
        lea     (SLOT2).l,a1
        expect  0x24138
        bsr.w   copy_in
        expect  0x2413C
        bsr.w   decode
        move.w  58(a4),d0
        move.w  d0,10(a4)
        rts

        expect  0x2414A
stored_store:
        move.w  8(a4),(0xFF16C4).l
        rts

| ---------------------------------------------------------------- stored-password refresh

        at 0x24158
refresh_stored:
        | Plane A 116 pixels, plane B 0 on every line.
        lea     0x7A(a4),a0
        move.l  #0x00740000,d0
        move.w  #255,d7
1:      move.l  d0,(a0)+
        dbra    d7,1b
        | The back line table: $FFFF - L.
        movea.l (a4),a0
        move.w  #0xFFFF,d0
        move.w  #255,d7
1:      move.w  d0,(a0)+
        subq.w  #1,d0
        dbra    d7,1b
        | Seven bands around the centre.
        move.w  d5,-(a7)
        movea.l (a4),a0
        lea     0x7A(a4),a1
        move.w  8(a4),d0
        subq.w  #3,d0
        clr.w   d1
        move.w  #6,d7
band:   movem.w d0/d1/d7,-(a7)
        tst.w   d0
        bmi.s   band_next
        cmpi.w  #16,d0
        bge.s   band_next
        move.w  d0,d5
        move.w  d1,d2
        add.w   d2,d2
        add.w   d1,d2
        add.w   d2,d2
        lea     bands(pc,d2.w),a2
        move.w  (a2)+,d3
        move.w  (a2)+,d6
        move.w  (a2),d7
        add.b   0x6A(a4,d5.w),d6
        move.w  d3,d1
        move.w  d3,d4
        add.w   d4,d4
        lsl.w   #2,d3
        move.w  d5,d0
        cmpi.w  #16,d7
        bne.s   1f
        lsl.w   #4,d0
        bra.s   2f
1:      lsl.w   #3,d0
        addi.w  #80,d0
2:      sub.w   d1,d0
        subq.w  #2,d4
        subq.w  #1,d7
        cmp.w   10(a4),d5
        bgt.s   band_line
        addi.w  #0x100,d0
band_line:
        add.w   d6,0(a1,d3.w)
        addq.w  #4,d3
        move.w  d0,0(a0,d4.w)
        addq.w  #2,d4
        dbra    d7,band_line
band_next:
        movem.w (a7)+,d0/d1/d7
        addq.w  #1,d1
        addq.w  #1,d0
        dbra    d7,band
        move.w  (a7)+,d5
        bra.w   bands_end
        expect  0x24204
| Band table (fixture values): first line, x offset, line count.
bands:  .word   8, 0x10, 8
        .word   24, 0x20, 8
        .word   40, 0x30, 16
        .word   64, 0x40, 16
        .word   88, 0x50, 16
        .word   112, 0x60, 8
        .word   128, 0x70, 8
bands_end:
        lea     0xB02(a4),a2
        expect  0x24232
        jsr     (0x001C82).l
        move.w  #4,d6
        lsl.w   #3,d6
        addi.w  #0x80,d6
        move.w  #4,d7
        lsl.w   #3,d7
        addi.w  #0x80,d7
        movea.l a4,a1
        move.w  d5,-(a7)
        expect  0x24250
        bsr.w   draw_stored
        move.w  (a7)+,d5
        lea     0x87A(a4),a0
        expect  0x2425A
        jsr     (0x001D1A).l
        lea     0x87A(a4),a0
        move.w  d7,d0
        beq.s   1f
        lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        expect  0x24274
        jsr     (0x001272).l
1:      lea     0x7A(a4),a0
        move.w  #0x0200,d0
        move.w  #0xAC00,d1
        move.l  #0x00804000,d2
        expect  0x2428C
        jsr     (0x001272).l
        movea.l 4(a4),a0
        move.l  (a4),4(a4)
        move.l  a0,(a4)
        rts

| ---------------------------------------------------------------- stored-password draw

        expect  0x2429E
draw_stored:
        movem.w d5-d7,-(a7)
        addi.w  #30,d6
        subi.w  #20,d7
        addi.w  #0x2000,d5
        move.w  #0,d0
        lea     3560(a4),a0
        expect  0x242B6
        bsr.w   0x206AE
        movem.w (a7)+,d5-d7
        move.w  8(a4),d0
        move.w  d0,d1
        add.w   d1,d1
        move.w  groups(pc,d1.w),d1
        move.w  d1,d2
        lsr.w   #8,d2
        ext.w   d2
        add.w   d2,d6
        ext.w   d1
        add.w   d1,d7
        addq.w  #1,d0
        addi.w  #0x6000,d5
        lea     3560(a4),a0
        expect  0x242E0
        jsr     (0x0206AE).l
        rts
        expect  0x242E8
| Offsets of the sixteen groups (fixture values): x high byte, y low byte.
groups: .word   0x0000, 0x1008, 0x2010, 0x3018, 0xF00C, 0xE0F4, 0x7F80, 0x807F
        .word   0x0102, 0x0304, 0x0506, 0x0708, 0xFFFF, 0xFEFE, 0x4040, 0xC0C0

| ---------------------------------------------------------------- picture loaders

        expect  0x24308
bg_picture:
        lea     (0x0A9648).l,a0
        move.w  #0,d5
        move.w  #0,d6
        move.w  #17,d7
        move.w  #0xE000,d0
        expect  0x2431E
        bsr.w   load_picture
        rts

        expect  0x24324
load_picture:
        movem.w d0/d6/d7,-(a7)
        move.w  d5,-(a7)
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        movea.l a2,a1
        move.l  a2,-(a7)
        expect  0x24336
        jsr     (0x004512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        expect  0x24340
        jsr     (0x02086C).l
        movea.l a4,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  (a7)+,d0
        add.w   d0,d5
        movem.w (a7)+,d0/d6/d7
        movem.l d0-d7/a0-a2,-(a7)
        movem.w d0/d2-d5/d7,-(a7)
        expect  0x24370
        jsr     (0x001476).l
        movem.w (a7)+,d0/d2-d5/d7
        move.w  d0,d1
        movea.l a4,a0
        move.w  d3,d0
        mulu    d4,d0
        lsr.w   #1,d0
        expect  0x24384
        jsr     (0x0010EC).l
        movem.l (a7)+,d0-d7/a0-a2
        rts

        expect  0x24390
add_picture:
        movem.w d0/d6/d7,-(a7)
        move.w  d5,-(a7)
        movea.l a4,a2
        adda.w  (PLANE_BYTES).l,a2
        movea.l a2,a1
        move.l  a2,-(a7)
        expect  0x243A2
        jsr     (0x004512).l
        movea.l (a7)+,a2
        movea.l a2,a0
        expect  0x243AC
        jsr     (0x02086C).l
        movea.l a4,a1
        movea.l a2,a0
        adda.l  4(a2),a0
        move.w  (a2),d1
        move.w  2(a2),d2
        move.w  (ROW_BYTES).l,d3
        move.w  (ROWS).l,d4
        move.w  (a7)+,d0
        add.w   d0,d5
        movem.w (a7)+,d0/d6/d7
        movem.l d0-d7/a0-a2,-(a7)
        movem.w d0/d2-d5/d7,-(a7)
        expect  0x243DC
        jsr     (0x00148E).l
        movem.w (a7)+,d0/d2-d5/d7
        move.w  d0,d1
        move.w  d7,d0
        mulu    d3,d0
        add.w   d0,d1
        lea     0(a4,d0.w),a0
        move.w  d3,d0
        mulu    d2,d0
        lsr.w   #1,d0
        expect  0x243F8
        jsr     (0x0010EC).l
        movem.l (a7)+,d0-d7/a0-a2
        rts

| ---------------------------------------------------------------- password-entry scene

        expect  0x24404
entry_scene:
        move.w  d0,-(a7)
        move.l  a1,-(a7)
        move.l  a4,-(a7)
        expect  0x2440A
        jsr     (0x0014FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move    #0x2700,sr
        handlers 0x01E722, 0x01E762
        expect  0x2445A
        jsr     (0x01F508).l
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(0xFF011C).l
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        expect  0x2447C
        jsr     (0x001372).l
        clr.w   (TILE_CUR)(a3)
        lea     (0xFF9F3C).l,a4
        expect  0x2448C
        bsr.w   bg_picture
        lea     (0x0AB00A).l,a0
        move.w  #0xE000,d0
        move.w  #0x2000,d5
        move.w  #2,d6
        move.w  #7,d7
        expect  0x244A6
        bsr.w   add_picture
        lea     (0xFF9F3C).l,a4
        lea     (0x0AB9C6).l,a0
        move.w  #0xC000,d0
        move.w  #0x2000,d5
        move.w  #4,d6
        move.w  #19,d7
        expect  0x244C6
        bsr.w   add_picture
        movea.l (a7)+,a4
        lea     (0x0AC0C6).l,a0
        lea     1496(a4),a1
        expect  0x244D6
        jsr     (0x004512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   1f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        expect  0x244F2
        illegal
1:      lea     1496(a4),a0
        expect  0x244F8
        bsr.w   0x2088C
        movea.l (a7)+,a1
        expect  0x244FE
        bsr.w   entry_chars
        move.w  (a7)+,d0
        move.w  d0,36(a4)
        move.w  d5,-(a7)
        clr.w   88(a4)
        clr.w   90(a4)
        move.w  #12,94(a4)
        move.w  #2,96(a4)
        clr.b   100(a4)
        move.w  #15,102(a4)
        move.b  #0xFF,104(a4)
        expect  0x2452E
        bsr.w   entry_refresh
        clr.w   (VBLANK).l
        move    #0x2500,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #15,d0
        lea     (PALETTE).l,a4
        lea     (0x0AAFAA).l,a0
        lea     (0x0AC066).l,a1
        lea     (0x0AC086).l,a2
        lea     (0x0AC0A6).l,a3
        expect  0x24588
        jsr     (0x001680).l
        movem.l (a7)+,a0-a4
        move.w  (a7)+,d5
entry_frame:
        frame_wait
        move.l  a4,-(a7)
        clr.w   d0
        move.b  (PAD1)(a3),d0
        movea.l a4,a1
        lea     88(a4),a4
        expect  0x245B4
        bsr.w   entry_dispatch
        movea.l (a7)+,a4
        move.w  d0,-(a7)
        expect  0x245BC
        bsr.w   entry_refresh
        move.w  (a7)+,d0
        tst.w   d0
        beq.w   entry_frame
        move.w  d0,-(a7)
        move.l  a4,-(a7)
        expect  0x245CC
        jsr     (0x0014FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        move    #0x2700,sr
        handlers 0x01E722, 0x01E762
        expect  0x2461C
        bsr.w   0x1F508
        movea.l (a7)+,a4
        movea.l a4,a0
        move.w  (a7)+,d0
        rts

        expect  0x24628
entry_dispatch:
        move.w  (a4),d1
        lsl.w   #2,d1
        movea.l states(pc,d1.w),a0
        jmp     (a0)
        expect  0x24632
| The state table: the six handlers.
states: .long   entry_input, 0x02483A, 0x024656, 0x02483A, 0x024650, 0x02464A

        .include "entry_results_2464a.inc"

| ---------------------------------------------------------------- entry object's input

        at 0x24686
entry_input:
        andi.w  #0x00FF,d0
        beq.w   entry_done
        move.w  d0,4(a4)
        move.w  2(a4),d1
        move.w  6(a4),d3
        move.w  8(a4),d4
        move.w  d0,d2
        andi.w  #0x000F,d2
        beq.w   entry_buttons
grid_step:
        btst    #0,d0
        beq.s   1f
        subq.w  #1,d4
        bpl.s   grid_cell
        move.w  #2,d4
        bra.s   grid_cell
1:      btst    #1,d0
        beq.s   2f
        addq.w  #1,d4
        cmpi.w  #3,d4
        bne.s   grid_cell
        clr.w   d4
        bra.s   grid_cell
2:      btst    #2,d0
        beq.s   3f
        subq.w  #1,d3
        bpl.s   grid_cell
        move.w  #12,d3
        bra.s   grid_cell
3:      addq.w  #1,d3
        cmpi.w  #13,d3
        bne.s   grid_cell
        clr.w   d3
grid_cell:
        move.w  d4,d2
        mulu    #13,d2
        add.w   d3,d2
        move.b  grid(pc,d2.w),d2
        cmp.w   d1,d2
        beq.s   grid_step
        move.w  d2,2(a4)
        move.w  d3,6(a4)
        move.w  d4,8(a4)
        bra.w   entry_wait
        expect  0x24704
entry_wait:
        move.w  #1,10(a4)
entry_next:                             | $02470A
        addq.w  #1,(a4)
        bra.w   entry_done
        expect  0x24710
| Key grid (fixture values): three rows of thirteen codes.
grid:   .byte   5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 3
        .byte   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 2
        .byte   29, 30, 31, 32, 33, 34, 35, 36, 4, 1, 1, 1, 0
        .even

        expect  0x24738
entry_buttons:
        move.w  d1,d2
        btst    #7,d0
        bne.w   entry_cancel
        andi.w  #0x0070,d0
        beq.s   entry_done
        tst.w   d2
        beq.w   entry_accept
        move.w  14(a4),d0
        subq.w  #1,d2
        movea.l a1,a0
        beq.s   2f
        subq.w  #1,d2
        beq.s   entry_right
        subq.w  #1,d2
        beq.w   entry_left
        | A character key.
        tst.b   16(a4)
        beq.s   1f
        expect  0x24768
        bsr.s   entry_clear
1:      subq.w  #4,d1
        move.b  d1,0(a0,d0.w)
        bra.w   entry_right
        | Delete.
2:      tst.b   16(a4)
        beq.s   1f
        expect  0x2477A
        bsr.s   entry_clear
1:      tst.b   0(a0,d0.w)
        beq.w   3f
        clr.b   0(a0,d0.w)
        bra.w   entry_wait
3:      tst.w   d0
        beq.w   entry_wait
        subq.w  #1,d0
        move.w  d0,14(a4)
        clr.b   0(a0,d0.w)
        bra.w   entry_wait

        expect  0x247A0
entry_clear:
        move.l  a0,-(a7)
        clr.b   16(a4)
        move.w  #15,d0
1:      clr.b   (a0)+
        dbra    d0,1b
        clr.w   d0
        move.w  d0,14(a4)
        movea.l (a7)+,a0
        rts

        expect  0x247BA
entry_done:
        clr.w   d0
        rts

        expect  0x247BE
entry_right:
        cmpi.w  #15,d0
        beq.w   entry_wait
        addq.w  #1,d0
        move.w  d0,14(a4)
        move.w  #1,10(a4)
        move.w  #31,(VBLANK).l
        clr.b   16(a4)
        bra.w   entry_next

        expect  0x247E2
entry_left:
        tst.w   d0
        beq.w   entry_wait
        subq.w  #1,d0
        move.w  d0,14(a4)
        move.w  #1,10(a4)
        move.w  #31,(VBLANK).l
        clr.b   16(a4)
        bra.w   entry_next

        expect  0x24804
entry_accept:
        movem.w d1-d7,-(a7)
        movem.l a0-a2,-(a7)
        movea.l a1,a0
        expect  0x2480E
        bsr.w   validate
        movem.l (a7)+,a0-a2
        movem.w (a7)+,d1-d7
        tst.w   d0
        beq.s   1f
        move.w  #5,(a4)
        bra.s   entry_done
1:      st      12(a4)
        move.w  #1,10(a4)
        move.w  #3,(a4)
        bra.s   entry_done

        expect  0x24834
entry_cancel:
        move.w  #4,(a4)
        bra.s   entry_done

        .include "entry_release_2483a.inc"

| ---------------------------------------------------------------- entry scene's characters, refresh and draw

        expect  0x24850
entry_chars:
        movea.l a4,a0
        expect  0x24852
        bsr.w   copy_in
        rts

        expect  0x24858
entry_refresh:
        lea     0x2F2(a4),a2
        expect  0x2485C
        jsr     (0x001C82).l
        move.w  #2,d6
        lsl.w   #3,d6
        addi.w  #0x80,d6
        move.w  #7,d7
        lsl.w   #3,d7
        addi.w  #0x80,d7
        lea     0x58(a4),a1
        move.w  d5,-(a7)
        expect  0x2487C
        bsr.w   draw_entry
        move.w  (a7)+,d5
        lea     0x6A(a4),a0
        expect  0x24886
        jsr     (0x001D1A).l
        lea     0x6A(a4),a0
        move.w  d7,d0
        beq.s   1f
        lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        expect  0x248A0
        jsr     (0x001272).l
1:      rts

        expect  0x248A8
draw_entry:
        move.l  a1,-(a7)
        movem.w d5-d7,-(a7)
        lea     1496(a4),a0
        addi.w  #0x4000,d5
        addi.w  #56,d6
        subi.w  #32,d7
        move.w  #39,d0
        expect  0x248C2
        bsr.w   0x206AE
        movea.l a4,a0
        adda.w  #1496,a0
        addi.w  #48,d6
        move.w  #38,d0
        expect  0x248D4
        bsr.w   0x206AE
        movea.l 6(a7),a1
        tst.b   12(a1)
        bne.w   1f
        subi.w  #104,d6
        addi.w  #32,d7
        addi.w  #0x2000,d5
        move.w  #0,d0
        movea.l a4,a0
        adda.w  #1496,a0
        expect  0x248FA
        bsr.w   0x206AE
        movem.w (a7),d5-d7
        addi.w  #0x6000,d5
        movea.l 6(a7),a1
        move.w  2(a1),d0
        addq.w  #1,d0
        movea.l a4,a0
        adda.w  #1496,a0
        expect  0x24916
        bsr.w   0x206AE
        bra.w   2f
1:      movem.w (a7),d5-d7
        addi.w  #84,d6
        addi.w  #20,d7
        addi.w  #0x0000,d5
        move.l  #OBJ_40,d0              | the long immediate form
        movea.l a4,a0
        adda.l  #1496,a0
        expect  0x2493C
        bsr.w   0x206AE
        subq.w  #4,d6
        addi.w  #24,d7
        move.l  #OBJ_38,d0
        movea.l a4,a0
        adda.w  #1496,a0
        expect  0x24952
        bsr.w   0x206AE
        | The character row, D5-D7 and A1 saved around it.
2:      movem.w (a7),d5-d7
        addi.w  #16,d6
        addi.w  #96,d7
        addi.w  #0x6000,d5
        movem.w d5-d7,-(a7)
        movea.l 12(a7),a1
        move.l  a1,-(a7)
        expect  0x24970
        bsr.w   char_row
        movea.l (a7)+,a1
        addq.w  #6,a7
        lea     1496(a4),a0
        btst    #4,(VBLANK+1).l
        bne.s   3f
        | The cursor under the character it marks, while bit 4 is 0.
        move.w  14(a1),d2
        expect  0x2498A
        bsr.w   char_x
        movem.w (a7),d5-d7
        addi.w  #0x6000,d5
        addi.w  #16,d6
        add.w   d2,d6
        addi.w  #96,d7
        move.w  #5,d0
        expect  0x249A4
        bsr.w   0x206AE
3:      movem.w (a7)+,d5-d7
        movea.l (a7)+,a1
        rts

        .equ OBJ_40, 40
        .equ OBJ_38, 38

| ---------------------------------------------------------------- character row

        expect  0x249B0
char_row:
        move.w  #5,d0
        lea     1496(a4),a0
        expect  0x249B8
        bsr.w   0x207D6
        add.w   6(a1),d6
        add.w   (a1),d7
        subi.w  #16,d7
        move.w  #0,d0
        lea     1496(a4),a0
        expect  0x249CE
        bsr.w   0x207D6
        add.w   36(a1),d5
        movea.l a4,a0
        move.w  #15,d1
        clr.w   d2
1:      movem.w d1/d2/d5-d7,-(a7)
        move.b  (a0)+,d0
        andi.w  #0x00FF,d0
        move.l  a0,-(a7)
        expect  0x249EA
        bsr.w   char_x
        move.w  d7,d1
        move.w  d6,d4
        add.w   d2,d4
        move.w  d0,d3
        add.w   d3,d3
        add.w   d5,d3
        move.w  #0x0100,d2
        expect  0x249FE
        jsr     (0x001CE0).l
        movea.l (a7)+,a0
        movem.w (a7)+,d1/d2/d5-d7
        addq.w  #1,d2
        dbra    d1,1b
        rts

        expect  0x24A12
char_x:
        move.w  d2,d3
        lsl.w   #3,d3
        andi.w  #0x00FC,d2
        lsl.w   #2,d2
        add.w   d3,d2
        rts

| ---------------------------------------------------------------- password display scene

        expect  0x24A20
display_scene:
        lea     (DECOMP).l,a4
        move.l  a4,-(a7)
        move.w  #0x4EF9,(0xFF01EA).l
        move.l  #0x01E722,d0
        move.l  d0,(0xFF01EC).l
        move.w  #0x4EF9,(0xFFF9FE).l
        move.l  #0x01E762,d0
        move.l  d0,(0xFFFA00).l
        expect  0x24A50
        jsr     (0x01F508).l
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,(0xFF011C).l
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,(0xFF011E).l
        expect  0x24A72
        jsr     (0x001372).l
        clr.w   (TILE_CUR)(a3)
        lea     (DECOMP).l,a4
        expect  0x24A82
        bsr.w   bg_picture
        lea     (DECOMP).l,a4
        lea     (0x0AB9C6).l,a0
        move.w  #0x2000,d5
        move.w  #4,d6
        move.w  #9,d7
        move.w  #0xE000,d0
        expect  0x24AA2
        bsr.w   add_picture
        movea.l (a7)+,a4
        | The sprite art; an unpack ending at or past $1000000 stops here.
        lea     (0x0AC0C6).l,a0
        lea     1566(a4),a1
        expect  0x24AB2
        jsr     (0x004512).l
        move.l  a1,d0
        andi.l  #0xFF000000,d0
        beq.s   1f
        move.l  #0xC0000000,4(a6)
        move.w  #0x0E00,(a6)
        expect  0x24ACE
        illegal
1:      lea     1566(a4),a0
        expect  0x24AD4
        bsr.w   0x2088C
        | The progress encoded with the next track, drawn once.
        move.w  (TRACK-RAM)(a3),d0
        addq.w  #1,d0
        movea.l a4,a0
        move.l  a0,-(a7)
        move.w  d5,-(a7)
        expect  0x24AE4
        bsr.w   encode
        move.w  (a7)+,d5
        expect  0x24AEA
        bsr.w   display_refresh
        clr.w   (VBLANK).l
        move    #0x2500,sr
        frame_wait
        ori.w   #0x0040,(REG1).l
        move.w  (REG1).l,4(a6)
        movem.l a0-a4,-(a7)
        move.w  #1,d1
        move.w  #15,d0
        lea     (PALETTE).l,a4
        lea     (0x0AAFAA).l,a0
        lea     (0x0AC066).l,a1
        lea     (0x0AC086).l,a2
        lea     (0x0AC0A6).l,a3
        expect  0x24B44
        jsr     (0x001680).l
        movem.l (a7)+,a0-a4
        | Until Start is held on pad 1.
display_wait:
        frame_wait
        move.b  (0xFF1BA9).l,d0
        andi.b  #0x80,d0
        beq.s   display_wait
        movea.l (a7)+,a0
        expect  0x24B6E
        jsr     (0x0014FC).l
        frame_wait
        andi.w  #0xFFBF,(REG1).l
        move.w  (REG1).l,4(a6)
        rts

| ---------------------------------------------------------------- display scene's refresh and draw

        at 0x24B9C
display_refresh:
        lea     0x338(a4),a2
        expect  0x24BA0
        jsr     (0x001C82).l
        move.w  #4,d6
        lsl.w   #3,d6
        addi.w  #0x80,d6
        move.w  #9,d7
        lsl.w   #3,d7
        addi.w  #0x80,d7
        movea.l a4,a1
        move.w  d5,-(a7)
        expect  0x24BBE
        bsr.w   draw_display
        move.w  (a7)+,d5
        lea     0xB0(a4),a0
        expect  0x24BC8
        jsr     (0x001D1A).l
        lea     0xB0(a4),a0
        move.w  d7,d0
        beq.s   1f
        lsl.w   #2,d0
        move.w  #0xA800,d1
        move.l  #0x00804000,d2
        expect  0x24BE2
        jsr     (0x001272).l
1:      rts

        expect  0x24BEA
draw_display:
        move.l  a1,-(a7)
        movem.w d5-d7,-(a7)
        addi.w  #64,d6
        subi.w  #40,d7
        addi.w  #0x4000,d5
        move.w  #38,d0
        lea     1566(a4),a0
        expect  0x24C04
        bsr.w   0x206AE
        movem.w (a7)+,d5-d7
        addi.w  #0x6000,d5
        move.w  #5,d0
        movea.l a4,a0
        adda.w  #1566,a0
        expect  0x24C1A
        bsr.w   0x207D6
        add.w   6(a1),d6
        add.w   (a1),d7
        subi.w  #16,d7
        move.w  #0,d0
        lea     1566(a4),a0
        expect  0x24C30
        bsr.w   0x207D6
        add.w   36(a1),d5
        movea.l (a7)+,a0
        move.w  #15,d1
        move.w  #0,d2
1:      movem.w d1/d2/d5-d7,-(a7)
        move.b  (a0)+,d0
        andi.w  #0x00FF,d0
        move.l  a0,-(a7)
        expect  0x24C4E
        bsr.w   char_x
        move.w  d7,d1
        move.w  d6,d4
        add.w   d2,d4
        move.w  d0,d3
        add.w   d3,d3
        add.w   d5,d3
        move.w  #0x0100,d2
        expect  0x24C62
        jsr     (0x001CE0).l
        movea.l (a7)+,a0
        movem.w (a7)+,d1/d2/d5-d7
        addq.w  #1,d2
        dbra    d1,1b
        rts
        expect  0x24C76
