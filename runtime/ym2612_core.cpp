// OPN2 synthesis core. Register decoding (write_reg, refresh_channel) is kept
// apart from the sound engine (eg_clock, render_channel): the engine reads
// only the decoded fields of Operator and Channel.
#include "runtime/ym2612_core.h"

#include <algorithm>
#include <cstring>

namespace opn2 {
namespace {

// ---------------------------------------------------------------------------
// Constant-expression maths for the tables (the chip's tables are the rounded
// values of these functions).

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

constexpr double cx_sin(double x) {  // x in [0, pi/2]
  double term = x, sum = x;
  for (int n = 1; n < 20; ++n) {
    term *= -x * x / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

constexpr double cx_ln(double y) {  // y > 0
  int e = 0;
  while (y < 1.0) { y *= 2.0; --e; }
  while (y >= 2.0) { y *= 0.5; ++e; }
  const double z = (y - 1.0) / (y + 1.0), z2 = z * z;
  double term = z, sum = 0.0;
  for (int n = 0; n < 60; ++n) {
    sum += term / double(2 * n + 1);
    term *= z2;
  }
  return 2.0 * sum + e * kLn2;
}

constexpr double cx_exp(double x) {  // small |x|
  double term = 1.0, sum = 1.0;
  for (int n = 1; n < 30; ++n) {
    term *= x / n;
    sum += term;
  }
  return sum;
}

constexpr int cx_round(double v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5); }

// Quarter sine as attenuation: -log2(sin) in 4.8 fixed point (12 bits).
struct LogSinTable { uint16_t v[256]; };
constexpr LogSinTable make_logsin() {
  LogSinTable t{};
  for (int i = 0; i < 256; ++i) {
    const double s = cx_sin(double(2 * i + 1) * kPi / 1024.0);
    t.v[i] = uint16_t(cx_round(-cx_ln(s) / kLn2 * 256.0));
  }
  return t;
}
constexpr LogSinTable kLogSin = make_logsin();

// 2^(i/256) fraction, 10 bits: the exponent table of the output stage.
struct ExpTable { uint16_t v[256]; };
constexpr ExpTable make_exp() {
  ExpTable t{};
  for (int i = 0; i < 256; ++i) t.v[i] = uint16_t(cx_round(cx_exp(double(i) / 256.0 * kLn2) * 1024.0) - 1024);
  return t;
}
constexpr ExpTable kExp = make_exp();

static_assert(kLogSin.v[255] == 0 && kLogSin.v[0] == 2137);
static_assert(kExp.v[0] == 0 && kExp.v[255] == 1018);

// Detune, in phase-increment units, by key code and |detune| (0-3).
constexpr uint8_t kDetune[32][4] = {
    {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 1, 2, 2},  {0, 1, 2, 3},  {0, 1, 2, 3},
    {0, 1, 2, 3},  {0, 1, 2, 4},  {0, 1, 3, 4},  {0, 1, 3, 4},  {0, 1, 3, 5},  {0, 2, 4, 5},  {0, 2, 4, 6},
    {0, 2, 4, 6},  {0, 2, 5, 7},  {0, 2, 5, 8},  {0, 3, 6, 8},  {0, 3, 6, 9},  {0, 3, 7, 10}, {0, 4, 8, 11},
    {0, 4, 8, 12}, {0, 4, 9, 13}, {0, 5, 10, 14}, {0, 5, 11, 16}, {0, 6, 12, 17}, {0, 6, 13, 19}, {0, 7, 14, 20},
    {0, 8, 16, 22}, {0, 8, 16, 22}, {0, 8, 16, 22}, {0, 8, 16, 22},
};

// Envelope increments: one row of eight per rate class, stepped by the
// envelope counter.
constexpr uint8_t kEgInc[18][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0},
};

struct RateTable { uint8_t row[64]; uint8_t shift[64]; };
constexpr RateTable make_rates() {
  RateTable t{};
  for (int r = 0; r < 64; ++r) {
    t.row[r] = r < 2 ? 17 : r < 48 ? uint8_t(r & 3) : r < 60 ? uint8_t(4 + (r - 48)) : 16;
    t.shift[r] = r < 44 ? uint8_t(11 - r / 4) : 0;
  }
  return t;
}
constexpr RateTable kRates = make_rates();

// Vibrato: deviation per PMS (0-7) at the eight steps of a quarter LFO cycle,
// for F-number bit 10 (each lower F-number bit adds half of the bit above).
constexpr uint8_t kPmDepth[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 1, 1, 1, 1},   {0, 0, 0, 1, 1, 1, 2, 2},
    {0, 0, 1, 1, 2, 2, 3, 3},   {0, 0, 1, 2, 2, 2, 3, 4},   {0, 0, 2, 3, 4, 4, 5, 6},
    {0, 0, 4, 6, 8, 8, 10, 12}, {0, 0, 8, 12, 16, 16, 20, 24},
};

constexpr uint8_t kAmsShift[4] = {8, 3, 1, 0};
constexpr uint8_t kMulTimes2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
// Register slot (address bits 2-3) of operators S1, S2, S3, S4.
constexpr uint8_t kOpSlot[4] = {0, 2, 1, 3};
// Operator behind each channel-3 special F-number register $A8, $A9, $AA.
constexpr uint8_t kSpecialOp[3] = {2, 0, 1};

constexpr uint32_t kSilentEnv = 0x340;  // env << 2 pushes the output below one LSB

// --- Register fields ----------------------------------------------------------

inline uint32_t op_addr(int ch, int op, uint32_t base) {
  return (ch >= 3 ? 0x100u : 0u) + base + kOpSlot[op] * 4u + uint32_t(ch % 3);
}
inline uint32_t ch_addr(int ch, uint32_t base) { return (ch >= 3 ? 0x100u : 0u) + base + uint32_t(ch % 3); }

inline uint32_t f_detune(uint8_t r30) { return (r30 >> 4) & 7u; }
inline uint32_t f_multiple(uint8_t r30) { return r30 & 15u; }
inline uint32_t f_total_level(uint8_t r40) { return r40 & 0x7Fu; }
inline uint32_t f_key_scale(uint8_t r50) { return r50 >> 6; }
inline uint32_t f_attack_rate(uint8_t r50) { return r50 & 31u; }
inline uint32_t f_am_on(uint8_t r60) { return r60 >> 7; }
inline uint32_t f_decay_rate(uint8_t r60) { return r60 & 31u; }
inline uint32_t f_sustain_rate(uint8_t r70) { return r70 & 31u; }
inline uint32_t f_sustain_level(uint8_t r80) { return r80 >> 4; }
inline uint32_t f_release_rate(uint8_t r80) { return r80 & 15u; }
inline uint32_t f_ssg_eg(uint8_t r90) { return r90 & 15u; }
inline uint32_t f_algorithm(uint8_t rb0) { return rb0 & 7u; }
inline uint32_t f_feedback(uint8_t rb0) { return (rb0 >> 3) & 7u; }
inline uint32_t f_left(uint8_t rb4) { return rb4 >> 7; }
inline uint32_t f_right(uint8_t rb4) { return (rb4 >> 6) & 1u; }
inline uint32_t f_ams(uint8_t rb4) { return (rb4 >> 4) & 3u; }
inline uint32_t f_pms(uint8_t rb4) { return rb4 & 7u; }
inline uint32_t f_lfo_enable(uint8_t r22) { return (r22 >> 3) & 1u; }
inline uint32_t f_lfo_rate(uint8_t r22) { return r22 & 7u; }
inline uint32_t f_ch3_mode(uint8_t r27) { return r27 >> 6; }
inline uint32_t f_dac_enable(uint8_t r2b) { return r2b >> 7; }
inline uint32_t f_dac_low_bit(uint8_t r2c) { return (r2c >> 3) & 1u; }

// Key code: block and the top F-number bits (the note within the octave).
inline uint32_t key_code(uint32_t fnum, uint32_t block) {
  const uint32_t f11 = (fnum >> 10) & 1u, f10 = (fnum >> 9) & 1u, f9 = (fnum >> 8) & 1u, f8 = (fnum >> 7) & 1u;
  const uint32_t n0 = (f11 & (f10 | f9 | f8)) | ((f11 ^ 1u) & f10 & f9 & f8);
  return (block << 2) | (f11 << 1) | n0;
}

// Vibrato offset in half F-number units at the LFO counter's step.
inline int32_t pm_offset(uint32_t fnum, uint32_t pms, uint32_t lfo_counter) {
  if (pms == 0) return 0;
  const uint32_t step = lfo_counter >> 2;
  const uint32_t idx = (step & 8) ? 7 - (step & 7) : (step & 7);
  const uint32_t depth = uint32_t(kPmDepth[pms][idx]) << 2;
  int32_t v = 0;
  for (uint32_t b = 4; b <= 10; ++b)
    if (fnum & (1u << b)) v += int32_t(depth >> (10 - b));
  return (step & 16) ? -v : v;
}

inline uint32_t effective_rate(uint32_t r5, uint32_t ksr) { return r5 ? std::min<uint32_t>(63, 2 * r5 + ksr) : 0; }

// Amplitude modulation (attenuation 0-126) at the LFO counter: largest at
// counter 0, where a stopped LFO holds it, falling to 0 at the middle of the
// cycle and rising again.
inline uint32_t lfo_am(uint32_t counter) { return (counter & 64) ? (counter & 63) << 1 : (63 - (counter & 63)) << 1; }

// One operator's output: phase (10 bits, modulation added) and envelope (10
// bits) to a signed 14-bit value.
inline int32_t op_output(uint32_t phase, uint32_t env) {
  if (env >= kSilentEnv) return 0;
  const uint32_t q = (phase & 0x100) ? (~phase & 0xFF) : (phase & 0xFF);
  const uint32_t a = kLogSin.v[q] + (env << 2);
  const int32_t v = int32_t(((kExp.v[(a & 0xFF) ^ 0xFF] | 0x400u) << 2) >> (a >> 8));
  return (phase & 0x200) ? -v : v;
}

// SSG-EG: an operator with the key on and not releasing whose attenuation is
// at $200 or beyond has reached the end of a cycle.
inline bool ssg_cycle_end(const Operator& o) {
  return o.att >= 0x200 && (o.ssg & 8) && o.key && o.eg != EG_RELEASE;
}

// The envelope after SSG-EG inversion and hold (a hold mode at the end of a
// cycle sounds at full level when inverted, silent otherwise).
inline uint32_t ssg_att(const Operator& o) {
  uint32_t env = o.att;
  if ((o.ssg & 8) && o.eg != EG_RELEASE) {
    const uint32_t invert = ((o.ssg >> 2) ^ o.ssg_inv) & 1u;
    if ((o.ssg & 1) && env >= 0x200)
      env = invert ? 0 : 0x3FF;
    else if (invert)
      env = (0x200 - env) & 0x3FF;
  }
  return env;
}

// The envelope as heard: SSG-EG, total level and AM.
inline uint32_t env_output(const Operator& o, uint32_t am) {
  const uint32_t env = ssg_att(o) + o.tl + (o.am_on ? am : 0);
  return env > 0x3FF ? 0x3FF : env;
}

}  // namespace

