// The five actor hook sites: what a recording hook sees there (the same in
// translated and interpreted runs), and the game layer's actor log written
// from them: the QD2_ACTOR_LOG files of a translated and an interpreted run
// of the same one-player frame, each in a child process, are byte-identical.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actors_fixture.h"
#include "game/qd2_actors.h"
#include "game/qd2_game.h"

namespace {

using namespace actors_fixture;

struct Seen {
  uint32_t pc, d0, d1, d2, d7, a0, a1;
  bool operator==(const Seen&) const = default;
};

class ActorHooks : public ::testing::Test {
 protected:
  void SetUp() override { setup_bench(); }
  void TearDown() override {
    g_gb_hook = nullptr;
    g_gb_hook_forward = nullptr;
    gb_use_hook_sites(nullptr, 0);
  }
};

// A view actor drawn from two parts (2 and 3 pieces) on the direct path.
Scene two_parts() {
  Scene s = scene();
  s.kind = 0;
  s.select = 5;
  s.n = 0x50;
  s.lateral = 0x20;
  s.road[0x50] = 0x1000;  // D1 = L
  s.lines[0x50].screen = 90;
  s.parts = {{0x10, 4, 0x0000, 2}, {0x08, -6, 0x0800, 3}};
  return s;
}

std::vector<Seen> record(const Scene& s, GbMode mode) {
  std::vector<Seen> seen;
  g_gb_hook = [&](uint32_t pc) {
    const M68kCpu& c = g_cpu;
    seen.push_back({pc, c.D[0] & 0xFFFF, c.D[1] & 0xFFFF, c.D[2] & 0xFFFF, c.D[7] & 0xFFFF, c.A[0], c.A[1]});
    return 0;
  };
  gb_use_hook_sites(kActorSites, uint32_t(std::size(kActorSites)));
  gb_reset();
  load(s);
  EXPECT_EQ(gb_call(0x00B314, mode), 0);
  g_gb_hook = nullptr;
  return seen;
}

TEST_F(ActorHooks, RegistersAtTheSites) {
  const Scene s = two_parts();
  const std::vector<Seen> translated = record(s, GB_TRANSLATED);
  const std::vector<Seen> interpreted = record(s, GB_INTERPRETED);
  EXPECT_EQ(translated, interpreted);
  ASSERT_EQ(translated.size(), 5u);
  // Builder entry: D1 and D2 as requested; the direct path's view_height read.
  EXPECT_EQ(translated[0].pc, 0x00B314u);
  EXPECT_EQ(translated[0].d1, 0x20u);
  EXPECT_EQ(translated[0].d0, 0x50u);
  EXPECT_EQ(translated[1].pc, 0x00B4D6u);
  EXPECT_EQ(translated[1].d0, 0xA0u);
  EXPECT_EQ(translated[1].d2, 90u);
  EXPECT_EQ(translated[1].a1, kPart);
  // Dispatcher: A1 the descriptor, D1 the screen x, D7 the mapped frame.
  EXPECT_EQ(translated[2].pc, 0x00B584u);
  EXPECT_EQ(translated[2].a1, kPart);
  EXPECT_EQ(translated[2].d1, 0x20u);
  // Each part: D7 its piece count, A1 its piece records, A0 its height word, D1 x + $80.
  const uint32_t first_pieces = kArt + 0x80;
  const Seen parts[] = {{0x00B5FA, 0, 0xA0, 90, 2, kList + 4, first_pieces},
                        {0x00B5FA, 0, 0xA0, 90, 3, kList + 14, first_pieces + 16}};
  for (int p = 0; p < 2; p++) {
    Seen got = translated[3 + p];
    got.d0 = 0;
    EXPECT_EQ(got, parts[p]) << p;
  }
}

// The interpolating path's site.
TEST_F(ActorHooks, InterpolatingSite) {
  Scene s = two_parts();
  s.n = 0x10;
  s.select = 0xFFFF;
  const std::vector<Seen> translated = record(s, GB_TRANSLATED);
  EXPECT_EQ(translated, record(s, GB_INTERPRETED));
  ASSERT_GE(translated.size(), 2u);
  EXPECT_EQ(translated[1].pc, 0x00B42Eu);
  EXPECT_EQ(translated[1].d0, 0x20u);
}

// A one-player frame of actors through the builder with the game's hook;
// the actor log is written to `path`.
void log_frame(GbMode mode, const std::string& path) {
  setenv("QD2_ACTOR_LOG", path.c_str(), 1);
  qd2_actors_log_close();
  qd2_actors_reset();
  g_gb_hook_forward = qd2_instruction_hook;
  gb_use_hook_sites(s_game_hook_sites, uint32_t(kQd2HookSiteCount));
  gb_reset();
  const uint16_t laterals[] = {0x20, 0xFFC0, 0x70};
  for (uint32_t k = 0; k < 3; k++) {
    Scene s = two_parts();
    s.lateral = laterals[k];
    s.n = uint16_t(0x18 + 0x18 * k);
    s.select = k == 2 ? 5 : 0xFFFF;
    s.a1 = k == 2 ? kViewPart : kPart;
    load(s, 0x40 + k);
    if (gb_call(0x00B314, mode) != 0) _exit(3);
  }
  qd2_actors_log_close();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(ActorHooks, GameLogTranslatedEqualsInterpreted) {
  char dir_template[] = "/tmp/qd2-actor-log-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string paths[2] = {dir + "/translated.log", dir + "/interpreted.log"};
  for (int m = 0; m < 2; m++) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      log_frame(m == 0 ? GB_TRANSLATED : GB_INTERPRETED, paths[m]);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << m;
  }
  const std::string translated = slurp(paths[0]), interpreted = slurp(paths[1]);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(translated, interpreted);
  // Three dispatched actors, two parts each; the first part of the first actor
  // as the log reads it at $00B5FA: half width, height, attribute, entry
  // offset, piece count, piece records, x + $80, base line.
  size_t objects = 0, parts = 0;
  std::istringstream lines(translated);
  std::string first_part;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("O,", 0) == 0) objects++;
    if (line.rfind("H,", 0) == 0 && parts++ == 0) first_part = line.substr(line.find(',', 2) + 1);
  }
  EXPECT_EQ(objects, 3u);
  EXPECT_EQ(parts, 6u);
  char want[96];
  std::snprintf(want, sizeof want, "16,4,0000,0,2,%06X,", kArt + 0x80);
  EXPECT_EQ(first_part.rfind(want, 0), 0u) << first_part;
}

}  // namespace
