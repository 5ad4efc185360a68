// QD2_ACTOR_LOG evidence log: exact T, D, M, O and H lines of a synthetic
// work-RAM scene, what is remembered between dispatches, the record limit,
// two-player races and the log switched off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"

namespace {

void w8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
void w16(uint32_t a, uint16_t v) { w8(a, uint8_t(v >> 8)), w8(a + 1, uint8_t(v)); }
void w32(uint32_t a, uint32_t v) { w16(a, uint16_t(v >> 16)), w16(a + 2, uint16_t(v)); }

constexpr uint32_t kRecord = 0xFF8000, kBase = 0xFF4000, kTable = 0xFF5000, kRoadTable = 0xFF6000;

// One actor record with models 0 (two parts: two pieces, then none) and 3
// (a part claiming 200 pieces), the scene words the O line reports, and the
// registers of a request at $00B42E followed by the dispatcher.
void build_scene() {
  std::memset(g_ram, 0, kRamSize);
  w32(kRecord, kBase), w32(kRecord + 4, kTable), w16(kRecord + 8, 0x0010);
  w32(kTable + 0 * 4, 0xFF5100), w32(kTable + 3 * 4, 0xFF5200);
  // Model 0: part (header 0, x 4, y -2, flags $0800), part (header $20, end marker).
  w16(0xFF5100, 0), w16(0xFF5102, 4), w16(0xFF5104, 0xFFFE), w16(0xFF5106, 0x0800), w16(0xFF5108, 0);
  w16(0xFF510A, 0x20), w16(0xFF510C, 0), w16(0xFF510E, 0), w16(0xFF5110, 0), w16(0xFF5112, 0x8888);
  w16(kBase + 8, 2), w32(kBase + 10, 0x100);
  // Pieces: y -16, 2x2 cells, pattern $123, x -8; y 0, 4x1 cells, pattern $200 (priority), x 8.
  w16(kBase + 0x100, 0xFFF0), w16(kBase + 0x102, 0x0500), w16(kBase + 0x104, 0x0123), w16(kBase + 0x106, 0xFFF8);
  w16(kBase + 0x108, 0x0000), w16(kBase + 0x10A, 0x0C00), w16(kBase + 0x10C, 0x8200), w16(kBase + 0x10E, 0x0008);
  w16(kBase + 0x28, 0);
  // Model 3: one part of 200 pieces.
  w16(0xFF5200, 0x40), w16(0xFF5208, 0x8888), w16(kBase + 0x48, 200);
  // Table long at $FF2222 (the one at $FF2226 stays unusable).
  w32(0xFF2222, kRoadTable), w16(kRoadTable, 5), w16(kRoadTable + 2, 0xFFFD);
  w16(0xFF187C, 0x0080), w16(0xFF1878, 0x1234), w16(0xFF17E0, 0x0100), w16(0xFF17DC, 0xFFFE);
  w16(0xFF242A, 0x0203), w16(0xFF1836, 200), w16(0xFF17BC, 224), w16(0xFF1894, 0xFFFF), w8(0xFF22E8, 1);
  w16(0xFF22D8, 0x10), w16(0xFF2452, 128);
  // Piece list header words around A0 for the H line.
  w16(0xFF7800, 4), w16(0xFF7802, 0x0800), w16(0xFF77FC, 0x9ABC);
}

void request_and_dispatch(uint32_t a1 = kRecord) {
  g_cpu.A[1] = a1;
  g_cpu.D[0] = 20, g_cpu.D[1] = 0x8000FFF6, g_cpu.D[2] = 0xC0000032, g_cpu.D[3] = 0x00010002;
  g_cpu.D[4] = 0x1234, g_cpu.D[7] = 0;
  qd2_actors_hook(0x00B314);
  qd2_actors_hook(0x00B42E);
  g_cpu.D[1] = 0x0000FFF6, g_cpu.D[2] = 0x32;
  qd2_actors_hook(0x00B584);
}

void emit() {
  g_cpu.A[0] = 0xFF7800, g_cpu.A[1] = 0xFF7000;
  g_cpu.D[1] = 0xFFF6, g_cpu.D[2] = 50, g_cpu.D[6] = 0xFFFE, g_cpu.D[7] = 2;
  qd2_actors_hook(0x00B5FA);
}

const char* const kT = "T,42,0,FF6000,5,-3";
const char* const kD = "D,42,FF8000,FF4000,FF5000,0010";
const char* const kM0 =
    "M,FF8000,0,FF5100,0:4:-2:0800:2:-8:-16:40:8:291:515,32:0:0:0000:0:9999:9999:-9999:-9999:65535:0";
const char* const kM3 = "M,FF8000,3,FF5200,bad";
const char* const kO = "O,42,80,1234,FF8000,1,0,0,20,65538,-10,32768,50,50,49152,4660,256,-2,515,200,224,-1,1,16,128";
const char* const kH = "H,42,-2,4,0800,39612,2,FF7000,-10,50";

std::string t_line(const char* head) {
  std::string s = head;
  for (int k = 2; k < 96; ++k) s += ",0";
  return s;
}

class ActorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("qd2-actor-log-" + std::to_string(getpid()) + ".txt")).string();
    std::filesystem::remove(path_);
    setenv("QD2_ACTOR_LOG", path_.c_str(), 1);
    qd2_actors_log_close();
    g_qd2_actors.allowed = 1;
    g_qd2_highres_scale = 1;
    qd2_actors_reset();
    g_qd2_video.present_frame = 42;
    build_scene();
  }
  void TearDown() override {
    qd2_actors_log_close();
    unsetenv("QD2_ACTOR_LOG");
    std::filesystem::remove(path_);
    g_qd2_highres_scale = 1;
    g_qd2_video.present_frame = 0;
    qd2_actors_reset();
    std::memset(g_ram, 0, kRamSize);
  }
  std::vector<std::string> lines() const {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string path_;
};

