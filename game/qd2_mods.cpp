// The game's mod packages: a wrapper around the runner's mod provider that
// adds the six game options as built-in packages (one feature each) after the
// runner's own, and speaks of this game in the runner's widescreen texts.
// Everything else passes through to the wrapped provider.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/qd2_game.h"
#include "launcher/mod_provider.h"

namespace {

// Answers package, feature and option calls from one list made of the wrapped provider's entries
// followed by the rows of s_options. Listing calls pick the side by index, the others by matching
// ids in game_row, and what is not a game option goes to s_base with its own user_data. Setting a
// value writes it through the option's pointer and applies it at once, while commit leaves the
// saving to the wrapped provider. The state is file-level, so one provider is wrapped at a time.
VantorLauncherCModProvider* s_base;
VantorLauncherCModProvider s_table;
// Reason of the last failed commit; empty after a successful one, which makes last_error ask the
// wrapped provider.
char s_error[768];

constexpr const char* kAuthor = "Quasar Drift 2 native port contributors";
// Four characters long, a length game_row uses as a plain number.
constexpr const char* kPrefix = "qd2-";
constexpr const char* kWidescreen = "custom-widescreen";
constexpr const char* kWidescreenPackageText =
    "Widen single-player races. Menus and split-screen keep their original view; the HUD placement is a separate "
    "option. Off restores stock 4:3.";
constexpr const char* kWidescreenFeatureText =
    "Adaptive follows the window. Fixed ratios include 16:9 and 21:9. Disable for stock 4:3 rendering.";
constexpr const char* kHudOptionLabel = "Placement";
constexpr const char* kHudOptionText = "Centered keeps the HUD with the car; Edges anchors it to the widescreen margins.";

template <size_t N>
void put(char (&dst)[N], const char* src) {
  std::snprintf(dst, N, "%s", src ? src : "");
}

int base_count(int (*fn)(void*)) { return (s_base && fn) ? fn(s_base->user_data) : 0; }

// Option row of a game feature (package "qd2-<id>", feature "<id>"), or -1.
int game_row(const char* package_id, const char* feature_id) {
  if (!package_id || !feature_id || std::strncmp(package_id, kPrefix, 4) != 0) return -1;
  // Both ids must name the same row, so a game package with another feature's id gives -1.
  for (int i = 0; i < kQd2OptionCount; ++i)
    if (!std::strcmp(package_id + 4, s_options[i].id) && !std::strcmp(feature_id, s_options[i].id)) return i;
  return -1;
}

// A level has no off state, even at 0; a choice counts as off at value 0.
int shown_enabled(const GameOption& o) { return o.kind == QD2_OPT_LEVEL ? 1 : (*o.value != 0 ? 1 : 0); }

// A value outside the choice list gives an empty text instead of reading past the labels; a level
// of 80 gives 80%.
void status_text(const GameOption& o, char* out, size_t size) {
  const int v = *o.value;
  if (o.kind == QD2_OPT_SWITCH)
    std::snprintf(out, size, "%s", v ? o.on_label : o.off_label);
  else if (o.kind == QD2_OPT_CHOICE)
    std::snprintf(out, size, "%s", (v >= 0 && v < o.choice_count) ? o.choice_labels[v] : "");
  else
    std::snprintf(out, size, "%d%%", v);
}

void apply(const GameOption& o) {
  if (o.apply) o.apply(*o.value);
}

// ---- the ten replaced entries

int package_count(void*) { return base_count(s_base ? s_base->package_count : nullptr) + kQd2OptionCount; }

int feature_count(void*) { return base_count(s_base ? s_base->feature_count : nullptr) + kQd2OptionCount; }

int package_get(void*, int index, VantorLauncherCModPackage* out) {
  // The count is asked for again on every call, so the game rows shift along when the wrapped list
  // grows: with n at 3, index 3 is row 0 and index 2 goes to the wrapped provider.
  const int n = base_count(s_base ? s_base->package_count : nullptr);
  if (index >= n && index < n + kQd2OptionCount) {
    if (!out) return 0;
    const GameOption& o = s_options[index - n];
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->id, sizeof out->id, "%s%s", kPrefix, o.id);
    put(out->version, "1");
    put(out->name, o.menu_label);
    put(out->author, kAuthor);
    put(out->description, o.help);
    out->enabled = shown_enabled(o);
    return 1;
  }
  if (!s_base || !s_base->package_get) return 0;
  const int r = s_base->package_get(s_base->user_data, index, out);
  if (r && out && !std::strcmp(out->id, kWidescreen)) put(out->description, kWidescreenPackageText);
  return r;
}

