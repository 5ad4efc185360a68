// Sound (guest/sound): the music driver's upload and mailbox, the music
// requests, the sound-effect requests, the race sound requests and engine
// sound, and the 68000 effect engine at $070000 (entry table, commands, PSG
// part, FM part, race Z80 sample player); declarations and their sorted
// dispatch table.
#pragma once

#include <array>

#include "runtime/game_record.h"

// Music driver: upload, bus request, mailbox accessors
void func_024C76();  // upload the Z80 program and restart the Z80
void func_024CD4();  // send a music number
void func_024D04();  // send the stop command
void func_024D22();  // read the current byte
void func_024D64();  // clear byte $0084
void func_024D9C();  // hold the Z80 bus
// Music requests
void func_025184();  // music 2
void func_0251A0();  // music 3
void func_0251BC();  // music 6
void func_0251D8();  // music 1
void func_0251F4();  // race music of the current track (stop in effects mode)
void func_02522E();  // music 6 of the forced-settings race (stop in effects mode)
// Sound-effect requests: gates, their branches and the effect dispatcher
void func_024D36();  // to the dispatcher (gate 1)
void func_024D3A();  // to the dispatcher (gate 2)
void func_024DF0();  // effect dispatcher
void func_0250E2();  // gate 2
void func_025114();  // gate 1 with the status test
void func_02511C();  // gate 1
// Race sound requests: pause, sound-state words, level senders, start-up
void func_00DFFA();  // car sound step
void func_025018();  // clear mailbox byte $0084
void func_025032();  // pause begins
void func_025078();  // pause ends
void func_025144();  // boot: engine sound on
void func_02514E();  // front end: sound-state words
void func_02525C();  // level $7F to FM channel 0
void func_02527A();  // level $7F to FM channel 1
void func_025298();  // engine silence request
void func_0253EE();  // effect engine start
void func_025418();  // engine sound set-up
// Engine sound
void func_0252CC();  // per-frame entry
void func_0254B8();  // both players' pitch
void func_025694();  // pitch to FM channel 0
void func_02576E();  // pitch to FM channel 1
// Race Z80 sample player
void func_0700C8();  // upload
void func_07018A();  // command sender
// Effect engine: entries (BRA) and stubs (LEA target,A1; JMP (A1))
void func_070000();
void func_070004();
void func_070008();
void func_07000C();
void func_070010();
void func_070014();
void func_070018();
void func_07001C();
void func_070020();
void func_070024();
void func_070028();
void func_07002C();
void func_070030();
void func_070038();
void func_070040();
void func_070048();
void func_070050();
void func_070058();
void func_070060();
void func_070068();
// Effect engine: commands
void func_070070();  // total-level overrides of FM channel 0
void func_07008A();  // total-level overrides of FM channel 1
void func_0700A4();  // frequency overrides of FM channel 0
void func_0700B6();  // frequency overrides of FM channel 1
// Effect engine: PSG part
void func_0708E0();  // silence, clear the PSG record
void func_07090E();  // start a sound on one channel
void func_07092C();  // PSG tick
void func_070964();  // channel countdown (continues into the event reader)
void func_070978();  // read and apply one event
// Effect engine: FM part
void func_0709FC();  // stop all FM channels
void func_070A12();  // FM reset: start a sound on one channel
void func_070AC0();  // FM tick
void func_070B48();  // FM sequencer: one channel, one tick

inline constexpr std::array<DispatchEntry, 68> kSoundDispatch{{
    {0x00DFFA, func_00DFFA}, {0x024C76, func_024C76}, {0x024CD4, func_024CD4}, {0x024D04, func_024D04},
    {0x024D22, func_024D22}, {0x024D36, func_024D36}, {0x024D3A, func_024D3A}, {0x024D64, func_024D64},
    {0x024D9C, func_024D9C}, {0x024DF0, func_024DF0}, {0x025018, func_025018}, {0x025032, func_025032},
    {0x025078, func_025078}, {0x0250E2, func_0250E2}, {0x025114, func_025114}, {0x02511C, func_02511C},
    {0x025144, func_025144}, {0x02514E, func_02514E}, {0x025184, func_025184}, {0x0251A0, func_0251A0},
    {0x0251BC, func_0251BC}, {0x0251D8, func_0251D8}, {0x0251F4, func_0251F4}, {0x02522E, func_02522E},
    {0x02525C, func_02525C}, {0x02527A, func_02527A}, {0x025298, func_025298}, {0x0252CC, func_0252CC},
    {0x0253EE, func_0253EE}, {0x025418, func_025418}, {0x0254B8, func_0254B8}, {0x025694, func_025694},
    {0x02576E, func_02576E}, {0x070000, func_070000}, {0x070004, func_070004}, {0x070008, func_070008},
    {0x07000C, func_07000C}, {0x070010, func_070010}, {0x070014, func_070014}, {0x070018, func_070018},
    {0x07001C, func_07001C}, {0x070020, func_070020}, {0x070024, func_070024}, {0x070028, func_070028},
    {0x07002C, func_07002C}, {0x070030, func_070030}, {0x070038, func_070038}, {0x070040, func_070040},
    {0x070048, func_070048}, {0x070050, func_070050}, {0x070058, func_070058}, {0x070060, func_070060},
    {0x070068, func_070068}, {0x070070, func_070070}, {0x07008A, func_07008A}, {0x0700A4, func_0700A4},
    {0x0700B6, func_0700B6}, {0x0700C8, func_0700C8}, {0x07018A, func_07018A}, {0x0708E0, func_0708E0},
    {0x07090E, func_07090E}, {0x07092C, func_07092C}, {0x070964, func_070964}, {0x070978, func_070978},
    {0x0709FC, func_0709FC}, {0x070A12, func_070A12}, {0x070AC0, func_070AC0}, {0x070B48, func_070B48},
}};
