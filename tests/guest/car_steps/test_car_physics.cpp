// The car physics and the table-byte steps: the entry and the two start steps
// against their listings (guest_car3) on seeded records, and the physics step
// in the cases of its behaviour (bounce, steer, surface, slope, brake, ground
// drive, sequences, airborne, engine speed and gears) against expectations
// worked out here from the step's arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "cart_guest_car3.h"
#include "guest/car_steps/car_physics.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

// Initial A7 for the runs here; the entry test expects A7 back at this value, which shows that the
// step's stack use is balanced.
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kRec = gram::player1_record;
constexpr uint32_t kSfx = 0x0250E2, kSfxRequest = 0x025114;
constexpr uint32_t kRatios = 0xFFF100, kThrottle = 0xFFF200, kCoast = 0xFFF300;  // words
constexpr uint32_t kSurface = 0xFF9000;                                           // 4096 bytes
constexpr uint32_t kSeqLog = 0xFFF000;  // sequence routine k: D0 at +4k, D1 at +4k + 2
// The expected results index these two with the low two bits of a selector byte: select 0x07 gives
// kRise[3] = 40, and select 0x06 gives kStart[2] = 300.
constexpr int16_t kRise[4] = {0, 20, -300, 40}, kStart[4] = {100, 200, 300, 400};

// The bench table: the translations, and the cartridge's sequence routines
// run on the interpreter (the dispatcher takes addresses past the last
// translated entry for interior labels of it).
const std::vector<DispatchEntry> kTable = [] {
  // The table lives at namespace scope because gb_setup_cart receives a bare pointer into its
  // storage; growing the vector after setup could move that storage.
  std::vector<DispatchEntry> t(kCarPhysicsDispatch.begin(), kCarPhysicsDispatch.end());
  t.push_back({0x031000, gb_interpreted<0x031000>});
  t.push_back({0x031010, gb_interpreted<0x031010>});
  t.push_back({0x031020, gb_interpreted<0x031020>});
  t.push_back({0x031030, gb_interpreted<0x031030>});
  return t;
}();
bool use_cart() { return gb_setup_cart(kCart_guest_car3_path, kTable.data(), uint32_t(kTable.size())); }

uint16_t r16(uint32_t a) { return uint16_t(m68k_read16(a)); }
int16_t s16(uint32_t a) { return int16_t(m68k_read16(a)); }
// These three helpers address player 1's record only. The seeded listing runs may pick player 2's
// record, so they write through A4 instead.
uint16_t field(uint32_t f) { return r16(kRec + f); }
void set(uint32_t f, uint16_t v) { gb_ram16(kRec + f, v); }
void set8(uint32_t f, uint8_t v) { gb_ram8(kRec + f, v); }

// The D0 words a recorded callee received, in call order.
std::vector<uint16_t> d0_of_calls(uint32_t callee) {
  // Sees only callees registered with gb_record_calls, and keeps just the low word of D0.
  // Comparing the whole vector then checks the number of calls and their order as well as the
  // values.
  std::vector<uint16_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(uint16_t(r.cpu.D[0]));
  return out;
}

// Engine speed and acceleration as the step's arithmetic defines them.
uint32_t engine_of(uint16_t v, uint16_t r) {
  // Speed 1000 at ratio 16,384 gives 65,536,000 / 16,384 = 4000. A speed at or above the ratio
  // needs more than 16 bits of quotient and counts as 0. The ratio must not be 0, and the step's
  // ceiling of 7,999 is not applied here.
  const uint32_t q = (uint32_t(v) << 16) / r;
  return q > 0xFFFF ? 0 : q;
}
// The division truncates toward zero and the low 16 bits are kept. Ratio 6,144 halves to 3,072, so
// the result is the torque itself; ratio 3 halves to 1, so the product 3072 x T is cut to its low
// word. The ratio must be at least 2.
int16_t accel(int32_t t_plus_b, uint16_t r) { return int16_t(3072 * t_plus_b / int32_t(r >> 1)); }