int feature_get(void*, int index, VantorLauncherCModFeature* out) {
  // Counted apart from packages, as the wrapped provider may hold a different number of features.
  const int n = base_count(s_base ? s_base->feature_count : nullptr);
  if (index >= n && index < n + kQd2OptionCount) {
    if (!out) return 0;
    const GameOption& o = s_options[index - n];
    std::memset(out, 0, sizeof *out);
    put(out->id, o.id);
    std::snprintf(out->package_id, sizeof out->package_id, "%s%s", kPrefix, o.id);
    put(out->version, "1");
    put(out->package_name, o.label);
    put(out->name, o.menu_label);
    put(out->group, o.page);
    put(out->author, kAuthor);
    put(out->description, o.help);
    status_text(o, out->status, sizeof out->status);
    out->enabled = shown_enabled(o);
    out->has_options = o.kind == QD2_OPT_CHOICE ? 1 : 0;
    return 1;
  }
  if (!s_base || !s_base->feature_get) return 0;
  const int r = s_base->feature_get(s_base->user_data, index, out);
  if (r && out && !std::strcmp(out->package_id, kWidescreen)) put(out->description, kWidescreenFeatureText);
  return r;
}

int option_get(void*, const char* package_id, const char* feature_id, int index, VantorLauncherCModOption* out) {
  const int row = game_row(package_id, feature_id);
  if (row < 0)
    return (s_base && s_base->option_get) ? s_base->option_get(s_base->user_data, package_id, feature_id, index, out)
                                          : 0;
  const GameOption& o = s_options[row];
  // A choice or level has one option, at index 0; a switch has none. A bad index is refused here
  // rather than passed on.
  if (!out || index != 0 || o.kind == QD2_OPT_SWITCH) return 0;
  std::memset(out, 0, sizeof *out);
  put(out->id, o.key);
  if (o.kind == QD2_OPT_CHOICE) {
    out->kind = kModOptionChoice;
    out->choice_count = o.choice_count;
    out->step = 1;
    const int v = *o.value;
    // Names are the values feature_set accepts, labels are for display. The stored value is
    // range-checked, but default_value must already be a valid index.
    put(out->value, (v >= 0 && v < o.choice_count) ? o.choice_names[v] : "");
    put(out->default_value, o.choice_names[o.default_value]);
    if (row == QD2_HUD) {
      put(out->label, kHudOptionLabel);
      put(out->description, kHudOptionText);
    } else {
      put(out->label, o.label);
      put(out->description, o.help);
    }
  } else {
    out->kind = kModOptionInteger;
    out->min = o.min;
    out->max = o.max;
    out->step = o.step > 0 ? o.step : 1;
    put(out->label, o.label);
    put(out->description, o.help);
    std::snprintf(out->value, sizeof out->value, "%d", *o.value);
    std::snprintf(out->default_value, sizeof out->default_value, "%d", o.default_value);
  }
  return 1;
}

int option_choice(void*, const char* package_id, const char* feature_id, const char* option_id, int index,
                  VantorLauncherCModChoice* out) {
  const int row = game_row(package_id, feature_id);
  if (row >= 0) {
    const GameOption& o = s_options[row];
    // A game row asked about an unknown option, or one that is no choice, falls through to the
    // wrapped provider.
    if (o.kind == QD2_OPT_CHOICE && option_id && !std::strcmp(option_id, o.key)) {
      if (!out || index < 0 || index >= o.choice_count) return 0;
      std::memset(out, 0, sizeof *out);
      put(out->value, o.choice_names[index]);
      put(out->label, o.choice_labels[index]);
      return 1;
    }
  }
  return (s_base && s_base->option_choice)
             ? s_base->option_choice(s_base->user_data, package_id, feature_id, option_id, index, out)
             : 0;
}

