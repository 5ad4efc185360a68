/*
 * Cuts an automation text into commands and carries out one of them per step call. The loader
 * splits the text in place, so the command list, the buffer behind it and the current index are
 * file-wide state, and a new load replaces the running script. Each step takes the command at the
 * index, moves on, and either changes the launcher model directly or pushes synthetic SDL events
 * that reach the interface through the ordinary event queue. Commands that read the model are held
 * back while none is passed in. A step returns true once the list is used up or a quit command is
 * reached.
 */
#include "launcher/app/debug_script.h"

#include <SDL_opengl.h>
#include <stb_image_write.h>

// libstb builds the writer without a declaration of its in-memory form.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                               int* out_len);

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/mod_provider.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_window.h"
#include "launcher/shell/prep_job.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

namespace {

// The entries of s_cmds point into this buffer, so it must stay unchanged while a script runs.
// Text beyond 2,047 bytes is cut by the load.
char g_script[2048];
const char* s_cmds[64];
int s_cmd_count = 0;
int g_cmd_index = 0;
bool g_active = false;
int g_wait_frames = 0;
char s_last_text[256];
// Button and axis events carry the same instance id, so both appear to come from one pad.
constexpr int kPadInstance = 42;

// Sets *rest only on a match: "size:800x600" with the prefix "size:" leaves "800x600".
bool starts(const char* cmd, const char* prefix, const char** rest) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(cmd, prefix, n) != 0) return false;
  *rest = cmd + n;
  return true;
}

Uint32 window_id(LauncherPlatform* p) { return p && p->window ? SDL_GetWindowID(p->window) : 0; }

// The name must match exactly; an unknown one leaves the view as it is.
void view_command(LauncherModel* m, const char* name) {
  static const struct {
    const char* name;
    LauncherView view;
  } kViews[] = {{"dashboard", LauncherView::dashboard}, {"settings", LauncherView::settings},
                {"controller", LauncherView::controller}, {"netplay", LauncherView::netplay},
                {"mods", LauncherView::mods},           {"assist_tools", LauncherView::assist_tools},
                {"credits", LauncherView::credits},     {"lobby", LauncherView::lobby},
                {"netplay_mode", LauncherView::netplay_mode}};
  for (const auto& v : kViews)
    if (std::strcmp(name, v.name) == 0) return launcher_model_set_view(m, v.view);
}

// Number of buttons a capture may address: 12 without a profile, otherwise the profile's count
// capped at 24.
int button_limit(const LauncherModel* m) {
  if (!m->profile) return 12;
  return m->profile->pad_button_count < 24 ? m->profile->pad_button_count : 24;
}

// An index in range arms a capture for that button. With an index out of range, such as
// "cappad:-1", the pad form only switches an already armed button capture to the pad.
void start_capture(LauncherModel* m, int i, bool pad) {
  if (i >= 0 && i < button_limit(m)) {
    m->capture_active = 1;
    m->capture_button = i;
    m->capture_release_wait = 1;
    m->capture_pad = pad ? 1 : 0;
    // Clears the other capture kinds, so that the button capture is the only one armed.
    m->capture_camera = 0;
    m->capture_assist = 0;
    m->capture_hotkey = 0;
  } else if (pad && m->capture_active) {
    m->capture_pad = 1;
  }
}

// Splits "id:path" at the first colon, so the path may contain further colons but the id may not.
// A missing colon, a long id, a running job or an absent provider drops the command silently.
void resource_import(LauncherModel* m, const char* rest) {
  const char* colon = std::strchr(rest, ':');
  // 95 characters leave room for the terminating zero in the 96-byte buffer.
  if (!colon || colon - rest > 95) return;
  char resource_id[96];
  std::memcpy(resource_id, rest, size_t(colon - rest));
  resource_id[colon - rest] = 0;
  const char* path = colon + 1;
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!p || !p->feature_get || m->job_running || !p->prepare_job) return;
  VantorLauncherCModFeature f{};
  if (!p->feature_get(p->user_data, m->mod_feature_selected, &f)) return;
  launcher_model_start_mod_import(m, f.package_id, f.id, resource_id, path);
}

