| Reference listings of the race-screen graphics loading: the packed-stream
| decompressor, the race-screen loader with its two name-table writers, the
| track's graphics block loaders and the scenery set, each at its guest
| address. The block loaders' bodies lie out of line; each call pushes the
| return address of its site and jumps, and the code at that return address
| jumps back into the body. $0010EC holds a stand-in of the immediate DMA
| that sends D0 words from A0 to the VRAM address D1 through the data port.

        .equ TRACK_PTR, 0xFF241C
        .equ VRAM_CUR,  0xFF22F8
        .equ BLOCK_PTR, 0xFF2300
        .equ SLOTS,     0xFF2B36
        .equ PARTNERS,  0xFF8C7C
        .equ PART_RECS, 0xFF8E94
        .equ PART_LIST, 0xFF16A6
        .equ DECOMP,    0xFF9F3C

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE GRAPHICS TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm
| call6_at SITE, TARGET: a JSR (abs.L) at SITE: return address SITE + 6.
.macro call6_at site, target
        pea     (\site + 6).l
        jmp     (\target).l
.endm
| call4_at SITE, TARGET: a BSR.W at SITE: return address SITE + 4.
.macro call4_at site, target
        pea     (\site + 4).l
        jmp     (\target).l
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- immediate DMA (stand-in)

        at 0x10EC
        move.w  d1,d2
        andi.w  #0x3FFF,d2
        ori.w   #0x4000,d2
        move.w  d2,4(a6)
        move.w  d1,d2
        rol.w   #2,d2
        andi.w  #3,d2
        move.w  d2,4(a6)
        subq.w  #1,d0
1:      move.w  (a0)+,(a6)
        dbra    d0,1b
        moveq   #0,d0
        rts

| ---------------------------------------------------------------- block loaders

        at 0x21B6
        jmp     (base_block).l
        at 0x21DC
        jmp     (base_block_unpacked).l
        at 0x2240
        jmp     (base_block_sent).l
        at 0x224A
        jmp     (graphics_list).l
        at 0x2276
        jmp     (graphics_list_next).l
        at 0x2282
        jmp     (list_entry).l
        at 0x22BE
        jmp     (list_entry_unpacked).l
        at 0x22F6
        illegal
        at 0x2302
        rts

        .equ RAM, 0xFF8408
        .equ FLASH_ON,     0xFF2414
        .equ FLASH_MASK,   0xFF2314
        .equ FLASH_BASE,   0xFF2310
        .equ EFFECT_FLAG,  0xFF2418
        .equ TILESET_FLAG, 0xFF2419

| ---------------------------------------------------------------- race-screen loader

| unpack_track_block FIELD: the packed block at TrackRecord +FIELD unpacked
| to DECOMP; A0 at the unpacked block.
.macro unpack_track_block field
        movea.l (TRACK_PTR-RAM)(a3),a0
        movea.l \field(a0),a0
        lea     DECOMP,a1
        jsr     (0x4512).l
        lea     DECOMP,a0
.endm
| mirror_block FIELD, COMMAND, ATTR1, ATTR2: the packed block at TrackRecord
| +FIELD unpacked, its map written twice as mirrored rows from the VRAM
| write command COMMAND (attribute ATTR1, then ATTR2), its tiles at the
| cursor.
.macro mirror_block field, command, attr1, attr2
        unpack_track_block \field
        move.w  (a0),d6
        move.w  2(a0),d7
        movea.l a0,a2
        adda.l  4(a0),a2
        move.w  d6,d0
        add.w   d0,d0
        movea.w -2(a2,d0.w),a4
        move.l  #\command,4(a6)
.if \attr1
        move.w  #\attr1,d0
.else
        moveq   #0,d0
.endif
        bsr.w   0x2D42
        move.w  #\attr2,d0
        bsr.w   0x2D42
        block_tiles
.endm
| block_tiles [SOURCE]: the tiles of the block unpacked at DECOMP (count at
| +12, data at the offset in +8) sent to the tile cursor, which moves past
| them; SOURCE is the LEA operand that addresses DECOMP.
.macro block_tiles source=(DECOMP-RAM)(a3)
        lea     \source,a0
        move.w  12(a0),d0
        adda.l  8(a0),a0
        move.w  (VRAM_CUR-RAM)(a3),d1
        add.w   d0,(VRAM_CUR-RAM)(a3)
        lsl.w   #5,d1
        lsl.w   #4,d0
        jsr     (0x10EC).l
.endm

| plane_a_row COMMAND, COUNT, ATTR, TILE: COUNT entries of the cursor OR the
| track's word +ATTR from the VRAM write command COMMAND, then the tile at
| the track's +TILE address to the cursor, which moves on by one.
.macro plane_a_row command, count, attr, tile
        move.l  #\command,4(a6)
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  (VRAM_CUR-RAM)(a3),d1
        or.w    \attr(a0),d1
        moveq   #\count-1,d0
