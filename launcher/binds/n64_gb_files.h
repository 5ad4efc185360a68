// The N64 profile's input.cfg (a keyboard and a pad table, two slots per
// input) and the Game Boy profiles' runtime_prefs.ini, of which the launcher
// owns only the sixteen "keyboard." keys.
#pragma once

#include <cstdint>

struct N64BindEntry {
  int32_t kind;   // 0 unbound, 1 key, 2 button, 3 axis+, 4 axis-, 5 joybtn, 6 joyaxis+, 7 joyaxis-
  int32_t value;  // -1 when unbound
};

namespace n64_binds {

inline constexpr int kInputs = 18;
extern const char* const kN64InputKey[kInputs];
extern const N64BindEntry kN64DefaultsKb[kInputs][2];
extern const N64BindEntry kN64DefaultsPad[kInputs][2];
extern N64BindEntry s_binds[2][kInputs][2];  // device 0 "kb", 1 "pad"
extern int s_init;

void load_file(const char* path);  // null or empty: "input.cfg"
int save_file(const char* path);   // 1 when written

}  // namespace n64_binds

extern int32_t s_gb_binds[8][2];
extern int s_gb_binds_init;
extern const char* const kGbActionName[8];
extern const int32_t kGbDefaults[8][2];
void vui_gb_binds_init(const char* path);
void gb_load_prefs(const char* path);
int gb_write_prefs(const char* path);  // 1 when written