// --- State blob -----------------------------------------------------------------

struct StateIo {
  std::vector<uint8_t>* out = nullptr;  // saving
  const uint8_t* in = nullptr;          // restoring
  size_t size = 0, pos = 0;
  bool ok = true;

  template <class T>
  void io(T& v) {
    if (out) {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      out->insert(out->end(), p, p + sizeof(T));
    } else if (ok && pos + sizeof(T) <= size) {
      std::memcpy(&v, in + pos, sizeof(T));
      pos += sizeof(T);
    } else {
      ok = false;
    }
  }
  template <class T, size_t N>
  void io(T (&a)[N]) {
    for (auto& e : a) io(e);
  }
  // Restoring: a value outside [lo, hi] spoils the blob.
  template <class T>
  void check(T v, int64_t lo, int64_t hi) {
    if (!out && (int64_t(v) < lo || int64_t(v) > hi)) ok = false;
  }
};

void save_restore(State& st, StateIo& io) {
  io.io(st.regs);
  io.io(st.addr), io.check(st.addr, 0, 0x1FF);
  io.io(st.fnum_latch);
  io.io(st.sp_latch);
  for (int i = 0; i < 3; ++i) {
    io.io(st.sp_fnum[i]), io.check(st.sp_fnum[i], 0, 0x7FF);
    io.io(st.sp_block[i]), io.check(st.sp_block[i], 0, 7);
  }
  io.io(st.lfo_enable), io.check(st.lfo_enable, 0, 1);
  io.io(st.lfo_rate), io.check(st.lfo_rate, 0, 7);
  io.io(st.lfo_counter), io.check(st.lfo_counter, 0, 127);
  io.io(st.lfo_divider), io.check(st.lfo_divider, 0, 127);
  io.io(st.eg_sub), io.check(st.eg_sub, 0, 2);
  io.io(st.eg_counter), io.check(st.eg_counter, 0, kEgCounterMask);
  io.io(st.ch3_mode), io.check(st.ch3_mode, 0, 3);
  io.io(st.dac_enable), io.check(st.dac_enable, 0, 1);
  io.io(st.dac_data), io.check(st.dac_data, 0, 0x1FF);
  for (Channel& c : st.ch) {
    for (auto& f : c.fb) io.io(f), io.check(f, -8192, 8191);
    io.io(c.out), io.check(c.out, -256, 255);
    io.io(c.fnum), io.check(c.fnum, 0, 0x7FF);
    io.io(c.block), io.check(c.block, 0, 7);
  }
  for (auto& ops : st.op) {
    for (Operator& o : ops) {
      io.io(o.phase), io.check(o.phase, 0, 0xFFFFF);
      io.io(o.att), io.check(o.att, 0, 0x3FF);
      io.io(o.eg), io.check(o.eg, 0, 3);
      io.io(o.key), io.check(o.key, 0, 1);
      io.io(o.key_req), io.check(o.key_req, 0, 1);
      io.io(o.ssg_inv), io.check(o.ssg_inv, 0, 1);
    }
  }
}

