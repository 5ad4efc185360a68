// Cost of presenting the synthetic race scene: a whole frame through the
// video hooks (224 lines, the captured layers the hooks ask for, the frame
// build and the crop) at render scales 1-4, the lines alone, the frame build
// alone (with and without the linear filter), and the 60 fps presentation
// with a new race picture every third frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/qd2_race60.h"
#include "tests/game/highres_scene_fixture.h"

namespace {

// The scene at a scale; without actors no committed scene matches the sprite
// table, so the sprites stay native.
void set_up(int scale, bool actors = true) {
  hrs::settings(scale);
  hrs::build_scene();
  if (!actors) qd2_actors_reset();
}

// A whole presented frame at range(0) = scale, range(1) = with the actor scene.
void BM_PresentFrame(benchmark::State& state) {
  const int scale = int(state.range(0));
  set_up(scale, state.range(1) != 0);
  hrs::Presented p;
  uint64_t frame = 1000;
  for (int warm = 0; warm < 3; ++warm) hrs::present(p, frame++);
  for (auto _ : state) {
    hrs::present(p, frame++, false);
    benchmark::DoNotOptimize(p.buf.data());
  }
  state.counters["rows"] = p.composed ? p.composed : 224;
  state.counters["width"] = p.width;
}
BENCHMARK(BM_PresentFrame)->ArgsProduct({{1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The lines alone (capture and scaling of every line, no frame build).
void BM_DrawLines(benchmark::State& state) {
  const int scale = int(state.range(0));
  set_up(scale);
  hrs::Presented p;
  uint64_t frame = 3000;
  for (int warm = 0; warm < 3; ++warm) hrs::present(p, frame++);
  for (auto _ : state) {
    hrs::draw_lines(p, frame++, false);
    benchmark::DoNotOptimize(p.buf.data());
  }
}
BENCHMARK(BM_DrawLines)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The frame build alone: compose_presented on the drawn lines, restored
// before every call with the timer paused (range(0) = scale, range(1) = the
// linear filter off or on).
void BM_FrameBuild(benchmark::State& state) {
  const int scale = int(state.range(0));
  set_up(scale);
  g_host_video.linear_filter = int(state.range(1));
  hrs::Presented p;
  uint64_t frame = 2000;
  for (int warm = 0; warm < 3; ++warm) hrs::present(p, frame++);
  hrs::draw_lines(p, frame);
  const std::vector<uint32_t> lines = p.buf;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(p.buf.data(), lines.data(), lines.size() * 4);
    state.ResumeTiming();
    rows = qd2_video.compose_presented(p.buf.data(), p.stride, p.width, 256, 224);
    benchmark::DoNotOptimize(p.buf.data());
  }
  state.counters["rows"] = rows;
  g_host_video.linear_filter = 0;
}
BENCHMARK(BM_FrameBuild)->ArgsProduct({{2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The race state of frame `frame` (counted from the race's start): a new race
// picture every third frame with the road scrolled.
void race_picture(uint64_t frame) {
  const uint32_t step = uint32_t(frame / 3);
  const uint32_t key = 0x00FF0000u + step;  // hint_table_ptr: a new picture when it changes
  g_ram[0x231E] = uint8_t(key >> 24), g_ram[0x231F] = uint8_t(key >> 16);
  g_ram[0x2320] = uint8_t(key >> 8), g_ram[0x2321] = uint8_t(key);
  for (int line = hrs::kHorizon; line < hrs::kBlackFrom; ++line)
    ws::vram16(ws::kHscroll + uint32_t(line) * 4 + 2, uint16_t(hrs::road_centre(line) + int(step % 8)));
}

// The picture ring as a session with the option on has it before its first
// race: asked for at the game's start and made while the game boots.
void session_start_with_race60() {
  qd2_race60_prepare();
  qd2_race60_wait_ring();
}

// The first 30 presented frames of a race with the 60 fps presentation on, as
// the first race of a session meets them (one iteration; the figures are those
// of a fresh process when no other benchmark here has used the ring before).
// Counters: the first frame, the worst frame and the 30 together, in ms.
void BM_Race60FirstFrames(benchmark::State& state) {
  set_up(1);
  session_start_with_race60();
  hrs::Presented p;
  hrs::present(p, 500);  // the row width and buffers of a race frame settle outside the race
  constexpr uint64_t kRaceStart = 600;  // ten seconds into the session
  double first = 0, worst = 0, total = 0;
  for (auto _ : state) {
    g_qd2_video.race60 = 1;
    qd2_video_invalidate_pictures();
    first = worst = total = 0;
    for (uint64_t f = 0; f < 30; ++f) {
      race_picture(f);
      const auto t0 = std::chrono::steady_clock::now();
      hrs::present(p, kRaceStart + f, false);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(p.buf.data());
      if (f == 0) first = ms;
      worst = ms > worst ? ms : worst;
      total += ms;
    }
    state.SetIterationTime(total / 1000.0);
    g_qd2_video.race60 = 0;
  }
  state.counters["first_ms"] = first;
  state.counters["worst_ms"] = worst;
  state.counters["total_ms"] = total;
  hrs::settings(1);
}
BENCHMARK(BM_Race60FirstFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 60 fps presentation in steady state (range(0) = scale, range(1) = 0 off,
// 1 on): a new race picture every third frame with the road scrolled.
void BM_Race60Frame(benchmark::State& state) {
  set_up(int(state.range(0)));
  if (state.range(1)) session_start_with_race60();
  g_qd2_video.race60 = int(state.range(1));
  hrs::Presented p;
  uint64_t frame = 0;
  for (auto _ : state) {
    race_picture(frame);
    hrs::present(p, frame++, false);
    benchmark::DoNotOptimize(p.buf.data());
  }
  g_qd2_video.race60 = 0;
  hrs::settings(1);
}
BENCHMARK(BM_Race60Frame)->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
