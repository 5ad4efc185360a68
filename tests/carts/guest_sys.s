| Reference listings of the system library's interrupt handlers, pad
| routines and DMA routines, each at its guest address, with its calls at the
| guest call sites (so the return addresses pushed match the translations).
| The guest bench runs them on the interpreter against the translations.
| Between the fixed sites the listing pads with NOPs where needed.
| Stand-ins: $004430 (random step), $070010 / $07001C (sound-effect ticks).

        .equ VDP_DATA, 0xC00000
        .equ VDP_CTRL, 0xC00004
        .equ BUSREQ,   0xA11100
        .equ PAD1,     0xA10003
        .equ PAD2,     0xA10005
        .equ CTRL1,    0xA10009
        .equ CTRL2,    0xA1000B
        .equ RAMBASE,  0xFF8408
        .equ DMA_SCRATCH, 0xFF0000
        .equ DMA_QUEUE,   0xFF0002
        .equ DMA_RING,    0xFF0006
        .equ REG1_SHADOW, 0xFF0108
        .equ REG15_SHADOW, 0xFF0124
        .equ VBLANK,   0xFF01C6
        .equ PAD1_BYTE, 0xFF1BA9
        .equ PAD2_BYTE, 0xFF2001
        .equ TWO_PLAYER, 0xFF189E
        .equ STUB_LOG, 0xFF0F00

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST SYSTEM LIBRARY TEST CARTRIDGE"

| at ADDR: the next instruction stands at ADDR. Moving backwards is an
| assembler error; a gap is filled with $FF bytes (a line-F trap if run), so
| a listing that does not reach its site exactly fails its tests.
.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- DMA

        .org 0x10EC
dma_vram:
        move    sr,-(sp)
        move    #0x2700,sr
        bsr.w   busreq
        jmp     (dma_vram_body).l
        .section .text.far_vram,"ax"
dma_vram_body:
        ori.w   #0x0010,REG1_SHADOW
        move.w  REG1_SHADOW,4(a6)
        move.w  #0x8F02,4(a6)
        move.w  d0,d2
        andi.w  #0x00FF,d2
        ori.w   #0x9300,d2
        move.w  d2,4(a6)
        move.w  d0,d2
        lsr.w   #8,d2
        ori.w   #0x9400,d2
        move.w  d2,4(a6)
        move.l  a0,d2
        lsr.l   #1,d2
        move.w  d2,d0
        andi.w  #0x00FF,d0
        ori.w   #0x9500,d0
        move.w  d0,4(a6)
        move.w  d2,d0
        lsr.w   #8,d0
        ori.w   #0x9600,d0
        move.w  d0,4(a6)
        swap    d2
        andi.w  #0x007F,d2
        ori.w   #0x9700,d2
        move.w  d2,4(a6)
        move.w  d1,d0
        andi.w  #0x3FFF,d0
        ori.w   #0x4000,d0
        move.w  d0,4(a6)
        move.w  d1,d0
        rol.w   #2,d0
        andi.w  #0x0003,d0
        ori.w   #0x0080,d0
        move.w  d0,DMA_SCRATCH
        move.w  DMA_SCRATCH,4(a6)
1:      move.w  4(a6),d0
        btst    #1,d0
        bne.s   1b
        andi.w  #0xFFEF,REG1_SHADOW
        move.w  REG1_SHADOW,4(a6)
        move.w  #0,BUSREQ
        moveq   #0,d0
        move    (sp)+,sr
        rts
        .text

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

        at 0x11CC
dma_fill:
        move    sr,-(sp)
        move    #0x2700,sr
        bsr.w   busreq
        jmp     (dma_fill_body).l
        .section .text.far_fill,"ax"