namespace {
constexpr uint32_t kBlobMagic = 0x324E504Fu;  // "OPN2"
constexpr uint32_t kBlobVersion = 2;  // 2: 12-bit envelope counter, key requests
constexpr size_t kBlobHead = 12;  // magic, version, payload length; a checksum follows the payload

uint32_t fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}
void put_u32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }
uint32_t get_u32(const uint8_t* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}
}  // namespace

std::vector<uint8_t> Core::save_state() const {
  std::vector<uint8_t> blob(kBlobHead, 0);
  StateIo io;
  io.out = &blob;
  State copy = st_;
  save_restore(copy, io);
  const uint32_t payload = uint32_t(blob.size() - kBlobHead);
  put_u32(blob, 0, kBlobMagic);
  put_u32(blob, 4, kBlobVersion);
  put_u32(blob, 8, payload);
  const uint32_t sum = fnv1a(blob.data() + kBlobHead, payload);
  blob.resize(blob.size() + 4);
  put_u32(blob, blob.size() - 4, sum);
  return blob;
}

bool Core::load_state(const uint8_t* data, size_t size) {
  if (!data || size < kBlobHead + 4 || size > kMaxStateBytes) return false;
  if (get_u32(data) != kBlobMagic || get_u32(data + 4) != kBlobVersion) return false;
  const uint32_t payload = get_u32(data + 8);
  if (size_t(payload) != size - kBlobHead - 4) return false;
  if (fnv1a(data + kBlobHead, payload) != get_u32(data + kBlobHead + payload)) return false;
  State fresh{};
  StateIo io;
  io.in = data + kBlobHead;
  io.size = payload;
  save_restore(fresh, io);
  if (!io.ok || io.pos != payload) return false;
  st_ = fresh;
  for (Channel& c : st_.ch) c.dirty = 1;
  st_.any_dirty = 1;
  st_.key_pending = 1;
  refresh_dirty();
  return true;
}