// A test calls car() first, because that wipes the record, then hold_mode() if the drive should
// stay out of the result, then sets its own fields, and runs physics() last. Fields set before
// car() would be lost.
class CarPhysics : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(use_cart());
  }
  void TearDown() override { gb_calls_reset(); }

  // A car on the road at lateral 0 (surface index 32), gear 0 of ratio 16,384
  // (speeds below 2,000 pass the speed limit unchanged), torque words k
  // (throttle 1000 + k, coast 100 + 10k), manual gears, nothing pressed; the
  // sound requests recorded.
  static void car(uint16_t speed) {
    // The reset comes first so that nothing from an earlier case survives; the registers, record
    // and tables are then built on top of it.
    gb_reset();
    gb_seed_registers(7, kSp, 0x2300);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[4] = kRec;
    // Clears the whole 0x300-byte record, so a field that a case does not mention is 0 and the
    // sequences, timers and flags start idle.
    for (uint32_t a = kRec; a < kRec + 0x300; a += 2) gb_ram16(a, 0);
    // 63 entries are enough: the engine speed stops at 7,999 and the index is that value >> 7, at
    // most 62. The different word in each entry makes a wrong index show up in the result.
    for (uint32_t k = 0; k < 63; ++k) {
      gb_ram16(kThrottle + 2 * k, uint16_t(1000 + k));
      gb_ram16(kCoast + 2 * k, uint16_t(100 + 10 * k));
    }
    for (uint32_t g = 0; g < 6; ++g) gb_ram16(kRatios + 2 * g, 16384);
    // Surface byte 0 leaves the speed alone, so only a test that writes a byte of its own sees a
    // surface effect.
    for (uint32_t i = 0; i < 4096; ++i) gb_ram8(kSurface + i, 0);
    gb_ram32(gram::track_byte_table_ptr, kSurface);
    gb_ram32(kRec + gram::pr_throttle_table_ptr, kThrottle);
    gb_ram32(kRec + gram::pr_coast_table_ptr, kCoast);
    gb_ram32(kRec + gram::pr_gear_ratio_table_ptr, kRatios);
    set(gram::pr_top_gear, 5);
    set(gram::pr_surge_threshold, 0x7FFF);
    set(gram::pr_speed, speed);
    set(gram::pr_launch_word, 1);
    // The log is emptied before the two sound routines are registered; without the registration
    // d0_of_calls would find no entries for them.
    gb_calls_reset();
    gb_record_calls({kSfx, kSfxRequest}, GbPass::kReturn);
  }
  // Sequence B waiting on its divider: the speed reaches the common terms unchanged.
  static void hold_mode() {
    set(gram::pr_sequence_b, 1);
    // One run of the step takes one count from the divider, so 5 does not run out and sequence B
    // does not advance.
    gb_ram8(kRec + gram::pr_sequence_divider, 5);
  }
  // The ASSERT sits in a void helper, so a failure leaves only the helper and the test goes on to
  // its own checks. A return of 0 from gb_call is the normal outcome.
  static void physics() { ASSERT_EQ(gb_call(0x00CF7A, GB_TRANSLATED), 0); }
};

// ---------------------------------------------------------------- against the listings

void seeded(std::mt19937& r) {
  // Everything is drawn from the generator passed in, so the same seed rebuilds the same state.
  // The random fill of the record has to come before the chosen fields, which it would otherwise
  // overwrite.
  gb_seed_registers(r(), kSp, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = (r() & 1) ? gram::player1_record : gram::player2_record;
  for (uint32_t a = g_cpu.A[4]; a < g_cpu.A[4] + 0x300; ++a) gb_ram8(a, uint8_t(r()));
  // Edges of the entry's subtraction of 48: 47, 48 and 49 straddle zero, while 0x802F - 48 =
  // 0x7FFF and 0x8030 - 48 = 0x8000 straddle the signed limit. The last element is a random word,
  // drawn whether or not it is picked.
  const uint16_t speeds[] = {0, 40, 47, 48, 49, 0x8000, 0x802F, 0x8030, uint16_t(r())};
  gb_ram16(g_cpu.A[4] + gram::pr_speed, speeds[r() % 9]);
  gb_ram16(g_cpu.A[4] + gram::pr_status, (r() & 1) ? 0 : uint16_t(r()));
  // Edges of the start steps, which move the engine speed by 200: 4296 and 4295 land on 4096 and
  // 4095, 5661 lands on 5461, 150 would fall below zero, and 32700 can pass the signed 16-bit
  // limit.
  const uint16_t engines[] = {0, 150, 4096, 4095, 4296, 4295, 5661, 5461, 7950, 32700, uint16_t(r())};
  gb_ram16(g_cpu.A[4] + gram::pr_engine_speed, engines[r() % 11]);
  // Offsets 110 and 113 hold the bytes that select the rise and the start value in the start
  // steps.
  gb_ram8(gram::sfx_fm_state + 110, uint8_t(r()));
  gb_ram8(gram::sfx_fm_state + 113, uint8_t(r()));
}

// Three routines, 700 seeds each, with spans allowed and then refused: 4,200 comparisons. An empty
// string from gb_differential means that both sides agree.
TEST_F(CarPhysics, EntryAndStartStepsMatchListings) {
  std::mt19937 rng(11141);
  for (bool spans : {true, false}) {
    for (uint32_t address : {0x00CDBEu, 0x00D446u, 0x00D492u}) {
      for (int i = 0; i < 700; ++i) {
        // The seed is drawn outside the setup lambda and the generator is rebuilt inside it, so
        // each time the setup runs it produces the same state.
        const uint32_t seed = rng();
        SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i << " spans " << spans);
        ASSERT_EQ(gb_differential(address, [&] {
                    std::mt19937 r(seed);
                    seeded(r);
                    // The physics step as the cartridge's stand-in, on both sides.
                    gb_override(0x00CF7A, gb_interpreted<0x00CF7A>);
                    if (!spans) gb_refuse_spans();
                  }),
                  "");
      }
    }
  }
  // The refusal set in the second half outlives this test's loop, so it is lifted here for the
  // tests that follow.
  gb_allow_spans();
}

// ---------------------------------------------------------------- entry