dma_fill_body:
        ori.w   #0x0010,REG1_SHADOW
        move.w  REG1_SHADOW,4(a6)
        move.w  #0x8F01,4(a6)
        move.w  d0,d3
        andi.w  #0x00FF,d3
        ori.w   #0x9300,d3
        move.w  d3,4(a6)
        move.w  d0,d3
        lsr.w   #8,d3
        ori.w   #0x9400,d3
        move.w  d3,4(a6)
        move.w  #0x9780,4(a6)
        move.w  d1,d0
        andi.w  #0x3FFF,d0
        ori.w   #0x4000,d0
        move.w  d0,4(a6)
        move.w  d1,d0
        rol.w   #2,d0
        andi.w  #0x0003,d0
        ori.w   #0x0080,d0
        move.w  d0,DMA_SCRATCH
        move.w  DMA_SCRATCH,4(a6)
        andi.w  #0x00FF,d2
        move.w  d2,d0
        lsl.w   #8,d0
        or.w    d2,d0
        move.w  d0,DMA_SCRATCH
        move.w  DMA_SCRATCH,(a6)
1:      move.w  4(a6),d0
        btst    #1,d0
        bne.s   1b
        andi.w  #0xFFEF,REG1_SHADOW
        move.w  REG1_SHADOW,4(a6)
        move.w  #0,BUSREQ
        move.w  #0x8F02,4(a6)
        clr.w   d0
        move    (sp)+,sr
        rts
        .text

        at 0x1272
dma_append:
        jmp     (dma_append_body).l
        .section .text.far_append,"ax"
dma_append_body:
        lea     DMA_RING,a1
        move.l  DMA_QUEUE,d3
        move.w  d3,d4
        swap    d3
        lsl.w   #4,d3
        add.w   d3,d4
        andi.w  #0x00FF,d4
        adda.w  d4,a1
        move.l  #0x93009400,d3
        move.w  d0,d4
        lsr.w   #8,d4
        move.b  d4,d3
        swap    d3
        move.b  d0,d3
        swap    d3
        move.l  d3,(a1)+
        move.l  a0,d0
        lsr.l   #1,d0
        move.l  #0x95009600,d3
        move.w  d0,d4
        lsr.w   #8,d4
        move.b  d4,d3
        swap    d3
        move.b  d0,d3
        swap    d3
        move.l  d3,(a1)+
        swap    d0
        andi.w  #0x007F,d0
        ori.w   #0x9700,d0
        move.w  d0,(a1)+
        andi.l  #0x0000FFFF,d1
        move.l  d1,d0
        andi.w  #0x3FFF,d1
        andi.w  #0xC000,d0
        lsl.l   #2,d0
        or.l    d0,d1
        or.l    d2,d1
        swap    d1
        move.l  d1,(a1)
        addq.w  #1,DMA_QUEUE
        rts
        .text

        at 0x12E8
dma_reset:
        clr.l   DMA_QUEUE
        rts

        .include "dma_flush_12f0.inc"

| ---------------------------------------------------------------- pads

        .include "pad_setup_1b60.inc"

.macro pad_read port
        move    sr,-(sp)
        ori     #0x0700,sr
        move.w  d1,-(sp)
        moveq   #0,d0
        move.w  #0x0100,BUSREQ
        move.b  #0x00,\port
        nop
        nop
        nop
        nop
        move.b  \port,d0
        move.b  #0x40,\port
        nop
        nop
        nop
        nop
        move.b  \port,d1
        move.w  #0,BUSREQ
        lsl.b   #2,d0
        andi.b  #0xC0,d0
        andi.b  #0x3F,d1
        or.b    d1,d0
        not.b   d0
        move.b  d0,d1
        not.b   d1
        andi.b  #0x0A,d1
        lsr.b   #1,d1
        and.b   d0,d1
        andi.b  #0xFA,d0
        or.b    d1,d0
        move.w  (sp)+,d1
        move    (sp)+,sr
        rts
.endm

        at 0x1BAA
pad1_read:
        pad_read PAD1
        at 0x1C16
pad2_read:
        pad_read PAD2

| ---------------------------------------------------------------- stand-ins

        at 0x4430
random_standin:
        addq.w  #1,STUB_LOG
        rts

| ---------------------------------------------------------------- race light path

        at 0x466C
        rte

        at 0x49CC
light_path:
        movem.l a3-a4,-(sp)
        lea     RAMBASE,a3
        movea.l 0xFF231E,a5
        tst.w   TWO_PLAYER
        beq.s   1f
        tst.b   0xFF2426
        bne.s   1f
        tst.b   0xFF2330
        beq.s   2f
        movea.l 0xFF232C,a5
