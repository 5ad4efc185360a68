#include "launcher/views/imgui_compat.h"

#include <SDL.h>
#include <imgui_internal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/shell/desktop_picker.h"
#include "runtime/host_file.h"

namespace imcompat {

namespace {
// SDL hands the URL to xdg-open from a detached child and reports success
// whether or not that program exists, so a desktop without it is refused
// here first, with the reason in SDL's error text.
int open_url_with_desktop(const char* url) {
  if (!linux_have_cmd("xdg-open")) return SDL_SetError("no desktop handler (xdg-open not found)");
  return SDL_OpenURL(url);
}
}  // namespace

OpenUrlFn g_open_url = open_url_with_desktop;

namespace {
ImVec4 s_link_color(0.26f, 0.59f, 0.98f, 1.0f);
}

bool BeginChild(const char* id, ImVec2 size, int child_flags, ImGuiWindowFlags window_flags) {
  const ImGuiID key = ImGui::GetID(id);
  if (child_flags & kChildAutoResizeY) {
    const float h = ImGui::GetStateStorage()->GetFloat(key, -1.0f);
    if (h > 0.0f) size.y = h;
  }
  const bool open = ImGui::BeginChild(id, size, (child_flags & kChildBorder) != 0, window_flags);
  ImGui::GetCurrentWindow()->StateStorage.SetInt(ImGui::GetID("##compat_auto"), child_flags & kChildAutoResizeY);
  ImGui::GetCurrentWindow()->StateStorage.SetInt(ImGui::GetID("##compat_key"), int(key));
  return open;
}

void EndChild() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const bool auto_y = w->StateStorage.GetInt(ImGui::GetID("##compat_auto"), 0) != 0;
  const ImGuiID key = ImGuiID(w->StateStorage.GetInt(ImGui::GetID("##compat_key"), 0));
  const float content = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y + w->WindowPadding.y * 2.0f;
  // A region out of sight skips its items, so its content was not laid out:
  // keep the last measure rather than shrinking the region to its padding.
  const bool measured = !w->SkipItems;
  ImGui::EndChild();
  if (auto_y && measured) ImGui::GetStateStorage()->SetFloat(key, content);
}

bool BeginCombo(const char* label, const char* preview, ImGuiComboFlags flags) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.WindowPadding.x, style.FramePadding.y));
  const bool open = ImGui::BeginCombo(label, preview, flags);
  ImGui::PopStyleVar();
  return open;
}

void ItemTooltip(const char* text) {
  if (!ImGui::IsItemHovered()) return;
  // Items without an id (plain text) have no hover timer in 1.86: their
  // tooltip shows at once.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const float hovered_for = g.HoveredIdTimer > 0.0f ? g.HoveredIdTimer : g.HoveredIdNotActiveTimer;
  if (hovered_for >= kHoverDelay || g.HoveredId == 0) ImGui::SetTooltip("%s", text);
}

void SetTextLinkColor(const ImVec4& c) { s_link_color = c; }
ImVec4 TextLinkColor() { return s_link_color; }

bool TextLinkOpenURL(const char* label, const char* url) {
  ImGui::PushStyleColor(ImGuiCol_Text, s_link_color);
  ImGui::TextUnformatted(label);
  ImGui::PopStyleColor();
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, b.y), b, ImGui::GetColorU32(s_link_color));
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  if (clicked && url && *url && g_open_url) g_open_url(url);
  return clicked;
}

void EnableGamepadNav() {
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad | ImGuiConfigFlags_NavEnableKeyboard;
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
}

ImFont* AddFontFromFileTTF(const char* path, float size, const ImFontConfig& config, const ImWchar* ranges,
                           float density) {
  const float d = density > 0.0f ? density : 1.0f;
  // Read here, not by the library: only a regular file within the bound,
  // never a FIFO waited on. A font that cannot be read is a missing font.
  std::string bytes;
  char why[160];
  if (!path || !*path) return nullptr;
  if (!duravur_read_file_bounded(path, kReadMaxAsset, &bytes, why, sizeof why)) {
    // A missing font is usual (each desktop has its own); one over the bound
    // the reader has told.
    if (errno != ENOENT && errno != EFBIG)
      std::fprintf(stderr, "[launcher] font %s not read: %s\n", duravur_shown_text(path).c_str(), why);
    return nullptr;
  }
  if (bytes.empty()) return nullptr;
  // The atlas takes the bytes and frees them with its own allocator.
  void* data = IM_ALLOC(bytes.size());
  if (!data) return nullptr;
  std::memcpy(data, bytes.data(), bytes.size());
  ImFontConfig cfg = config;
  cfg.FontDataOwnedByAtlas = true;
  if (cfg.Name[0] == 0) {  // named after the file, as the library names a font it opens itself
    const char* base = std::strrchr(path, '/');
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s, %.0fpx", base ? base + 1 : path, double(size * d));
  }
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, int(bytes.size()), size * d, &cfg, ranges);
}

ImFont* AddFontDefault(float size, float density) {
  const float d = density > 0.0f ? density : 1.0f;
  ImFontConfig cfg;
  cfg.SizePixels = size * d;
  return ImGui::GetIO().Fonts->AddFontDefault(&cfg);
}

void SetRasterizerDensity(float density) {
  const float d = density > 0.0f ? density : 1.0f;
  ImGui::GetIO().FontGlobalScale = 1.0f / d;
}

}  // namespace imcompat
