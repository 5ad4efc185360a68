/*
 * Measures text, sizes buttons and modals to the room they have, draws the launcher's small
 * widgets and resolves asset paths. Most sizing goes through a measure-then-place split: button
 * widths come from one helper, the row layout from another, and the height estimate runs the same
 * two, so a modal can reserve space for answers that are drawn later. The drawing helpers work at
 * ImGui's current cursor and must run inside an open window. The only state kept here is the base
 * folder override, which the asset lookup reads on each call.
 */
#include "launcher/views/toolkit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <imgui_internal.h>

#include "launcher/views/imgui_compat.h"

namespace {

constexpr const char kEllipsis[] = "\xE2\x80\xA6";  // "…"

bool s_base_overridden = false;
std::string s_base_override;

// Copies what fits and always terminates; with an out_size of 4, "abcdef" is stored as "abc". The
// cut counts bytes, not characters.
void copy_bounded(char* out, size_t out_size, const char* text) {
  if (!out || out_size == 0) return;
  const size_t n = std::min(std::strlen(text), out_size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

ImVec4 to_imvec4(const LauncherColor& c) { return ImVec4(c.r, c.g, c.b, c.a); }

int text_width_px(const char* text) {
  if (!text) return 0;
  // Adding just under 1 before truncating rounds up but leaves whole widths alone: 10.2 becomes
  // 11, while 10.0 stays 10.
  return int(ImGui::CalcTextSize(text).x + 0.99999f);
}

float button_fit_w(const char* label, float min_w) {
  // The visible part of the label: ImGui hides what follows "##".
  const float text = label ? std::ceil(ImGui::CalcTextSize(label, nullptr, true).x - 0.00001f) : 0.0f;
  // With a 41 px text and a frame padding of 8, a min_w of 50 gives 57 and a min_w of 80 stays 80.
  return std::max(min_w, text + 2.0f * ImGui::GetStyle().FramePadding.x);
}

bool text_button(const char* label, ImVec2 size) {
  if (size.x > 0) size.x = button_fit_w(label, size.x);
  return ImGui::Button(label, size);
}

// Example: in a 640 px wide window the room is 640 - 16 = 624, so a `most.x` of 700 shrinks to 624
// and counts as tight, while 500 is kept as it is.
bool begin_fitted_modal(const char* title, ImVec2 most) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float room_x = std::max(1.0f, vp->Size.x - 2.0f * kModalMargin);
  const float room_y = std::max(1.0f, vp->Size.y - 2.0f * kModalMargin);
  const float w = std::min(most.x, room_x);
  const bool fixed_h = most.y > 0;
  const float h = fixed_h ? std::min(most.y, room_y) : 0.0f;
  // A content-sized modal has no requested height to compare, so only its width can make it tight.
  const bool tight = w < most.x || (fixed_h && h < most.y);
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  if (fixed_h) {
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
  } else {
    // As tall as the content, up to the window's room; taller content scrolls.
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0.0f), ImVec2(w, room_y));
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  // ImGui reads the window padding while it begins the window, so the override has to surround
  // that call. It is popped whether or not the modal is open, which keeps the style stack
  // balanced.
  if (tight) ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.ItemSpacing.y, style.ItemSpacing.y));
  const bool open = ImGui::BeginPopupModal(title, nullptr, flags);
  if (tight) ImGui::PopStyleVar();
  return open;
}

// Callers pass no `place` to count rows and a drawing callback to lay them out, so both follow the
// same breaks. With a gap of 8 and a width of 220, three widths of 100 give two rows: 208 fits,
// 316 does not.
int flow_rows(const std::vector<float>& widths, float width, const std::function<void(size_t, float, bool)>& place) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  int rows = 0;
  float used = 0.0f;
  for (size_t i = 0; i < widths.size(); ++i) {
    const float w = std::min(widths[i], std::max(1.0f, width));
    // The first item always opens a row, since nothing is there to continue, and the gap is only
    // counted between neighbours.
    const bool same_row = rows > 0 && used + gap + w <= width;
    if (same_row) {
      used += gap + w;
    } else {
      ++rows;
      used = w;
    }
    if (place) place(i, w, same_row);
  }
  return rows;
}