2:      movea.l 0xFF231E,a4
        tst.b   0xFF2331
        beq.s   3f
        movea.l 0xFF232C,a4
3:      adda.l  0xFF2324,a4
        move.l  a4,0xFF01E6
1:      move.w  #0x8A00,4(a6)
        move.l  #0x80148164,4(a6)
        move.l  #0x40000010,4(a6)
        movem.l (sp)+,a3-a4
        rte

| ---------------------------------------------------------------- front-end handlers

| The common head: save, mask, A3, then pads at the given sites.
.macro save15
        movem.l d0-d7/a0-a6,-(sp)
.endm
.macro save13
        movem.l d0-d7/a0-a4,-(sp)
.endm
.macro head
        move    #0x2700,sr
        lea     RAMBASE,a3
.endm
.macro pads s1, s2
        at \s1
        jsr     (pad1_read).l
        move.b  d0,-0x685F(a3)
        at \s2
        jsr     (pad2_read).l
        move.b  d0,-0x6407(a3)
.endm
.macro count_and_wait
        addq.w  #1,VBLANK
        move.w  #0x03C0,d7
1:      dbf     d7,1b
.endm
.macro count_and_wait_long
        addi.w  #1,VBLANK
        move.l  #0x03C0,d7
1:      dbf     d7,1b
.endm
.macro vsram0_from src
        move.l  #0x40000010,4(a6)
        move.w  \src,(a6)
.endm

        at 0x1E722
vint_default:
        save15
        head
        pads 0x1E730, 0x1E73A
        at 0x1E744
        jsr     (random_standin).l
        count_and_wait
        at 0x1E758
        jsr     (dma_flush).l
        movem.l (sp)+,d0-d7/a0-a6
        at 0x1E762
        rte

        at 0x1EA18
vint_sound:
        save15
        head
        pads 0x1EA26, 0x1EA30
        at 0x1EA3A
        jsr     (random_standin).l
        count_and_wait
        at 0x1EA4E
        jsr     (dma_flush).l
        lea     0xFF2554,a4
        cmpi.w  #0,26(a4)
        beq.w   1f
        lea     0xFF8622,a4
        at 0x1EA6A
        jsr     (0x070010).l
        lea     0xFF862E,a4
        at 0x1EA76
        jsr     (0x07001C).l
1:      movem.l (sp)+,d0-d7/a0-a6
        at 0x1EA80
        rte

        at 0x1FCF0
vint_prerace3:
        save13
        head
        lea     -0x5DC4(a3),a5
        pads 0x1FD02, 0x1FD0C
        count_and_wait_long
        at 0x1FD28
        jsr     (dma_flush).l
        move.l  #0x40000010,4(a6)
        movem.l (sp)+,d0-d7/a0-a4
        rte

        at 0x1FD3C
hint_vscroll_a:
        move.w  (a5)+,(a6)
        move.l  #0x40000010,4(a6)
        rte

        at 0x20A16
vint_picture:
        save15
        move    #0x2700,sr
        jmp     (vint_picture_body).l
        .section .text.far_picture,"ax"
vint_picture_body:
        vsram0_from 0xFF9F3C
        lea     0xFF9F3C,a4
        lea     RAMBASE,a3
        jmp     (0x20A34).l
        .text
        pads 0x20A34, 0x20A3E
        count_and_wait
        at 0x20A56
        jsr     (dma_flush).l
        movem.l (sp)+,d0-d7/a0-a6
        rte

        at 0x213D8
vint_split:
        save13
        head
        jmp     (vint_split_body).l
        .section .text.far_split,"ax"
vint_split_body:
        lea     0xFF2554,a4
        lea     0xFF2556,a1
        tst.w   TWO_PLAYER
        bne.s   2f
        move.w  #0x0100,d0
        cmpi.w  #1,(a1)
        bne.s   1f
        moveq   #0,d0
1:      vsram0_from d0
        bra.s   9f
2:      move.w  (a1),d1
        lea     112(a4),a2
        move.w  (a2),d2
        cmpi.w  #1,d1
        bne.s   4f
        cmpi.w  #1,d2
        bne.s   3f
        lea     0x2C4C(a4),a5
        bra.s   8f
3:      lea     0x284C(a4),a5
        bra.s   8f