// --- Register decoding ------------------------------------------------------------

void Core::reset() {
  st_ = State{};
  for (int ch = 0; ch < kChannels; ++ch) {
    st_.regs[ch_addr(ch, 0xB4)] = 0xC0;  // both outputs on after reset
    for (Operator& o : st_.op[ch]) {
      o.att = 0x3FF;
      o.eg = EG_RELEASE;
    }
    st_.ch[ch].dirty = 1;
  }
  st_.any_dirty = 1;
  refresh_dirty();
}

void Core::write(uint32_t offset, uint8_t data) {
  offset &= 3;
  if ((offset & 1) == 0) {
    st_.addr = uint16_t(((offset >> 1) << 8) | data);
    return;
  }
  write_reg(st_.addr, data);
}

void Core::write_reg(uint32_t addr, uint8_t data) {
  const uint32_t part = addr >> 8, r = addr & 0xFF;
  if (r < 0x30) {
    if (part) return;  // the global registers exist in part I only
    st_.regs[r] = data;
    switch (r) {
      case 0x22: {
        st_.lfo_enable = uint8_t(f_lfo_enable(data));
        st_.lfo_rate = uint8_t(f_lfo_rate(data));
        if (!st_.lfo_enable) {
          st_.lfo_counter = 0;
          st_.lfo_divider = 0;
        }
        for (Channel& c : st_.ch) c.dirty = 1;
        st_.any_dirty = 1;
        break;
      }
      case 0x27:
        if (f_ch3_mode(data) != st_.ch3_mode) {
          st_.ch3_mode = uint8_t(f_ch3_mode(data));
          st_.ch[2].dirty = st_.any_dirty = 1;
        }
        break;
      case 0x28: key_write(data); break;
      case 0x2A: st_.dac_data = uint16_t((uint32_t(data) << 1) | (st_.dac_data & 1u)); break;
      case 0x2B: st_.dac_enable = uint8_t(f_dac_enable(data)); break;
      case 0x2C: st_.dac_data = uint16_t((st_.dac_data & 0x1FEu) | f_dac_low_bit(data)); break;
      default: break;
    }
    return;
  }
  if ((r & 3) == 3 || r > 0xB6) return;  // no fourth channel per part
  st_.regs[addr] = data;
  const int ch = int(r & 3) + (part ? 3 : 0);
  if (r >= 0xA0 && r < 0xB0) {
    switch (r & 0xFC) {
      case 0xA0:
        st_.ch[ch].fnum = uint16_t(((st_.fnum_latch & 7u) << 8) | data);
        st_.ch[ch].block = uint8_t((st_.fnum_latch >> 3) & 7u);
        break;
      case 0xA4: st_.fnum_latch = data; break;
      case 0xA8:
        if (part) return;
        st_.sp_fnum[kSpecialOp[r & 3]] = uint16_t(((st_.sp_latch & 7u) << 8) | data);
        st_.sp_block[kSpecialOp[r & 3]] = uint8_t((st_.sp_latch >> 3) & 7u);
        st_.ch[2].dirty = st_.any_dirty = 1;
        return;
      case 0xAC:
        if (!part) st_.sp_latch = data;
        return;
    }
  }
  st_.ch[ch].dirty = st_.any_dirty = 1;
}

