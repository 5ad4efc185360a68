| Game-layer test cartridge: small routines at the game's hook and state
| boundary addresses, driven by the game record's own entry (reset routine at
| $000200 through the dispatcher) and interrupt trampolines, all on the
| interpreter.
|
| The reset routine sets up the VDP (vertical interrupts on), writes the
| vertical-interrupt trampoline at $FF01EA as RAM code (NOP; JSR $004714;
| RTE) and the horizontal one at $FFF9FE (RTE), then loops: main-loop head
| $001E18, one command from CMD, wait for the vertical interrupt.
| The vertical handler at $004714 calls the boundary routine $01E9D8 (inside
| the handler), raises VBL_FLAG, and reads sound_mode between the race
| handler's force and restore sites ($0048E2 / $0048EA).
|
| Commands (word at CMD, argument at CMD_ARG; CMD is cleared when done):
|   1  SOUND option handler $01F0D4 with A4 = $FF3000, D0 = CMD_ARG;
|      SR and D0 after the call go to RES_SR and RES_D0.
|   2  set-up value draw $021F54 with A4 = $FF2554, A1 = $FF2556,
|      D5 = $0100, D6 = $0010, D7 = $0020 (pieces logged by $001CE0).
|   3  sound-effect trigger $0250E2 and music request $02522E: the values of
|      sound_mode they see go to SEEN_SFX and SEEN_MUSIC.
|   4  title-menu options load $01ED2C with A4 = $FF3000.

        .equ VDP_CTRL,     0xC00004
        .equ SOUND_MODE,   0xFF240E
        .equ CMD,          0xFF0F00
        .equ CMD_ARG,      0xFF0F02
        .equ RES_D0,       0xFF0F04
        .equ RES_SR,       0xFF0F08
        .equ HEAD_COUNT,   0xFF0F10
        .equ VINT_COUNT,   0xFF0F14
        .equ VBL_FLAG,     0xFF0F18
        .equ SEEN_VINT,    0xFF0F1A
        .equ HANDLER_DONE, 0xFF0F1C
        .equ ATTRACT_COUNT, 0xFF0F20
        .equ SEEN_SFX,     0xFF0F24
        .equ SEEN_MUSIC,   0xFF0F26
        .equ FALLBACK,     0xFF0F28
        .equ EMIT_N,       0xFF0F2A
        .equ EMIT_A2,      0xFF0F2C
        .equ LOOP_COUNT,   0xFF0F30
        .equ EMIT_LOG,     0xFF0E00
        .equ SOUND_OBJ,    0xFF3000

        .include "cart.inc"

        .text
        cart_vectors reset, trap_loop
        cart_header "GAME HOOKS TEST CARTRIDGE"

        .org 0x200
reset:
        move.w  #0x2700, sr
        lea     0xFF0000, a0
        move.w  #0x3FFF, d0
1:      clr.l   (a0)+
        dbra    d0, 1b
        lea     VDP_CTRL, a1
        move.w  #0x8004, (a1)           | register 0: no horizontal interrupts
        move.w  #0x8174, (a1)           | register 1: display, vertical interrupts, mode 5
        move.w  #0x8560, (a1)           | register 5: sprite table at $C000
        move.w  #0x8C00, (a1)           | register 12: 32 cells
        | Vertical trampoline as RAM code: NOP; JSR $004714; RTE
        lea     0xFF01EA, a0
        move.w  #0x4E71, (a0)+
        move.w  #0x4EB9, (a0)+
        move.l  #vint_race, (a0)+
        move.w  #0x4E73, (a0)+
        move.w  #0x4E73, 0xFFF9FE       | horizontal trampoline: RTE
        move.w  #0x2000, sr

main_loop:
        jsr     main_head
        addq.l  #1, LOOP_COUNT
        move.w  CMD, d0
        beq.s   wait
        cmpi.w  #1, d0
        bne.s   2f
        lea     SOUND_OBJ, a4
        moveq   #0, d0
        move.w  CMD_ARG, d0
        jsr     sound_option
        move.w  sr, RES_SR
        move.l  d0, RES_D0
        bra.s   done
