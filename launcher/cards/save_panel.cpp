// The dashboard's save panel: "Open Memory Card Manager" when a card service
// is present, one tile per memory-card slot (picture, switch, name, blocks in
// use, "Browse" and "New") with the Quick Mods tile after them, or the
// "SAVES" box with the battery-save row.
#include "launcher/cards/save_panel.h"

#include <fcntl.h>
#include <unistd.h>

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "launcher/cards/card_manager.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/toolkit.h"
#include "runtime/host_file.h"

namespace cm = card_manager_ui;

namespace {

constexpr size_t kFrame = 128;

// The manager opened on both slots' card files. A card that cannot be opened
// shows its message in its pane; the manager opens all the same.
void open_card_manager(LauncherModel* m) {
  cm::notice.clear();
  cm::details = false;
  cm::exit_ready = false;
  cm::shutdown();
  cm::api = m->card_service;
  cm::service = m->card_service->create ? m->card_service->create() : nullptr;
  if (!cm::service) {
    cm::notice = "Cannot create card service";
    return;
  }
  for (int card = 0; card < 2; ++card) {
    const std::filesystem::path path = m->settings.memcard_paths[card];
    try {
      cm::command(VANTOR_CARD_OP_OPEN, card, 0, 0, path, false, cm::kCurrentGeneration);
      cm::cards[card].selected = -1;
    } catch (const std::exception& e) {
      cm::notice = e.what();
      if (!cm::cards[card].loaded) {
        cm::cards[card].error = cm::notice;
        cm::cards[card].path = path;
      }
    }
  }
  cm::open = true;
}

// Blocks in use on the slot's card: an inspection's result, none for a new
// card or an uninspected one when the host inspects, the profile's probe, or
// the sample map a build without either shows.
uint16_t memcard_blocks(LauncherModel* m, int slot) {
  if (slot > 1) return 0;
  if (m->memcard_inspected[slot]) return m->memcard_state_bits[slot];
  if (m->card_created[slot] || m->memcard_inspect) return 0;
  // The profile's probe is its card_option (0 in every row): a profile that
  // sets it has filled the slot's bits itself.
  if (m->profile && m->profile->card_option) return m->memcard_state_bits[slot];
  if (slot == 0) return 0x0001 | 0x0004 | 0x0020;  // blocks 1, 3, 6
  return 0x0001 | 0x0008;                          // blocks 1, 4
}

// The file name of the slot's card, or "Memory Card N".
void memcard_name(const LauncherModel* m, int slot, char* out, size_t size) {
  const char* path = slot <= 1 ? m->settings.memcard_paths[slot] : "";
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  if (!*name)
    std::snprintf(out, size, "%s %d", "Memory Card", slot + 1);
  else
    std::snprintf(out, size, "%.39s", name);
}

void card_tiles(LauncherModel* m, const LauncherTheme& th) {
  const int card_slots = m->profile->card_slots;
  const int slots = card_slots == 1 || card_slots == 2 ? card_slots : 2;
  const int tiles = slots + (m->quick_mods_enabled ? 1 : 0);
  const float gap = th.space_sm;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const int columns = std::clamp(int((gap + avail.x) / (gap + 300)), 1, tiles);
  const float tile_w = columns == 1 && avail.x < 300 ? avail.x : 300;
  const bool fill = g_save_fill_h && avail.y > 180;
  g_save_fill_h = fill;
  for (int i = 0; i < tiles; ++i) {
    if (i % columns != 0)
      ImGui::SameLine(0, gap);
    else if (i > 0)
      ImGui::Dummy(ImVec2(0, gap));
    char container[16], child[16];
    std::snprintf(container, sizeof container, "mcc%d", i);
    std::snprintf(child, sizeof child, "mcp%d", i);
    if (i < slots) {
      if (fill) {
        begin_container(container, ImVec2(tile_w, avail.y), 0, 0);
        imcompat::BeginChild(child, ImVec2(0, 0), imcompat::kChildBorder,
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
      } else {
        begin_container(container, ImVec2(tile_w, 0), imcompat::kChildAutoResizeY, 0);
        imcompat::BeginChild(child, ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
      }
      draw_memcard_slot(m, th, i);
    } else {
      begin_container(container, ImVec2(tile_w, 250), fill ? 0 : imcompat::kChildAutoResizeY, 0);
      imcompat::BeginChild(child, ImVec2(0, 0), imcompat::kChildBorder, 0);
      draw_quick_mods(m, th);
    }
    imcompat::EndChild();
    imcompat::EndChild();
    ImGui::PopStyleColor();
  }
  g_save_fill_h = false;
}

// Writes all of `data`; false on the first failed write.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

bool avail_save(const LauncherModel* m) {
  return m->profile && (m->profile->save_kind == 2 || (m->profile->save_kind == 1 && m->has_save_path));
}

void panel_save_draw(LauncherModel* m, const LauncherTheme* th) {
  // 1. The manager's door, for a service table this launcher knows.
  const VantorCardServiceApi* api = m->card_service;
  if (api && api->version == 1) {
    const bool running = m->game_running != 0;
    ImGui::BeginDisabled(running);
    const bool pressed = ImGui::Button("Open Memory Card Manager");
    ImGui::EndDisabled();
    if (running && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("Close the game before editing memory cards.");
    if (pressed && !running && !cm::open) open_card_manager(m);
    ImGui::Spacing();
  }
  if (!m->profile) return;
  // 2. Memory cards.
  if (m->profile->save_kind == 2) {
    card_tiles(m, *th);
    return;
  }
  // 3. The battery save.
  imcompat::BeginChild("save", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  eyebrow_tracked("SAVES");
  draw_save_row(m, *th);
  imcompat::EndChild();
}

void draw_memcard_slot(LauncherModel* m, const LauncherTheme& th, int slot) {
  ImGui::PushID(slot);
  const ImGuiStyle& st = ImGui::GetStyle();
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float A = avail.x, H = avail.y, F = ImGui::GetFontSize();
  const int s = slot > 1 ? 1 : slot;  // the model's per-slot fields have two entries
  const bool enabled = slot <= 1 && m->settings.memcard_enabled[s] != 0;

  // 1. Blocks in use.
  const uint16_t bits = memcard_blocks(m, slot);
  int used = 0;
  for (int k = 0; k < 15; ++k) used += (bits >> k) & 1;

  // 2. The card picture.
  float h = 108;
  if (g_save_fill_h) h = std::clamp(std::min(A / 2 * 41 / 37, H - 110), 92.0f, 200.0f);
  float pic_w = h * 37 / 41;
  if (g_tex_memcard.width > 0 && g_tex_memcard.height > 0) {
    pic_w = h * float(g_tex_memcard.width) / float(g_tex_memcard.height);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(g_tex_memcard.name)), ImVec2(pic_w, h));
  } else {
    ImGui::Dummy(ImVec2(pic_w, h));
  }

  // 3. Switch, name and blocks in use beside the picture.
  const float x = p0.x + pic_w + 14;
  ImGui::SetCursorScreenPos(ImVec2(x, p0.y));
  bool on = enabled;
  if (ImGui::Checkbox("Enabled", &on) && slot <= 1)
    m->settings.memcard_enabled[s] = m->settings.memcard_enabled[s] == 0 ? 1 : 0;
  char name[48];
  memcard_name(m, slot, name, sizeof name);
  const float name_y = p0.y + F + 2 * st.FramePadding.y + 10;
  ImGui::SetCursorScreenPos(ImVec2(x, name_y));
  ImGui::TextColored(to_imvec4(enabled ? th.highlight : th.text_muted), "%s", name);
  ImGui::SetCursorScreenPos(ImVec2(x, name_y + F + 6));
  ImGui::TextColored(to_imvec4(th.text_muted), "%d / 15", used);

  // 4. What follows is faded while the slot is off.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, st.Alpha * (enabled ? 1.0f : 0.4f));

  // 5. The block strip.
  const float top = p0.y + h + 14;
  const float cell = std::min((A - 56) / 15, 18.0f), step = cell + 4;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (int k = 0; k < 15; ++k) {
    const ImVec2 a(p0.x + float(k) * step, top), b(a.x + cell, a.y + cell);
    dl->AddRectFilled(a, b, ImGui::GetColorU32(to_imvec4((bits >> k) & 1 ? th.highlight : th.control)), 3.0f);
    dl->AddRect(a, b, ImGui::GetColorU32(to_imvec4(th.border)), 3.0f, 0, 1.0f);
  }
  ImGui::SetCursorScreenPos(ImVec2(p0.x, top));
  ImGui::Dummy(ImVec2(std::max(15 * cell + 56, 0.0f), std::max(cell, 0.0f)));

  // 6. "Browse" and "New", at the tile's bottom when it fills its column (above
  // the slot's message, when there is one).
  const float gap = th.space_sm;
  const ImVec2 button((A - gap) / 2, 32);
  const char* message = slot <= 1 ? m->card_message[s] : "";
  const float message_h = message[0] ? st.ItemSpacing.y + ImGui::CalcTextSize(message, nullptr, false, A).y : 0.0f;
  ImGui::Dummy(ImVec2(
      0, g_save_fill_h ? std::max(ImGui::GetContentRegionAvail().y - 32 - message_h, 16.0f) : 16.0f));
  if (ImGui::Button("Browse", button))
    ui_pick_file(m, "Select memory card image", {"*.mcd", "*.mcr", "*.mc"}, "PS1 memory card (.mcd .mcr .mc)",
                 [m, slot](const char* path) { memcard_browse_done(m, slot, path); });
  ImGui::SameLine(0, gap >= 0 ? gap : st.ItemSpacing.x);
  if (ImGui::Button("New", button)) {
    PickRequest request;
    request.mode = 1;
    request.title = "Create new memory card";
    request.filters = {"*.mcd", "*.mcr", "*.mc"};
    request.filter_label = "PS1 memory card (.mcd)";
    request.never_replace = true;  // the card is created exclusively
    request.done = [m, slot](const char* path) { memcard_new_done(m, slot, path); };
    ui_pick(m, std::move(request));
  }

  // 7. The slot's message, at full strength whether or not the slot is on.
  ImGui::PopStyleVar();
  if (message[0]) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + A);
    ImGui::TextUnformatted(message);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
  ImGui::PopID();
}

void memcard_browse_done(LauncherModel* m, int slot, const char* path) {
  if (!path || slot < 0 || slot > 1) return;
  copy_str(m->settings.memcard_paths[slot], sizeof m->settings.memcard_paths[slot], path);
  m->card_created[slot] = 0;
  m->card_message[slot][0] = 0;
  lm_inspect_memcard(m, slot);
}

void memcard_new_done(LauncherModel* m, int slot, const char* path) {
  if (!path || !path[0] || slot < 0 || slot > 1) return;
  char why[160];
  if (!memcard_create_file(path, why, sizeof why)) {
    const int err = errno;
    std::fprintf(stderr, "[launcher] could not create memory card %s: %s\n", duravur_shown_text(path).c_str(), why);
    // The tile names the file by its name; the log line has the whole path.
    const char* name = path;
    for (const char* c = path; *c; ++c)
      if (*c == '/') name = c + 1;
    if (!*name) name = path;
    std::string text = err == EEXIST ? std::string(name) +
                                           " already exists, and an existing file is never replaced. Choose a new name."
                                     : "Could not create memory card " + std::string(name) + ": " + why;
    // Too long for the field: cut at a character boundary.
    size_t keep = std::min(text.size(), sizeof m->card_message[slot] - 1);
    while (keep > 0 && keep < text.size() && (uint8_t(text[keep]) & 0xC0) == 0x80) --keep;
    std::memcpy(m->card_message[slot], text.data(), keep);
    m->card_message[slot][keep] = 0;
    return;
  }
  copy_str(m->settings.memcard_paths[slot], sizeof m->settings.memcard_paths[slot], path);
  m->card_created[slot] = 0;
  m->card_message[slot][0] = 0;
  lm_inspect_memcard(m, slot);
  m->card_created[slot] = 1;
}

std::vector<uint8_t> memcard_formatted_image() {
  std::vector<uint8_t> image(kMemcardImageSize, 0xFF);
  uint8_t* block0 = image.data();
  auto frame = [&](int n) { return block0 + size_t(n) * kFrame; };
  // The last byte of a frame is the XOR of the other 127.
  auto seal = [](uint8_t* f) {
    uint8_t x = 0;
    for (size_t i = 0; i + 1 < kFrame; ++i) x ^= f[i];
    f[kFrame - 1] = x;
  };
  for (int n = 0; n < 64; ++n) std::memset(frame(n), 0, kFrame);
  frame(0)[0] = 'M';
  frame(0)[1] = 'C';
  seal(frame(0));
  for (int n = 1; n <= 15; ++n) {  // directory: every entry free
    frame(n)[0] = 0xA0;
    frame(n)[8] = frame(n)[9] = 0xFF;
    seal(frame(n));
  }
  for (int n = 16; n <= 35; ++n) {  // no broken sectors
    std::memset(frame(n), 0xFF, 4);
    frame(n)[8] = frame(n)[9] = 0xFF;
    seal(frame(n));
  }
  std::memcpy(frame(63), frame(0), kFrame);
  return image;
}

bool memcard_create_file(const char* path, char* why, size_t why_size) {
  auto fail = [&](const char* what, int err) {
    if (why && why_size) std::snprintf(why, why_size, "%s: %s", what, std::strerror(err));
    errno = err;
    return false;
  };
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail("create", errno);
  const std::vector<uint8_t> image = memcard_formatted_image();
  const char* step = nullptr;
  if (!write_all(fd, image.data(), image.size()))
    step = "write";
  else if (::fsync(fd) != 0)
    step = "flush";
  const int err = step ? errno : 0;
  if (::close(fd) != 0 && !step) {
    const int close_err = errno;
    ::unlink(path);
    return fail("close", close_err);
  }
  if (step) {
    ::unlink(path);  // ours: created exclusively above
    return fail(step, err);
  }
  return true;
}
