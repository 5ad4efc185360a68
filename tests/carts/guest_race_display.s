| Reference listings of the race display uploads: the race-screen VDP mode
| ($002520: 19 register words, 15 shadow stores, NOPs for the others), the
| race frame upload ($004A24: up to 31 DMA transfers to VRAM, the scanline
| table pointer exchange and the colour placement), the race VBlank colour
| step ($005218: the player colour words into CRAM colour 26 and, with two
| players, the four scanline tables), the player-2 view window upload
| ($0052C2: its own bus and DMA bracket around player 2's pattern request and
| window) and the race palette fade step ($00673C: one colour word one level
| per component toward a target), each at its guest address; the system
| library's Z80 bus request ($00119A) beside them, as the window upload
| calls it; the dashboard uploads: the race VBlank driver ($00E4A0), the flush
| it runs into ($00E502), the race-start upload ($00E66A) and the two slot
| lists ($00E696, $00ED0A: 28 fixed transfers each, chosen by D6); the race
| VBlank handler ($004714, with the flash pattern behind its RTE) and the
| system library's DMA-queue flush ($0012F0) it calls. The handler's other
| callees stand in as a lone RTS: the race palette work ($00665A), the race
| logic ($00DB02) and the two race sound-effect vectors ($070010, $07001C).

        .equ RAM,        0xFF8408
        .equ TWO_PLAYER, 0xFF189E
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ HINT_TABLE, 0xFF231E
        .equ LINE_TABLE, 0xFF231A
        .equ TABLE4,     0xFF232C
        .equ TABLE3,     0xFF2328
        .equ SPLIT,      0xFF22EA
        .equ BUSREQ,     0xA11100
        .equ REG1,       0xFF0108
        .equ TRIGGER,    0xFF23B6
        .equ TALLY,      0xFF2386
        .equ TALLY1,     0xFF2388
        .equ TALLY2,     0xFF238A
        .equ SPRITE_DMA, 0xFF22C6
        .equ TILE_DMA1,  0xFF233C
        .equ TILE_DMA2,  0xFF2342
        .equ SIZED1,     0xFF2350
        .equ SIZED2,     0xFF235C
        .equ AUX1,       0xFF23A6
        .equ AUX2,       0xFF23AC
        .equ DIRTY1,     0xFF2348
        .equ DIRTY2,     0xFF2349
        .equ FADE_STATE, 0xFF22FA
        .equ TILES1,     0xFF88C6
        .equ TILES2,     0xFF89CE
        .equ DMA_QUEUE,  0xFF0002
        .equ DMA_RING,   0xFF0006
        .equ REG1_SHADOW, REG1

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE DISPLAY TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| The DMA start: the last command word through dma_trigger_word.
.macro start last
        move.w  #\last,(TRIGGER-RAM)(a3)
        move.w  (TRIGGER-RAM)(a3),4(a6)
.endm

| The DMA wait: poll the status word until bit 1 (DMA busy) reads 0.
.macro dma_wait
1:      move.w  4(a6),d0
        andi.w  #2,d0
        bne.s   1b
.endm

| One strip of a view window: 12 words from row k of the buffer at src to
| plane A at $C014 + $80k + D1.w.
.macro strip k, src
        move.l  #0x930C9400,4(a6)
        move.l  #0x95009600+((((\src+24*\k)>>1)&0xFF)<<16)+(((\src+24*\k)>>9)&0xFF),4(a6)
        move.l  #0x977F4014+0x80*\k,d7
        add.w   d1,d7
        move.l  d7,4(a6)
        start   0x0083
        dma_wait
.endm

| ---------------------------------------------------------------- Z80 bus request

        at 0x119A
busreq: move.w  d1,-(sp)
        move.w  #0x0100,BUSREQ
        nop
        nop
        nop
        nop
        move.w  #0x0020,d1
1:      subq.w  #1,d1
        bmi.s   2f
        btst    #0,BUSREQ
        bne.s   1b
2:      move.w  (sp)+,d1
        rts

| ---------------------------------------------------------------- DMA-queue flush

        .include "dma_flush_12f0.inc"

