// OPN2 (YM2612) FM synthesis core: six channels of four operators, eight
// algorithms, operator-1 feedback, envelopes with key scaling and SSG-EG, the
// LFO (amplitude and phase modulation), channel-3 special mode, the DAC on
// channel 6 and per-channel left/right enables. One call to clock() runs 144
// chip clocks and leaves one 9-bit signed output per channel.
//
// Register map (part I at addresses $000-$0FF, part II at $100-$1FF; ch = low
// two bits of the address (3 unused), part II adds 3; operator slot s = bits
// 2-3 of the address: 0 = S1, 1 = S3, 2 = S2, 3 = S4):
//
//   reg    part  bits  field
//   $22    I     3     LFO enable
//                0-2   LFO rate (8 rates)
//   $24-26 I     -     timer A/B values (kept; timers live on the bus side)
//   $27    I     6-7   channel-3 mode: 0 normal, 1 special, 2 special+CSM
//                0-5   timer control (kept; bus side)
//   $28    I     0-2   key on/off channel: 0-2 ch1-3, 4-6 ch4-6 (3, 7 ignored)
//                4-7   key state of S1, S2, S3, S4
//   $2A    I     0-7   DAC value (unsigned, $80 = centre)
//   $2B    I     7     DAC enable (replaces channel 6)
//   $2C    I     3     DAC low bit (ninth bit below the $2A value)
//   $30+   I/II  4-6   detune (bit 6 = sign)      0-3  multiple (0 = x0.5)
//   $40+   I/II  0-6   total level (0.75 dB steps)
//   $50+   I/II  6-7   key scale                  0-4  attack rate
//   $60+   I/II  7     amplitude modulation on    0-4  decay rate (D1R)
//   $70+   I/II  0-4   sustain rate (D2R)
//   $80+   I/II  4-7   sustain level              0-3  release rate
//   $90+   I/II  0-3   SSG-EG mode (bit 3 = on, 2 attack, 1 alternate, 0 hold)
//   $A0-A2 I/II  0-7   F-number low 8 bits (commits the latched high byte)
//   $A4-A6 I/II  0-2   F-number bits 8-10,  3-5 block   (latched)
//   $A8-AA I     -     channel-3 special F-number low: $A9 S1, $AA S2, $A8 S3
//   $AC-AE I     -     channel-3 special high byte (latched) for the same
//   $B0-B2 I/II  0-2   algorithm                  3-5  operator-1 feedback
//   $B4-B6 I/II  7     left enable   6 right enable   4-5 AMS   0-2 PMS
//
// Writes arrive through write(offset, data): offset 0/2 latch the address of
// part I/II, offset 1/3 write the data to the latched register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace opn2 {

inline constexpr int kChannels = 6;
inline constexpr int kOpsPerChannel = 4;
inline constexpr uint32_t kClocksPerSample = 144;
inline constexpr size_t kMaxStateBytes = 1u << 20;
inline constexpr uint32_t kEgCounterMask = 0xFFF;

// Samples per LFO step for the eight rates; one LFO cycle is 128 steps.
inline constexpr uint8_t kLfoPeriod[8] = {108, 77, 71, 67, 62, 44, 8, 5};

// The owner a core is bound to (timers, busy flag and interrupts are outside
// the core, so there is nothing to call back yet).
class Iface {
 public:
  virtual ~Iface() = default;
};

enum EgState : uint8_t { EG_ATTACK = 0, EG_DECAY = 1, EG_SUSTAIN = 2, EG_RELEASE = 3 };