2:      cmpi.w  #2, d0
        bne.s   3f
        lea     0xFF2554, a4
        lea     0xFF2556, a1
        move.l  #0x0100, d5
        move.l  #0x0010, d6
        move.l  #0x0020, d7
        jsr     setup_draw
        bra.s   done
3:      cmpi.w  #3, d0
        bne.s   4f
        lea     SOUND_MODE, a5
        jsr     sfx_trigger
        jsr     music_request
        bra.s   done
4:      lea     SOUND_OBJ, a4
        lea     SOUND_MODE, a5
        jsr     options_load
done:   clr.w   CMD
wait:   tst.w   VBL_FLAG
        beq.s   wait
        clr.w   VBL_FLAG
        bra     main_loop

trap_loop:
        bra.s   trap_loop

| $001CE0: emits one sprite piece: logs D1-D4 (four words) and A2.
        .org 0x1CE0
emit_piece:
        lea     EMIT_LOG, a0
        move.w  EMIT_N, d0
        lsl.w   #3, d0
        adda.w  d0, a0
        move.w  d1, (a0)+
        move.w  d2, (a0)+
        move.w  d3, (a0)+
        move.w  d4, (a0)+
        addq.w  #1, EMIT_N
        move.l  a2, EMIT_A2
        rts

| $001E18: main-loop head (state boundary site).
        .org 0x1E18
main_head:
        addq.l  #1, HEAD_COUNT
        rts

| $004714: the race vertical-interrupt handler (returns to the trampoline's RTE).
        .org 0x4714
vint_race:
        addq.l  #1, VINT_COUNT
        jsr     attract_wait
        move.w  #1, VBL_FLAG
        bra.w   vint_sound
        .org 0x48E2
vint_sound:
        move.w  SOUND_MODE, d7          | force effects before, restore after
        nop
        .org 0x48EA
        move.w  d7, SEEN_VINT
        addq.l  #1, HANDLER_DONE
        rts

| $0065F2: race frame wait (state boundary site).
        .org 0x65F2
        rts

| $01E9D8: attract and title wait step (state boundary site).
        .org 0x1E9D8
attract_wait:
        addq.l  #1, ATTRACT_COUNT
        rts

| $01EBF6: title-menu loop (state boundary site).
        .org 0x1EBF6
        rts

| $01ED2C: loads the sound option into the title-menu object (A4).
        .org 0x1ED2C
options_load:
        .rept 7
        nop
        .endr
        .org 0x1ED3A
        move.w  (a5), 12(a4)
        nop
        .org 0x1ED40
        rts

| $01F0D4: SOUND option handler: the cartridge's own path marks FALLBACK.
        .org 0x1F0D4
sound_option:
        move.w  #0xF0D4, FALLBACK
        rts

| $021A62: set-up row-0 handler: the cartridge's own path marks FALLBACK.
        .org 0x21A62
        move.w  #0x1A62, FALLBACK
        rts

| $021F40: rows of the set-up draw (label, value base, x base, y base).
        .org 0x21F40
        .long draw_row0, draw_row1, draw_row2, draw_row3, draw_row4
| $021F54: set-up value draw: the cartridge's own path marks FALLBACK.
setup_draw:
        move.w  #0x1F54, FALLBACK
        rts
draw_row0: .word 1, 2, 0x0080, 0x0090
draw_row1: .word 3, 4, 0x0100, 0x0110
draw_row2: .word 3, 4, 0x0100, 0x0110
draw_row3: .word 3, 4, 0x0100, 0x0110
draw_row4: .word 3, 4, 0x0100, 0x0110

| $0235C0 / $0235C4: inside the password validation.
        .org 0x235C0
        nop
        nop
        .org 0x235C4
        rts

| $0250E2 sound-effect trigger: effects test between $0250E2 and $0250E6.
        .org 0x250E2
sfx_trigger:
        move.w  (a5), d6
        nop
        .org 0x250E6
        move.w  d6, SEEN_SFX
        rts

| $02522E music request: music test between $02523A and $02523E.
        .org 0x2522E
music_request:
        .rept 6
        nop
        .endr
        .org 0x2523A
        move.w  (a5), d6
        nop
        .org 0x2523E
        move.w  d6, SEEN_MUSIC
        rts