| ---------------------------------------------------------------- race-screen VDP mode

        at 0x2520
        move.w  #0x2700,sr
        move.w  #0x8014,4(a6)
        move.w  #0x8014,0xFF0106
        move.w  #0x8124,4(a6)
        move.w  #0x8124,0xFF0108
        move.w  #0x8230,4(a6)
        move.w  #0x8230,0xFF010A
        move.w  #0x8300,4(a6)
        move.w  #0x8300,0xFF010C
        move.w  #0x8407,4(a6)
        move.w  #0x8407,0xFF010E
        move.w  #0x855F,4(a6)
        move.w  #0x855F,0xFF0110
        move.w  #0x8600,4(a6)
        nop
        nop
        nop
        move.w  #0x8700,4(a6)
        move.w  #0x8700,0xFF0114
        move.w  #0x8800,4(a6)
        nop
        nop
        nop
        move.w  #0x8900,4(a6)
        nop
        nop
        nop
        move.w  #0x8A00,4(a6)
        move.w  #0x8A00,0xFF011A
        move.w  #0x8B03,4(a6)
        move.w  #0x8B03,0xFF011C
        move.w  #0x8C00,4(a6)
        move.w  #0x8C00,0xFF011E
        move.w  #0x8D2E,4(a6)
        move.w  #0x8D2E,0xFF0120
        move.w  #0x8E00,4(a6)
        nop
        nop
        nop
        move.w  #0x8F02,4(a6)
        move.w  #0x8F02,0xFF0124
        move.w  #0x9011,4(a6)
        move.w  #0x9011,0xFF0126
        move.w  #0x9100,4(a6)
        move.w  #0x9100,0xFF0128
        move.w  #0x9201,4(a6)
        move.w  #0x9201,0xFF012A
        rts

| ---------------------------------------------------------------- race VBlank handler

        .equ VINT_TARGET, 0xFF01EC
        .equ VCOUNTER,   0xFF01C6
        .equ HINT_LINE,  0xFF01E6
        .equ PHASE,      0xFF1866
        .equ DEMO,       0xFF183A
        .equ SHOWN1,     0xFF2308
        .equ SHOWN2,     0xFF230A
        .equ FLASH_BASE, 0xFF2310
        .equ FLASH,      0xFF2312
        .equ SPLIT_OFF,  0xFF2324
        .equ ALT,        0xFF2330
        .equ PAUSED,     0xFF2332
        .equ PEAK,       0xFF2384
        .equ RVCOUNT,    0xFF238C
        .equ P2READY,    0xFF23C4
        .equ QUEUED,     0xFF23C5
        .equ SOUND,      0xFF240E
        .equ FADE_MODE,  0xFF241A
        .equ READY,      0xFF2424
        .equ TICK,       0xFF2425
        .equ SNAPSHOT,   0xFF2426

| Both indicators back to colour $000A shown, both requests cleared.
.macro indicator_reset
        move.w  #0xFFFF,(SHOWN1-RAM)(a3)
        move.w  #0xFFFF,(SHOWN2-RAM)(a3)
        clr.w   (P1+242-RAM)(a3)
        clr.w   (P2+242-RAM)(a3)
.endm

| One player's indicator colour, written only when its request changed.
.macro indicator req, shown, command
        tst.w   (\req-RAM)(a3)
        bne.s   1f
        tst.w   (\shown-RAM)(a3)
        bmi.s   2f
        move.l  #\command,4(a6)
        move.w  #0xFFFF,(\shown-RAM)(a3)
        move.w  #0x000A,(a6)
        bra.s   2f
1:      tst.w   (\shown-RAM)(a3)
        beq.s   2f
        move.l  #\command,4(a6)
        clr.w   (\shown-RAM)(a3)
        move.w  #0x000E,(a6)
2:
.endm

| One player's view flag: $FF when the position ran more than $4000 ahead
| of the one last uploaded (D1 = $4000).
.macro ahead rec, flag
        move.l  (\rec+8-RAM)(a3),d0
        sub.l   (\rec+700-RAM)(a3),d0
        cmp.l   d1,d0
        sgt     d0
        move.b  d0,(\flag-RAM)(a3)
