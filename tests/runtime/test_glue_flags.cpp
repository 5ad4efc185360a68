// The helper layer's condition codes of ADD, SUB, CMP, NEG, TST and the
// immediate shifts, for operands the compiler does not know (the forms that
// read the host's flags), against the 68000's rules written out here, over
// the edge values of each width. The system byte and the unused bits of SR
// stay as they were; X follows C where the instruction sets it and is kept
// where it does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/glue_helpers.h"

namespace {

// Opaque to the compiler: the helpers take their host-flag forms.
uint32_t opaque(uint32_t v) {
  volatile uint32_t x = v;
  return x;
}

template <int Bits>
std::vector<uint32_t> edges() {
  const uint32_t m = Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1, msb = 1u << (Bits - 1);
  return {0, 1, 2, msb - 1, msb, msb + 1, m - 1, m, 0x5A5A5A5Au & m, 0xA5A5A5A5u & m};
}

struct Expect {
  uint32_t result;
  uint16_t ccr;  // X N Z V C
};

template <int Bits>
Expect model_add(uint32_t d, uint32_t s) {
  const uint64_t m = Bits == 32 ? 0xFFFFFFFFull : (1ull << Bits) - 1, msb = 1ull << (Bits - 1);
  const uint64_t wide = uint64_t(d) + s, r = wide & m;
  const bool c = wide > m, v = ((~(d ^ s)) & (d ^ r) & msb) != 0;
  return {uint32_t(r), uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | (r == 0 ? SR_Z : 0) | (r & msb ? SR_N : 0))};
}
template <int Bits>
Expect model_sub(uint32_t d, uint32_t s) {
  const uint64_t m = Bits == 32 ? 0xFFFFFFFFull : (1ull << Bits) - 1, msb = 1ull << (Bits - 1);
  const uint64_t r = (uint64_t(d) - s) & m;
  const bool c = s > d, v = ((d ^ s) & (d ^ r) & msb) != 0;
  return {uint32_t(r), uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | (r == 0 ? SR_Z : 0) | (r & msb ? SR_N : 0))};
}
template <int Bits>
uint16_t nz(uint32_t r) {
  const uint32_t msb = 1u << (Bits - 1);
  return uint16_t((r == 0 ? SR_Z : 0) | (r & msb ? SR_N : 0));
}

// SR before each helper: both X states, with the system byte and the unused
// bits 5-7 set so that a helper writing them shows.
constexpr uint16_t kSrBefore[] = {0x27E0, 0x27F0, 0x2000, 0x2715};

template <int Bits>
void check_width() {
  const uint32_t m = Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;
  for (uint16_t before : kSrBefore) {
    const uint16_t kept5 = before & 0xFFE0, kept4 = before & 0xFFF0, x = before & SR_X;
    for (uint32_t d : edges<Bits>()) {
      for (uint32_t s : edges<Bits>()) {
        SCOPED_TRACE(testing::Message() << Bits << "-bit d=" << std::hex << d << " s=" << s << " sr=" << before);
        const Expect add = model_add<Bits>(d, s), sub = model_sub<Bits>(d, s);
        g_cpu.SR = before;
        EXPECT_EQ(glue_add<Bits>(opaque(d), opaque(s)), add.result);
        EXPECT_EQ(g_cpu.SR, kept5 | add.ccr) << "add";
        g_cpu.SR = before;
        EXPECT_EQ(glue_sub<Bits>(opaque(d), opaque(s)), sub.result);
        EXPECT_EQ(g_cpu.SR, kept5 | sub.ccr) << "sub";
        g_cpu.SR = before;
        glue_cmp<Bits>(opaque(d), opaque(s));
        EXPECT_EQ(g_cpu.SR, kept4 | x | (sub.ccr & ~SR_X)) << "cmp keeps X";
        // A constant operand on one side (ADDQ, SUBQ, CMPI).
        g_cpu.SR = before;
        EXPECT_EQ(glue_add<Bits>(opaque(d), 1), model_add<Bits>(d, 1).result);
        EXPECT_EQ(g_cpu.SR, kept5 | model_add<Bits>(d, 1).ccr) << "addq";
        g_cpu.SR = before;
        glue_cmp<Bits>(opaque(d), m);
        EXPECT_EQ(g_cpu.SR, kept4 | x | (model_sub<Bits>(d, m).ccr & ~SR_X)) << "cmpi";
      }
      SCOPED_TRACE(testing::Message() << Bits << "-bit v=" << std::hex << d << " sr=" << before);
      g_cpu.SR = before;
      EXPECT_EQ(glue_neg<Bits>(opaque(d)), model_sub<Bits>(0, d).result);
      EXPECT_EQ(g_cpu.SR, kept5 | model_sub<Bits>(0, d).ccr) << "neg";
      g_cpu.SR = before;
      EXPECT_EQ(glue_nz<Bits>(opaque(d)), d);
      EXPECT_EQ(g_cpu.SR, kept4 | x | nz<Bits>(d)) << "tst keeps X";
      for (uint32_t n : {1u, 2u, 3u, uint32_t(Bits - 1)}) {
        SCOPED_TRACE(testing::Message() << "shift " << n);
        const uint32_t lsl = (uint64_t(d) << n) & m, lsr = d >> n;
        const uint32_t sign = d >> (Bits - 1) ? m & ~(m >> n) : 0, asr = lsr | sign;
        const bool cl = (uint64_t(d) >> (Bits - n)) & 1, cr = (d >> (n - 1)) & 1;
        g_cpu.SR = before;
        EXPECT_EQ(glue_lsl<Bits>(opaque(d), n), lsl);
        EXPECT_EQ(g_cpu.SR, kept5 | nz<Bits>(lsl) | (cl ? SR_C | SR_X : 0)) << "lsl";
        g_cpu.SR = before;
        EXPECT_EQ(glue_lsr<Bits>(opaque(d), n), lsr);
        EXPECT_EQ(g_cpu.SR, kept5 | nz<Bits>(lsr) | (cr ? SR_C | SR_X : 0)) << "lsr";
        g_cpu.SR = before;
        EXPECT_EQ(glue_asr<Bits>(opaque(d), n), asr);
        EXPECT_EQ(g_cpu.SR, kept5 | nz<Bits>(asr) | (cr ? SR_C | SR_X : 0)) << "asr";
      }
    }
  }
}

TEST(GlueFlags, ByteOperationsFollowTheRules) { check_width<8>(); }
TEST(GlueFlags, WordOperationsFollowTheRules) { check_width<16>(); }
TEST(GlueFlags, LongOperationsFollowTheRules) { check_width<32>(); }

// Operands the compiler knows fold through the plain forms: the same bits.
TEST(GlueFlags, KnownOperandsGiveTheSameBits) {
  g_cpu.SR = 0x2710;
  EXPECT_EQ(glue_add<16>(0x7FFF, 1), 0x8000u);
  EXPECT_EQ(g_cpu.SR, 0x2700 | SR_N | SR_V);
  g_cpu.SR = 0x2710;
  glue_cmp<8>(0x00, 0x01);
  EXPECT_EQ(g_cpu.SR, 0x2700 | SR_X | SR_N | SR_C);
  g_cpu.SR = 0x2700;
  EXPECT_EQ(glue_nz<32>(0), 0u);
  EXPECT_EQ(g_cpu.SR, 0x2700 | SR_Z);
}

}  // namespace