void push_pad_button(int b) {
  for (Uint32 type : {Uint32(SDL_CONTROLLERBUTTONDOWN), Uint32(SDL_CONTROLLERBUTTONUP)}) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = kPadInstance;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
}

// The motion event goes ahead of the press so that the interface has the position before the
// button goes down. Fractions are dropped: 10.9 becomes 10.
void click(LauncherPlatform* p, float fx, float fy) {
  const int x = int(fx), y = int(fy);
  if (p->window) SDL_WarpMouseInWindow(p->window, x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window_id(p);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event b{};
    b.type = type;
    b.button.windowID = window_id(p);
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    b.button.clicks = 1;
    b.button.x = x;
    b.button.y = y;
    SDL_PushEvent(&b);
  }
}

// Commands that may run while a job holds the model.
bool runs_without_model(const char* cmd) {
  // This list must hold only commands whose branch in launcher_debug_step_impl leaves the model
  // alone, because they run there with a null model.
  for (const char* prefix : {"size:", "click:", "key:", "text:", "wait:", "shot:"})
    if (std::strncmp(cmd, prefix, std::strlen(prefix)) == 0) return true;
  return std::strcmp(cmd, "quit") == 0;
}

}  // namespace

// The state is reset before the text is checked, so a null or empty text also stops a script that
// was running.
bool launcher_script_load(const char* text) {
  s_cmd_count = 0;
  g_cmd_index = 0;
  g_wait_frames = 0;
  g_active = false;
  if (!text || !*text) return false;
  std::snprintf(g_script, sizeof g_script, "%s", text);
  char* save = nullptr;
  // strtok_r writes zeros over the separators and skips empty pieces; leading spaces go and blank
  // pieces are dropped. "view:mods; ;quit" gives two commands. Trailing spaces stay part of a
  // command.
  for (char* piece = strtok_r(g_script, ";", &save); piece && s_cmd_count < 64; piece = strtok_r(nullptr, ";", &save)) {
    while (*piece == ' ') ++piece;
    if (*piece) s_cmds[s_cmd_count++] = piece;
  }
  if (s_cmd_count == 0) return false;
  g_active = true;
  std::fprintf(stderr, "[dbg] script: %d commands\n", s_cmd_count);
  return true;
}

bool launcher_script_active() { return g_active; }
int& launcher_script_wait_frames() { return g_wait_frames; }

void synth_key(LauncherPlatform* p, SDL_Keycode key) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window_id(p);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
}

bool launcher_write_shot(const char* path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // OpenGL returns the bottom row first and PNG wants the top row first. With height 3, output
    // row 0 comes from source row 2.
    const unsigned char* src = &rgba[size_t(height - 1 - y) * size_t(width) * 4];
    unsigned char* dst = &rgb[size_t(y) * size_t(width) * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  int len = 0;
  unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &len);
  if (!png) return false;
  const bool ok = duravur_atomic_file_store(path, png, size_t(len)) != 0;
  std::free(png);
  return ok;
}