.endm

        at 0x4714
        movem.l d0-d7/a0-a4/a6,-(sp)
        move.w  #0x2700,sr
        move.l  #0x000049CC,VINT_TARGET
        lea     RAM,a3
        jsr     (0x119A).l
        ori.w   #0x0010,REG1
        move.w  REG1,4(a6)
        addq.w  #1,VCOUNTER
        addq.w  #1,(RVCOUNT-RAM)(a3)
        addq.b  #1,(TICK-RAM)(a3)
        move.w  (READY-RAM)(a3),(SNAPSHOT-RAM)(a3)
        clr.w   (TALLY-RAM)(a3)
        clr.w   (TALLY1-RAM)(a3)
        clr.w   (TALLY2-RAM)(a3)
        tst.b   (READY-RAM)(a3)
        beq.s   1f
        bsr.w   0x4A24                          | a finished frame: its upload
        clr.b   (READY-RAM)(a3)
        bra.w   tail
1:      tst.b   (QUEUED-RAM)(a3)                | spare: a palette waits
        beq.s   2f
        move.w  #0x0240,d7
3:      dbf     d7,3b
        jsr     (0x12F0).l
        clr.b   (QUEUED-RAM)(a3)
        bsr.w   0x5218
        indicator_reset
        bra.w   tail
2:      tst.w   (FADE_STATE-RAM)(a3)
        bmi.w   tail
        sf      d4
        tst.b   (P2READY-RAM)(a3)
        beq.s   4f
        bsr.w   0x52C2
4:      tst.b   d4
        bne.s   5f
        jsr     (0xE4A0).l
5:      tst.w   (FADE_MODE-RAM)(a3)
        bne.w   tail
        tst.w   (PAUSED-RAM)(a3)
        bne.w   tail
        tst.w   (FLASH-RAM)(a3)                 | flash of colour 63
        beq.s   6f
        move.w  #0x0CCC,d1
        move.l  #0xC07E0000,4(a6)
        subq.w  #1,(FLASH-RAM)(a3)
        move.w  (FLASH-RAM)(a3),d0
        lsr.w   #1,d0
        andi.w  #0x000F,d0
        lea     flash_pattern(pc),a0
        tst.b   0(a0,d0.w)
        bne.s   7f
        move.w  (FLASH_BASE-RAM)(a3),d1
7:      move.w  d1,(a6)
6:      tst.w   (PHASE-RAM)(a3)                 | indicator colours 7 and 23
        bmi.s   tail
        indicator P1+242, SHOWN1, 0xC00E0000
        indicator P2+242, SHOWN2, 0xC02E0000
tail:   andi.w  #0xFFEF,REG1
        move.w  REG1,4(a6)
        move.w  #0x0000,BUSREQ
        movea.l HINT_TABLE,a5
        move.w  #0x8A00,4(a6)
        move.l  #0x80148164,4(a6)
        move.l  #0x40000010,4(a6)
        move.w  #0x2300,sr
        tst.w   TWO_PLAYER                      | the two views' line tables
        beq.s   9f
        movea.l a5,a4
        tst.b   SNAPSHOT
        bne.s   8f
        tst.b   (ALT-RAM)(a3)
        beq.s   10f
        movea.l (TABLE4-RAM)(a3),a5
10:     tst.b   (ALT+1-RAM)(a3)
        beq.s   8f
        movea.l (TABLE4-RAM)(a3),a4
8:      adda.l  SPLIT_OFF,a4
        move.l  a4,HINT_LINE
9:      move.w  (SOUND-RAM)(a3),d0              | sound ticks
        or.w    (DEMO-RAM)(a3),d0
        bne.s   11f
        lea     0xFF8622,a4
        jsr     (0x070010).l
        lea     0xFF862E,a4
        jsr     (0x07001C).l
        lea     RAM,a3
11:     btst    #0,(RVCOUNT+1-RAM)(a3)          | palette work on even counts
        bne.s   13f
        cmpi.w  #1,FADE_STATE
        blt.s   13f
        tst.b   (QUEUED-RAM)(a3)
        bne.s   12f
        jsr     (0x665A).l
