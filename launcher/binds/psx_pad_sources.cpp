/*
 * Keeps the controller players of the launcher model in step with the connected pads in g_pads and
 * with the names kept in the PSX pad-bind store. One pass fills in missing names from the store,
 * one assigns pads and refreshes instances and names, and one runs before a launch and saves a
 * profile per controller player. The GUID text links a player, a connected pad and a stored
 * mapping. A custom name in the store wins over the name the device reports. g_pads must hold at
 * least as many entries as the pad count passed in, up to 8.
 */
#include "launcher/binds/psx_pad_sources.h"

#include <cstdio>
#include <cstring>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"

namespace {

void copy64(char out[64], const char* text) { std::snprintf(out, 64, "%s", text ? text : ""); }

// "Gamepad" counts as a placeholder just like an empty name, so a better name may replace it.
bool unnamed(const char* name) { return !name[0] || std::strcmp(name, "Gamepad") == 0; }

// Source value 2 marks a player who uses a controller; the passes below leave other players alone.
bool pad_player(const LauncherModel* m, int p) { return m->settings.source[p] == 2; }

const char* guid(const LauncherModel* m, int p) { return m->settings.pad_guid[p]; }

// Some controller player other than `me`, among players below `limit`, uses `key`.
bool held_by_other(const LauncherModel* m, int me, const char* key, int limit = 8) {
  if (!key || !key[0]) return false;
  for (int p = 0; p < limit; ++p)
    if (p != me && pad_player(m, p) && guid(m, p)[0] && std::strcmp(guid(m, p), key) == 0) return true;
  return false;
}

// The result bounds every walk over g_pads: -1 becomes 0 and 12 becomes 8.
int clamp_count(int n) { return n < 0 ? 0 : n > 8 ? 8 : n; }

const LauncherPad* connected(const char* key, int pad_count) {
  for (int i = 0; i < pad_count; ++i)
    if (std::strcmp(g_pads[i].guid, key) == 0) return &g_pads[i];
  return nullptr;
}

PadBindStore* store() { return ensure_init(&kPsxPadSpec, psx_input_ini_path()); }

// Null when there is no store or no mapping for the key. Otherwise the pointer leads into the
// store itself, so it shows later changes there.
const PadMapping* mapping(const char* key) {
  PadBindStore* s = store();
  return s ? find_map(s, key) : nullptr;
}

}  // namespace

void psx_fallback_pad_label(const char* key, char out[64]) {
  if (!out) return;
  const size_t n = key ? std::strlen(key) : 0;
  // Longer keys are shortened to an ellipsis, written as UTF-8 bytes, and their last eight
  // characters: "abcdefghijkl" gives "Controller …efghijkl", while "abc" is shown whole.
  if (n > 7)
    std::snprintf(out, 64, "Controller \xE2\x80\xA6%s", key + n - 8);
  else if (n > 0)
    std::snprintf(out, 64, "Controller %s", key);
  else
    copy64(out, "Controller");
}

void launcher_binds_hydrate_psx_pad_names(LauncherModel* model) {
  if (!is_psx_profile(model)) return;
  for (int p = 0; p < 8; ++p) {
    if (!pad_player(model, p) || !guid(model, p)[0] || !unnamed(model->pad_name[p])) continue;
    model->pad_name[p][0] = 0;
    const PadMapping* m = mapping(guid(model, p));
    if (m && m->used && m->name[0]) copy64(model->pad_name[p], m->name);
    // A stored name may itself be the placeholder "Gamepad", so the result is tested again before
    // the GUID label takes over.
    if (unnamed(model->pad_name[p])) psx_fallback_pad_label(guid(model, p), model->pad_name[p]);
  }
}