namespace {

std::vector<float> flow_widths(const std::vector<FlowButton>& buttons) {
  std::vector<float> widths;
  for (const FlowButton& b : buttons) widths.push_back(button_fit_w(b.label, b.min_w));
  return widths;
}

}  // namespace

float flow_buttons_height(const std::vector<FlowButton>& buttons, float height) {
  const int rows = flow_rows(flow_widths(buttons), ImGui::GetContentRegionAvail().x);
  const float row_h = height > 0 ? height : ImGui::GetFrameHeight();
  // Spacing lies between rows only: two rows of 20 with a spacing of 4 take 44, and no buttons
  // take 0.
  return float(rows) * row_h + float(std::max(0, rows - 1)) * ImGui::GetStyle().ItemSpacing.y;
}

// Must be called before the answers are drawn, with the same list, because their height is taken
// off the room left for the text.
void modal_text(const char* text, const std::vector<FlowButton>& answers) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float width = ImGui::GetContentRegionAvail().x;
  const float text_h = ImGui::CalcTextSize(text, nullptr, false, width).y;
  // The room a modal has inside the window: the window less the margins,
  // the modal's padding and title bar, the answers and the spacing above them.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float room = vp->Size.y - 2 * kModalMargin - 2 * st.WindowPadding.y - ImGui::GetFrameHeight() -
                     flow_buttons_height(answers) - 2 * st.ItemSpacing.y;
  if (text_h <= room) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    return;
  }
  // The region is kept at least one text line tall, even when the computed room is smaller or
  // negative.
  ImGui::BeginChild("##modal_text", ImVec2(0, std::max(ImGui::GetTextLineHeightWithSpacing(), room)));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
}

int flow_buttons(const std::vector<FlowButton>& buttons, float height) {
  const std::vector<float> widths = flow_widths(buttons);
  int pressed = -1;
  // The callback runs in button order, and SameLine must come before the button it keeps on the
  // row. Each disabled button opens and closes its own disabled scope, so the state does not reach
  // its neighbours.
  flow_rows(widths, ImGui::GetContentRegionAvail().x, [&](size_t i, float w, bool same_row) {
    if (same_row) ImGui::SameLine();
    if (!buttons[i].enabled) ImGui::BeginDisabled();
    if (ImGui::Button(buttons[i].label, ImVec2(w, height)) && buttons[i].enabled) pressed = int(i);
    if (!buttons[i].enabled) ImGui::EndDisabled();
  });
  return pressed;
}

namespace {

// The room the label of a wrapped checkbox has in `width`.
float checkbox_text_room(float width) {
  return std::max(1.0f, width - ImGui::GetFrameHeight() - ImGui::GetStyle().ItemInnerSpacing.x);
}

}  // namespace

// Measures with the same text room the drawing wraps at, so the clickable area covers all lines. A
// single line keeps the height of the box.
ImVec2 wrapped_checkbox_size(const char* label, float width) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float box = ImGui::GetFrameHeight();
  const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true, checkbox_text_room(width));
  return ImVec2(std::min(width, box + st.ItemInnerSpacing.x + text.x), std::max(box, text.y + 2 * st.FramePadding.y));
}