int feature_enable(void*, const char* package_id, const char* feature_id, int enabled) {
  const int row = game_row(package_id, feature_id);
  if (row < 0)
    return (s_base && s_base->feature_enable)
               ? s_base->feature_enable(s_base->user_data, package_id, feature_id, enabled)
               : 0;
  const GameOption& o = s_options[row];
  // Turning a choice off selects value 0, which shown_enabled reads as off; turning it on leaves
  // the value alone, and a level ignores the flag. The apply step runs in all these cases.
  if (o.kind == QD2_OPT_SWITCH)
    *o.value = enabled ? 1 : 0;
  else if (o.kind == QD2_OPT_CHOICE && !enabled)
    *o.value = 0;
  apply(o);
  return 1;
}

int feature_set(void*, const char* package_id, const char* feature_id, const char* option_id, const char* value) {
  const int row = game_row(package_id, feature_id);
  if (row >= 0 && value && option_id) {
    const GameOption& o = s_options[row];
    if (o.kind != QD2_OPT_SWITCH && !std::strcmp(option_id, o.key)) {
      if (o.kind == QD2_OPT_CHOICE) {
        int found = -1;
        for (int i = 0; i < o.choice_count; ++i)
          if (!std::strcmp(value, o.choice_names[i])) found = i;
        // An unknown name is refused with the old value kept and nothing applied.
        if (found < 0) return 0;
        *o.value = found;
      } else {
        // Clamped as a long before narrowing to int; in a range of 0 to 100, 250 becomes 100.
        const long v = qd2_parse_leading_int(value);
        *o.value = int(v < o.min ? o.min : v > o.max ? o.max : v);
      }
      apply(o);
      return 1;
    }
  }
  return (s_base && s_base->feature_set)
             ? s_base->feature_set(s_base->user_data, package_id, feature_id, option_id, value)
             : 0;
}

int commit(void*) {
  // Cleared first, or last_error would keep reporting an earlier failure after a good save.
  s_error[0] = '\0';
  if (s_base && s_base->commit && s_base->commit(s_base->user_data)) return 1;
  // The runner's own reason (which names the file and why) when it gives one.
  const char* base = s_base && s_base->last_error ? s_base->last_error(s_base->user_data) : nullptr;
  // Copied, so the text no longer depends on the wrapped provider's buffer. Option values changed
  // earlier are not rolled back here.
  put(s_error, base && base[0] ? base : kQd2UnableToSave);
  return 0;
}

const char* last_error(void*) {
  // The failure noted by commit comes first; the result is never null.
  if (s_error[0]) return s_error;
  if (s_base && s_base->last_error) {
    if (const char* e = s_base->last_error(s_base->user_data)) return e;
  }
  return "";
}

}  // namespace

VantorLauncherCModProvider* qd2_mods(VantorLauncherCModProvider* provider) {
  if (!provider) return nullptr;
  if (provider == &s_table) return &s_table;  // already wrapped: wrapping again would call itself
  // Only the pointer is kept, so the wrapped provider must outlive s_table. A later call with
  // another provider redirects the same table, also for holders of the earlier pointer.
  s_base = provider;
  // The copy must come before the assignments below, which it would otherwise undo; entries they
  // leave alone remain the wrapped provider's own.
  s_table = *provider;
  s_table.package_count = package_count;
  s_table.package_get = package_get;
  s_table.commit = commit;
  s_table.last_error = last_error;
  s_table.feature_count = feature_count;
  s_table.feature_get = feature_get;
  s_table.option_get = option_get;
  s_table.option_choice = option_choice;
  s_table.feature_enable = feature_enable;
  s_table.feature_set = feature_set;
  return &s_table;
}