// One operator. Fields up to `ssg_inv` are the dynamic state; the rest is decoded
// from the registers and rebuilt whenever they change.
struct Operator {
  uint32_t phase;  // 20-bit phase accumulator
  uint16_t att;    // 10-bit envelope attenuation (0 loudest, $3FF silent)
  uint8_t eg;      // EgState
  uint8_t key;     // key on, as the envelope sees it
  uint8_t key_req; // key state last written to $28: takes effect after the next sample
  uint8_t ssg_inv; // SSG-EG alternate state
  // decoded
  uint8_t rate[4];  // effective rates (0-63) per EgState, key scaling included
  uint8_t ssg;      // SSG-EG mode (bit 3 on)
  uint8_t am_on;
  uint8_t kc;       // key code
  uint8_t pad_;
  uint16_t tl;      // total level as attenuation (TL << 3)
  uint16_t sl;      // sustain level as attenuation
  uint32_t inc;     // phase increment, LFO phase modulation included
};

struct Channel {
  int16_t fb[2];       // last two outputs of S1 (feedback)
  int16_t out;         // last output, 9-bit signed
  uint16_t fnum;       // 11-bit F-number
  uint8_t block;       // 3-bit block
  // decoded
  uint8_t alg, fbshift;  // fbshift 0 = no feedback
  uint8_t left, right;
  uint8_t ams_shift;
  uint8_t pms;
  uint8_t dirty;
};

// Everything the core holds; plain data, copyable.
struct State {
  uint8_t regs[0x200];   // raw register file
  uint16_t addr;         // latched address (bit 8 = part II)
  uint8_t fnum_latch;    // $A4-$A6 high byte latch
  uint8_t sp_latch;      // $AC-$AE high byte latch
  uint16_t sp_fnum[3];   // channel-3 special F-numbers: S1, S2, S3
  uint8_t sp_block[3];
  uint8_t lfo_enable, lfo_rate;
  uint8_t lfo_counter;   // 0-127
  uint8_t lfo_divider;   // samples into the current LFO step
  uint8_t eg_sub;        // samples since the last envelope clock (0-2)
  uint32_t eg_counter;   // envelope clock counter, 12 bits (wraps 4095 -> 0)
  uint8_t ch3_mode;      // $27 bits 6-7
  uint8_t dac_enable;
  uint16_t dac_data;     // 9-bit unsigned: $2A << 1 | $2C bit 3
  uint8_t any_dirty;
  Channel ch[kChannels];
  Operator op[kChannels][kOpsPerChannel];  // per channel in S1, S2, S3, S4 order
  uint8_t key_pending;   // some operator's key_req differs from its key
  uint32_t ssg_repeat;   // operators in an SSG-EG repeat mode (bit 4 x channel + operator)
  uint32_t ssg_alt;      // operators in an SSG-EG alternate mode (same bits)
};

class Core {
 public:
  explicit Core(Iface& iface) : iface_(&iface) { reset(); }

  void reset();
  void write(uint32_t offset, uint8_t data);
  // Runs one output sample (144 chip clocks).
  void clock();

  // Outputs of the last sample.
  int32_t channel_output(int ch) const { return st_.ch[ch].out; }  // -256..255
  bool left_enabled(int ch) const { return st_.ch[ch].left != 0; }
  bool right_enabled(int ch) const { return st_.ch[ch].right != 0; }
  bool dac_enabled() const { return st_.dac_enable != 0; }
  int32_t dac_output() const { return int32_t(st_.dac_data) - 256; }  // -256..255

  // Read access for tests and diagnostics.
  const State& state() const { return st_; }
  uint8_t reg(uint32_t addr) const { return st_.regs[addr & 0x1FF]; }

  // The whole state as a blob (stable within a build), and back. A blob that
  // fails any check (size, magic, version, checksum, a value out of range) is
  // refused and changes nothing.
  std::vector<uint8_t> save_state() const;
  bool load_state(const uint8_t* data, size_t size);

 private:
  void write_reg(uint32_t addr, uint8_t data);
  void key_write(uint8_t data);
  void key_apply();
  void refresh_channel(int ch);
  void refresh_dirty();
  void eg_clock();
  void ssg_sample();
  void render_channel(int ch, uint32_t am);

  Iface* iface_;
  State st_{};
};

// Visits every saved field of a state; reading or writing a blob.
struct StateIo;
void save_restore(State& st, StateIo& io);

}  // namespace opn2
