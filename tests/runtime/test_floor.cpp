// Dispatch misses and the interpreter floor: a successful floor run keeps its
// effects, an unsafe one (returns elsewhere) and an unrunnable one restore the
// registers and blacklist the target, then the miss is logged as an interior
// label or a plain miss, once per address while the list has room; the
// DURAVUR_FLOOR switch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

// Each fixture test writes hand-assembled 68000 words into ROM, reports a miss there through
// miss(), and judges the result by counters in RAM, the register file, the captured stderr text
// and what the service hooks recorded. The hooks capture nothing, so they record into file-level
// vectors that SetUp empties. Expected texts depend on the frame number, stack and registers that
// SetUp fixes. The last test works without the fixture and forks a child per setting.
constexpr uint32_t kStack = 0xFF8000;
constexpr uint32_t kExpectedReturn = 0x002100;

// Stores each word high byte first, the order in which the 68000 reads it: $52B9 at $5000 becomes
// $52 at $5000 and $B9 at $5001. The address indexes g_rom directly, without a mask.
void rom_code(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    g_rom[a] = uint8_t(w >> 8);
    g_rom[a + 1] = uint8_t(w);
    a += 2;
  }
}
// The mask turns a 68000 work RAM address into an index, $FF0200 into 0x200. It applies to the
// first byte alone; the next three indexes do not wrap, so the long must not start in the last
// three bytes of the 64 KiB.
uint32_t ram32(uint32_t a) {
  a &= 0xFFFF;
  return uint32_t(g_ram[a]) << 24 | uint32_t(g_ram[a + 1]) << 16 | uint32_t(g_ram[a + 2]) << 8 | g_ram[a + 3];
}
// The search resumes one character after each hit, so overlapping matches would count too.
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}
std::string hex6(uint32_t a) {
  char b[8];
  std::snprintf(b, sizeof b, "%06X", a);
  return b;
}

struct Note {
  int file;
  uint32_t address;
  std::string extra;
};
// Filled by the hooks in call order, which lets a test check the sequence of notes and write
// requests as well as their content.
std::vector<Note> s_notes;
std::vector<std::pair<uint32_t, uint32_t>> s_coverage;
std::vector<int> s_syncs;

void nop_fn() {}

class Floor : public testing::Test {
 protected:
  void SetUp() override {
    setenv("DURAVUR_FLOOR", "1", 1);
    duravur_machine_power_on();
    std::memset(g_ram, 0, sizeof g_ram);
    std::memset(g_rom, 0, 0x10000);
    saved_services_ = g_runtime_services;
    // Starting from an empty table leaves just the hooks set below, whatever was installed before.
    g_runtime_services = {};
    g_runtime_services.evidence_enabled = [] { return true; };
    // As the evidence store's own note: a new entry requests its file's write.
    g_runtime_services.evidence_note = [](int file, uint32_t a, const char* extra) {
      // A null extra becomes an empty string, since building a std::string from a null pointer is
      // undefined.
      s_notes.push_back({file, a, extra ? extra : ""});
      g_runtime_services.evidence_sync(file);
    };
    g_runtime_services.evidence_sync = [](int file) { s_syncs.push_back(file); };
    g_runtime_services.floor_record_coverage = [](uint32_t a, uint32_t entry) { s_coverage.push_back({a, entry}); };
    s_notes.clear();
    s_coverage.clear();
    s_syncs.clear();
    // A zero count makes the list of printed addresses empty again; entries left by an earlier
    // test would take up its room.
    g_miss_unique_count = 0;
    g_frame_count = 42;
    reset_cpu();
    miss(0x180000);  // the switch's own line on first use; never logged otherwise
  }
  void TearDown() override {
    // Runs after a failed assertion as well, so the services, the dispatch table and the
    // in-progress flag do not leak into the next test.
    g_runtime_services = saved_services_;
    vantor_set_dispatch_table(nullptr, 0);
    s_in_floor = 0;
  }