12:     indicator_reset
13:     move.w  (TALLY-RAM)(a3),d0              | peak
        add.w   (TALLY1-RAM)(a3),d0
        add.w   (TALLY2-RAM)(a3),d0
        cmp.w   (PEAK-RAM)(a3),d0
        bcs.s   14f
        move.w  d0,(PEAK-RAM)(a3)
14:     tst.b   SNAPSHOT                        | positions of an uploaded frame
        beq.s   15f
        move.l  (P1+8-RAM)(a3),(P1+700-RAM)(a3)
        move.l  (P2+8-RAM)(a3),(P2+700-RAM)(a3)
        clr.w   (ALT-RAM)(a3)
15:     jsr     (0xDB02).l
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   16f
        tst.b   (SNAPSHOT-RAM)(a3)
        bne.s   16f
        moveq   #0x40,d1
        lsl.l   #8,d1
        ahead   P1, ALT
        ahead   P2, ALT+1
16:     move.b  (P1+735-RAM)(a3),(P1+734-RAM)(a3)
        move.b  (P2+735-RAM)(a3),(P2+734-RAM)(a3)
        move.l  #0x00004714,VINT_TARGET
        movem.l (sp)+,d0-d7/a0-a4/a6
        rte
flash_pattern:
        .byte   0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x00
        .byte   0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x00, 0x40

| ---------------------------------------------------------------- race frame upload

        at 0x4A24
        move.l  #0x93949401,4(a6)               | row 1: 404 words from $FF386A to $B820
        move.l  #0x9535969C,4(a6)
        move.l  #0x977F7820,4(a6)
        start   0x0082
        addi.w  #0x0348,(TALLY-RAM)(a3)
        dma_wait
        lea     (SPRITE_DMA-RAM)(a3),a0         | row 2: the sprite table
        move.w  (a0)+,d7
        beq.s   10f
        move.l  (a0)+,4(a6)
        move.l  (a0)+,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0),4(a6)
        add.w   d7,(TALLY-RAM)(a3)
        dma_wait
10:     move.w  #0x0280,d1                      | row 3: player 1's pattern request
        lea     (TILE_DMA1-RAM)(a3),a0
        move.w  (a0)+,d0
        beq.s   11f
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.l  #0x93009402,4(a6)
        move.w  #0x6240,4(a6)
        start   0x0080
        dma_wait
        addi.w  #0x0400,(TALLY1-RAM)(a3)
11:     lea     (TILE_DMA2-RAM)(a3),a0          | row 4: player 2's
        move.w  (a0)+,d0
        beq.s   12f
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.l  #0x93009402,4(a6)
        move.w  #0x6980,4(a6)
        start   0x0080
        dma_wait
        addi.w  #0x0400,(TALLY2-RAM)(a3)
        st      (DIRTY2-RAM)(a3)
12:     lea     (SIZED1-RAM)(a3),a0             | row 5: player 1's sized request
        move.w  (a0)+,d0
        beq.s   13f
        clr.w   (SIZED1-RAM)(a3)
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0)+,d1
        move.l  (a0)+,4(a6)
        move.w  #0x6240,4(a6)
        start   0x0080
        dma_wait
        add.w   d1,(TALLY1-RAM)(a3)
        st      (DIRTY1-RAM)(a3)
        st      (P1+726-RAM)(a3)
13:     tst.b   (DIRTY1-RAM)(a3)                | row 6: player 1's window
        beq.w   14f
        clr.w   d1
        tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   15f
        move.w  #0x0040,d1
15:
        .irp k, 0,1,2,3,4,5,6,7,8,9,10
        strip   \k, TILES1
        .endr
        addi.w  #0x0108,(TALLY-RAM)(a3)
14:     tst.b   (DIRTY2-RAM)(a3)                | row 7: player 2's window
        beq.w   16f
        move.w  #0x0040,d1
        .irp k, 0,1,2,3,4,5,6,7,8,9,10
        strip   \k, TILES2
        .endr
        addi.w  #0x0108,(TALLY-RAM)(a3)
16:     lea     (AUX1-RAM)(a3),a0               | row 8: player 1's block
        move.w  (a0)+,d0
        beq.s   17f
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.l  #0x93809400,4(a6)
        move.w  #0x71E0,4(a6)
        start   0x0080
        dma_wait