void Core::refresh_channel(int ch) {
  Channel& c = st_.ch[ch];
  const uint8_t rb0 = st_.regs[ch_addr(ch, 0xB0)], rb4 = st_.regs[ch_addr(ch, 0xB4)];
  c.alg = uint8_t(f_algorithm(rb0));
  c.fbshift = f_feedback(rb0) ? uint8_t(10 - f_feedback(rb0)) : 0;
  c.left = uint8_t(f_left(rb4));
  c.right = uint8_t(f_right(rb4));
  c.ams_shift = kAmsShift[f_ams(rb4)];
  c.pms = uint8_t(f_pms(rb4));
  const bool special = ch == 2 && st_.ch3_mode != 0;
  for (int i = 0; i < kOpsPerChannel; ++i) {
    Operator& o = st_.op[ch][i];
    const uint32_t fnum = (special && i < 3) ? st_.sp_fnum[i] : c.fnum;
    const uint32_t block = (special && i < 3) ? st_.sp_block[i] : c.block;
    const uint8_t r30 = st_.regs[op_addr(ch, i, 0x30)], r40 = st_.regs[op_addr(ch, i, 0x40)];
    const uint8_t r50 = st_.regs[op_addr(ch, i, 0x50)], r60 = st_.regs[op_addr(ch, i, 0x60)];
    const uint8_t r70 = st_.regs[op_addr(ch, i, 0x70)], r80 = st_.regs[op_addr(ch, i, 0x80)];
    const uint8_t r90 = st_.regs[op_addr(ch, i, 0x90)];
    o.kc = uint8_t(key_code(fnum, block));
    const uint32_t ksr = o.kc >> (3 - f_key_scale(r50));
    o.rate[EG_ATTACK] = uint8_t(effective_rate(f_attack_rate(r50), ksr));
    o.rate[EG_DECAY] = uint8_t(effective_rate(f_decay_rate(r60), ksr));
    o.rate[EG_SUSTAIN] = uint8_t(effective_rate(f_sustain_rate(r70), ksr));
    o.rate[EG_RELEASE] = uint8_t(effective_rate(f_release_rate(r80) * 2 + 1, ksr));
    o.sl = f_sustain_level(r80) == 15 ? 0x3E0 : uint16_t(f_sustain_level(r80) << 5);
    o.tl = uint16_t(f_total_level(r40) << 3);
    o.am_on = uint8_t(f_am_on(r60));
    o.ssg = uint8_t(f_ssg_eg(r90));
    const uint32_t bit = 1u << (4 * ch + i);
    st_.ssg_repeat = (o.ssg & 9) == 8 ? st_.ssg_repeat | bit : st_.ssg_repeat & ~bit;
    st_.ssg_alt = (o.ssg & 10) == 10 ? st_.ssg_alt | bit : st_.ssg_alt & ~bit;
    // Phase increment: F-number (with vibrato) shifted by block, detune, multiple.
    const int32_t fnum2 = int32_t(fnum << 1) + pm_offset(fnum, c.pms, st_.lfo_counter);
    int32_t base = int32_t((uint32_t(std::max(fnum2, 0)) << block) >> 2);
    const uint32_t dt = f_detune(r30);
    const int32_t delta = kDetune[o.kc][dt & 3];
    base = (dt & 4) ? base - delta : base + delta;
    const uint32_t b17 = uint32_t(base) & 0x1FFFF;
    o.inc = ((b17 * kMulTimes2[f_multiple(r30)]) >> 1) & 0xFFFFF;
  }
  c.dirty = 0;
}