TEST_F(ActorLog, LinesOfOneActorWithAndWithoutCapture) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    qd2_actors_log_close();
    g_qd2_highres_scale = scale;
    qd2_actors_reset();
    request_and_dispatch();
    emit();
    const std::vector<std::string> want = {t_line(kT), kD, kM0, kM3, kO, kH};
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(g_qd2_actors.pending.path, 0u);
    EXPECT_EQ(g_qd2_actors.current_actor, scale == 2 ? 0 : -1);
    EXPECT_EQ(g_qd2_actors.building.actor_count, scale == 2 ? 1u : 0u);
  }
}

TEST_F(ActorLog, TablesAndRecordsAreWrittenOncePerReset) {
  request_and_dispatch();
  request_and_dispatch();  // nothing new: the O line alone
  w16(kRoadTable + 190, 7);  // last hashed word changes
  request_and_dispatch();
  w16(kRoadTable + 192, 9);  // beyond the 96 words: unchanged
  request_and_dispatch();
  qd2_actors_reset();
  request_and_dispatch();
  std::string t2 = t_line(kT);
  t2.replace(t2.size() - 1, 1, "7");
  const std::vector<std::string> want = {t_line(kT), kD, kM0, kM3, kO, kO, t2, kO, kO, t2, kD, kM0, kM3, kO};
  EXPECT_EQ(lines(), want);
}

TEST_F(ActorLog, AtMost96RecordsAreRemembered) {
  for (uint32_t i = 0; i < 97; ++i) {
    const uint32_t rec = 0xFF8000 + i * 16;
    w32(rec, kBase), w32(rec + 4, 0xFF0100);  // table of unusable lists: no M lines
    request_and_dispatch(rec);
  }
  request_and_dispatch(0xFF8000);  // remembered: no D line
  int d = 0;
  for (const std::string& l : lines()) d += l[0] == 'D';
  EXPECT_EQ(d, 96);
  qd2_actors_reset();
  request_and_dispatch(0xFF8000 + 96 * 16);
  std::string o = kO;
  o.replace(o.find("FF8000"), 6, "FF8600");
  EXPECT_EQ(lines().back(), o);
  EXPECT_EQ(lines()[lines().size() - 2], "D,42,FF8600,FF4000,FF0100,0000");
}

TEST_F(ActorLog, TwoPlayerRaceWritesNothing) {
  g_qd2_highres_scale = 2;
  w16(0xFF189E, 1);
  request_and_dispatch();
  emit();
  EXPECT_FALSE(std::filesystem::exists(path_));  // not even opened
  EXPECT_EQ(g_qd2_actors.building.actor_count, 0u);
  EXPECT_EQ(g_qd2_actors.building.native_objects, 1u);
  EXPECT_EQ(g_qd2_actors.building.native_piece_count, 0u);
  // Once open, a two-player stretch still adds nothing.
  w16(0xFF189E, 0);
  request_and_dispatch();
  const size_t n = lines().size();
  w16(0xFF189E, 1);
  request_and_dispatch();
  emit();
  EXPECT_EQ(lines().size(), n);
}

TEST_F(ActorLog, WithoutTheVariableTheSitesStayInertAtScale1) {
  unsetenv("QD2_ACTOR_LOG");
  qd2_actors_log_close();
  request_and_dispatch();
  emit();
  EXPECT_FALSE(std::filesystem::exists(path_));
  g_cpu.D[1] = 1, g_cpu.A[1] = kRecord;
  qd2_actors_hook(0x00B42E);
  EXPECT_EQ(g_qd2_actors.pending.path, 0u);  // no request noted
  EXPECT_EQ(g_qd2_actors.current_actor, -1);
}

TEST_F(ActorLog, UnwritableLogEndsWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QD2_ACTOR_LOG", "/nonexistent-qd2-dir/actors.log", 1);
  qd2_actors_log_close();
  EXPECT_EXIT(request_and_dispatch(), ::testing::ExitedWithCode(1), "nonexistent-qd2-dir");
}

}  // namespace