  // A known register file with the caller's return address on the stack.
  static void reset_cpu() {
    // Gives the registers distinct values, for example D3 = $11110003 and A2 = $00FF1020, so a
    // lost or swapped one shows up. registers_untouched() compares with the same formulas, so both
    // must change together.
    for (int i = 0; i < 8; i++) {
      g_cpu.D[i] = 0x11110000u + uint32_t(i);
      g_cpu.A[i] = 0x00FF1000u + 0x10u * uint32_t(i);
    }
    g_cpu.A[7] = kStack;
    g_cpu.SR = 0x2704;
    g_cpu.PC = 0x00ABCD;
    // The top byte of the long, at $FF8000 itself, is not written and relies on the RAM clear in
    // SetUp. The stack then holds 00 00 21 00, the address $002100.
    g_ram[(kStack + 1) & 0xFFFF] = uint8_t(kExpectedReturn >> 16);
    g_ram[(kStack + 2) & 0xFFFF] = uint8_t(kExpectedReturn >> 8);
    g_ram[(kStack + 3) & 0xFFFF] = uint8_t(kExpectedReturn);
  }

  // GoogleTest allows one stderr capture at a time, so this must not be called while another is
  // open.
  static std::string miss(uint32_t address) {
    testing::internal::CaptureStderr();
    duravur_log_dispatch_miss(address);
    return testing::internal::GetCapturedStderr();
  }

  // SR starts as $2704, with the Z flag set. A MOVEQ of a nonzero value clears that flag, so a run
  // whose SR was not restored is caught here even if D0 was.
  static bool registers_untouched() {
    for (int i = 0; i < 8; i++)
      if (g_cpu.D[i] != 0x11110000u + uint32_t(i) || g_cpu.A[i] != (i == 7 ? kStack : 0x00FF1000u + 0x10u * uint32_t(i)))
        return false;
    return g_cpu.SR == 0x2704 && g_cpu.PC == 0x00ABCD;
  }

  RuntimeServices saved_services_{};
};

TEST_F(Floor, SuccessfulRunKeepsItsEffectsAndReportsCoverage) {
  // $5000: addq.l #1,($FF0200).l ; moveq #5,d0 ; bsr.s $5010 ; addq.l #1,d0 ; rts
  // $5010: addq.l #1,d0 ; rts
  rom_code(0x5000, {0x52B9, 0x00FF, 0x0200, 0x7005, 0x6104, 0x5280, 0x4E75, 0x5280, 0x4E75});
  const uint64_t misses = g_miss_count_any;
  const std::string out = miss(0x5000);
  EXPECT_EQ(out, "") << "a successful floor run logs nothing";
  EXPECT_EQ(g_miss_count_any, misses + 1);
  EXPECT_EQ(ram32(0xFF0200), 1u);
  // MOVEQ sets 5, the called routine makes it 6 and the ADDQ after the call makes it 7. The inner
  // RTS therefore returned into the run instead of ending it.
  EXPECT_EQ(g_cpu.D[0], 7u);
  EXPECT_EQ(g_cpu.A[7], kStack) << "the return address stays for the translated caller";
  ASSERT_FALSE(s_coverage.empty());
  EXPECT_EQ(s_coverage[0], std::make_pair(0x5000u, 0x5000u));
  // The second member is the address where the run began, so code reached through the BSR is
  // credited to $5000 too.
  for (const auto& c : s_coverage) EXPECT_EQ(c.second, 0x5000u);
  EXPECT_EQ(s_syncs, std::vector<int>{1});
  EXPECT_TRUE(s_notes.empty());
  EXPECT_EQ(g_miss_unique_count, 0u);
  EXPECT_EQ(s_in_floor, 0u);
  // Not blacklisted: the next miss runs it again.
  EXPECT_EQ(miss(0x5000), "");
  EXPECT_EQ(ram32(0xFF0200), 2u);
}