4:      cmpi.w  #1,d2
        bne.s   5f
        lea     0x2A4C(a4),a5
        bra.s   8f
5:      lea     0x264C(a4),a5
8:      move.l  #0x40000010,4(a6)
9:      jmp     (0x21440).l
        .text
        pads 0x21440, 0x2144A
        count_and_wait_long
        at 0x21466
        jsr     (dma_flush).l
        movem.l (sp)+,d0-d7/a0-a4
        rte

        at 0x21472
hint_vscroll:
        move.w  (a5)+,(a6)
        move.l  #0x40000010,4(a6)
        rte

        at 0x22372
vint_scroll1:
        save15
        head
        pads 0x22380, 0x2238A
        at 0x22394
        jsr     (random_standin).l
        lea     -0x5EB4(a3),a4
        move.l  #0x6C000002,4(a6)
        move.w  2(a4),(a6)
        vsram0_from 4(a4)
        count_and_wait
        at 0x223C4
        jsr     (dma_flush).l
        movem.l (sp)+,d0-d7/a0-a6
        at 0x223CE
        rte

        at 0x226B8
vint_scroll2:
        save15
        head
        pads 0x226C6, 0x226D0
        at 0x226DA
        jsr     (random_standin).l
        lea     -0x5EB4(a3),a4
        move.l  #0x6C000002,4(a6)
        move.w  14(a4),(a6)
        vsram0_from 16(a4)
        count_and_wait
        at 0x2270A
        jsr     (dma_flush).l
        movem.l (sp)+,d0-d7/a0-a6
        at 0x22714
        rte

        at 0x22C0E
vint_wave:
        save13
        move    #0x2700,sr
        lea     0xFF9F3C,a4
        lea     RAMBASE,a3
        pads 0x22C22, 0x22C2C
        at 0x22C36
        jsr     (random_standin).l
        move.w  (a4),d0
        vsram0_from d0
        andi.w  #0x01FF,d0
        add.w   d0,d0
        lea     6(a4,d0.w),a5
        move.w  #0x8A00,4(a6)
        move.w  #0x8F02,4(a6)
        move.w  #0x8F02,REG15_SHADOW
        count_and_wait
        at 0x22C74
        jsr     (dma_flush).l
        move.w  #0x8F04,4(a6)
        move.w  #0x8F04,REG15_SHADOW
        move.l  #0x6C000002,4(a6)
        move.w  (a5)+,(a6)
        movem.l (sp)+,d0-d7/a0-a4
        rte

        at 0x22C98
hint_ring:
        move.w  (a5)+,(a6)
        movem.l d0/a0-a1,-(sp)
        lea     0xFF9F3C,a0
        lea     6(a0),a1
        move.l  a5,d0
        sub.l   a1,d0
        cmpi.l  #0x400,d0
        blt.s   1f
        movea.l a1,a5
1:      movem.l (sp)+,d0/a0-a1
        rte

        at 0x23C04
vint_password:
        save13
        head
        lea     -0x5E98(a3),a4
        movea.l 4(a4),a5
        pads 0x23C1A, 0x23C24
        count_and_wait_long
        at 0x23C40
        jsr     (dma_flush).l
        move.l  #0x40000010,4(a6)
        movem.l (sp)+,d0-d7/a0-a4
        rte

        at 0x23C54
hint_vscroll_b:
        move.w  (a5)+,(a6)
        move.l  #0x40000010,4(a6)
        rte

| ---------------------------------------------------------------- sound-effect tick stand-ins

| Each appends a tag word and A4 to a log: the word at STUB_LOG+2 counts
| entries, entry n at STUB_LOG+4+8n holds the tag and A4 (D6, D7 and A0
| changed: the handler saved them).
        .org 0x70010
        move.w  #0x0010,d7
        jmp     (tick_log).l
        .org 0x7001C
        move.w  #0x001C,d7
        jmp     (tick_log).l
        .section .text.far_ticks,"ax"
tick_log:
        move.w  STUB_LOG+2,d6
        lsl.w   #3,d6
        lea     STUB_LOG+4,a0
        move.w  d7,0(a0,d6.w)
        move.l  a4,2(a0,d6.w)
        addq.w  #1,STUB_LOG+2
        rts
        .text
