// Every guest test runs with the strict guest-stack check and without the
// interpreter floor, so a translated routine that unbalances the guest stack
// or misses the dispatcher fails instead of falling back to slow code. Set
// here rather than as CTest properties, where a list of variables keeps only
// its first entry; a value already in the environment is kept.
#include <cstdlib>

namespace {
const bool kScenarioEnvironment = [] {
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 0);
  setenv("DURAVUR_FLOOR", "0", 0);
  return true;
}();
}  // namespace