TEST_F(CarPhysics, EntryThrowsTheSpeedAwayWhileStatusIsSet) {
  // Each case runs twice from the same state, once through the physics step alone and once through
  // the entry. Gear, engine speed and steering must match in both, while speed and advance match
  // only when the status is 0.
  struct Case {
    uint16_t status, speed;
  } const cases[] = {{1, 40}, {1, 0x8000}, {0, 40}, {0, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.speed);
    // What the physics alone leaves.
    car(c.speed);
    set(gram::pr_status, c.status);
    set(gram::pr_steer, 20);
    set8(gram::pr_controls, 0x08);
    physics();
    // The results are copied out now because the second car() clears the record.
    const uint16_t speed = field(gram::pr_speed), advance = field(gram::pr_advance);
    const uint16_t gear = field(gram::pr_gear), engine = field(gram::pr_engine_speed), steer = field(gram::pr_steer);
    // The same through the entry.
    car(c.speed);
    set(gram::pr_status, c.status);
    set(gram::pr_steer, 20);
    set8(gram::pr_controls, 0x08);
    // The count is cumulative, so it is read after car() and before the call; the difference shows
    // that the entry ran the physics step exactly once.
    const uint32_t runs = gb_entry_count(0x00CF7A);
    ASSERT_EQ(gb_call(0x00CDBE, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_entry_count(0x00CF7A) - runs, 1u);
    EXPECT_EQ(field(gram::pr_gear), gear);
    EXPECT_EQ(field(gram::pr_engine_speed), engine);
    EXPECT_EQ(field(gram::pr_steer), steer);
    EXPECT_EQ(g_cpu.A[7], kSp);
    if (c.status == 0) {
      EXPECT_EQ(field(gram::pr_speed), speed);
      EXPECT_EQ(field(gram::pr_advance), advance);
    } else {
      // With status set the result comes from the speed before the physics, less 48: 40 - 48 is
      // below zero and becomes 0, and 0x8000 - 48 = 0x7FD0. The physics alone would leave 0 for
      // 0x8000, since that speed overflows the ratio of 16,384.
      const uint16_t expect = c.speed == 40 ? 0 : 0x7FD0;
      EXPECT_EQ(field(gram::pr_speed), expect);
      EXPECT_EQ(field(gram::pr_advance), expect);
    }
  }
}

// ---------------------------------------------------------------- outline

TEST_F(CarPhysics, BounceAndSettle) {
  // In the air the vertical speed loses 80 and is then added to the height. From -50 it becomes
  // -130, and 100 - 130 is below the road, so half of it, 65, is the bounce, too small to keep.
  // From -1000 it becomes -1080, and the bounce of 540 keeps the car airborne at height 0.
  struct Case {
    uint16_t airborne, height, vspeed, speed, launch;
    uint16_t airborne_after, height_after, vspeed_after, launch_after;
  } const cases[] = {
      {1, 100, uint16_t(-50), 500, 1, 0, 0, 0, 1},         // lands, bounce 65 dies out
      {1, 100, uint16_t(-1000), 500, 1, 1, 0, 540, 1},     // lands and bounces
      {1, 100, 200, 500, 1, 1, 220, 120, 1},               // climbs: +54 - 80, +52 + that
      {0, 30, 0, 0, 5, 0, 0, 0, 0},                        // stopped: settles
      {0, 30, 0, 3, 5, 0, 30, 0, 5},                       // moving with +248: kept
      {0, 30, 0, 3, 0, 0, 0, 0, 0},                        // +248 clear: settles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.airborne << " " << c.height << " " << int16_t(c.vspeed) << " " << c.speed);
    car(c.speed);
    hold_mode();
    set(gram::pr_airborne, c.airborne);
    set(gram::pr_height, c.height);
    set(gram::pr_vertical_speed, c.vspeed);
    set(gram::pr_launch_word, c.launch);
    physics();
    EXPECT_EQ(field(gram::pr_airborne), c.airborne_after);
    EXPECT_EQ(field(gram::pr_height), c.height_after);
    EXPECT_EQ(field(gram::pr_vertical_speed), c.vspeed_after);
    EXPECT_EQ(field(gram::pr_launch_word), c.launch_after);
  }
}

TEST_F(CarPhysics, SteerPushAndDecays) {
  // The push is added before both decay by one: 5 - 2 = 3, then 2, while the push goes to -1. The
  // result is held to 32 either way. The last three cases fit a limit test in wrapping 16 bits:
  // -32738 decays to -32737, and less 32 that wraps to +32767, so the upper limit is taken; -32736
  // less 32 is still negative, giving -32.
  struct Case {
    int16_t steer, push, drift;
    int16_t steer_after, push_after, drift_after;
  } const cases[] = {{20, 15, 3, 32, 14, 2},     {-40, 0, -3, -32, 0, -2}, {0, 0, 0, 0, 0, 0},
                     {5, -2, 0, 2, -1, 0},       {-32768, 0, 0, 32, 0, 0}, {-32738, 0, 0, 32, 0, 0},
                     {-32737, 0, 0, -32, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steer << " " << c.push);
    car(1000);
    hold_mode();
    set(gram::pr_steer, uint16_t(c.steer));
    set(gram::pr_lateral_push, uint16_t(c.push));
    set(gram::pr_drift, uint16_t(c.drift));
    physics();
    EXPECT_EQ(s16(kRec + gram::pr_steer), c.steer_after);
    EXPECT_EQ(s16(kRec + gram::pr_lateral_push), c.push_after);
    EXPECT_EQ(s16(kRec + gram::pr_drift), c.drift_after);
  }
}

TEST_F(CarPhysics, SurfaceSlopeAndBrake) {
  // The slope terms truncate toward zero: 300 / 128 adds 2, and -300 / 32 takes 9, not 10. The
  // surface byte is sign-extended before it is scaled by 64, so 0xFF becomes the factor 65,472 and
  // 1000 drops to 999. The brake takes 48.
  struct Case {
    uint16_t speed, height;
    uint8_t surface;
    int16_t slope;
    uint8_t controls;
    uint16_t speed_after, surface_flag, brake_flag;
  } const cases[] = {
      {4000, 0, 16, 0, 0, 62, 1, 0},               // 4000 x 16 x 64 / 65,536
      {1000, 0, 0, 0, 0, 1000, 0, 0},              // byte 0: unchanged
      {1000, 0, 0, 300, 0, 1002, 0, 0},            // + 300 / 128
      {1000, 0, 0, -300, 0, 991, 0, 0},            // - 300 / 32
      {1000, 0, 0, 0, 0x04, 952, 0, 0xFFFF},       // brake
      {1000, 10, 16, 300, 0x04, 1000, 0x1234, 0x1234},  // above the road: none of them
      {1000, 0, 0xFF, 0, 0, 1000 - 1, 1, 0},       // -1: x (65,536 - 64) / 65,536
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.height << " " << int(c.surface) << " " << c.slope);
    car(c.speed);
    hold_mode();
    set(gram::pr_height, c.height);
    // Index 32 is the one read at lateral 0: (0 + 512) / 16.
    gb_ram8(kSurface + 32, c.surface);
    set(gram::pr_segment_sum_b, uint16_t(c.slope));
    set8(gram::pr_controls, c.controls);
    set(gram::pr_surface_flag, 0x1234);
    set(gram::pr_brake_flag, 0x1234);
    physics();
    EXPECT_EQ(field(gram::pr_speed), c.speed_after);
    // Both flags were preset to 0x1234, so finding that value again proves that the step above the
    // road left them unwritten rather than clearing them.
    EXPECT_EQ(field(gram::pr_surface_flag), c.surface_flag);
    EXPECT_EQ(field(gram::pr_brake_flag), c.brake_flag);
  }
}

