// Names for parameterised tests, so that CTest lists readable names instead
// of parameter indexes or object dumps.
#pragma once

#include <gtest/gtest.h>

#include <string>

// A suite run with several engine-worker CPU counts: "Cpus1", "Cpus4".
inline std::string cpu_count_name(const ::testing::TestParamInfo<int>& info) {
  return "Cpus" + std::to_string(info.param);
}
