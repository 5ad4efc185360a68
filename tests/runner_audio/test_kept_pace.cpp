// The rule by which a real-time test skips (support/kept_pace.h), on frame
// statistics made up turn by turn: a program that kept its pace is judged,
// whatever the test's own stops and the program's pauses look like; one whose
// turns came late, or took longer than a frame, is not, and the reason names
// the figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/kept_pace.h"

namespace {

constexpr double kFrame = 1001.0 / 60.0;  // ms
constexpr double kBase = 1000.0;          // s: where the made-up run starts

// One turn: its input phase (a pause's wait for the fade), its own work and
// its wait for the deadline, then a gap before the next turn (turns that ran
// no frame: a pause), all in ms.
struct Turn {
  double input = 0.0, work = 3.0, wait = kFrame - 3.0, gap_after = 0.0;
  bool concealed = false;  // the sound ran dry during it
};

// The frame statistics' CSV of the turns, back to back.
std::string stats_csv(const std::vector<Turn>& turns) {
  std::string csv = "frame,wall_us,interval_us,wait_us,present_us,phase0_input\n";
  double t = kBase * 1000.0;
  char row[512];
  int conceals = 0;
  for (size_t k = 0; k < turns.size(); ++k) {
    const Turn& turn = turns[k];
    conceals += turn.concealed ? 1 : 0;
    const double interval = turn.input + turn.work + turn.wait;
    t += interval;
    // frame, wall, interval, wait, present, nine phases (input first), corr,
    // fill, underruns, conceals, pushed, pulled, nine phases' processor
    // time (the work), the wait for a processor.
    std::snprintf(row, sizeof row,
                  "%zu,%.0f,%.0f,%.0f,100,%.0f,%.0f,0,0,0,0,0,0,0,0,100000,0,%d,0,0,0,%.0f,0,0,0,0,0,0,0,0\n", k,
                  t * 1000.0, interval * 1000.0, turn.wait * 1000.0, turn.input * 1000.0, turn.work * 1000.0,
                  conceals, turn.work * 1000.0);
    csv += row;
    t += turn.gap_after;
  }
  return csv;
}

std::vector<Turn> steady(size_t n) { return std::vector<Turn>(n); }

// When turn k started, in s.
double start_of(const std::vector<Turn>& turns, size_t k) {
  double t = kBase * 1000.0;
  for (size_t i = 0; i < k; ++i) t += turns[i].input + turns[i].work + turns[i].wait + turns[i].gap_after;
  return t / 1000.0;
}

TEST(KeptPace, JudgedOnlyWhereTheProgramsTurnsKeptThePace) {
  const std::vector<PaceSpan> whole = {{kBase - 1.0, kBase + 100.0}};
  struct Case {
    const char* what;
    std::vector<Turn> turns;
    std::vector<PaceSpan> own;  // the test's own stops
    std::string reason;         // a part of why the pace was not kept ("": it was)
  };
  std::vector<Case> cases;
  cases.push_back({"steady turns", steady(600), {}, ""});
  {
    // P: the turn waits 50 ms for the fade, no frame runs for 60 ms, and the
    // turn after the resume starts at once.
    std::vector<Turn> t = steady(600);
    for (size_t k = 100; k < 600; k += 20) t[k].input = 50.0, t[k].wait = 0.0, t[k].gap_after = 60.0;
    cases.push_back({"photo freezes", t, {}, ""});
  }
  {
    // A present held 250 ms, and the frames after it caught up back to back.
    std::vector<Turn> t = steady(600);
    t[300].work = 250.0, t[300].wait = 0.0;
    for (size_t k = 301; k < 320; ++k) t[k].wait = 0.0;
    const double at = start_of(t, 300);
    cases.push_back({"a held present of the test's own", t, {{at, at + 0.25}}, ""});
    cases.push_back({"the same stall, not the test's", t, {}, "a turn came 250.0 ms after the one before"});
  }
  {
    std::vector<Turn> t = steady(600);
    t[200].work = 60.0, t[200].wait = 0.0;
    cases.push_back({"one turn 60 ms late", t, {}, "a turn came 60.0 ms after the one before"});
  }
  {
    // Every 50th turn 40 ms long (2 % of them), the next ones catching up.
    std::vector<Turn> t = steady(600);
    for (size_t k = 10; k < 600; k += 50) t[k].work = 40.0, t[k].wait = 0.0, t[k + 1].wait = 0.0;
    cases.push_back({"1 % of the turns over two frames", t, {}, "1 % of its turns came 40.0 ms or more"});
  }
  {
    // A slow build: every turn takes 19 ms of its own work.
    std::vector<Turn> t = steady(600);
    for (Turn& turn : t) turn.work = 19.0, turn.wait = 0.0;
    cases.push_back({"turns longer than a frame", t, {},
                     "its turns came 19.0 ms apart on average; its turns took 19.0 ms on average (19.0 ms of them "
                     "on a processor)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = pace_not_kept(stats_csv(c.turns), whole, c.own);
    if (c.reason.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why.rfind("the program did not keep its pace of a frame every 16.7 ms over ", 0), 0u) << why;
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

// A dip of the sound about two seconds after a turn that came more than two
// frames after the one before is the machine's: the program told its sound
// of a stall there, and the sound's settle follows it. Not so a dip at
// another time, nor one after a stall of the test's own, nor after a turn
// a frame and a half late.
TEST(KeptPace, ADipTwoSecondsAfterALateTurnIsTheMachines) {
  std::vector<Turn> t = steady(600);
  t[200].work = 36.7, t[200].wait = 0.0;  // the next turn 36.7 ms after it
  t[400].work = 26.7, t[400].wait = 0.0;  // the next 26.7 ms after it
  const std::string csv = stats_csv(t);
  const double late = start_of(t, 201), less = start_of(t, 401);
  const std::string why = dips_after_late_turns(csv, {late + 2.1});
  EXPECT_NE(why.find("a turn came 36.7 ms after the one before, 2.10 s before a dip"), std::string::npos) << why;
  EXPECT_EQ(dips_after_late_turns(csv, {late + 1.0, late + 3.0, less + 2.1}), "");
  EXPECT_EQ(dips_after_late_turns(csv, {late + 2.1}, {{late - 0.05, late}}), "") << "a stall of the test's own";
}

// The sound running dry away from the test's own stalls is the machine's;
// within one of them, or half a second after it, it is the test's.
TEST(KeptPace, TheSoundRunningDryAwayFromTheTestsStallsIsTheMachines) {
  std::vector<Turn> t = steady(600);
  t[100].concealed = t[300].concealed = true;
  const std::string csv = stats_csv(t);
  // (A turn's row is written as it ends.)
  const double first = start_of(t, 101), second = start_of(t, 301);
  const std::string why = concealed_away_from(csv, {{first - 2.0, first - 1.0}, {second - 0.05, second}});
  EXPECT_NE(why.find("the sound ran dry at"), std::string::npos) << why;
  EXPECT_EQ(why.find("ran dry", why.find("ran dry") + 1), std::string::npos) << "only the first: " << why;
  EXPECT_EQ(concealed_away_from(csv, {{first - 0.3, first - 0.1}, {second - 0.05, second}}), "");
  EXPECT_EQ(concealed_away_from(stats_csv(steady(600)), {}), "");
  // Only those within the span given.
  EXPECT_EQ(concealed_away_from(csv, {}, 0.5, {first + 1.0, second - 1.0}), "");
  EXPECT_NE(concealed_away_from(csv, {}, 0.5, {second - 1.0, second + 1.0}), "");
}

// Right after the program's own release the sound running dry is the
// program's: no excuse for the test (concealed_away_from says nothing of
// it), and the test finds it itself (concealed_in), at its turn's end.
TEST(KeptPace, TheSoundRunningDryRightAfterTheProgramsReleaseIsNeverTheMachines) {
  std::vector<Turn> t = steady(600);
  t[100].concealed = t[300].concealed = true;
  const std::string csv = stats_csv(t);
  const double first = start_of(t, 101), second = start_of(t, 301);
  const std::vector<PaceSpan> released = {{second - 0.2, second + 0.3}};
  const std::string why = concealed_away_from(csv, {}, 0.5, {-1e18, 1e18}, released);
  EXPECT_NE(why.find("ran dry"), std::string::npos) << "the first is still the machine's: " << why;
  EXPECT_EQ(why.find("ran dry", why.find("ran dry") + 1), std::string::npos) << "the second is the program's: " << why;
  const std::vector<double> at = concealed_in(csv, released);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], second - 0.2);
  EXPECT_LE(at[0], second + 0.3);
  EXPECT_TRUE(concealed_in(csv, {{first + 1.0, second - 1.0}}).empty());
}

// A turn held for more than two frames of its own (its present kept by the X
// server, its threads kept from running) right before the sound ran dry is
// the machine's doing, next to the program's pauses as anywhere. A pause's
// wait in its input phase is no hold; nor is a hold of the test's own, one
// long before, or one shorter than two frames.
TEST(KeptPace, AHeldTurnRightBeforeTheSoundRanDryIsTheMachinesEvenNextToAPause) {
  const std::vector<PaceSpan> whole = {{kBase - 1.0, kBase + 100.0}};
  std::vector<Turn> frozen = steady(600);  // a photo freeze every 10 turns
  for (size_t k = 100; k < 600; k += 10) frozen[k].input = 50.0, frozen[k].wait = 0.0, frozen[k].gap_after = 10.0;
  struct Case {
    const char* what;
    size_t held;       // the turn held (0: none)
    double held_ms;    // its own time
    size_t concealed;  // the turn during which the sound ran dry
    bool own;          // the hold is the test's own stop
    std::string reason;
  };
  const Case cases[] = {
      {"a held present right after a release", 101, 55.0, 102, false, "a turn held 55.0 ms of its own"},
      {"the held turn itself ran dry", 101, 55.0, 101, false, "a turn held 55.0 ms of its own"},
      {"dry right after a release, no hold", 0, 0.0, 101, false, ""},
      {"dry at a freeze, whose wait is in its input phase", 0, 0.0, 110, false, ""},
      {"a hold half a second before", 101, 55.0, 130, false, ""},
      {"a hold of the test's own", 101, 55.0, 102, true, ""},
      {"a hold shorter than two frames", 101, 30.0, 102, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<Turn> t = frozen;
    if (c.held) t[c.held].work = c.held_ms, t[c.held].wait = 0.0;
    t[c.concealed].concealed = true;
    const std::string csv = stats_csv(t);
    const std::vector<double> dry = concealed_in(csv, whole);
    ASSERT_EQ(dry.size(), 1u) << c.what;
    std::vector<PaceSpan> own;
    if (c.own) own.push_back({start_of(t, c.held), start_of(t, c.held + 1)});
    const std::string why = held_before_dry(csv, dry, own);
    if (c.reason.empty())
      EXPECT_EQ(why, "") << c.what;
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

// A test of what the sound does after the stalls it is told of takes a turn
// more than two frames after the one before as late; others only one more
// than three frames after it.
TEST(KeptPace, ATestOfTheToldStallsTakesTwoFramesAsLate) {
  const std::vector<PaceSpan> whole = {{kBase - 1.0, kBase + 100.0}};
  std::vector<Turn> t = steady(600);
  t[200].work = 36.7, t[200].wait = 0.0;  // the next turn 36.7 ms after it
  const std::string csv = stats_csv(t);
  EXPECT_EQ(pace_not_kept(csv, whole), "");
  const std::string why = pace_not_kept(csv, whole, {}, kPaceFrameMs, kPaceStallFrames);
  EXPECT_NE(why.find("a turn came 36.7 ms after the one before"), std::string::npos) << why;
}

// Only the spans a test judges count: a late turn outside them is not judged.
TEST(KeptPace, OnlyTheJudgedSpansCount) {
  std::vector<Turn> t = steady(600);
  t[500].work = 80.0, t[500].wait = 0.0;
  const std::string csv = stats_csv(t);
  const double late = start_of(t, 500);
  EXPECT_EQ(pace_not_kept(csv, {{kBase, late - 1.0}}), "");
  EXPECT_NE(pace_not_kept(csv, {{late - 1.0, late + 1.0}}), "");
}

}  // namespace