9:      move.w  d1,(a6)
        dbra    d0,9b
        movea.l \tile(a0),a0
        move.w  (VRAM_CUR-RAM)(a3),d1
        addq.w  #1,(VRAM_CUR-RAM)(a3)
        lsl.w   #5,d1
        moveq   #16,d0
        jsr     (0x10EC).l
.endm

| offset_map ADD, COUNTER: the map of the block at A0 (word +0 x word +2
| entries from the offset in +4; A1 at the map, D2 the count) made absolute:
| each entry += the tile cursor + ADD; COUNTER counts the loop.
.macro offset_map add, counter
        move.w  (a0),d2
        mulu.w  2(a0),d2
        movea.l a0,a1
        adda.l  4(a0),a1
        move.w  (VRAM_CUR-RAM)(a3),d0
        addi.w  #\add,d0
        movea.l a1,a2
.ifnc \counter,d2
        move.w  d2,\counter
.endif
        subq.w  #1,\counter
9:      add.w   d0,(a2)+
        dbra    \counter,9b
.endm
| fill_vram COMMAND, COUNT, VALUE[, SIZE]: COUNT words (SIZE l: longs) of
| VALUE to the data port from the VRAM write command COMMAND.
| Unpacks a picture block into DECOMP and sends its tiles to VRAM from tile
| `tile` through the DMA routine at $0010EC.
.macro picture_tiles source, tile
        lea     \source,a0
        lea     DECOMP,a1
        jsr     (0x4512).l
        lea     DECOMP,a0
        move.w  12(a0),d0
        adda.l  8(a0),a0
        lsl.w   #4,d0
        move.w  #\tile,d1
        lsl.w   #5,d1
        jsr     (0x10EC).l
.endm

.macro fill_vram command, count, value, size=w
        move.l  #\command,4(a6)
.if \count - 1 < 128
        moveq   #\count-1,d0
.else
        move.w  #\count-1,d0
.endif
.if \value < 128
        moveq   #\value,d1
.else
        move.\size #\value,d1
.endif
9:      move.\size d1,(a6)
        dbra    d0,9b
.endm

        at 0x2628
race_screen:
        move.w  #0x1CD,(VRAM_CUR-RAM)(a3)
        fill_vram 0x40000000, 32, 0x8003
        fill_vram 0x40400000, 16, 0, l
        fill_vram 0x40600000, 16, 0x55555555, l
        movea.l (TRACK_PTR-RAM)(a3),a0
        btst    #3,3(a0)
        bne.w   plane_b_bit3
        btst    #4,3(a0)
        bne.w   plane_b_bit4
        btst    #6,3(a0)
        bne.w   plane_b_bit6
        mirror_block 116, 0x60000003, 0, 0x2000
        movea.l (TRACK_PTR-RAM)(a3),a0
        tst.l   120(a0)
        beq.w   plane_b_rest
        mirror_block 120, 0x72000003, 0, 0x2000
        bra.w   plane_b_rest
plane_b_bit3:
        mirror_block 116, 0x60000003, 0x4000, 0x6000
        mirror_block 120, 0x72000003, 0, 0x2000
        bra.w   plane_b_rest
plane_b_bit4:
        mirror_block 116, 0x60000003, 0, 0x2000
        mirror_block 120, 0x72000003, 0x4000, 0x6000
        bra.w   plane_b_rest
plane_b_bit6:
        mirror_block 116, 0x60000003, 0, 0x2000
        mirror_block 120, 0x72000003, 0, 0x2000
plane_b_rest:
        fill_vram 0x7B000003, 64, 3
        move.l  #0x7B800003,4(a6)
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  (VRAM_CUR-RAM)(a3),d1
        or.w    152(a0),d1
        moveq   #31,d0
1:      move.w  d1,(a6)
        dbra    d0,1b
        addq.w  #1,d1
        andi.w  #0x07FF,d1
        or.w    154(a0),d1
        moveq   #31,d0
1:      move.w  d1,(a6)
        dbra    d0,1b
        movea.l 156(a0),a0
        move.w  (VRAM_CUR-RAM)(a3),d1
        addq.w  #2,(VRAM_CUR-RAM)(a3)
        lsl.w   #5,d1
        moveq   #32,d0
        jsr     (0x10EC).l
        unpack_track_block 92
        offset_map 0x6000, d3
        movea.l a1,a0
        move.w  d2,d0
        move.w  #0xFC00,d1
        jsr     (0x10EC).l
        block_tiles
        fill_vram 0x40000003, 4096, 2
        fill_vram 0x46800003, 64, 0x8003
        plane_a_row 0x47000003, 64, 160, 162
        plane_a_row 0x47800003, 32, 166, 168
        movea.l (TRACK_PTR-RAM)(a3),a0
        clr.b   (FLASH_ON-RAM)(a3)
        btst    #7,3(a0)
        beq.s   1f
        move.b  #0xFF,(FLASH_ON-RAM)(a3)
        move.b  173(a0),d0
        lsl.w   #8,d0
        move.w  d0,(FLASH_MASK-RAM)(a3)
        movea.l 108(a0),a1
        move.w  30(a1),(FLASH_BASE-RAM)(a3)