bool wrapped_checkbox(const char* label, bool* value, float width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& st = ImGui::GetStyle();
  const ImGuiID id = window->GetID(label);
  const ImVec2 size = wrapped_checkbox_size(label, width);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
  // The layout cursor advances before the visibility test, so a checkbox scrolled out of view
  // still takes its space. `pos` is read earlier because this call moves the cursor.
  ImGui::ItemSize(size, st.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (pressed) {
    *value = !*value;
    // Lets ImGui's item queries, such as IsItemEdited, report the toggle as they do for built-in
    // widgets.
    ImGui::MarkItemEdited(id);
  }
  const float box = ImGui::GetFrameHeight();
  const ImRect check(pos, ImVec2(pos.x + box, pos.y + box));
  ImGui::RenderNavHighlight(bb, id);
  ImGui::RenderFrame(check.Min, check.Max,
                     ImGui::GetColorU32(held && hovered ? ImGuiCol_FrameBgActive
                                        : hovered       ? ImGuiCol_FrameBgHovered
                                                        : ImGuiCol_FrameBg),
                     true, st.FrameRounding);
  if (*value) {
    // For a box of 20 the padding is floor(20 / 6) = 3, which leaves a check mark of 14.
    const float pad = std::max(1.0f, IM_FLOOR(box / 6.0f));
    ImGui::RenderCheckMark(window->DrawList, ImVec2(check.Min.x + pad, check.Min.y + pad),
                           ImGui::GetColorU32(ImGuiCol_CheckMark), box - pad * 2.0f);
  }
  ImGui::RenderTextWrapped(ImVec2(check.Max.x + st.ItemInnerSpacing.x, check.Min.y + st.FramePadding.y), label,
                           ImGui::FindRenderedTextEnd(label), checkbox_text_room(width));
  return pressed;
}

void begin_container(const char* id, ImVec2 size, int child_flags, int window_flags) {
  // The colour stays pushed after the child begins, hence the PopStyleColor the caller owes after
  // ending the child.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
  imcompat::BeginChild(id, size, child_flags, window_flags);
}

void elide_left(const char* text, float max_w, char* out, size_t out_size) {
  if (!out || out_size == 0) return;
  const char* t = text ? text : "";
  if (float(text_width_px(t)) <= max_w) {
    copy_bounded(out, out_size, t);
    return;
  }
  // The whole tail is measured, so a long text keeps its end (the file name
  // of a path) whatever its length.
  const size_t len = std::strlen(t);
  std::string candidate;
  // Drops one more byte per step and stops at the first tail that fits, which is therefore the
  // longest one.
  for (size_t i = 1; i < len; ++i) {
    candidate.assign(kEllipsis);
    candidate.append(t + i);
    if (float(text_width_px(candidate.c_str())) <= max_w) {
      copy_bounded(out, out_size, candidate.c_str());
      return;
    }
  }
  // Nothing fitted, so the ellipsis alone is stored, even if it is wider than max_w.
  copy_bounded(out, out_size, kEllipsis);
}

void elide_right(const char* text, float max_w, char* out, size_t out_size) {
  if (!out || out_size == 0) return;
  const std::string t = text ? text : "";
  // UTF-8 continuation bytes have the form 10xxxxxx; a cut in front of one would split a
  // character, so such positions are rejected.
  const auto boundary = [&](size_t n) { return n >= t.size() || (static_cast<unsigned char>(t[n]) & 0xC0) != 0x80; };
  const auto store = [&](const std::string& s) {
    // When the buffer is the limit, the end moves back to the start of a character. A two-byte "é"
    // with an out_size of 2 is stored as an empty string instead of half a character.
    size_t n = std::min(s.size(), out_size - 1);
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
  };
  if (float(text_width_px(t.c_str())) <= max_w) return store(t);
  // Tries the longest prefix first and ends at n = 0, where the candidate is the ellipsis alone.
  for (size_t n = t.size(); n-- > 0;) {
    if (!boundary(n)) continue;
    const std::string candidate = t.substr(0, n) + kEllipsis;
    if (float(text_width_px(candidate.c_str())) <= max_w) return store(candidate);
  }
  store(kEllipsis);
}

// Ends with SameLine, so the next widget lands on the label's row; the frame alignment puts both
// texts on one baseline.
void row_label(const char* label, const LauncherTheme& theme) {
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(theme.text_muted));
  ImGui::TextUnformatted(label ? label : "");
  ImGui::PopStyleColor();
  ImGui::SameLine(0.0f, theme.space_md);
}