// The surface index is the lateral position's whole part + 512, over 16.
TEST_F(CarPhysics, SurfaceIndexFromTheLateralPosition) {
  car(4000);
  hold_mode();
  // The whole part sits in the high word, here -200 with the largest fraction below it. The index
  // is 312 / 16 = 19. With any other byte of the table, all 0, the speed would end at 1999, the
  // engine limit for this ratio, instead of 62.
  gb_ram32(kRec + gram::pr_lateral, uint32_t(-200) << 16 | 0xFFFF);
  gb_ram8(kSurface + (512 - 200) / 16, 16);
  physics();
  EXPECT_EQ(field(gram::pr_speed), 62);
}

// ---------------------------------------------------------------- ground drive

// Off the throttle the advance takes the speed plus the acceleration of the
// coast entry e >> 7 (less 1, and less 25 more while bit 12 is clear).
TEST_F(CarPhysics, CoastTorqueEntry) {
  // The bit 12 that decides between 1 and 26 belongs to the speed, not to e: at 0x8000 e is 7999,
  // which has the bit set, yet 26 is taken off. Speeds 4096 and 4095 read the same entry, 52, and
  // differ only by this bit.
  struct Case {
    uint16_t speed, ratio;
    uint32_t entry;
    int32_t less;
  } const cases[] = {
      {1000, 1000, 0, 26},                                  // speed at the ratio: e = 0
      {2000, 1000, 0, 26},                                  // above it
      {0x8000, 40000, 62, 1 + 25},                          // e = 7999
      {0x9000, 3, 62, 1},                                   // any ratio but 0 and 1
      {4096, 40000, engine_of(4096, 40000) >> 7, 1},        // bit 12 set
      {4095, 40000, engine_of(4095, 40000) >> 7, 26},       // clear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.ratio);
    car(c.speed);
    gb_ram16(kRatios, c.ratio);
    physics();
    // First case: entry 0 gives 100 - 26 = 74, the acceleration is 3072 x 74 / 500 = 454, and the
    // advance becomes 1454.
    const int32_t t = 100 + 10 * int32_t(c.entry) - c.less;
    EXPECT_EQ(field(gram::pr_advance), uint16_t(c.speed + accel(t, c.ratio)));
    EXPECT_EQ(field(gram::pr_surge_flag), 0);
    EXPECT_EQ(field(gram::pr_soft_cap_flag), 0);
  }
}

// On the throttle: bonus +716 + 20 - +743 x gear with the car's table, none
// with the boost table while +186 or +746 runs.
TEST_F(CarPhysics, ThrottleTorqueAndBonus) {
  // The bonus of 108 is 100 + 20 - 3 x 4. Either timer alone is enough to switch to the other
  // table, whose first word is 300, and to drop the bonus.
  struct Case {
    uint16_t use_timer, launch_timer;
    uint16_t table_word;
    int32_t bonus;
  } const cases[] = {{0, 0, 1000, 108}, {1, 0, 300, 0}, {0, 7, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.use_timer << " " << c.launch_timer);
    // At speed 0 the engine speed is 0 as well, so entry 0 is read and the advance equals the
    // acceleration alone.
    car(0);
    set8(gram::pr_controls, 0x08);
    set(gram::pr_gear, 4);
    gb_ram16(kRatios + 8, 6144);  // ratio >> 1 = 3,072: the acceleration is T + bonus
    gb_ram8(kRec + gram::pr_counter_level_sum, 3);
    set(gram::pr_throttle_bonus, 100);
    set(gram::pr_use_timer, c.use_timer);
    set(gram::pr_launch_timer, c.launch_timer);
    set(gram::pr_status, 1);  // automatic gears with a hold: no gear change
    set(gram::pr_shift_hold, 5);
    physics();
    EXPECT_EQ(field(gram::pr_advance), uint16_t(c.table_word + c.bonus));
    EXPECT_EQ(field(gram::pr_soft_cap_flag), 0xFFFF);
  }
}