1:      btst    #5,3(a0)
        beq.w   0x2BFC
        move.b  #0xFF,(EFFECT_FLAG-RAM)(a3)
        btst    #6,3(a0)
        sne     (TILESET_FLAG-RAM)(a3)
extra_block:
        lea     0x0C9996,a0
        lea     DECOMP,a1
        jsr     (0x4512).l
        lea     DECOMP,a0
        move.w  (a0),d4
        move.w  2(a0),d5
        offset_map 0x8000, d2
        move.w  #0xC800,d1
rectangle_calls:
        bsr.w   rectangle
        move.w  #0xC840,d1
        bsr.w   rectangle
        block_tiles DECOMP
        bra.s   scenery_with_road_byte

| ---------------------------------------------------------------- rectangle writer

        at 0x2BB2
rectangle:
        movem.w d0-d7,-(sp)
        movea.l a1,a2
        subq.w  #1,d4
1:      move.w  d1,d0
        andi.w  #0x3FFF,d0
        ori.w   #0x4000,d0
        swap    d0
        move.w  d1,d0
        rol.w   #2,d0
        andi.w  #3,d0
        move.l  d0,4(a6)
        move.w  d5,d3
        subq.w  #1,d3
2:      move.w  (a2)+,(a6)
        dbra    d3,2b
        addi.w  #128,d1
        dbra    d4,1b
        movem.w (sp)+,d0-d7
        rts

| ---------------------------------------------------------------- scenery set
        at 0x2BEC
scenery_with_road_byte:
        movea.l TRACK_PTR,a0
        move.b  0xAC(a0),d0
        lsl.w   #8,d0
        move.w  d0,(0xFF2412-RAM)(a3)
        at 0x2BFC
scenery:
        move.l  #0xFF973C,(BLOCK_PTR-RAM)(a3)
        bsr.w   0x21B6
        bsr.w   0x224A
        movea.l (TRACK_PTR-RAM)(a3),a0
        move.w  0x94(a0),(0xFF239A-RAM)(a3)
        move.w  0x96(a0),(0xFF239C-RAM)(a3)
        tst.w   (0xFF183A-RAM)(a3)
        bne.w   0x2CE4
        lea     0x0A011C,a0
        lea     0xFF9F48,a1
        jsr     (0x4512).l
        lea     (0xFF1680-RAM)(a3),a2
        lea     (0xFF18CA-RAM)(a3),a4
        move.w  #0x1A9,d0
        bsr.s   label
        lea     (0xFF1674-RAM)(a3),a2
        lea     (0xFF1D22-RAM)(a3),a4
        move.w  #0x1BB,d0
        bsr.s   label
        bra.w   0x2D12
label:
        lea     (DECOMP-RAM)(a3),a0
        move.l  #0x20202020,d1
        move.l  d1,(a0)
        move.l  d1,4(a0)
        move.l  d1,8(a0)
        move.l  a2,-(sp)
        moveq   #0,d2
        moveq   #11,d3
1:      cmpi.b  #0x2E,(a2)+
        beq.s   2f
        addq.w  #1,d2
        dbra    d3,1b
2:      movea.l (sp)+,a2
        tst.w   d2
        beq.s   3f
        move.w  d2,d3
        lsr.w   #1,d3
        moveq   #6,d1
        sub.w   d3,d1
        lea     0(a0,d1.w),a1
        subq.w  #1,d2
4:      move.b  (a2)+,(a1)+
        dbra    d2,4b
3:      lsl.w   #5,d0
        move.w  d0,d1
        andi.w  #0x3FFF,d1
        ori.w   #0x4000,d1
        swap    d1
        move.w  d0,d1
        rol.w   #2,d1
        andi.w  #3,d1
        move.l  d1,4(a6)
        lea     (0xFF9F48-RAM)(a3),a1
        adda.l  (0xFF9F50-RAM)(a3),a1
        moveq   #11,d7
5:      moveq   #0,d0
        move.b  (a0)+,d0
        subi.w  #0x20,d0
        lsl.w   #5,d0
        lea     0(a1,d0.w),a2
        moveq   #7,d1
6:      move.l  (a2)+,(a6)
        dbra    d1,6b
        dbra    d7,5b
        rts
        at 0x2CE4