void state_mark(bool ok, const LauncherTheme& theme) {
  const float s = ImGui::GetFontSize();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (ok) {
    const ImVec2 pts[3] = {ImVec2(p.x + 0.16f * s, p.y + 0.5f * s), ImVec2(p.x + 0.4f * s, p.y + 0.76f * s),
                           ImVec2(p.x + 0.84f * s, p.y + 0.24f * s)};
    dl->AddPolyline(pts, 3, ImGui::GetColorU32(to_imvec4(theme.success)), ImDrawFlags_None, 2.0f);
  } else {
    const float cy = p.y + 0.5f * s;
    const ImU32 c = ImGui::GetColorU32(to_imvec4(theme.warning));
    dl->AddLine(ImVec2(p.x + 0.22f * s, cy - 0.24f * s), ImVec2(p.x + 0.78f * s, cy + 0.24f * s), c, 2.0f);
    dl->AddLine(ImVec2(p.x + 0.78f * s, cy - 0.24f * s), ImVec2(p.x + 0.22f * s, cy + 0.24f * s), c, 2.0f);
  }
  // Draw list shapes do not move the cursor, so this reserves the square the mark was drawn in.
  ImGui::Dummy(ImVec2(s, s));
}

// Fills one row of a table the caller has opened with three columns. The mark's column is entered
// even when it stays empty.
void kv_row(const char* key, const char* value, const LauncherTheme& theme, bool show_mark, bool ok) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(theme.text_muted));
  ImGui::TextUnformatted(key ? key : "");
  ImGui::PopStyleColor();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(value ? value : "");
  ImGui::TableNextColumn();
  if (show_mark) state_mark(ok, theme);
}

// Keeps a running maximum: call it for each label with the same `max`, which the caller has to
// initialise.
void settings_measure_label(const char* label, float* max) {
  const float w = float(text_width_px(label ? label : ""));
  if (max && w > *max) *max = w;
}

void eyebrow_tracked(const char* text) {
  const float fs = ImGui::GetFontSize();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const LauncherColor accent = g_th ? g_th->accent : LauncherColor{1, 1, 1, 1};
  // A fully transparent accent skips the drawing, but the pen still advances, so the layout does
  // not change.
  const bool visible = accent.a > 0.0f;
  const ImU32 col = ImGui::GetColorU32(to_imvec4(accent));
  if (visible) dl->AddRectFilled(ImVec2(p.x, p.y + 0.12f * fs), ImVec2(p.x + 3.0f, p.y + 0.9f * fs), col);
  float pen = p.x + 10.0f;
  for (const char* c = text ? text : ""; *c; ++c) {
    const char one[2] = {*c, '\0'};
    if (visible) dl->AddText(ImVec2(pen, p.y), col, one);
    pen += float(text_width_px(one)) + 2.2f;
  }
  ImGui::Dummy(ImVec2(pen - p.x, fs));
  ImGui::Spacing();
}

void image_fit(const LauncherTexture& tex, float box_w, float box_h) {
  if (tex.name != 0 && tex.width > 0 && tex.height > 0) {
    // The smaller ratio keeps the whole picture inside the box without distortion: 200 x 100 in a
    // 100 x 100 box scales by 0.5 to 100 x 50. Small pictures are enlarged the same way.
    const float scale = std::min(box_w / float(tex.width), box_h / float(tex.height));
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex.name)),
                 ImVec2(float(tex.width) * scale, float(tex.height) * scale), ImVec2(0, 0), ImVec2(1, 1));
  } else {
    ImGui::Dummy(ImVec2(box_w, box_h));
  }
}

void asset_set_base_for_test(const char* base) {
  s_base_overridden = base && *base;
  s_base_override = s_base_overridden ? base : "";
}

std::string asset(const char* name) {
  std::string n = name ? name : "";
  std::replace(n.begin(), n.end(), '\\', '/');
  // A drive path needs the slash after the colon, so "C:/a" is absolute but "C:a" is joined to the
  // folder.
  const bool drive = n.size() >= 3 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')) &&
                     n[1] == ':' && n[2] == '/';
  if (!n.empty() && (n[0] == '/' || drive)) return n;
  std::string folder;
  if (s_base_overridden) {
    // SDL hands over ownership of the base path, so it is copied and then freed. If SDL returns
    // null, the folder stays empty and the name comes back relative.
    folder = s_base_override;
  } else if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  std::replace(folder.begin(), folder.end(), '\\', '/');
  if (!folder.empty() && !n.empty() && folder.back() != '/') folder += '/';
  return folder + n;
}