void launcher_binds_sync_psx_pad_sources(LauncherModel* model, int pad_count) {
  if (!model) return;
  pad_count = clamp_count(pad_count);
  // At least one and at most eight players are handled; a PSX profile without multitap stops at
  // two.
  int n = model->players < 1 ? 1 : model->players > 8 ? 8 : model->players;
  if (is_psx_profile(model) && !model->settings.multitap && n > 2) n = 2;
  const char* path = psx_input_ini_path();
  for (int p = 0; p < n; ++p) {
    if (!pad_player(model, p)) continue;
    if (!guid(model, p)[0]) {
      if (pad_count >= 1) {
        const LauncherPad* pick = nullptr;
        for (int i = 0; i < pad_count && !pick; ++i)
          if (g_pads[i].guid[0] && !held_by_other(model, p, g_pads[i].guid)) pick = &g_pads[i];
        // When other players hold every pad, the first one is shared rather than leaving this
        // player without a controller.
        if (!pick) pick = &g_pads[0];
        launcher_model_set_source(model, p, pick->instance_id, pick->name, pick->guid);
      } else {
        // With no pad connected, the player gets the first remembered pad that no other controller
        // player holds. Instance 0 goes with it, as there is no device behind it yet.
        PadBindStore* s = store();
        int used = 0;
        if (s)
          for (const PadMapping& m : s->maps) used += m.used ? 1 : 0;
        for (int i = 0; i < used; ++i) {
          char key[40] = {}, name[64] = {};
          if (!vui_pad_binds_known_at(path, i, key, name)) break;
          if (key[0] && held_by_other(model, p, key)) continue;
          launcher_model_set_source(model, p, 0, name, key);
          break;
        }
      }
      if (!guid(model, p)[0]) continue;
    }
    const LauncherPad* pad = connected(guid(model, p), pad_count);
    // Looked up only now because the GUID may have been assigned just above.
    const PadMapping* m = mapping(guid(model, p));
    if (pad && m && m->name_custom) {
      model->pad_instance[p] = pad->instance_id;
      if (m->name[0]) copy64(model->pad_name[p], m->name);
    } else if (pad) {
      model->pad_instance[p] = pad->instance_id;
      // A placeholder name never replaces a known one, and the comparison keeps the store from
      // being called when the name has not changed.
      if (!unnamed(pad->name) && std::strcmp(model->pad_name[p], pad->name) != 0) {
        copy64(model->pad_name[p], pad->name);
        vui_pad_binds_remember(&kPsxPadSpec, path, guid(model, p), pad->name);
      }
    } else {
      // For an absent pad the stored name comes first, then the name already in the model, and the
      // GUID label only if that is a placeholder.
      model->pad_instance[p] = 0;
      if (m && m->used && !unnamed(m->name))
        copy64(model->pad_name[p], m->name);
      else if (unnamed(model->pad_name[p]))
        psx_fallback_pad_label(guid(model, p), model->pad_name[p]);
    }
  }
}

// Goes through all eight players, whatever the player count or multitap setting. A player without
// a GUID, possible when no pad is connected, is skipped because a profile needs a key.
void launcher_binds_prepare_psx_launch(LauncherModel* model, int pad_count) {
  if (!is_psx_profile(model)) return;
  pad_count = clamp_count(pad_count);
  const char* path = psx_input_ini_path();
  for (int p = 0; p < 8; ++p) {
    if (!pad_player(model, p)) continue;
    if (!guid(model, p)[0] && pad_count >= 1) {
      const LauncherPad* pick = nullptr;
      // The limit `p` makes only lower-numbered players count as holders, so player 0 may take a
      // pad that player 2 already has.
      for (int i = 0; i < pad_count && !pick; ++i)
        if (!held_by_other(model, p, g_pads[i].guid, p)) pick = &g_pads[i];
      if (!pick) pick = &g_pads[0];
      launcher_model_set_source(model, p, pick->instance_id, pick->name, pick->guid);
    }
    if (!guid(model, p)[0]) continue;
    const PadMapping* m = mapping(guid(model, p));
    char name[64];
    int custom = 0;
    if (m && m->name_custom) {
      if (m->name[0])
        copy64(name, m->name);
      else
        psx_fallback_pad_label(guid(model, p), name);
      // Passed on when saving so that the name stays marked as custom.
      custom = 1;
    } else {
      if (!unnamed(model->pad_name[p]))
        copy64(name, model->pad_name[p]);
      else
        psx_fallback_pad_label(guid(model, p), name);
      // The name of a connected pad overrides the one chosen above, and the model takes it over
      // with the instance. Entries without a name are passed by.
      for (int i = 0; i < pad_count; ++i) {
        if (std::strcmp(g_pads[i].guid, guid(model, p)) != 0 || !g_pads[i].name[0]) continue;
        copy64(name, g_pads[i].name);
        copy64(model->pad_name[p], g_pads[i].name);
        model->pad_instance[p] = g_pads[i].instance_id;
        break;
      }
    }
    // The stored deadzone is a percentage, so -5 is saved as 0 and 130 as 100; the model keeps its
    // own value.
    const int32_t dz = model->settings.deadzone[p];
    vui_pad_binds_save_profile(&kPsxPadSpec, path, guid(model, p), name, custom, dz < 0 ? 0 : dz > 100 ? 100 : dz);
  }
}