// PEA stores $00003000 at $FF7FFC, below the caller's return address, and the last RTS finds that
// long first. The exit address is then $003000 where $002100 was expected. The reported A7 still
// points at the long, just as it stays at $FF8000 after a good run.
TEST_F(Floor, RunReturningElsewhereIsDeclinedRestoredBlacklistedAndLogged) {
  // $5100: addq.l #1,($FF0300).l ; moveq #9,d0 ; pea ($3000).w ; rts
  rom_code(0x5100, {0x52B9, 0x00FF, 0x0300, 0x7009, 0x4878, 0x3000, 0x4E75});
  const std::string out = miss(0x5100);
  EXPECT_EQ(out,
            "[FLOOR][UNSAFE] miss $005100 (ran $005100): capsule exit_pc != native loose-A7 return \xE2\x80\x94 "
            "exit_pc=$003000 expected_ret=$002100 A7=$FF7FFC frame=42 \xE2\x80\x94 declined\n"
            "dispatch miss: $005100 (frame 42)\n");
  EXPECT_TRUE(registers_untouched());
  EXPECT_EQ(ram32(0xFF0300), 1u) << "memory written by the run stays written";
  ASSERT_EQ(s_notes.size(), 2u);
  // The unsafe run is noted in file 3 before the plain miss goes to file 0. The note shows the
  // registers as the run left them, before the restore: D0 is 9, and MOVEQ has cleared Z, turning
  // SR from $2704 into $2700.
  EXPECT_EQ(s_notes[0].file, 3);
  EXPECT_EQ(s_notes[0].address, 0x5100u);
  EXPECT_EQ(s_notes[0].extra,
            "run_at $005100 exit_pc $003000 expected_ret $002100 A7 $FF7FFC D0 $00000009 D1 $11110001 A0 $00FF1000 "
            "A1 $00FF1010 SR $2700: capsule exit_pc != native loose-A7 return");
  EXPECT_EQ(s_notes[1].file, 0);
  // This is the long at the restored A7, $FF8000; the one at $FF7FFC is $00003000.
  EXPECT_EQ(s_notes[1].extra, "sp_ret $002100");
  EXPECT_EQ(s_syncs, (std::vector<int>{3, 0})) << "one write request per entry";
  EXPECT_TRUE(s_coverage.empty());
  // Blacklisted and already listed: the second miss neither runs nor prints.
  EXPECT_EQ(miss(0x5100), "");
  EXPECT_EQ(ram32(0xFF0300), 1u);
}