17:     lea     (AUX2-RAM)(a3),a0               | row 9: player 2's block
        move.w  (a0)+,d0
        beq.s   18f
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.l  #0x93809400,4(a6)
        move.w  #0x72E0,4(a6)
        start   0x0080
        dma_wait
18:     tst.w   (P1+768-RAM)(a3)                | row 10: player 1's plane row
        beq.w   19f
        move.l  #0x93409400,4(a6)
        move.l  #0x95E5968D,4(a6)
        move.l  #0x977F4580,4(a6)
        start   0x0083
        lea     0xFF1C4A,a0
        dma_wait
        .irp k, 0,1,2,3,4,5,6,7,8
        move.l  #0x70C00000+0x00200000*\k,4(a6)
        move.l  (a0)+,(a6)
        move.l  (a0)+,(a6)
        move.l  (a0)+,(a6)
        .endr
19:     tst.w   (P2+768-RAM)(a3)                | row 11: player 2's plane row
        beq.w   20f
        move.l  #0x93409400,4(a6)
        move.l  #0x95119690,4(a6)
        move.l  #0x977F4600,4(a6)
        start   0x0083
        lea     0xFF20A2,a0
        dma_wait
        .irp k, 0,1,2,3,4,5,6,7,8
        move.l  #0x70D00000+0x00200000*\k,4(a6)
        move.l  (a0)+,(a6)
        move.l  (a0)+,(a6)
        move.l  (a0)+,(a6)
        .endr
20:     move.w  (HINT_TABLE+2-RAM)(a3),d0       | the pointer pairs exchanged
        move.w  (LINE_TABLE+2-RAM)(a3),(HINT_TABLE+2-RAM)(a3)
        move.w  d0,(LINE_TABLE+2-RAM)(a3)
        move.w  (TABLE4+2-RAM)(a3),d0
        move.w  (TABLE3+2-RAM)(a3),(TABLE4+2-RAM)(a3)
        move.w  d0,(TABLE3+2-RAM)(a3)
        tst.w   (FADE_STATE-RAM)(a3)            | colours
        bne.s   21f
        move.w  (P1+738-RAM)(a3),d0
        cmp.w   (P1+740-RAM)(a3),d0
        beq.s   22f
        move.l  #0xC0340000,4(a6)
        move.w  d0,(a6)
        move.w  d0,(P1+740-RAM)(a3)
        move.w  d0,0xFF017A
22:     tst.w   (TWO_PLAYER-RAM)(a3)
        bne.s   23f
