| Reference listings of the per-player view passes and the view key streams:
| the player-1 pass ($00977C) and its twin for player 2 ($009FB6), the strip,
| car and player streams ($00A312, $00A334, $00A38A), the relative position
| and the player pairs ($00A3C0, $00A3EA) and the computer-car actor starts
| ($00A4E8, $00A516), each at its guest address with its calls at their
| sites. Around them stand-ins for every other routine they call; they log
| their calls and follow a script in work RAM (below), so that one fixture
| gives the same log translated and interpreted.
|
| Log: LOG_PTR (long) points at the next free 10-byte entry {id word, four
| words}; 0 logs nothing. Script words read by the stand-ins:
|   SCR_LINE_RESET  non-zero: the first per-line steps write $8000 to $FF23EC
|   SCR_MASK        copied to mask_band_y by the deferred actor step
|   SCR_DRAWN       (byte) copied to actor_drawn by the deferred actor step
|   SCR_KEYS        two words copied to $FF23EC/$FF23EE by the road-object pass
|   SCR_RESULT      four words: D0 of the builders $009ED2, $009C12,
|                   $009CF0, $009DEA (the default builder's is not used)

        .equ RAM,        0xFF8408
        .equ P1,         0xFF18CA
        .equ P2,         0xFF1D22
        .equ TWO_PLAYER, 0xFF189E
        .equ VIEW_HEIGHT,0xFF17BC
        .equ SEG_COUNT,  0xFF16B4
        .equ SEG_WRAP,   0xFF2F4A
        .equ SEG_TABLE,  0xFF6422
        .equ CAR_VIEW,   0xFF0478
        .equ CAR_COUNT,  0xFF217E
        .equ STRIP_TOP,  0xFF0458
        .equ LOG_PTR,    0xFFEFFC
        .equ SCR_LINE_RESET, 0xFFEFE0
        .equ SCR_MASK,   0xFFEFE2
        .equ SCR_DRAWN,  0xFFEFE4
        .equ SCR_KEYS,   0xFFEFE6
        .equ SCR_RESULT, 0xFFEFEA

        .include "cart.inc"

        .text
cart_start:
        cart_vectors reset, reset
        cart_header "GUEST RACE VIEW TEST CARTRIDGE"

.macro at addr
        .org \addr, 0xFF
.endm

        .org 0x200
reset:  bra.s   reset

| ---------------------------------------------------------------- stand-ins

| One log entry: the id and four words (A6 is the log pointer, kept).
.macro logged id, w1, w2, w3, w4
        move.l  a6,-(a7)
        movea.l LOG_PTR,a6
        cmpa.w  #0,a6
        beq.s   9f
        move.w  #\id,(a6)+
        move.w  \w1,(a6)+
        move.w  \w2,(a6)+
        move.w  \w3,(a6)+
        move.w  \w4,(a6)+
        move.l  a6,LOG_PTR
9:      movea.l (a7)+,a6
.endm
| An item step may change any register but A3 and A7.
.macro trash
        movem.l (trash_values).l,d0-d7/a0-a2/a4
.endm
| A per-line view step keeps the low words of D0-D2 and A0-A2.
.macro line_step id, reset
        logged  \id, d0, d1, d2, 0xFF23EC
        .if \reset
        tst.w   SCR_LINE_RESET
        beq.s   8f
        move.w  #0x8000,0xFF23EC
8:
        .endif
        swap    d0
        move.w  #0xAAAA,d0
        swap    d0
        swap    d1
        move.w  #0xBBBB,d1
        swap    d1
        swap    d2
        move.w  #0xCCCC,d2
        swap    d2
        moveq   #-1,d3
        moveq   #-1,d7
        rts
.endm
| An own-car builder: logs D0, D7, D6 and the slot's first word, marks the
| slot with its id and returns the script's D0 (\k: its script word).
.macro builder id, k
        logged  \id, d0, d7, d6, (a0)
        move.w  #\id,(a0)
        .if \k >= 0
        move.w  SCR_RESULT+2*\k,d0
        .endif
        rts
.endm

| The stand-ins' entries jump to their bodies (placed apart at $030000).
.macro entry addr, body
        at \addr
        jmp     (\body).l
.endm
        entry   0x009612, s_9612

| ---------------------------------------------------------------- per-player view pass

| view_pass P: P = 1 (func_00977C, PlayerRecord 1) or 2 (func_009FB6).
.macro view_pass P
        .if \P == 1
        .equ PR, P1
        .equ S, 0
        .else
        .equ PR, P2
        .equ S, 0x83A
        .endif
| 1. pass set-up
        move.w  #0xFFFF,(0xFF2322-RAM)(a3)
        move.w  #0,(0xFF23E2-RAM)(a3)
        move.w  #0x0130,(0xFF23E0-RAM)(a3)
        move.w  #0,(0xFF23E2-RAM)(a3)
        move.w  (VIEW_HEIGHT-RAM)(a3),d0
        lsl.w   #3,d0
        move.w  d0,(0xFF23E4-RAM)(a3)
        clr.b   (0xFF22E8-RAM)(a3)
        tst.b   (0xFF2418-RAM)(a3)
        bne.s   1f
        move.w  #3,(PR+722-RAM)(a3)
1:      clr.w   (PR+248-RAM)(a3)
        clr.w   (0xFF244E-RAM)(a3)
        .if \P == 1
        move.w  #0x88,(0xFF2452-RAM)(a3)
        .else
        move.w  #0xEF,(0xFF2452-RAM)(a3)
        .endif
        move.w  (VIEW_HEIGHT-RAM)(a3),(0xFF1836-RAM)(a3)
        clr.w   (0xFF17E4-RAM)(a3)
        move.l  (PR+124-RAM)(a3),(0xFF1884-RAM)(a3)
        move.l  (PR+124-RAM)(a3),(0xFF1880-RAM)(a3)
| 2. car-stream preset
        move.l  (CAR_VIEW-RAM)(a3),d1
        move.l  d1,(0xFF1884-RAM)(a3)
        sub.l   (PR+124-RAM)(a3),d1
        move.w  d1,d2
        swap    d1
        move.w  (SEG_COUNT-RAM)(a3),d3
2:      add.w   d3,d1
        bmi.s   2b
        moveq   #0,d0
        lea     (SEG_WRAP).l,a0
        move.b  (a0,d1.w),d0
        swap    d0
        move.w  d2,d0
        move.l  d0,(0xFF1888-RAM)(a3)
| 3. strip list
        .if \P == 1
        lea     (0xFF0654).l,a4
        .else
        lea     (0xFF0C54).l,a4
        .endif
        move.w  (PR+156-RAM)(a3),d7
        lea     (STRIP_TOP).l,a0
        move.w  (PR+126-RAM)(a3),d0
        move.w  (PR+124-RAM)(a3),d1
        lea     (SEG_WRAP).l,a1
        move.b  (a1,d1.w),d1
        andi.w  #0x00FF,d1
        lsl.w   #4,d1
        lea     (SEG_TABLE+136).l,a1
        adda.w  d1,a1
        moveq   #9,d6
        moveq   #10,d3
        move.w  #0x8000,(0xFF23EC-RAM)(a3)
        move.w  #0x8000,(0xFF23EE-RAM)(a3)
        btst    #2,(0xFF23BE-RAM)(a3)
        beq.s   3f
        bsr.w   0x009612
        bra.s   4f
3:      clr.w   -(a0)
        move.w  -(a1),-(a0)
        move.l  -(a1),-(a0)
        suba.w  d3,a1
        dbf     d6,3b
| 4. strip-stream preset
4:      move.l  (PR+124-RAM)(a3),d0
        move.l  d0,d1
        clr.w   d1
        addi.l  #0x00090000,d1
        sub.l   d0,d1
        lsl.l   #4,d1
        move.w  d1,(0xFF187E-RAM)(a3)
        swap    d1
        move.w  d1,d2
        andi.w  #3,d2
        ori.w   #0x7C,d2
        move.w  d2,(0xFF1808-RAM)(a3)
        sub.w   d2,d1
        lsr.w   #1,d1
        lea     (STRIP_TOP).l,a2
        suba.w  d1,a2
        move.l  a2,(0xFF218E-RAM)(a3)
        subi.l  #64,(0xFF218E-RAM)(a3)
| 5. stream starts
        move.w  (CAR_COUNT-RAM)(a3),d0
        addq.w  #1,d0
        move.w  d0,(0xFF1812-RAM)(a3)
        move.w  #2,(0xFF1814-RAM)(a3)
        lea     (CAR_VIEW-RAM)(a3),a0
        bsr.w   0x00A312
        bsr.w   0x00A334
        movea.l (PR+124-RAM)(a3),a1
        bsr.w   0x00A3EA
        lea     (0xFF17C6-RAM)(a3),a1
        bsr.w   0x00A38A
        move.w  #0xFFE0,(0xFF17BE-RAM)(a3)
| 6. merge loop
5:      move.w  (0xFF1808-RAM)(a3),d0
        move.w  (0xFF180A-RAM)(a3),d1
        move.w  (0xFF180E-RAM)(a3),d2
        move.w  d0,d3
        and.w   d1,d3
        and.w   d2,d3
        addq.w  #1,d3
        beq.w   9f
        move.w  d1,d3
        sub.w   d0,d3
        bmi.s   6f
        move.w  d1,d3
        sub.w   d2,d3
        bmi.s   8f
        bra.s   7f
6:      cmp.w   d2,d0
        bmi.s   8f
| strip item
        cmp.w   (0xFF23EC-RAM)(a3),d0
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C2E2
        .else
        bsr.w   0x00C2C2
        .endif
1:      cmp.w   (0xFF23EE-RAM)(a3),d0
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C380
        .else
        bsr.w   0x00C366
        .endif
1:      movem.l a0-a2,-(a7)
        .if \P == 1
        bsr.w   0x00A43C
        .else
        bsr.w   0x00A492
        .endif
        movem.l (a7)+,a0-a2
        bsr.w   0x00A312
        bra.s   5b
| car item
7:      cmp.w   (0xFF23EC-RAM)(a3),d1
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C2E2
        .else
        bsr.w   0x00C2C2
        .endif
1:      cmp.w   (0xFF23EE-RAM)(a3),d1
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C380
        .else
        bsr.w   0x00C366
        .endif
1:      movem.l a0-a2,-(a7)
        .if \P == 1
        bsr.w   0x00A4E8
        .else
        bsr.w   0x00A516
        .endif
        movem.l (a7)+,a0-a2
        bsr.w   0x00A334
        bra.s   5b
| player item
8:      cmp.w   (0xFF23EC-RAM)(a3),d2
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C2E2
        .else
        bsr.w   0x00C2C2
        .endif
1:      cmp.w   (0xFF23EE-RAM)(a3),d2
        bgt.s   1f
        .if \P == 1
        bsr.w   0x00C380
        .else
        bsr.w   0x00C366
        .endif
1:      movem.l a0-a2,-(a7)
        .if \P == 1
        bsr.w   0x00A544
        .else
        bsr.w   0x00A670
        .endif
        movem.l (a7)+,a0-a2
        bsr.w   0x00A38A
        bra.w   5b
| 7. after the merge
9:
        bsr.w   0x00C3E2
        tst.w   (0xFF2322-RAM)(a3)
        bmi.s   1f
        bsr.w   0x00B7C0
1:
        .if \P == 1
        move.w  (0xFF244E-RAM)(a3),(0xFF230C-RAM)(a3)
| 8. own-car sprite selection
        tst.w   (0xFF1878-RAM)(a3)
        .else
        cmpi.w  #1,(0xFF1878-RAM)(a3)
        .equ S, 0x836
        .endif
        bne.w   9f
        tst.w   (PR+26-RAM)(a3)
        bne.w   9f
        move.w  (PR+730-RAM)(a3),d0
        or.w    (PR+728-RAM)(a3),d0
        bne.w   9f
| candidate 1
        lea     (SLOT-RAM)(a3),a0
        clr.w   (a0)
        tst.b   (PR+742-RAM)(a3)
        beq.s   2f
        tst.w   (0xFF17DA-RAM)(a3)
        beq.s   1f
        moveq   #2,d0
        bra.s   3f
1:      move.w  (0xFF22FE-RAM)(a3),d0
3:      cmpi.w  #5,d0
        bcc.w   9f
        move.w  #ATTR,d7
        lea     (PR-RAM)(a3),a4
        bsr.w   0x009ED2
        tst.w   d0
        bne.w   9f
        bra.w   6f
| candidate 2
2:      lea     (SLOT-RAM)(a3),a0
        clr.w   (a0)
        tst.b   (PR+163-RAM)(a3)
        beq.s   3f
        tst.w   (0xFF17DA-RAM)(a3)
        bne.s   3f
        move.w  (0xFF22FE-RAM)(a3),d0
        cmpi.w  #5,d0
        bcc.w   9f
        move.w  #ATTR,d7
        lea     (PR-RAM)(a3),a4
        bsr.w   0x009C12
        tst.w   d0
        bne.w   9f
        bra.w   6f
| candidate 3
3:      lea     (SLOT-RAM)(a3),a0
        clr.w   (a0)
        move.w  (PR+748-RAM)(a3),d0
        andi.w  #0x00FF,d0
        or.w    (PR+190-RAM)(a3),d0
        beq.s   4f
        tst.w   (0xFF17DA-RAM)(a3)
        bne.s   4f
        move.w  (0xFF22FE-RAM)(a3),d0
        cmpi.w  #5,d0
        bcc.w   9f
        move.w  #ATTR,d7
        lea     (PR-RAM)(a3),a4
        bsr.w   0x009CF0
        tst.w   d0
        bne.w   9f
| candidate 4
4:      lea     (SLOT-RAM)(a3),a0
        clr.w   (a0)
        tst.w   (PR+750-RAM)(a3)
        beq.s   6f
        tst.w   (0xFF17DA-RAM)(a3)
        bne.s   6f
        move.w  (0xFF22FE-RAM)(a3),d0
        cmpi.w  #5,d0
        bcc.w   9f
        move.w  #ATTR,d7
        lea     (PR-RAM)(a3),a4
        bsr.w   0x009DEA
        tst.w   d0
        bne.w   9f
| default
6:      lea     (SLOT-RAM)(a3),a0
        clr.w   (a0)
        tst.w   (0xFF17DA-RAM)(a3)
        beq.s   1f
        moveq   #2,d0
        bra.s   3f
1:      move.w  (0xFF22FE-RAM)(a3),d0
3:      cmpi.w  #5,d0
        bcc.w   9f
        .if \P == 1
        moveq   #4,d7
        tst.w   (TWO_PLAYER-RAM)(a3)
        beq.s   1f
        moveq   #3,d7
1:
        .else
        moveq   #3,d7
        .equ S, 0x82E
        .endif
        tst.w   (PR+14-RAM)(a3)
        bne.s   1f
        moveq   #0,d6
        bra.s   2f
1:      move.w  (PR+118-RAM)(a3),d6
2:      rol.w   d7,d6
        andi.w  #3,d6
        move.w  #ATTR,d7
        lea     (PR-RAM)(a3),a4
        bsr.w   0x009AF2
| 9. fixed sprite entries
9:
        .if \P == 1
        tst.b   (0xFF22E8-RAM)(a3)
        beq.s   1f
        .endif
        movea.l (0xFF2316-RAM)(a3),a2
        move.w  (0xFF22D8-RAM)(a3),d0
        lsl.w   #3,d0
        adda.w  d0,a2
        clr.w   -(a2)
        move.w  #0x0100,-(a2)
        move.w  #0x0300,-(a2)
        move.w  #FIXED_Y,-(a2)
        move.w  #0x0001,-(a2)
        move.w  #0x0105,-(a2)
        move.w  #0x0300,-(a2)
        move.w  #FIXED_Y,-(a2)
        subq.w  #2,(0xFF22D8-RAM)(a3)
1:      rts
.endm

        .equ SLOT, 0xFF23A6
        .equ ATTR, 0x818F
        .equ FIXED_Y, 0x0068
        at 0x00977C
        view_pass 1
        entry   0x009AF2, s_9AF2
        entry   0x009C12, s_9C12
        entry   0x009CF0, s_9CF0
        entry   0x009DEA, s_9DEA
        entry   0x009ED2, s_9ED2
        .equ SLOT, 0xFF23AC
        .equ ATTR, 0x8197
        .equ FIXED_Y, 0x00CF
        at 0x009FB6
        view_pass 2

| ---------------------------------------------------------------- view key streams

| strip-word stream
        at 0x00A312
1:      subq.w  #4,(0xFF1808-RAM)(a3)
        bmi.s   2f
        move.w  -(a2),d0
        move.w  d0,(0xFF1800-RAM)(a3)
        andi.w  #0xFF00,d0
        beq.s   1b
        cmpi.w  #0xFF00,d0
        beq.s   1b
        rts
2:      move.w  #0xFFFF,(0xFF1808-RAM)(a3)
        rts

| computer-car stream
1:      subq.w  #1,(0xFF1812-RAM)(a3)
        bmi.s   3f
        move.l  (a0)+,d0
        move.w  (a0)+,(0xFF1804-RAM)(a3)
        move.w  (a0)+,(0xFF17C4-RAM)(a3)
        sub.l   (0xFF1884-RAM)(a3),d0
        add.l   d0,(0xFF1884-RAM)(a3)
        add.l   (0xFF1888-RAM)(a3),d0
        bpl.s   2f
        move.w  (SEG_COUNT-RAM)(a3),d1
        swap    d1
        clr.w   d1
        add.l   d1,d0
2:      move.l  d0,(0xFF1888-RAM)(a3)
        cmpi.l  #0x00080000,d0
        bcc.s   2f
        lsl.l   #4,d0
        move.w  d0,(0xFF180C-RAM)(a3)
        swap    d0
        move.w  d0,(0xFF180A-RAM)(a3)
        move.w  #1,(0xFF17E4-RAM)(a3)
        rts
2:      tst.w   (0xFF17E4-RAM)(a3)
        beq.s   1b
3:      move.w  #0xFFFF,(0xFF180A-RAM)(a3)
        rts

| player-car stream
1:      subq.w  #1,(0xFF1814-RAM)(a3)
        bmi.s   2f
        move.l  (a1)+,d0
        move.w  (a1)+,(0xFF1806-RAM)(a3)
        move.w  (a1)+,(0xFF17C2-RAM)(a3)
        cmpi.l  #0xFFFFFFFF,d0
        beq.s   1b
        cmpi.l  #0x00080000,d0
        bcc.s   1b
        lsl.l   #4,d0
        move.w  d0,(0xFF1810-RAM)(a3)
        swap    d0
        move.w  d0,(0xFF180E-RAM)(a3)
        rts
2:      move.w  #0xFFFF,(0xFF180E-RAM)(a3)
        rts

| relative position of D0 from A1
        move.l  d0,d1
        swap    d1
        tst.w   d1
        bne.s   1f
        moveq   #-1,d0
        rts
1:      sub.l   a1,d0
        swap    d0
        tst.w   d0
        bpl.s   3f
2:      add.w   (SEG_COUNT-RAM)(a3),d0
        bmi.s   2b
        bra.s   4f
3:      sub.w   (SEG_COUNT-RAM)(a3),d0
        bpl.s   3b
        add.w   (SEG_COUNT-RAM)(a3),d0
4:      swap    d0
        rts

| player pairs
        move.l  (P2+116-RAM)(a3),d0
        bsr.s   0x00A3C0
        move.l  d0,d2
        move.l  (P1+116-RAM)(a3),d0
        bsr.s   0x00A3C0
        move.l  (P1+120-RAM)(a3),d1
        move.l  (P2+120-RAM)(a3),d3
        cmp.l   d0,d2
        bcs.s   1f
        exg     d0,d2
        exg     d1,d3
1:      lea     (0xFF17C6-RAM)(a3),a1
        movem.l d0-d3,(a1)
        rts

        entry   0x00A43C, s_A43C
        entry   0x00A492, s_A492

| computer-car actor starts
.macro car_actor request
        move.w  (0xFF180A-RAM)(a3),d0
        move.w  d0,(0xFF1892-RAM)(a3)
        move.w  (0xFF180C-RAM)(a3),d2
        move.w  (0xFF1804-RAM)(a3),d1
        movea.l (0xFF2226-RAM)(a3),a0
        move.w  d0,d6
        add.w   d6,d6
        move.w  (a0,d6.w),d7
        bmi.s   1f
        move.w  (0xFF17C4-RAM)(a3),(0xFF1878-RAM)(a3)
        clr.w   (0xFF17DA-RAM)(a3)
        bsr.w   \request
1:      rts
.endm
        at 0x00A4E8
        car_actor 0x00AFC2
        car_actor 0x00B008

        entry   0x00A544, s_A544
        entry   0x00A670, s_A670
        entry   0x00AFC2, s_AFC2
        entry   0x00B008, s_B008
        entry   0x00B7C0, s_B7C0
        entry   0x00C2C2, s_C2C2
        entry   0x00C2E2, s_C2E2
        entry   0x00C366, s_C366
        entry   0x00C380, s_C380
        entry   0x00C3E2, s_C3E2

        at 0x030000
| The road-object pass: logs A0, A1, D7 (low words) and D1, takes the two
| per-line keys from the script.
s_9612: move.l  a0,d4
        move.l  a1,d5
        logged  0x9612, d4, d5, d7, d1
        move.w  SCR_KEYS,0xFF23EC
        move.w  SCR_KEYS+2,0xFF23EE
        rts
s_9AF2: builder 0x9AF2, -1
s_9C12: builder 0x9C12, 1
s_9CF0: builder 0x9CF0, 2
s_9DEA: builder 0x9DEA, 3
s_9ED2: builder 0x9ED2, 0
| Strip item steps: log key, word, fraction.
s_A43C: logged  0xA43C, 0xFF1808, 0xFF1800, 0xFF187E, d0
        trash
        rts
s_A492: logged  0xA492, 0xFF1808, 0xFF1800, 0xFF187E, d0
        trash
        rts
| Player item steps: log key, select, lateral, fraction.
s_A544: logged  0xA544, 0xFF180E, 0xFF17C2, 0xFF1806, 0xFF1810
        trash
        rts
s_A670: logged  0xA670, 0xFF180E, 0xFF17C2, 0xFF1806, 0xFF1810
        trash
        rts
| Computer-car actor requests: log D0, D1, D2, D7, then (id + 1) D6, the
| two words set before the call and A0.
s_AFC2: logged  0xAFC2, d0, d1, d2, d7
        logged  0xAFC3, d6, 0xFF1878, 0xFF17DA, a0
        trash
        rts
s_B008: logged  0xB008, d0, d1, d2, d7
        logged  0xB009, d6, 0xFF1878, 0xFF17DA, a0
        trash
        rts
| The actor sprite step.
s_B7C0: logged  0xB7C0, 0xFF2322, 0xFF244E, d0, d1
        trash
        rts
s_C2C2: line_step 0xC2C2, 1
s_C2E2: line_step 0xC2E2, 1
s_C366: line_step 0xC366, 0
s_C380: line_step 0xC380, 0
| The deferred actor step: mask_band_y and actor_drawn from the script.
s_C3E2: logged  0xC3E2, 0xFF2322, 0xFF244E, 0xFF22E8, d0
        move.w  SCR_MASK,0xFF2322
        move.b  SCR_DRAWN,0xFF22E8
        trash
        rts
trash_values:
        .long   -1, -1, -1, -1, -1, -1, -1, -1
        .long   0x00DEAD00, 0x00DEAD10, 0x00DEAD20, 0x00DEAD30