TEST_F(Floor, UnrunnableTargetsAreDeclinedAndBlacklisted) {
  struct Case {
    const char* what;
    uint32_t at;
    std::initializer_list<uint16_t> code;
    const char* declined;  // expected "[FLOOR] declined" line's middle part
  };
  // Status 1 comes with a word that does not decode and names it: MOVEQ fills $5200, so $FFFF is
  // found at $5202. Status 3 comes with a jump or call to a place that holds no code, and opcode
  // and address are then reported as zero. The leading MOVEQ in the first two rows changes D0 and
  // the flags, so the register check has something to catch.
  const Case cases[] = {
      {"undecodable word after a move", 0x5200, {0x7001, 0xFFFF}, "(ran $005200, status 1, opcode $FFFF at $005202)"},
      {"jump outside code", 0x5300, {0x7002, 0x4EF9, 0x0050, 0x0000}, "(ran $005300, status 3, opcode $0000 at $000000)"},
      {"call into the VDP area", 0x5400, {0x4EB9, 0x00C0, 0x0000}, "(ran $005400, status 3, opcode $0000 at $000000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back the pattern the check compares with, so a case that fails does not spoil the next
    // one.
    reset_cpu();
    rom_code(c.at, c.code);
    const std::string out = miss(c.at);
    EXPECT_EQ(out, "[FLOOR] declined miss $" + hex6(c.at) + " " + c.declined +
                       " \xE2\x80\x94 target not runnable code; blacklisted\n"
                       "dispatch miss: $" + hex6(c.at) + " (frame 42)\n");
    EXPECT_TRUE(registers_untouched());
    EXPECT_EQ(miss(c.at), "") << "blacklisted and listed";
  }
}

TEST_F(Floor, MissesInsideATranslatedRoutineAreInteriorLabelsUnlessTheWordIsBraW) {
  // A miss is matched to the nearest row at or below it: $5808 to $5800, $5910 to $5900, and $5700
  // to none. The second would also be an interior label if its first word were not $6000.
  static const DispatchEntry table[] = {{0x5800, &nop_fn}, {0x5900, &nop_fn}};
  vantor_set_dispatch_table(table, 2);
  rom_code(0x5808, {0xFFFF});                  // interior, not runnable
  rom_code(0x5910, {0x6000, 0x0002, 0xFFFF});  // BRA.W into a bad word: a jump-table slot, logged plain
  rom_code(0x5700, {0xFFFF});                  // below the first row
  std::string out = miss(0x5808);
  EXPECT_NE(out.find("[FLOOR] declined miss $005808"), std::string::npos) << out;
  EXPECT_NE(out.find("[dispatch] interior-label miss: $005808 inside func $005800 at frame 42 \xE2\x80\x94 likely "
                     "JMP-table into uniform instruction sequence (e.g. Duff's device). Recompiler should emit an "
                     "in-function switch, not call_by_address.\n"),
            std::string::npos)
      << out;
  // The interior-label line takes the place of the plain one.
  EXPECT_EQ(count(out, "dispatch miss:"), 0u) << out;
  ASSERT_EQ(s_notes.size(), 1u);
  EXPECT_EQ(s_notes[0].file, 2);
  EXPECT_EQ(s_notes[0].extra, "");
  EXPECT_EQ(miss(0x5808), "");

  out = miss(0x5910);
  EXPECT_EQ(count(out, "dispatch miss: $005910 (frame 42)\n"), 1u) << out;
  EXPECT_EQ(count(out, "interior-label"), 0u) << out;
  out = miss(0x5700);
  EXPECT_EQ(count(out, "dispatch miss: $005700 (frame 42)\n"), 1u) << out;
  // Interior labels take a place in the list as plain misses do, so the three addresses give three
  // entries.
  EXPECT_EQ(g_miss_unique_count, 3u);
}

// Both addresses lie beyond $0FFFFF. Not even a decline line appears and the list stays empty,
// which is why SetUp can use such a miss to absorb the switch's own line.
TEST_F(Floor, MissesAboveTheFirstMiBAreNeverLogged) {
  EXPECT_EQ(miss(0x180000), "");
  EXPECT_EQ(miss(0x7FFFFE), "");
  EXPECT_EQ(g_miss_unique_count, 0u);
}

TEST_F(Floor, NoFloorRunWhileOneIsInProgress) {
  rom_code(0x5A00, {0x52B9, 0x00FF, 0x0400, 0x4E75});  // addq.l #1,($FF0400).l ; rts
  s_in_floor = 1;
  EXPECT_EQ(miss(0x5A00), "dispatch miss: $005A00 (frame 42)\n");
  EXPECT_EQ(ram32(0xFF0400), 0u);
  s_in_floor = 0;
  EXPECT_EQ(miss(0x5A00), "") << "not blacklisted: the floor runs it now, silently";
  // The address was listed by the first miss, so silence alone would not prove a run; the counter
  // does.
  EXPECT_EQ(ram32(0xFF0400), 1u);
}

// Targets lie four bytes apart, from $6000 to $6100. The loops use <= to reach one address more
// than the list can hold.
TEST_F(Floor, PlainMissesPrintOncePerAddressWhileTheListHasRoom) {
  // 65 unrunnable targets: the first 64 fill the list, the 65th is printed on every miss.
  for (uint32_t i = 0; i <= kMissListSize; i++) rom_code(0x6000 + 4 * i, {0xFFFF});
  std::string out;
  for (int round = 0; round < 3; round++) {
    testing::internal::CaptureStderr();
    for (uint32_t i = 0; i <= kMissListSize; i++) duravur_log_dispatch_miss(0x6000 + 4 * i);
    out = testing::internal::GetCapturedStderr();
    // In the first round each target is tried, declined and printed. After that the blacklist
    // silences the decline lines and the list silences its own addresses, leaving the line for
    // $006100.
    if (round == 0) {
      EXPECT_EQ(count(out, "dispatch miss: $"), kMissListSize + 1);
      EXPECT_EQ(count(out, "[FLOOR] declined"), kMissListSize + 1);
    } else {
      EXPECT_EQ(out, "dispatch miss: $" + hex6(0x6000 + 4 * kMissListSize) + " (frame 42)\n");
    }
  }
  EXPECT_EQ(g_miss_unique_count, kMissListSize);
  EXPECT_EQ(g_miss_unique_addrs[0], 0x6000u);
}

// DURAVUR_FLOOR is read once per process: each value is tried in a child.
TEST(FloorSwitch, ValuesOfTheEnvironmentVariable) {
  // This style starts the test binary afresh for the death test, so the switch has not yet been
  // read by the fixture tests when the children fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;  // null: unset
    bool on;
  };
  // Letter case makes no difference in these rows. A lone "o" is on but "Of" is off, and "true"
  // and the empty string are off as well. An unset variable leaves the choice to the game spec.
  static const Case cases[] = {
      {"1", true},    {"on", true},   {"o", true},    {"ON", true},  {"y", true},   {"Yes", true},
      {"off", false}, {"OFF", false}, {"Of", false},  {"oFf", false}, {"0", false}, {"no", false},
      {"true", false}, {"", false},   {nullptr, g_game_spec.interpreter_floor != 0},
  };
  std::string expect;
  for (const Case& c : cases) {
    if (c.value)
      expect += std::string("\\[FLOOR\\] ") + (c.on ? "ENABLED" : "DISABLED") + " via DURAVUR_FLOOR=" + c.value + "\n";
    else
      expect += std::string("\\[FLOOR\\] ") + (c.on ? "ENABLED" : "DISABLED") + " by game spec default\n";
    // The alternation lets the gap span several lines, so other output may stand between the
    // switch's line and the result. The pieces are joined in table order, so the children must
    // also print in that order.
    expect += std::string("(.|\n)*floor ") + (c.on ? "ran" : "skipped") + "\n";
  }
  EXPECT_EXIT(
      {
        for (const Case& c : cases) {
          // The parent makes no dispatch call of its own, so each child inherits a process in
          // which the variable is still unread.
          const pid_t pid = fork();
          if (pid == 0) {
            if (c.value)
              setenv("DURAVUR_FLOOR", c.value, 1);
            else
              unsetenv("DURAVUR_FLOOR");
            duravur_machine_power_on();
            rom_code(0x5000, {0x52B9, 0x00FF, 0x0400, 0x4E75});  // addq.l #1,($FF0400).l ; rts
            g_cpu.A[7] = kStack;
            g_ram[kStack & 0xFFFF] = 0;
            g_ram[(kStack + 2) & 0xFFFF] = 0x21;
            duravur_log_dispatch_miss(0x5000);
            std::fprintf(stderr, "floor %s\n", ram32(0xFF0400) ? "ran" : "skipped");
            std::fflush(stderr);
            // Leaves without exit handlers or a flush of stdio buffers copied from the parent,
            // which could otherwise be written twice.
            _exit(0);
          }
          int status = 0;
          // Waiting here keeps the children from overlapping, so their lines arrive in the order
          // the pattern expects.
          waitpid(pid, &status, 0);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), expect);
}

}  // namespace