picture_block:
        picture_tiles 0x0A0000, 0x1A9
        at 0x2D12
tiles_19f:
        picture_tiles 0x0A0096, 0x19F
        rts

| ---------------------------------------------------------------- mirrored row writer

        at 0x2D42
mirrored_rows:
        movem.l d0-d7/a0-a6,-(sp)
        move.w  d0,-(sp)
        move.w  d6,d5
        add.w   d5,d5
        move.w  #128,d4
        sub.w   d5,d4
        subq.w  #1,d7
1:      moveq   #0,d1
2:      cmp.w   d5,d1
        bge.s   3f
        move.w  0(a2,d1.w),d0
        bra.s   5f
3:      cmp.w   d4,d1
        bge.s   4f
        move.w  a4,d0
        bra.s   5f
4:      moveq   #126,d2
        sub.w   d1,d2
        move.w  0(a2,d2.w),d0
        eori.w  #0x0800,d0
5:      add.w   (VRAM_CUR-RAM)(a3),d0
        or.w    (sp),d0
        move.w  d0,(a6)
        addq.w  #2,d1
        cmpi.w  #128,d1
        blt.s   2b
        adda.w  d5,a2
        dbra    d7,1b
        addq.l  #2,sp
        movem.l (sp)+,d0-d7/a0-a6
        rts

| ---------------------------------------------------------------- decompressor

        .include "unpack_4512.inc"

| ---------------------------------------------------------------- block loader bodies

        .org 0x8000
base_block:
        lea     SLOTS,a0
        move.w  #259,d0
1:      clr.l   (a0)+
        dbra    d0,1b
        movea.l TRACK_PTR,a0
        movea.l 0x8C(a0),a0
        lea     DECOMP,a1
        call6_at 0x21D6, 0x4512
base_block_unpacked:
        lea     DECOMP,a0
        movea.l BLOCK_PTR,a2
        move.l  a2,d2
        move.w  2(a0),d0
        move.w  6(a0),d1
        lsr.w   #1,d1
        subq.w  #1,d1
1:      move.w  (a0)+,(a2)+
        dbra    d1,1b
        move.l  a2,BLOCK_PTR
        move.w  VRAM_CUR,d1
        lea     PART_RECS,a1
        move.l  d2,(a1)+
        move.l  #0x0E0000,(a1)+
        move.w  d1,(a1)+
        move.l  d2,(a1)+
        move.l  #0x0E0080,(a1)+
        move.w  d1,(a1)+
        move.l  d2,(a1)+
        move.l  #0x0E0104,(a1)+
        move.w  d1,(a1)+
        move.l  d2,(a1)+
        move.l  #0x0E0184,(a1)+
        move.w  d1,(a1)+
        lsl.w   #5,d1
        add.w   d0,VRAM_CUR
        lsl.w   #4,d0
        call6_at 0x223A, 0x10EC
base_block_sent:
        move.l  #PART_RECS,PART_LIST
        rts

graphics_list:
        movea.l TRACK_PTR,a4
        movea.l 0x90(a4),a4
graphics_list_next:
        cmpi.l  #-1,(a4)
        beq.s   1f
        move.l  (a4)+,d7
        move.l  (a4)+,d6
        move.l  d6,d0
        lsl.l   #2,d0
        movea.l (a4)+,a2
        lea     SLOTS,a0
        move.l  a2,0(a0,d0.l)
        movea.l (a4)+,a1
        move.l  (a4)+,d4
        call4_at 0x2272, 0x2282
1:      move.l  #0xFF8D86,0xFF2D76
        rts

list_entry:
        move.w  VRAM_CUR,d1
        move.l  BLOCK_PTR,(a2)+
        move.l  d4,(a2)+
        move.w  d1,(a2)+
        tst.l   d7
        beq.s   2f
        cmpi.l  #1,d7
        beq.s   1f
        lea     PARTNERS,a0
        move.b  d7,0(a0,d6.w)
        move.b  d6,0(a0,d7.w)
1:      rts
2:      movea.l a1,a0
        lea     DECOMP,a1
        call6_at 0x22B8, 0x4512
list_entry_unpacked:
        lea     DECOMP,a0
        movea.l BLOCK_PTR,a2
        move.w  2(a0),d0
        move.w  6(a0),d2
        lsr.w   #1,d2
        subq.w  #1,d2
1:      move.w  (a0)+,(a2)+
        dbra    d2,1b
        move.l  a2,BLOCK_PTR
        add.w   d0,VRAM_CUR
        cmpi.w  #0x5C0,VRAM_CUR
        ble.s   1f
        move.l  #0xC0000000,4(a6)
        move.w  #0x000E,(a6)
        jmp     (0x22F6).w
1:      lsl.w   #5,d1
        lsl.w   #4,d0
        call6_at 0x22FC, 0x10EC
