// The system library's interrupt handlers, pad routines and DMA routines
// (guest/boot): declarations and their sorted dispatch table.
#pragma once

#include <array>

#include "runtime/game_record.h"

// DMA and the DMA queue
void func_0010EC();  // immediate DMA to VRAM
void func_00119A();  // Z80 bus request with a bounded wait
void func_0011CC();  // VRAM fill by DMA
void func_001272();  // append to the DMA queue
void func_0012E8();  // empty the DMA queue
void func_0012F0();  // flush the DMA queue
// Pads
void func_001B60();  // set up both ports
void func_001BAA();  // read pad 1
void func_001C16();  // read pad 2
// Vertical-interrupt handlers and RTE routines
void func_00466C();
void func_0049CC();  // race light path
void func_01E722();  // default front-end handler
void func_01E762();
void func_01EA18();  // with the sound-effect ticks
void func_01EA80();
void func_01FCF0();  // pre-race screen 3
void func_020A16();  // picture screen
void func_0213D8();  // pre-race screen 1 (split screen)
void func_022372();
void func_0223CE();
void func_0226B8();
void func_022714();
void func_022C0E();  // text scene (wave)
void func_023C04();  // stored-password scene
// Horizontal-interrupt handlers
void func_01FD3C();
void func_021472();
void func_022C98();
void func_023C54();

inline constexpr std::array<DispatchEntry, 28> kBootSysDispatch{{
    {0x0010EC, func_0010EC}, {0x00119A, func_00119A}, {0x0011CC, func_0011CC}, {0x001272, func_001272},
    {0x0012E8, func_0012E8}, {0x0012F0, func_0012F0}, {0x001B60, func_001B60}, {0x001BAA, func_001BAA},
    {0x001C16, func_001C16}, {0x00466C, func_00466C}, {0x0049CC, func_0049CC}, {0x01E722, func_01E722},
    {0x01E762, func_01E762}, {0x01EA18, func_01EA18}, {0x01EA80, func_01EA80}, {0x01FCF0, func_01FCF0},
    {0x01FD3C, func_01FD3C}, {0x020A16, func_020A16}, {0x0213D8, func_0213D8}, {0x021472, func_021472},
    {0x022372, func_022372}, {0x0223CE, func_0223CE}, {0x0226B8, func_0226B8}, {0x022714, func_022714},
    {0x022C0E, func_022C0E}, {0x022C98, func_022C98}, {0x023C04, func_023C04}, {0x023C54, func_023C54},
}};