void Core::refresh_dirty() {
  if (!st_.any_dirty) return;
  for (int ch = 0; ch < kChannels; ++ch)
    if (st_.ch[ch].dirty) refresh_channel(ch);
  st_.any_dirty = 0;
}

void Core::key_write(uint8_t data) {
  if ((data & 3) == 3) return;
  const int ch = int(data & 3) + ((data & 4) ? 3 : 0);
  for (int i = 0; i < kOpsPerChannel; ++i) st_.op[ch][i].key_req = (data >> (4 + i)) & 1u;
  st_.key_pending = 1;
}

// Key changes written since the last sample, after that sample is rendered:
// the sample itself was heard at the old attenuation (a key-on's phase reset
// comes before it, in clock()).
void Core::key_apply() {
  for (auto& ops : st_.op) {
    for (Operator& o : ops) {
      if (o.key_req == o.key) continue;
      if (o.key_req) {
        o.key = 1;
        o.eg = EG_ATTACK;
        o.ssg_inv = 0;
        if (o.rate[EG_ATTACK] >= 62) o.att = 0;
      } else {
        if (o.ssg & 8) o.att = uint16_t(ssg_att(o));  // release goes on from the level that was heard
        o.key = 0;
        o.eg = EG_RELEASE;
      }
    }
  }
  st_.key_pending = 0;
}

// --- Sound engine ------------------------------------------------------------------