// The advance closes 1/32 of a gap of +256 or more, with the catch-up sound
// on every eighth frame (36, or 6 on the flagged tracks).
TEST_F(CarPhysics, AdvanceCatchUp) {
  // Half of this ratio is 15,360, so the acceleration is a fifth of the torque. Speed 1000 gives
  // engine speed 2133 and entry 16, the torque is 1016 + 120 = 1136, a fifth of that is 227, and
  // the target speed is 1227.
  const uint16_t ratio = 30720;
  const int16_t speed = int16_t(1000 + accel(1000 + int32_t(engine_of(1000, ratio) >> 7) + 120, ratio));
  // Gap 256 starts the advance at 971 and moves it by 256 / 32 = 8 to 979. Gap 255 is under the
  // threshold, so the advance takes the full 1227 at once, with no surge flag and no sound. Frame
  // counts 16 and 8 are multiples of eight and 17 is not.
  struct Case {
    int16_t gap;
    uint16_t vblank;
    uint8_t variant, effect;
    int16_t advance_after;
    uint16_t surge;
    std::vector<uint16_t> sounds;
  } const cases[] = {
      {256, 16, 0, 0, int16_t(speed - 256 + 8), 1, {36}}, {256, 17, 0, 0, int16_t(speed - 256 + 8), 1, {}},
      {255, 16, 0, 0, speed, 0, {}},                      {320, 8, 1, 0, int16_t(speed - 320 + 10), 1, {6}},
      {320, 8, 0, 0xFF, int16_t(speed - 320 + 10), 1, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap << " " << c.vblank);
    car(1000);
    set8(gram::pr_controls, 0x08);
    gb_ram16(kRatios, ratio);
    set(gram::pr_surge_threshold, 256);
    set(gram::pr_throttle_bonus, 100);
    set(gram::pr_advance, uint16_t(speed - c.gap));
    gb_ram16(gram::race_vblank_count, c.vblank);
    gb_ram8(gram::track_variant_flag, c.variant);
    gb_ram8(gram::track_effect_flag, c.effect);
    set(gram::pr_status, 1);
    set(gram::pr_shift_hold, 5);
    physics();
    EXPECT_EQ(s16(kRec + gram::pr_advance), c.advance_after);
    EXPECT_EQ(field(gram::pr_surge_flag), c.surge);
    EXPECT_EQ(d0_of_calls(kSfx), c.sounds);
  }
}

