// The pad-bind store of the PSX and N64 profiles: the in-memory image of their
// input.ini (base mapping "[mapping]", one "[mapping.<guid>]" per game
// controller ever configured, display names in "[gamepads]"). Generic over a
// constant PadSpec; the store regenerates its own sections on every change and
// keeps every other text of the file.
#pragma once

#include <cstdint>

struct PadSpec {
  const char* const* key_names;  // binding keys in file order
  const char* const* defaults;   // default source name per key (null: none)
  int32_t count;                 // keys; at most 24 are used
  int32_t cardinal_count;        // d-pad keys repaired by heal_cardinals
  int32_t default_deadzone;      // percent, of a new per-pad mapping
  int32_t key_width;             // key column width; 0: max(11, longest key)
  const char* seed;              // text that heads a new file
  const char* const* legacy_probes;  // null-terminated prefixes, or null
  int32_t first_cardinal;        // index of the first d-pad key
};

extern const PadSpec kPsxPadSpec;
extern const PadSpec kN64PadSpec;
extern const char* const kPsxPadKeyName[24];
extern const char* const kPsxPadDefaults[24];
extern const char* const kN64PadKeyName[18];
extern const char* const kN64PadDefaults[18];
extern const char* const kPsxSeed;
extern const char* const kN64Seed;

inline constexpr int kPadMaxKeys = 24;
inline constexpr int kPadMaxMaps = 16;
inline constexpr int VUI_PAD_MAX_STORES = 4;

struct PadMapping {
  char key[40];  // the pad's SDL joystick GUID text
  char name[64];
  int32_t name_custom;
  int32_t deadzone;  // percent, 0..100
  char binds[kPadMaxKeys][48];
  int32_t used;
};

struct PadBindStore {
  const PadSpec* spec;  // null: a free store
  char base[kPadMaxKeys][48];
  PadMapping maps[kPadMaxMaps];
  int32_t initialised;
  char path[1024];
};

PadBindStore* ensure_init(const PadSpec* spec, const char* path);
PadMapping* find_map(PadBindStore* store, const char* key);
PadMapping* alloc_map(PadBindStore* store, const char* key);
void load_ini(PadBindStore* store, const char* path);
// 1 when the file was written; 0 when left as it was (noted).
int write_ini(PadBindStore* store, const char* path);
void parse_mapping_line(const PadSpec* spec, char (*bindings)[48], const char* key, const char* value,
                        const char* path = nullptr, int line = 0);
int heal_cardinals(const PadSpec* spec, char (*bindings)[48]);

void vui_pad_binds_init(const PadSpec* spec, const char* path);
void vui_pad_binds_set(const PadSpec* spec, const char* path, const char* key, int index, int kind, int id,
                       int direction);
void vui_pad_binds_reset(const PadSpec* spec, const char* path, const char* key);
// 1 when the profile was stored and the file written; 0 otherwise (no key,
// no free mapping, or the write failed).
int vui_pad_binds_save_profile(const PadSpec* spec, const char* path, const char* key, const char* name,
                               int name_custom, int deadzone);
void vui_pad_binds_rename(const PadSpec* spec, const char* path, const char* key, const char* name);
void vui_pad_binds_delete(const PadSpec* spec, const char* path, const char* key);
void vui_pad_binds_remember(const PadSpec* spec, const char* path, const char* key, const char* name);
int vui_pad_binds_known_at(const char* path, int index, char key[40], char name[64]);
void vui_pad_binds_label(const PadSpec* spec, const char* path, const char* key, int index, char text[32]);

// Frees every store (tests start from a fresh process image this way).
void vui_pad_binds_reset_all_for_tests();