void Core::eg_clock() {
  const uint32_t cnt = st_.eg_counter = (st_.eg_counter + 1) & kEgCounterMask;
  // Alternate modes flip the direction at the end of a cycle, before the step
  // (attack included); a hold mode flips only once.
  for (uint32_t m = st_.ssg_alt; m; m &= m - 1) {
    const uint32_t n = uint32_t(__builtin_ctz(m));
    Operator& o = st_.op[n >> 2][n & 3];
    if (ssg_cycle_end(o) && !((o.ssg & 1) && o.ssg_inv)) o.ssg_inv ^= 1;
  }
  for (auto& ops : st_.op) {
    for (Operator& o : ops) {
      const bool ssg_on = (o.ssg & 8) != 0;
      if (o.eg == EG_ATTACK && o.att == 0) o.eg = EG_DECAY;
      if (o.eg == EG_DECAY && o.att >= o.sl) o.eg = EG_SUSTAIN;
      const uint32_t rate = o.rate[o.eg];
      const uint32_t shift = kRates.shift[rate];
      if (cnt & ((1u << shift) - 1)) continue;
      const uint32_t inc = kEgInc[kRates.row[rate]][(cnt >> shift) & 7];
      if (o.eg == EG_ATTACK) {
        if (rate >= 62) {
          o.att = 0;
        } else if (inc) {
          const int32_t a = int32_t(o.att) + ((-int32_t(o.att) - 1) * int32_t(inc) >> 4);
          o.att = uint16_t(a < 0 ? 0 : a);
        }
      } else if (ssg_on) {
        if (o.att < 0x200)
          o.att = uint16_t(std::min<uint32_t>(0x3FF, o.att + 4 * inc));
        else if (o.eg == EG_RELEASE)
          o.att = 0x3FF;
      } else {
        o.att = uint16_t(std::min<uint32_t>(0x3FF, o.att + inc));
      }
    }
  }
}

// SSG-EG at the end of a cycle, every sample after the envelope step: the
// repeat modes restart the attack, and those without alternate hold the phase
// at 0 (hold modes only stop: see ssg_att).
void Core::ssg_sample() {
  for (uint32_t m = st_.ssg_repeat; m; m &= m - 1) {
    const uint32_t n = uint32_t(__builtin_ctz(m));
    Operator& o = st_.op[n >> 2][n & 3];
    if (!ssg_cycle_end(o)) continue;
    if (!(o.ssg & 2)) o.phase = 0;
    o.eg = EG_ATTACK;
  }
}