// A zero ratio takes the divide-by-zero trap at the ground drive's DIVU.
TEST(CarPhysicsDeath, ZeroRatioTakesTheDivideByZeroTrap) {
  // The hook is cleared in this process, so it has to be put back after the death check or later
  // tests would run without it.
  const auto saved = g_m68k_access_hooks.crash_report;
  g_m68k_access_hooks.crash_report = nullptr;
  // The statement runs in a child process, so the cartridge, registers and zero ratio are set up
  // inside it and none of that reaches the parent. Vector 5 is the 68000's zero-divide exception.
  EXPECT_DEATH(
      {
        use_cart();
        gb_seed_registers(1, kSp, 0x2300);
        g_cpu.A[3] = gram::work_base;
        g_cpu.A[4] = kRec;
        gb_ram32(kRec + gram::pr_gear_ratio_table_ptr, kRatios);
        gb_ram16(kRatios, 0);
        gb_ram16(kRec + gram::pr_gear, 0);
        gb_call(0x00CF7A, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=5 pc=00D1B0 opcode=0000 \xE2\x80\x94 abort");
  g_m68k_access_hooks.crash_report = saved;
}

// ---------------------------------------------------------------- sequences and air

TEST_F(CarPhysics, TimedSequences) {
  // A sequence moves only when the divider reaches 0; until then the speed is kept and the
  // steering merely decays. B counts toward zero from either side and sounds 2 on arriving at 4 or
  // -4. A stores the magnitude, so -6 leaves 5, while D1 keeps -5. The routine number fits the low
  // two bits of the stored value, and the sound byte lies at $00D0ED plus D1, where 0 means no
  // request.
  struct Case {
    uint16_t seq_b, seq_a;
    uint8_t divider;
    uint16_t b_after, a_after;
    uint8_t divider_after;
    std::vector<uint16_t> sfx, requests;
    int routine;            // sequence routine called, -1 none
    int16_t routine_d1;
    uint16_t speed_after;
  } const cases[] = {
      {5, 0, 1, 4, 0, 2, {2}, {}, -1, 0, 1000 - 64},
      {1, 0, 1, 0, 0, 2, {}, {}, -1, 0, 1000 - 64},
      {uint16_t(-8), 0, 1, uint16_t(-7), 0, 2, {}, {}, -1, 0, 1000 - 64},
      {uint16_t(-5), 0, 1, uint16_t(-4), 0, 2, {2}, {}, -1, 0, 1000 - 64},
      {3, 0, 3, 3, 0, 2, {}, {}, -1, 0, 1000},
      // -6: 5, routine 1 with D1 = -5, sound byte at $00D0EE - 6 (14)
      {0, uint16_t(-6), 1, 0, 5, 3, {}, {14}, 1, -5, 1000 - 32},
      // 3: 2, routine 2 with D1 = 2, sound byte at $00D0EF (11)
      {0, 3, 1, 0, 2, 3, {}, {11}, 2, 2, 1000 - 32},
      // 1: 0, routine 0 with D1 = 0, sound byte at $00D0ED (19)
      {0, 1, 1, 0, 0, 3, {}, {19}, 0, 0, 1000 - 32},
      // 2: 1, routine 1 with D1 = 1, byte 0 at $00D0EE: no sound
      {0, 2, 1, 0, 1, 3, {}, {}, 1, 1, 1000 - 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int16_t(c.seq_b) << " " << int16_t(c.seq_a) << " " << int(c.divider));
    car(1000);
    set(gram::pr_sequence_b, c.seq_b);
    set(gram::pr_sequence_a, c.seq_a);
    gb_ram8(kRec + gram::pr_sequence_divider, c.divider);
    set(gram::pr_steer, 9);
    set(gram::pr_soft_cap_flag, 0x5555);
    // Four routines with two words each fill these 16 bytes. 0xAAAA is a value that no case
    // expects, so an untouched slot is recognisable.
    for (uint32_t a = kSeqLog; a < kSeqLog + 16; a += 2) gb_ram16(a, 0xAAAA);
    physics();
    EXPECT_EQ(field(gram::pr_sequence_b), c.b_after);
    EXPECT_EQ(field(gram::pr_sequence_a), c.a_after);
    EXPECT_EQ(m68k_read8(kRec + gram::pr_sequence_divider), c.divider_after);
    EXPECT_EQ(d0_of_calls(kSfx), c.sfx);
    std::vector<uint16_t> requests;
    // Only the low byte is compared, since the sound number comes from a byte table.
    for (uint16_t d0 : d0_of_calls(kSfxRequest)) requests.push_back(d0 & 0xFF);
    EXPECT_EQ(requests, c.requests);
    for (int k = 0; k < 4; ++k) {
      // The routine that ran leaves 1 from D0 in its slot and the other slots must be untouched.
      // With routine -1 no slot matches, so all four must still hold the fill.
      EXPECT_EQ(r16(kSeqLog + 4 * k), k == c.routine ? 1 : 0xAAAA) << k;
      EXPECT_EQ(s16(kSeqLog + 4 * k + 2), k == c.routine ? c.routine_d1 : int16_t(0xAAAA)) << k;
    }
    EXPECT_EQ(field(gram::pr_speed), c.speed_after);
    // A sequence step clears the steering; a run that only counts the divider lets 9 decay to 8.
    EXPECT_EQ(s16(kRec + gram::pr_steer), c.divider == 1 ? 0 : 8);
    EXPECT_EQ(field(gram::pr_soft_cap_flag), 0);
  }
}

// The divider reloads from the entry (speed >> 10) & 15.
TEST_F(CarPhysics, DividerFollowsTheSpeed) {
  // The speeds select entries 5, 4, 9 and 15. For 20480 and 0xFC00 the shift gives 20 and 63, so
  // those two show that the mask with 15 is applied. Entry k holds k + 2, hence reloads of 7, 6,
  // 11 and 17.
  for (uint16_t speed : {uint16_t(5120), uint16_t(20480), uint16_t(9216), uint16_t(0xFC00)}) {
    car(speed);
    set(gram::pr_sequence_b, 5);
    gb_ram8(kRec + gram::pr_sequence_divider, 1);
    gb_ram16(kRatios, 40000);
    physics();
    EXPECT_EQ(m68k_read8(kRec + gram::pr_sequence_divider), ((speed >> 10) & 15) + 2) << speed;
  }
}

TEST_F(CarPhysics, Airborne) {
  // The air takes 16 from a speed of at least 16 and leaves 15 alone. The last case starts at
  // height 0 and falling, so it touches the road and bounces, which is what makes request 38.
  struct Case {
    uint16_t speed, height;
    uint8_t controls;
    uint16_t engine;
    uint16_t speed_after;
    std::vector<uint16_t> requests;
  } const cases[] = {
      {15, 1000, 0, 0, 15, {}},   {16, 1000, 0, 0, 0, {}},  {1000, 1000, 0x08, 7950, 1000 - 16, {}},
      {1000, 0, 0, 50, 1000 - 16, {38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.height);
    car(c.speed);
    set(gram::pr_airborne, 1);
    set(gram::pr_height, c.height);
    set(gram::pr_vertical_speed, c.height ? 0 : uint16_t(-1000));  // at 0: lands and bounces
    set8(gram::pr_controls, c.controls);
    set(gram::pr_engine_speed, c.engine);
    set(gram::pr_steer, 7);
    physics();
    EXPECT_EQ(field(gram::pr_speed), c.speed_after);
    EXPECT_EQ(s16(kRec + gram::pr_steer), 0);
    EXPECT_EQ(d0_of_calls(kSfxRequest), c.requests);
    // The air's engine ramp is replaced by the engine speed of the gear.
    EXPECT_EQ(field(gram::pr_engine_speed), engine_of(c.speed_after, 16384));
  }
}

// ---------------------------------------------------------------- engine speed and gears

TEST_F(CarPhysics, EngineSpeedLimitsTheSpeed) {
  // The engine speed is capped at 7,999 and the speed is then rebuilt as engine x ratio / 65,536,
  // rounding down: 5000 gives 8192, capped to 7999, and comes back as 4882; 1000 gives 1638 and
  // comes back as 999. A speed at or above the ratio overflows to 0 and stops the car.
  struct Case {
    uint16_t speed, ratio, height;
    uint16_t engine_after, speed_after;
  } const cases[] = {
      {5000, 40000, 0, 7999, 4882}, {1000, 40000, 0, 1638, 999}, {30000, 30000, 0, 0, 0},
      {20000, 30000, 0, 0, 0},      {0xFFF0, 40000, 0, 0, 0},     {0xFFF0, 40000, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.ratio);
    car(c.speed);
    hold_mode();
    set(gram::pr_height, c.height);
    gb_ram16(kRatios, c.ratio);
    physics();
    EXPECT_EQ(field(gram::pr_engine_speed), c.engine_after);
    EXPECT_EQ(field(gram::pr_speed), c.speed_after);
  }
}

TEST_F(CarPhysics, GearChanges) {
  // Automatic changes compare the new engine speed, 4000, with the previous one. Falling and below
  // down_below tries a lower gear; rising and at least up_from tries a higher one. A trial at
  // 7,999 is refused: 1000 at ratio 8193 gives 7999, at 8194 it gives 7998. The refused trial
  // still sets the indicator and the hold of 15. With both buttons in top gear the up request
  // cannot apply and the down one does.
  struct Case {
    const char* what;
    uint16_t automatic, gear, top, buttons;
    uint16_t engine_before, hold, up_from, down_below;
    std::array<uint16_t, 3> ratios;
    uint16_t gear_after, indicator_after, hold_after;
  } const cases[] = {
      {"manual up", 0, 1, 2, 0x20, 0, 0, 0, 0, {16384, 16384, 16384}, 2, 0, 0},
      {"manual up in top gear", 0, 2, 2, 0x20, 0, 0, 0, 0, {16384, 16384, 16384}, 2, 0, 0},
      {"both bits in top gear", 0, 2, 2, 0x60, 0, 0, 0, 0, {16384, 16384, 16384}, 1, 0, 0},
      {"manual down in gear 0", 0, 0, 2, 0x40, 0, 0, 0, 0, {16384, 16384, 16384}, 0, 0, 0},
      {"hold counts down", 1, 1, 2, 0, 0, 3, 0, 0xFFFF, {16384, 16384, 16384}, 1, 0, 2},
      {"down taken", 1, 2, 2, 0, 8000, 0, 8000, 7000, {16384, 16384, 16384}, 1, 0xFFF6, 15},
      {"down refused at 7,999", 1, 2, 2, 0, 8000, 0, 8000, 7000, {16384, 8193, 16384}, 2, 0xFFF6, 15},
      {"down taken at 7,998", 1, 2, 2, 0, 8000, 0, 8000, 7000, {16384, 8194, 16384}, 1, 0xFFF6, 15},
      {"down in gear 0", 1, 0, 2, 0, 8000, 0, 8000, 7000, {16384, 16384, 16384}, 0, 0, 0},
      {"above +42, below +718", 1, 1, 2, 0, 0, 0, 6000, 7000, {16384, 16384, 16384}, 1, 0, 0},
      {"up taken", 1, 1, 2, 0, 0, 0, 4000, 0, {16384, 16384, 16384}, 2, 5, 15},
      {"up in top gear", 1, 2, 2, 0, 0, 0, 4000, 0, {16384, 16384, 16384}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car(1000);  // engine speed 4000 in every gear of ratio 16384
    hold_mode();
    set(gram::pr_manual_gears_off, c.automatic);
    set(gram::pr_gear, c.gear);
    set(gram::pr_top_gear, c.top);
    gb_ram8(kRec + gram::pr_gear_buttons, uint8_t(c.buttons));
    set(gram::pr_engine_speed, c.engine_before);
    set(gram::pr_shift_hold, c.hold);
    set(gram::pr_upshift_speed, c.up_from);
    set(gram::pr_downshift_speed, c.down_below);
    for (int g = 0; g < 3; ++g) gb_ram16(kRatios + 2 * g, c.ratios[g]);
    set(gram::pr_advance, 0x4444);
    physics();
    EXPECT_EQ(field(gram::pr_gear), c.gear_after);
    EXPECT_EQ(field(gram::pr_shift_indicator), c.indicator_after);
    EXPECT_EQ(field(gram::pr_shift_hold), c.hold_after);
    // A taken gear puts the new speed into the advance too.
    const uint16_t advance = c.gear_after != c.gear ? field(gram::pr_speed) : uint16_t(0x4444);
    EXPECT_EQ(field(gram::pr_advance), advance);
  }
}

// A trial gear whose ratio the speed reaches overflows to engine speed 0 and is taken.
TEST_F(CarPhysics, OverflowingTrialIsTaken) {
  // Gear 1 has ratio 900, below the speed of 1000, so the trial quotient exceeds 16 bits and
  // counts as 0. That is under the limit of 7,999, so the gear is accepted and the speed rebuilt
  // from engine speed 0 is 0.
  car(1000);
  hold_mode();
  set(gram::pr_gear, 0);
  gb_ram8(kRec + gram::pr_gear_buttons, 0x20);
  gb_ram16(kRatios + 2, 900);
  physics();
  EXPECT_EQ(field(gram::pr_gear), 1);
  EXPECT_EQ(field(gram::pr_speed), 0);
  EXPECT_EQ(field(gram::pr_advance), 0);
  EXPECT_EQ(field(gram::pr_engine_speed), 0);
}

// ---------------------------------------------------------------- table-byte steps

TEST_F(CarPhysics, StartSteps) {
  // Off the throttle the engine speed loses 200 and stops at 0; on it, it gains 200 plus the
  // selected rise and stops at 7,999. 32700 + 20 + 200 passes the signed 16-bit limit and ends at
  // 0. The second routine loads the launch timer when the result lies in 4096 to 5460: 4095 and
  // 5461 are just outside.
  struct Case {
    uint32_t routine;
    uint16_t engine;
    uint8_t controls, rise_select, start_select;
    uint16_t engine_after;
    bool loads;
    uint32_t cycles;  // 0: not checked
  } const cases[] = {
      {0x00D446, 150, 0, 0, 0, 0, false, 124},
      {0x00D446, 0, 0, 0, 0, 0, false, 124},
      {0x00D446, 1000, 0, 0, 0, 800, false, 0},
      {0x00D446, 7950, 0x08, 0, 0, 7999, false, 0},
      {0x00D446, 1000, 0x08, 0x07, 0, uint16_t(1000 + kRise[3] + 200), false, 156},
      {0x00D446, 1000, 0x08, 0x02, 0, uint16_t(1000 + kRise[2] + 200), false, 0},
      {0x00D446, 32700, 0x08, 0x01, 0, 0, false, 0},
      {0x00D492, 4296, 0, 0, 0x06, 4096, true, 256},
      {0x00D492, 4295, 0, 0, 0x06, 4095, false, 0},
      {0x00D492, 5661, 0, 0, 0x06, 5461, false, 0},
      {0x00D492, 5660, 0, 0, 0x05, 5460, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine << std::dec << " " << c.engine);
    car(0);
    set(gram::pr_engine_speed, c.engine);
    set8(gram::pr_controls, c.controls);
    set(gram::pr_launch_timer, 0x7777);
    gb_ram8(gram::sfx_fm_state + 110, c.rise_select);
    gb_ram8(gram::sfx_fm_state + 113, c.start_select);
    ASSERT_EQ(gb_call(c.routine, GB_TRANSLATED), 0);
    EXPECT_EQ(field(gram::pr_engine_speed), c.engine_after);
    // The new engine speed is also left in the low word of D0, so both copies are checked.
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.engine_after);
    // The timer was preset to 0x7777, which must survive when nothing is loaded. Select 0x06 loads
    // 300 + 50 = 350 and select 0x05 loads 200 + 50 = 250.
    EXPECT_EQ(field(gram::pr_launch_timer), c.loads ? uint16_t(kStart[c.start_select & 3] + 50) : 0x7777);
    if (c.cycles) {
      EXPECT_EQ(gb_cycles(), c.cycles);
    }
  }
}

// The register spans of the step leave what the instructions one by one leave.
TEST_F(CarPhysics, SpansChangeNothing) {
  std::mt19937 rng(11110);
  uint64_t spans = 0;
  for (int i = 0; i < 400; ++i) {
    const uint32_t seed = rng();
    std::array<std::vector<uint8_t>, 2> after;
    std::array<M68kCpu, 2> cpu;
    for (int refuse = 0; refuse < 2; ++refuse) {
      // Both passes restart the generator from one seed, so they begin in the same state and
      // differ only in whether spans are refused. The order of the draws below is therefore part
      // of the setup.
      std::mt19937 r(seed);
      // Two runs in three get a speed below 6000, and the rest any 16-bit value, so ordinary
      // driving and the overflow paths are both reached.
      car(uint16_t(r() % 3 ? r() % 6000 : r()));
      set(gram::pr_sequence_b, uint16_t(r() % 3 ? 0 : r() % 9 - 4));
      set(gram::pr_sequence_a, uint16_t(r() % 3 ? 0 : r() % 9 - 4));
      gb_ram8(kRec + gram::pr_sequence_divider, uint8_t(r() % 3));
      set(gram::pr_airborne, uint16_t(r() % 2));
      set(gram::pr_height, uint16_t(r() % 200));
      set8(gram::pr_controls, uint8_t(r()));
      gb_ram8(kRec + gram::pr_gear_buttons, uint8_t(r()));
      set(gram::pr_gear, uint16_t(r() % 3));
      set(gram::pr_manual_gears_off, uint16_t(r() % 2));
      set(gram::pr_upshift_speed, uint16_t(r() % 8000));
      set(gram::pr_downshift_speed, uint16_t(r() % 8000));
      // Ratios start at 4000, which keeps the zero-divide trap out of these runs.
      for (int g = 0; g < 6; ++g) gb_ram16(kRatios + 2 * g, uint16_t(4000 + r() % 60000));
      g_cpu.D[0] = r(), g_cpu.D[1] = r(), g_cpu.D[2] = r(), g_cpu.D[5] = r();
      if (refuse) gb_refuse_spans();
      const uint64_t before = g_native_span_count;
      physics();
      // Only the pass that allows spans is counted, and the refusal is lifted right after so that
      // it does not leak into the next iteration.
      if (!refuse) spans += g_native_span_count - before;
      gb_allow_spans();
      for (uint32_t a = kRec; a < kRec + 0x300; ++a) after[refuse].push_back(uint8_t(m68k_read8(a)));
      // This scratch byte lies outside the record's 0x300 bytes, so it is added to the comparison
      // by hand.
      after[refuse].push_back(uint8_t(m68k_read8(gram::engine_speed_scratch + 1)));
      cpu[refuse] = g_cpu;
    }
    ASSERT_EQ(after[0], after[1]) << i;
    for (int n = 0; n < 8; ++n) ASSERT_EQ(cpu[0].D[n], cpu[1].D[n]) << i << " D" << n;
    ASSERT_EQ(cpu[0].SR, cpu[1].SR) << i;
  }
  // Guards against an empty comparison: if spans did not run in the first pass, both passes would
  // be identical for the wrong reason. More than 400 over 400 runs means more than one per run on
  // average.
  EXPECT_GT(spans, 400u);
}

}  // namespace