21:     rts
23:     move.w  (P2+738-RAM)(a3),d0
        movea.l (HINT_TABLE-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (TABLE4-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        move.w  d0,(P2+740-RAM)(a3)
        move.w  d0,0xFF017C
        bra.s   21b

| ---------------------------------------------------------------- colour step

        at 0x5218
        move.w  0xFF017A,d0
        move.l  #0xC0340000,4(a6)
        move.w  d0,(a6)
        move.w  d0,(P1+740-RAM)(a3)
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   9f
        move.w  0xFF017C,d0
        movea.l (HINT_TABLE-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (LINE_TABLE-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (TABLE4-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        movea.l (TABLE3-RAM)(a3),a0
        adda.l  (SPLIT-RAM)(a3),a0
        move.w  d0,(a0)
        move.w  d0,(P2+740-RAM)(a3)
9:      rts

| ---------------------------------------------------------------- player-2 view window upload

        at 0x52C2
        jsr     (0x119A).l
        ori.w   #0x0010,REG1
        move.w  REG1,4(a6)
        lea     (SIZED2-RAM)(a3),a0             | player 2's sized request
        move.w  (a0)+,d0
        beq.s   30f
        clr.w   (SIZED2-RAM)(a3)
        move.w  d0,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0)+,d1
        move.l  (a0)+,4(a6)
        move.w  #0x6980,4(a6)
        start   0x0080
        dma_wait
        add.w   d1,(TALLY2-RAM)(a3)
        st      (DIRTY2-RAM)(a3)
        st      (P2+726-RAM)(a3)
        st      d4
30:     tst.b   (DIRTY2-RAM)(a3)                | player 2's window
        beq.w   31f
        move.w  #0x0040,d1
        .irp k, 0,1,2,3,4,5,6,7,8,9,10
        strip   \k, TILES2
        .endr
        addi.w  #0x0108,(TALLY-RAM)(a3)
        clr.b   (DIRTY2-RAM)(a3)
31:     andi.w  #0xFFEF,REG1
        move.w  REG1,4(a6)
        move.w  #0x0000,BUSREQ
        rts

| ---------------------------------------------------------------- palette fade step

        at 0x665A
        rts

        at 0x673C
        andi.w  #0x0EEE,d4
        andi.w  #0x0EEE,d5
        cmp.w   d4,d5
        beq.s   9f
        move.w  d4,d6
        andi.w  #0x0E00,d4              | blue
        move.w  d4,d0
        move.w  d5,d2
        andi.w  #0x0E00,d2
        cmp.w   d2,d4
        beq.s   2f
        bmi.s   1f
        subi.w  #0x0200,d0
        bra.s   2f
1:      addi.w  #0x0200,d0
2:      move.w  d5,d2                   | green
        andi.w  #0x00E0,d2
        move.w  d6,d4
        andi.w  #0x00E0,d4
        or.w    d4,d0
        cmp.w   d2,d4
        beq.s   4f
        bmi.s   3f
        subi.w  #0x0020,d0
        bra.s   4f
3:      addi.w  #0x0020,d0
4:      move.w  d5,d2                   | red
        andi.w  #0x000E,d2
        move.w  d6,d4
        andi.w  #0x000E,d4
        or.w    d4,d0
        cmp.w   d2,d4
        beq.s   6f
        bmi.s   5f
        subq.w  #2,d0
        bra.s   6f
5:      addq.w  #2,d0
6:      move.w  d0,d4
9:      rts

| ---------------------------------------------------------------- dashboard upload drivers

        .equ PASSES,     0xFF168E
        .equ TURN,       0xFF233A
        .equ MASK1,      0xFF238E
        .equ MASK2,      0xFF2392
        .equ MARKER,     0xFF88AE
        .equ MARKER_NEW, 0xFF88B4

        at 0xDB02
        rts

        at 0xE4A0
        move.w  (PASSES-RAM)(a3),d2             | race VBlank driver
        tst.w   d2
        bne.s   1f
        rts
1:      jsr     (0x119A).l
        ori.w   #0x0010,REG1
        move.w  REG1,4(a6)
        move.w  (TURN-RAM)(a3),d1
        addq.w  #1,d1
        move.w  d1,(TURN-RAM)(a3)
        lsr.w   #1,d1
        bcs.w   2f
        move.l  (MASK1-RAM)(a3),d6              | even turn: player 1
        beq.w   flush
        tst.w   (TALLY1-RAM)(a3)
        bne.w   flush
        bsr.w   list1
        bra.s   flush
2:      subq.w  #1,d2                           | odd turn: player 2
        beq.w   flush
        move.l  (MASK2).l,d6
        beq.w   flush
        tst.w   (TALLY2-RAM)(a3)
        bne.w   flush
        bsr.w   list2

| The flush: the leader's marker block, one banner tile of each player with
| the next one's request rebuilt, then the bracket closed.
.macro banner rec
        tst.b   (\rec+675-RAM)(a3)
        beq.s   9f
        lea     (\rec+686-RAM)(a3),a0
        move.l  #0x93109400,4(a6)
        move.l  (a0)+,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0)+,4(a6)
        dma_wait
        subq.b  #1,(\rec+675-RAM)(a3)
        beq.s   9f
        moveq   #32,d0                          | source 32 bytes on
        add.l   (\rec+682-RAM)(a3),d0
        move.l  d0,(\rec+682-RAM)(a3)
        lsr.l   #1,d0
        move.l  d0,d1
        swap    d1
        andi.w  #0x007F,d1
        ori.w   #0x9700,d1
        move.w  d1,-(sp)
        move.w  #0x9500,d1
        move.b  d0,d1
        swap    d1
        lsr.w   #8,d0
        ori.w   #0x9600,d0
        move.w  d0,d1
        move.l  d1,(\rec+686-RAM)(a3)
        move.w  (sp)+,(\rec+690-RAM)(a3)
        moveq   #32,d0                          | VRAM address 32 bytes on
        add.w   (\rec+680-RAM)(a3),d0
        move.w  d0,(\rec+680-RAM)(a3)
        move.w  d0,d1
        andi.w  #0x3FFF,d1
        ori.w   #0x4000,d1
        swap    d1
        lsr.w   #7,d0
        lsr.w   #7,d0
        ori.w   #0x0080,d0
        move.w  d0,d1
        move.l  d1,(\rec+692-RAM)(a3)
9:
.endm

        at 0xE502
flush:  lea     (MARKER-RAM)(a3),a0
        tst.w   (MARKER_NEW-RAM)(a3)
        beq.s   8f
        move.l  #0x93409400,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0)+,4(a6)
        move.w  #0x61C0,4(a6)
        start   0x0080
        dma_wait
        addi.w  #0x0080,(TALLY-RAM)(a3)
8:      banner  P1
        banner  P2
        andi.w  #0xFFEF,REG1
        move.w  REG1,4(a6)
        move.w  #0x0000,BUSREQ
        rts

        at 0xE66A
        jsr     (0x119A).l                      | race-start upload
        ori.w   #0x0010,REG1
        move.w  REG1,4(a6)
        moveq   #-1,d6
        bsr.w   list1
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        moveq   #-1,d6
        bsr.w   list2
1:      bra.w   flush

| ---------------------------------------------------------------- dashboard slot lists

| Slot: sent when bit D7 of D6 is set; its length, first command word and bytes.
.macro slot len, cmd, bytes
        btst    d7,d6
        beq.s   2f
        move.l  #\len,4(a6)
        move.l  (a0)+,4(a6)
        move.w  (a0)+,4(a6)
        move.w  #\cmd,4(a6)
        start   0x0080
        addi.w  #\bytes,d4
        dma_wait
        bra.s   3f
2:      adda.w  d5,a0
3:      addq.w  #1,d7
.endm

.macro list queue, mask, tally, rec, off
        lea     (\queue).l,a0
        move.w  #6,d5
        clr.w   d7
        clr.w   d4
        slot    0x93209400, 0x40A0+\off, 64
        slot    0x93209400, 0x4100+\off, 64
        slot    0x93209400, 0x4180+\off, 64
        slot    0x93149400, 0x4200+\off, 40
        slot    0x93109400, 0x4280+\off, 32
        slot    0x93109400, 0x4300+\off, 32
        slot    0x931C9400, 0x4228+\off, 56
        slot    0x931C9400, 0x42A8+\off, 56
        slot    0x931C9400, 0x4328+\off, 56
        slot    0x93109400, 0x4380+\off, 32
        slot    0x93109400, 0x43E0+\off, 32
        slot    0x93109400, 0x4440+\off, 32
        slot    0x93109400, 0x44A0+\off, 32
        slot    0x93109400, 0x4500+\off, 32
        slot    0x93109400, 0x4560+\off, 32
        slot    0x93109400, 0x45C0+\off, 32
        slot    0x93109400, 0x43C0+\off, 32
        slot    0x93109400, 0x4420+\off, 32
        slot    0x93109400, 0x4480+\off, 32
        slot    0x93109400, 0x44E0+\off, 32
        slot    0x93109400, 0x4540+\off, 32
        slot    0x93109400, 0x45A0+\off, 32
        slot    0x93C09400, 0x4620+\off, 384
        slot    0x93209400, 0x4E60+\off, 64
        slot    0x931C9400, 0x4FA8+\off, 56
        slot    0x931C9400, 0x4FE8+\off, 56
        slot    0x93109400, 0x5028+\off, 32
        slot    0x93109400, 0x5068+\off, 32
        clr.l   (\mask-RAM)(a3)
        add.w   d4,(\tally-RAM)(a3)
        st      (\rec+670-RAM)(a3)
        rts
.endm

        at 0xE696
list1:  list    0xFF874E, MASK1, TALLY1, P1, 0

        at 0xED0A
list2:  list    0xFF87F6, MASK2, TALLY2, P2, 0x1020

| ---------------------------------------------------------------- race sound-effect vectors

        at 0x070010
        rts

        at 0x07001C
        rts
