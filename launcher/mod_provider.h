// Mod-provider table: the one interface through which the launcher lists,
// switches and commits mods. Whoever offers mods (the runner's built-in
// provider, the game layer's wrapper) fills a VantorLauncherCModProvider; the
// launcher's mods pages, footer and lobby read it.
//
// Rules shared by every provider:
// - Every function entry may be null ("not offered"); each receives user_data
//   first.
// - Text fields are NUL-terminated arrays of the stated capacity. The caller
//   passes a zeroed record; the provider clears the whole record before it
//   fills it.
// - Functions return non-zero for success unless stated otherwise.
//
// How the launcher reads it:
// - A feature's options are asked from index 0 with option_get until it
//   answers 0 (at most 64), whatever has_options says.
// - commit is called with user_data only; package_version_get fills a version
//   text, and the current version is the package record's own.
// - An option's `reserved` text is read as its group. A feature's camera
//   controls and forced VSync-off marks and a package's notice have no member
//   here and read as 0 (none).
// - Entries 31-36 are the launcher's own preparation path; no provider of
//   this system fills them, and the game layer copies the table whole.
#pragma once

#include <cstddef>
#include <cstdint>

struct VantorLauncherCModAuthorLink {
  char name[64];
  char url[256];
};
static_assert(sizeof(VantorLauncherCModAuthorLink) == 320);

struct VantorLauncherCModPackage {
  char id[96];          // package id, e.g. "custom-widescreen"
  char version[32];
  char name[128];       // display name
  char author[96];      // names matching an author link are shown as links
  VantorLauncherCModAuthorLink author_links[8];
  int32_t author_link_count;
  char description[512];
  char license[64];     // shown as "License: %s"
  char link_label[128]; // empty: "Project page"
  char link_url[512];   // shown after "Source: " when non-empty
  int32_t enabled;
  int32_t option_count; // package options reachable through package_option_get
  int32_t removable;    // non-zero: the launcher offers "Remove"
};
static_assert(sizeof(VantorLauncherCModPackage) == 4144);
static_assert(offsetof(VantorLauncherCModPackage, author_link_count) == 2912);
static_assert(offsetof(VantorLauncherCModPackage, enabled) == 4132);

// Feature tags.
enum : int32_t { kModTagNone = 0, kModTagExperimental = 1, kModTagDeveloper = 2 };

struct VantorLauncherCModFeature {
  char id[96];  // unique within its package
  char package_id[96];
  char version[32];
  char package_name[128];
  char name[128];
  char author[96];
  VantorLauncherCModAuthorLink author_links[8];
  int32_t author_link_count;
  char description[512];
  char link_label[128];
  char link_url[256];
  char group[96];    // heading in the launcher ("General" when empty)
  char status[256];  // state text, shown as a tooltip
  int32_t enabled;
  int32_t has_options;  // non-zero: option_get lists options
  int32_t attention;    // non-zero: marked "!" with status as its tooltip
  int32_t locked;       // may only be switched off (not at all under locked_mode)
  int32_t tag;          // kModTag*
  int32_t quick_mod;    // shown in Quick Mods
};
static_assert(sizeof(VantorLauncherCModFeature) == 4412);
static_assert(offsetof(VantorLauncherCModFeature, enabled) == 4388);

// Option kinds.
enum : int32_t { kModOptionSwitch = 0, kModOptionChoice = 1, kModOptionInteger = 2, kModOptionText = 3 };

struct VantorLauncherCModOption {
  char id[96];
  char label[128];
  char description[512];  // tooltip
  char reserved[96];      // the option's group; left zero by every provider of this system
  char value[128];        // current value as text; switches use "true"/"false"
  char default_value[128];
  int32_t kind;           // kModOption*
  int64_t min, max, step; // integer options (step below 1 counts as 1)
  int32_t choice_count;   // choice options
  int32_t disabled;       // shown but not editable
};
static_assert(sizeof(VantorLauncherCModOption) == 1128);
static_assert(offsetof(VantorLauncherCModOption, kind) == 1088);
static_assert(offsetof(VantorLauncherCModOption, min) == 1096);
static_assert(offsetof(VantorLauncherCModOption, choice_count) == 1120);

struct VantorLauncherCModChoice {
  char value[128];  // text passed back to feature_set / package_option_set
  char label[128];
};
static_assert(sizeof(VantorLauncherCModChoice) == 256);

// A file or folder a feature needs. No provider of this system fills one;
// the launcher's resource rows read it.
struct VantorLauncherCModResource {
  char id[96];
  char label[128];
  char description[512];  // tooltip
  char path[1024];        // current path; the picker starts there
  char status[256];       // state text under the row
  char filters[128];      // comma-separated name patterns for the picker
  char filter_label[128]; // name of those patterns in the picker
  int32_t required;       // non-zero: play needs it
  int32_t ok;             // non-zero: the current path is usable
  char kind[64];          // "directory" or "folder" asks for a folder, anything else a file
  int32_t import_via_job; // non-zero: a chosen file goes through prepare_job
};
static_assert(sizeof(VantorLauncherCModResource) == 2348);
static_assert(offsetof(VantorLauncherCModResource, label) == 96);
static_assert(offsetof(VantorLauncherCModResource, path) == 736);
static_assert(offsetof(VantorLauncherCModResource, status) == 1760);
static_assert(offsetof(VantorLauncherCModResource, filters) == 2016);
static_assert(offsetof(VantorLauncherCModResource, required) == 2272);
static_assert(offsetof(VantorLauncherCModResource, kind) == 2280);
static_assert(offsetof(VantorLauncherCModResource, import_via_job) == 2344);