void Core::render_channel(int chn, uint32_t am) {
  Channel& c = st_.ch[chn];
  Operator* o = st_.op[chn];
  const uint32_t cam = am >> c.ams_shift;
  // Written out per operator: this runs six times per sample.
  const uint32_t env[4] = {env_output(o[0], cam), env_output(o[1], cam), env_output(o[2], cam),
                           env_output(o[3], cam)};
  const uint32_t ph[4] = {o[0].phase >> 10, o[1].phase >> 10, o[2].phase >> 10, o[3].phase >> 10};
  o[0].phase = (o[0].phase + o[0].inc) & 0xFFFFF;
  o[1].phase = (o[1].phase + o[1].inc) & 0xFFFFF;
  o[2].phase = (o[2].phase + o[2].inc) & 0xFFFFF;
  o[3].phase = (o[3].phase + o[3].inc) & 0xFFFFF;
  if ((env[0] >= kSilentEnv) & (env[1] >= kSilentEnv) & (env[2] >= kSilentEnv) & (env[3] >= kSilentEnv)) {
    // Every operator is below one LSB whatever its phase: all outputs are 0.
    c.fb[1] = c.fb[0];
    c.fb[0] = 0;
    c.out = 0;
    return;
  }
  const int32_t fbmod = c.fbshift ? (int32_t(c.fb[0]) + int32_t(c.fb[1])) >> c.fbshift : 0;
  const int32_t o1 = op_output(ph[0] + uint32_t(fbmod), env[0]);
  c.fb[1] = c.fb[0];
  c.fb[0] = int16_t(o1);
  // Each carrier's 14-bit output is cut to 9 bits before the carriers are
  // added; the sum is clamped to 9 bits.
  int32_t o2, o3, o4, sum;
  switch (c.alg) {
    case 0:  // S1 > S2 > S3 > S4
      o2 = op_output(ph[1] + uint32_t(o1 >> 1), env[1]);
      o3 = op_output(ph[2] + uint32_t(o2 >> 1), env[2]);
      sum = op_output(ph[3] + uint32_t(o3 >> 1), env[3]) >> 5;
      break;
    case 1:  // (S1 + S2) > S3 > S4
      o2 = op_output(ph[1], env[1]);
      o3 = op_output(ph[2] + uint32_t((o1 + o2) >> 1), env[2]);
      sum = op_output(ph[3] + uint32_t(o3 >> 1), env[3]) >> 5;
      break;
    case 2:  // (S1 + (S2 > S3)) > S4
      o2 = op_output(ph[1], env[1]);
      o3 = op_output(ph[2] + uint32_t(o2 >> 1), env[2]);
      sum = op_output(ph[3] + uint32_t((o1 + o3) >> 1), env[3]) >> 5;
      break;
    case 3:  // ((S1 > S2) + S3) > S4
      o2 = op_output(ph[1] + uint32_t(o1 >> 1), env[1]);
      o3 = op_output(ph[2], env[2]);
      sum = op_output(ph[3] + uint32_t((o2 + o3) >> 1), env[3]) >> 5;
      break;
    case 4:  // (S1 > S2) + (S3 > S4)
      o2 = op_output(ph[1] + uint32_t(o1 >> 1), env[1]);
      o3 = op_output(ph[2], env[2]);
      o4 = op_output(ph[3] + uint32_t(o3 >> 1), env[3]);
      sum = (o2 >> 5) + (o4 >> 5);
      break;
    case 5:  // S1 > each of S2, S3, S4
      o2 = op_output(ph[1] + uint32_t(o1 >> 1), env[1]);
      o3 = op_output(ph[2] + uint32_t(o1 >> 1), env[2]);
      o4 = op_output(ph[3] + uint32_t(o1 >> 1), env[3]);
      sum = (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
      break;
    case 6:  // (S1 > S2) + S3 + S4
      o2 = op_output(ph[1] + uint32_t(o1 >> 1), env[1]);
      o3 = op_output(ph[2], env[2]);
      o4 = op_output(ph[3], env[3]);
      sum = (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
      break;
    default:  // S1 + S2 + S3 + S4
      o2 = op_output(ph[1], env[1]);
      o3 = op_output(ph[2], env[2]);
      o4 = op_output(ph[3], env[3]);
      sum = (o1 >> 5) + (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
      break;
  }
  c.out = int16_t(std::clamp(sum, -256, 255));
}

void Core::clock() {
  if (st_.lfo_enable && ++st_.lfo_divider >= kLfoPeriod[st_.lfo_rate]) {
    st_.lfo_divider = 0;
    st_.lfo_counter = (st_.lfo_counter + 1) & 127;
    if ((st_.lfo_counter & 3) == 0) {  // a new vibrato step
      for (Channel& c : st_.ch)
        if (c.pms) c.dirty = st_.any_dirty = 1;
    }
  }
  refresh_dirty();
  if (++st_.eg_sub >= 3) {
    st_.eg_sub = 0;
    eg_clock();
  }
  // A key-on restarts the phase for this sample already; the rest of a key
  // change waits until the sample is rendered (key_apply).
  if (st_.key_pending)
    for (auto& ops : st_.op)
      for (Operator& o : ops)
        if (o.key_req && !o.key) o.phase = 0;
  if (st_.ssg_repeat) ssg_sample();
  const uint32_t am = lfo_am(st_.lfo_counter);
  for (int ch = 0; ch < kChannels; ++ch) {
    Operator* o = st_.op[ch];
    // Without SSG-EG an operator is heard at its attenuation or quieter, so
    // four operators at kSilentEnv or beyond give 0 whatever TL and AM add:
    // only the phases and the feedback history move.
    if (((o[0].att >= kSilentEnv) & (o[1].att >= kSilentEnv) & (o[2].att >= kSilentEnv) &
         (o[3].att >= kSilentEnv)) &&
        !((o[0].ssg | o[1].ssg | o[2].ssg | o[3].ssg) & 8)) {
      o[0].phase = (o[0].phase + o[0].inc) & 0xFFFFF;
      o[1].phase = (o[1].phase + o[1].inc) & 0xFFFFF;
      o[2].phase = (o[2].phase + o[2].inc) & 0xFFFFF;
      o[3].phase = (o[3].phase + o[3].inc) & 0xFFFFF;
      Channel& c = st_.ch[ch];
      c.fb[1] = c.fb[0];
      c.fb[0] = 0;
      c.out = 0;
      continue;
    }
    render_channel(ch, am);
  }
  if (st_.key_pending) key_apply();
}

}  // namespace opn2
