// The frame statistics' CSV (DURAVUR_FRAME_STATS), read by the real-time
// tests: one line's cells as numbers.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The cells of one line, as numbers, up to the first that is none, which
// counts as 0 (the header's first name: a one-cell list for it).
inline std::vector<double> stats_csv_numbers(const std::string& line) {
  std::vector<double> c;
  std::istringstream cells(line);
  for (std::string cell; std::getline(cells, cell, ',');) {
    char* end = nullptr;
    c.push_back(std::strtod(cell.c_str(), &end));
    if (end == cell.c_str()) break;  // the header
  }
  return c;
}
