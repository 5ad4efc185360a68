// Committed pictures of the game layer's tests: compares a picture with
// tests/game/golden/NAME, writing it when missing or when QD2_UPDATE_GOLDEN is
// set to something other than "0".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_widescreen_fixture.h"

// Golden files are found under QD2_SOURCE_DIR, or under the working directory when it is unset.
// The vector overload checks that the buffer holds w * h pixels before the pointer overload reads
// them unbounded.
inline std::string golden_path(const char* name) {
  const char* src = std::getenv("QD2_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/game/golden/" + name;
}

inline void check_picture(const char* name, const uint32_t* px, int w, int h) {
  const std::string path = golden_path(name);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const char* update = std::getenv("QD2_UPDATE_GOLDEN");
  // Only the first character counts, so an empty value or "01" still compares.
  if (!in || (update && *update && *update != '0')) {
    std::ofstream(path, std::ios::binary) << ws::png_encode(px, w, h);
    // A newly created picture fails the test until someone has looked at it; a requested rewrite
    // passes.
    if (!in) ADD_FAILURE() << "golden picture written, check it and commit: " << path;
    return;
  }
  int gw = 0, gh = 0;
  std::vector<uint32_t> g;
  ASSERT_TRUE(ws::png_decode(ss.str(), &gw, &gh, &g)) << path;
  // Both sizes must match before the loop indexes g by w * h.
  ASSERT_EQ(gw, w) << name;
  ASSERT_EQ(gh, h) << name;
  const size_t n = size_t(w) * size_t(h);
  size_t differing = 0, first = n;
  for (size_t i = 0; i < n; ++i)
    if ((g[i] & 0xFFFFFFu) != (px[i] & 0xFFFFFFu)) differing += 1, first = std::min(first, i);
  // With w = 320, index 650 reads as 10,2; the top byte never counts.
  EXPECT_EQ(differing, 0u) << name << ": first difference at " << first % size_t(w) << "," << first / size_t(w)
                           << " (QD2_UPDATE_GOLDEN=1 rewrites the picture)";
}

inline void check_picture(const char* name, const std::vector<uint32_t>& px, int w, int h) {
  ASSERT_GE(px.size(), size_t(w) * size_t(h)) << name;
  check_picture(name, px.data(), w, h);
}