// Validation note (validation_get, load_failure_get).
struct VantorLauncherCModNote {
  int32_t level;           // 2: drawn in the theme's second colour
  char resource[192];      // "Resource: %s" when non-empty
  char text[512];
  char other_package[96];  // "Also involved: %s%s%s"
  char other_feature[96];
};
static_assert(sizeof(VantorLauncherCModNote) == 900);

// Progress of commit_async, called on the launcher's commit thread: a fraction
// 0..1 (any other value: no fraction) and a text or null. It answers 1 to go
// on and 0 to ask the provider to stop early.
typedef int (*VantorLauncherCModReportFn)(void* job, float fraction, const char* text);

// Progress of prepare_job, called from any thread any number of times: a text
// (null or empty keeps the last one) and a fraction.
typedef void (*VantorLauncherCModPrepProgressFn)(void* job, const char* text, float fraction);

struct VantorLauncherCModProvider {
  void* user_data;                                                                           //  1
  int (*package_count)(void* ud);                                                            //  2
  int (*package_get)(void* ud, int index, VantorLauncherCModPackage* out);                   //  3
  int (*package_option_get)(void* ud, const char* package_id, int index,
                            VantorLauncherCModOption* out);                                  //  4
  int (*package_option_choice)(void* ud, const char* package_id, const char* option_id, int index,
                               VantorLauncherCModChoice* out);                               //  5
  int (*package_version_count)(void* ud, const char* package_id);                            //  6
  int (*package_version_get)(void* ud, const char* package_id, int index, char* out);        //  7
  int (*package_install)(void* ud, const char* path);                                        //  8
  int (*package_remove)(void* ud, const char* package_id, const char* version);              //  9
  int (*package_enable)(void* ud, const char* package_id, int enabled);                      // 10
  int (*package_select_version)(void* ud, const char* package_id, const char* version);      // 11
  int (*package_option_set)(void* ud, const char* package_id, const char* option_id,
                            const char* value);                                              // 12
  int (*commit)(void* ud);                                                                   // 13
  const char* (*last_error)(void* ud);                                                       // 14
  int (*feature_count)(void* ud);                                                            // 15
  int (*feature_get)(void* ud, int index, VantorLauncherCModFeature* out);                   // 16
  int (*option_get)(void* ud, const char* package_id, const char* feature_id, int index,
                    VantorLauncherCModOption* out);                                          // 17
  int (*option_choice)(void* ud, const char* package_id, const char* feature_id, const char* option_id,
                       int index, VantorLauncherCModChoice* out);                            // 18
  int (*feature_enable)(void* ud, const char* package_id, const char* feature_id, int enabled);  // 19
  int (*feature_set)(void* ud, const char* package_id, const char* feature_id, const char* option_id,
                     const char* value);                                                     // 20
  int (*validation_count)(void* ud, const char* package_id, const char* feature_id);         // 21
  int (*validation_get)(void* ud, const char* package_id, const char* feature_id, int index,
                        VantorLauncherCModNote* out);                                        // 22
  const char* package_extension;  // file extension of package files (null/empty: launcher's)  23
  const char* package_label;      // description of package files in pickers                  24
  int (*prepare_match)(void* ud, const char* rom_path);  // mods made ready for a netplay match   25
  int (*resource_count)(void* ud, const char* package_id, const char* feature_id);           // 26
  int (*resource_get)(void* ud, const char* package_id, const char* feature_id, int index,
                      VantorLauncherCModResource* out);                                      // 27
  int (*resource_set)(void* ud, const char* package_id, const char* feature_id, const char* resource_id,
                      const char* path);  // empty path clears the choice                      28
  int (*load_failure_count)(void* ud);                                                       // 29
  int (*load_failure_get)(void* ud, int index, VantorLauncherCModNote* out);                 // 30
  int32_t locked_mode;   // non-zero: locked features cannot change        31 (one entry, two ints)
  int32_t prepare_gate;  // non-zero: run prepare before play
  // 1 done, 0 the launcher runs commit_async (else commit) on its thread, other values a failure;
  // the launcher passes flag 0.                                                                    32
  int (*prepare)(void* ud, const char* rom_path, int flag);
  uint64_t (*generation)(void* ud);  // changes whenever a new prepare is needed                    33
  int (*quick_mod_set)(void* ud, const char* package_id, const char* feature_id, int shown);         // 34
  int (*commit_async)(void* ud, const char* rom_path, VantorLauncherCModReportFn report,
                      void* job);                                                                   // 35
  // Imports a picked file for a resource on the launcher's preparation thread;
  // error holds error_size (256) bytes.                                                            36
  int (*prepare_job)(void* ud, const char* package_id, const char* feature_id, const char* resource_id,
                     const char* picked_path, const char* rom_path, VantorLauncherCModPrepProgressFn progress,
                     void* job, char* error, int error_size);
};
static_assert(sizeof(VantorLauncherCModProvider) == 36 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, locked_mode) == 30 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, prepare_match) == 24 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, prepare) == 31 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, generation) == 32 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, commit_async) == 34 * sizeof(void*));
static_assert(offsetof(VantorLauncherCModProvider, prepare_job) == 35 * sizeof(void*));
