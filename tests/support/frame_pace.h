// A run's pace and pictures from its own frame statistics (the CSV that
// DURAVUR_FRAME_STATS names): how many game frames and how many shown
// pictures it made a second, how evenly the pictures came, what a shown
// picture cost to draw and show, and how much of each frame the game's own
// work took. The real-window pace test and the pace benchmark read them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct FramePace {
  int frames = 0;               // turns measured
  int shown = 0;                // of them, presented
  double seconds = 0;           // from the first measured turn's end to the last's
  double frames_per_s = 0;      // game frames a second
  double shown_per_s = 0;       // pictures shown a second
  double longest_gap_ms = 0;    // longest time between two shown pictures
  double picture_cost_ms = 0;   // median of a shown turn's drawing and present (its wait for its time left out)
  double slowest_picture_ms = 0;  // the longest of them
  double own_work_ms = 0;       // mean of a turn's time outside its present step (input, step, sound, ...)
  double own_work_p90_ms = 0;
  uint64_t underruns = 0;       // sound underruns over the measured turns
  uint64_t conceals = 0;        // times the sound ran dry and was concealed, over them
};

// The figures of the rows after the first `warm_up` (start-up, the renderer's
// first picture); false when the text holds too few rows or lacks a column.
inline bool frame_pace_from_csv(const std::string& csv, int warm_up, FramePace* out) {
  std::istringstream in(csv);
  std::string line;
  if (!std::getline(in, line)) return false;
  std::map<std::string, size_t> column;
  {
    std::istringstream head(line);
    std::string name;
    for (size_t i = 0; std::getline(head, name, ','); ++i) column[name] = i;
  }
  const char* needed[] = {"wall_us", "interval_us", "wait_us", "present_us", "phase8_present_pacer", "underruns",
                          "conceals"};
  for (const char* n : needed)
    if (!column.count(n)) return false;
  std::vector<std::vector<uint64_t>> rows;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < warm_up) continue;
    std::vector<uint64_t> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(cell.empty() || cell[0] == '-' ? 0 : std::stoull(cell));
    if (row.size() < column.size()) return false;
    rows.push_back(std::move(row));
  }
  if (rows.size() < 2) return false;
  auto at = [&](const std::vector<uint64_t>& r, const char* name) { return double(r[column[name]]); };
  FramePace p;
  p.frames = int(rows.size());
  p.seconds = (at(rows.back(), "wall_us") - at(rows.front(), "wall_us")) / 1e6;
  if (p.seconds <= 0) return false;
  p.frames_per_s = (p.frames - 1) / p.seconds;
  std::vector<double> costs, own;
  double last_shown = -1, own_sum = 0;
  for (const auto& r : rows) {
    const double present_step = at(r, "phase8_present_pacer");
    own.push_back((at(r, "interval_us") - present_step) / 1e3);
    own_sum += own.back();
    if (at(r, "present_us") <= 0) continue;
    p.shown += 1;
    costs.push_back((present_step - at(r, "wait_us")) / 1e3);
    const double wall = at(r, "wall_us");
    if (last_shown >= 0) p.longest_gap_ms = std::max(p.longest_gap_ms, (wall - last_shown) / 1e3);
    last_shown = wall;
  }
  p.shown_per_s = p.shown / p.seconds;
  if (!costs.empty()) {
    std::sort(costs.begin(), costs.end());
    p.picture_cost_ms = costs[costs.size() / 2];
    p.slowest_picture_ms = costs.back();
  }
  std::sort(own.begin(), own.end());
  p.own_work_ms = own_sum / double(own.size());
  p.own_work_p90_ms = own[own.size() * 9 / 10];
  p.underruns = uint64_t(at(rows.back(), "underruns") - at(rows.front(), "underruns"));
  p.conceals = uint64_t(at(rows.back(), "conceals") - at(rows.front(), "conceals"));
  *out = p;
  return true;
}