bool launcher_debug_step_impl(LauncherPlatform* p, LauncherModel* m) {
  if (g_cmd_index >= s_cmd_count) return true;
  const char* cmd = s_cmds[g_cmd_index];
  // The index has not moved yet, so a command that needs the model is tried again on later calls
  // until a model is passed.
  if (!m && !runs_without_model(cmd)) return false;
  // Holds its place while a job runs; the step that finds the job finished only moves on, and the
  // next command waits for the next call.
  if (std::strcmp(cmd, "wait-ready") == 0) {
    if (!m->job_running) ++g_cmd_index;
    return false;
  }
  // Moving on before the command runs means that a malformed argument is skipped, not repeated
  // forever.
  ++g_cmd_index;
  const char* rest = nullptr;
  if (starts(cmd, "view:", &rest)) {
    view_command(m, rest);
  } else if (starts(cmd, "mod-select:", &rest)) {
    m->mod_feature_selected = std::atoi(rest);
  } else if (starts(cmd, "resource-import:", &rest)) {
    resource_import(m, rest);
  } else if (starts(cmd, "player:", &rest)) {
    const int n = std::atoi(rest);
    m->capture_player = n < 0 ? 0 : n > 7 ? 7 : n;
  } else if (starts(cmd, "capbtn:", &rest)) {
    start_capture(m, std::atoi(rest), false);
  } else if (starts(cmd, "cappad:", &rest)) {
    start_capture(m, std::atoi(rest), true);
  } else if (starts(cmd, "padbutton:", &rest)) {
    const int b = std::atoi(rest);
    if (b >= 0 && b <= 31) push_pad_button(b);
  } else if (starts(cmd, "padaxis:", &rest)) {
    int a = -1, v = 0;
    // Values outside the range are refused before the cast to Sint16, which would otherwise change
    // them: 40000 is dropped, -32768 is accepted.
    if (std::sscanf(rest, "%d,%d", &a, &v) == 2 && a >= 0 && a <= 5 && v >= -32768 && v <= 32767) {
      SDL_Event e{};
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.which = kPadInstance;
      e.caxis.axis = Uint8(a);
      e.caxis.value = Sint16(v);
      SDL_PushEvent(&e);
    }
  } else if (starts(cmd, "caphk:", &rest)) {
    const int i = std::atoi(rest);
    if (i >= 0 && i <= 19) {
      m->capture_active = 0;
      m->capture_camera = 0;
      m->capture_hotkey = 1;
      m->capture_hotkey_row = i;
    }
  } else if (starts(cmd, "size:", &rest)) {
    int w = 0, h = 0;
    if (std::sscanf(rest, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && p->window) {
      SDL_SetWindowSize(p->window, w, h);
      // A later "shot:" takes its size from the platform record, so the record is refreshed right
      // after the resize.
      launcher_platform_refresh_metrics(p);
    }
  } else if (starts(cmd, "click:", &rest)) {
    float x = 0, y = 0;
    if (std::sscanf(rest, "%f,%f", &x, &y) == 2) click(p, x, y);
  } else if (starts(cmd, "key:", &rest)) {
    if (std::strcmp(rest, "escape") == 0) {
      synth_key(p, SDLK_ESCAPE);
    } else {
      const SDL_Keycode k = SDL_GetKeyFromName(rest);
      if (k == SDLK_UNKNOWN)
        std::fprintf(stderr, "[dbg] unknown key: %s\n", duravur_shown_text(rest).c_str());
      else
        synth_key(p, k);
    }
  } else if (starts(cmd, "text:", &rest)) {
    std::snprintf(s_last_text, sizeof s_last_text, "%s", rest);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_id(p);
    // An SDL text event holds 32 bytes with its terminating zero, so at most 31 bytes of the text
    // are sent.
    std::snprintf(e.text.text, sizeof e.text.text, "%.31s", s_last_text);
    SDL_PushEvent(&e);
  } else if (starts(cmd, "wait:", &rest)) {
    const int n = std::atoi(rest);
    g_wait_frames = n > 0 ? n : 0;
  } else if (starts(cmd, "shot:", &rest)) {
    if (launcher_write_shot(rest, p->drawable_width, p->drawable_height))
      std::fprintf(stderr, "[dbg] shot -> %s (%dx%d)\n", duravur_shown_text(rest).c_str(), p->drawable_width,
                   p->drawable_height);
    else
      std::fprintf(stderr, "[dbg] shot FAILED -> %s\n", duravur_shown_text(rest).c_str());
  } else if (std::strcmp(cmd, "quit") == 0) {
    // Ends the script even when commands follow it.
    return true;
  } else {
    std::fprintf(stderr, "[dbg] unknown command: %s\n", duravur_shown_text(cmd).c_str());
  }
  return false;
}
