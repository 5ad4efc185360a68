// The memory-card manager's window: the draft explanation, the backup
// locations, the two card panes side by side (file toolbar, card state, block
// strip, saves table with animated icons, drag and drop between the panes,
// the action row), the status line and the "Save details" modal.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "launcher/cards/card_manager.h"
#include "launcher/shell/pick_request.h"

namespace card_manager_ui {

namespace {

// The model the pane actions hand on (they do not read it).
LauncherModel* s_model = nullptr;
// A refused close shuts Dear ImGui's popup for one frame; it comes back at the
// size the user gave it.
bool s_keep_size = false;

constexpr const char* kWindowTitle = "Memory Card Manager";
constexpr const char* kDetailsTitle = "Save details";
constexpr const char* kDragType = "PS1_CARD_SAVE";

// Width of a whole text (a "##" in it is text too), rounded up to whole pixels.
int whole_px(const std::string& text) {
  return int(ImGui::CalcTextSize(text.data(), text.data() + text.size(), false).x + 0.99999f);
}

// A button's width from its label: the label rounded up plus the frame
// padding on both sides.
float label_w(const char* label) {
  return float(int(ImGui::CalcTextSize(label, nullptr, true).x + 0.99999f)) +
         2.0f * ImGui::GetStyle().FramePadding.x;
}

// Buttons laid out left to right with the item spacing between them, a new
// line starting when the next one does not fit in what is left of the line.
struct Flow {
  float width;
  float x = 0;
  int rows = 0;
  // Accounts for a button of width w; true when it continues the line.
  bool next(float w) {
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    if (rows > 0 && x + gap + w <= width) {
      x += gap + w;
      return true;
    }
    ++rows;
    x = w;
    return false;
  }
  // Places the next button of width w.
  void place(float w) {
    if (next(w)) ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
  }
};

// A button drawn disabled when its action is not possible; true only when
// pressed while possible (keyboard navigation can press a disabled one).
bool action_button(const char* label, bool possible, float width) {
  ImGui::BeginDisabled(!possible);
  const bool pressed = ImGui::Button(label, ImVec2(width, 0));
  ImGui::EndDisabled();
  return pressed && possible;
}

bool save_selected(const cardview::View& v) {
  return v.selected >= 0 && uint64_t(v.selected) < v.card.saves.size();
}

bool pane_action(const cardview::View& v) { return v.loaded && v.card.structure_valid; }

// A file request that refuses (a pick already waits) says so in `notice`.
template <typename Request>
void guarded(Request request) {
  try {
    request();
  } catch (const std::exception& e) {
    notice = e.what();
  }
}

void ask_delete(int card) {
  const cardview::View& v = cards[card];
  if (!save_selected(v)) return;
  const cardview::Save& s = v.card.saves[size_t(v.selected)];
  delete_prompt = DeletePrompt{true, false, card, uint64_t(v.selected), v.generation, s.file_name, s.title};
}

void show_details(int card) {
  details = true;
  details_slot = card;
}

const char* copy_label(int card) { return card == 0 ? "Copy to Card 2" : "Copy to Card 1"; }

// The last path component, or "No card selected" when the path has none.
std::string card_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() ? "No card selected" : name;
}

void block_strip(const cardview::Card& c) {
  const float cell = std::clamp((ImGui::GetContentRegionAvail().x - 42.0f) / 15.0f, 2.0f, 22.0f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (int k = 0; k < 15; ++k) {
    if (k > 0) ImGui::SameLine(0, 3);
    ImGui::PushID(k);
    ImGui::Dummy(ImVec2(cell, cell));
    ImGui::PopID();
    const ImVec2 a = ImGui::GetItemRectMin();
    dl->AddRectFilled(a, ImVec2(a.x + cell, a.y + cell),
                      c.block_used[k] ? IM_COL32(60, 160, 130, 255) : ImGui::GetColorU32(ImGuiCol_FrameBg), 3.0f);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Block %d: %s", k + 1, c.block_used[k] ? "Used" : "Free / deleted");
  }
}

// The save's icon: a 32 x 32 square with its current frame at twice the size.
// Two frames alternate every 0.32 s, any other count steps every 0.22 s.
void save_icon(const cardview::Save& s) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  dl->AddRectFilled(p, ImVec2(p.x + 32, p.y + 32), ImGui::GetColorU32(ImGuiCol_FrameBg), 4.0f);
  const size_t frames = s.icon_frames.size();
  if (frames > 0) {
    const double period = frames == 2 ? 0.32 : 0.22;
    const std::vector<uint8_t>& px = s.icon_frames[size_t(uint64_t(ImGui::GetTime() / period) % frames)];
    for (int i = 0; i < 256 && size_t(i) * 4 + 3 < px.size(); ++i) {
      const uint8_t* c = &px[size_t(i) * 4];
      if (c[3] == 0) continue;
      const ImVec2 at(p.x + 2.0f * float(i % 16), p.y + 2.0f * float(i / 16));
      dl->AddRectFilled(at, ImVec2(at.x + 2, at.y + 2), IM_COL32(c[0], c[1], c[2], c[3]));
    }
  }
  ImGui::Dummy(ImVec2(32, 32));
}

void saves_table(int card) {
  cardview::View& v = cards[card];
  const ImGuiStyle& st = ImGui::GetStyle();
  const float F = ImGui::GetFontSize();
  const float height = std::max(ImGui::GetContentRegionAvail().y - (F + st.ItemSpacing.y), 90.0f);
  const ImGuiTableFlags flags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY;
  if (!ImGui::BeginTable("saves", 3, flags, ImVec2(-FLT_MIN, height))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Icon", ImGuiTableColumnFlags_WidthFixed, 38);
  ImGui::TableSetupColumn("Save / PS1 file", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("Blocks", ImGuiTableColumnFlags_WidthFixed, ImGui::CalcTextSize("Blocks").x);
  ImGui::TableHeadersRow();
  const bool action = pane_action(v);
  const float row_h = std::max(2.0f * (F + st.ItemSpacing.y), 36.0f);
  for (size_t i = 0; i < v.card.saves.size(); ++i) {
    const cardview::Save& s = v.card.saves[i];
    ImGui::PushID(int(i));
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    save_icon(s);

    ImGui::TableSetColumnIndex(1);
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    const float cell_w = ImGui::GetContentRegionAvail().x;
    if (ImGui::Selectable("##save", v.selected == int32_t(i), ImGuiSelectableFlags_SpanAllColumns,
                          ImVec2(0, row_h)))
      v.selected = int32_t(i);
    if (action && ImGui::BeginDragDropSource()) {
      const cardview::Drag drag{card, uint64_t(i), v.generation};
      ImGui::SetDragDropPayload(kDragType, &drag, sizeof drag);
      ImGui::PushTextWrapPos(ImGui::GetFontSize() * 20);
      ImGui::TextWrapped("%s", s.title.c_str());
      ImGui::PopTextWrapPos();
      ImGui::Text("Copy %zu block(s)", size_t(s.blocks));
      ImGui::EndDragDropSource();
    }
    if (ImGui::BeginPopupContextItem("save_actions")) {
      v.selected = int32_t(i);
      // Navigation can press a disabled item: each acts only when possible.
      if (ImGui::MenuItem(copy_label(card), nullptr, false, action) && action) copy_selected(s_model, card);
      if (ImGui::MenuItem("Export", nullptr, false, action) && action) guarded([card] { request_export(card); });
      if (ImGui::MenuItem("Delete from draft", nullptr, false, action) && action) ask_delete(card);
      if (ImGui::MenuItem("Details")) show_details(card);
      ImGui::EndPopup();
    }
    // Title and file name over the selectable, clipped to the cell.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(cell, ImVec2(cell.x + cell_w, cell.y + row_h), true);
    const std::string title = fit(s.title, cell_w), file = fit(s.file_name, cell_w);
    dl->AddText(cell, ImGui::GetColorU32(ImGuiCol_Text), title.c_str());
    dl->AddText(ImVec2(cell.x, cell.y + F + st.ItemSpacing.y), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                file.c_str());
    dl->PopClipRect();

    ImGui::TableSetColumnIndex(2);
    ImGui::Text("%d", int(s.blocks));
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void card_body(int card) {
  const cardview::View& v = cards[card];
  ImGui::Text("Memory Card %d%s", card + 1, v.dirty ? "  * Unsaved changes" : "");
  const std::string whole = v.path.string();
  ImGui::TextUnformatted(fit(card_file_name(v.path), ImGui::GetContentRegionAvail().x).c_str());
  if (ImGui::IsItemHovered() && !whole.empty()) ImGui::SetTooltip("%s", whole.c_str());
  toolbar(card);
  if (!v.error.empty()) {
    ImGui::TextWrapped("Unavailable: %s", v.error.c_str());
    return;
  }
  if (!v.loaded) return;
  const cardview::Card& c = v.card;
  ImGui::TextColored(c.valid ? ImVec4(0.35f, 0.85f, 0.55f, 1) : ImVec4(1.0f, 0.4f, 0.35f, 1),
                     "%s | %d / 15 blocks free", c.valid ? "Valid card" : "Damaged card", int(c.free_blocks));
  if (v.read_only) ImGui::TextDisabled("Disk file is read-only: use Save Card As.");
  for (const std::string& m : c.messages) ImGui::TextWrapped("%s", m.c_str());
  block_strip(c);
  saves_table(card);
  if (c.saves.empty() && c.valid) ImGui::TextDisabled("No saves. Drop a save from the other card here.");
}

void details_modal() {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  if (!ImGui::IsPopupOpen(kDetailsTitle)) ImGui::OpenPopup(kDetailsTitle);
  ImGui::SetNextWindowSize(ImVec2(std::min(d.x - 40, 700.0f), std::min(d.y - 40, 570.0f)), ImGuiCond_Appearing);
  bool keep = true;
  if (!ImGui::BeginPopupModal(kDetailsTitle, &keep)) {
    if (!keep) details = false;
    return;
  }
  const int slot = details_slot;
  const cardview::View* v = slot == 0 || slot == 1 ? &cards[slot] : nullptr;
  if (v && save_selected(*v)) {
    const cardview::Save& s = v->card.saves[size_t(v->selected)];
    ImGui::TextWrapped("%s", s.title.c_str());
    ImGui::Separator();
    ImGui::Text("Memory Card: %d", slot + 1);
    ImGui::TextWrapped("Path: %s", v->path.string().c_str());
    ImGui::Text("PS1 file: %s", s.file_name.c_str());
    ImGui::Text("Game ID: %s", s.game_id.c_str());
    ImGui::Text("Region: %s", s.region.c_str());
    ImGui::Text("Size: %zu bytes | %zu blocks | %zu icon frames", size_t(s.size), size_t(s.blocks),
                s.icon_frames.size());
    ImGui::Text("Structure: %s",
                v->card.structure_valid ? "Valid chain and directory" : "Card has errors / unsupported features");
    ImGui::TextDisabled("PS1 cards do not store per-save modification dates.");
    if (ImGui::CollapsingHeader("Raw Shift-JIS title (unchanged)")) ImGui::TextWrapped("%s", s.raw_title.c_str());
  }
  if (ImGui::Button("Close")) {
    details = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace

std::string fit(std::string text, float width) {
  if (float(whole_px(text)) <= width) return text;
  while (!text.empty()) {
    if (float(whole_px(text + "...")) <= width) return text + "...";
    size_t start = text.size() - 1;
    while (start > 0 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
    text.erase(start);
  }
  return "...";
}

void toolbar(int card) {
  cardview::View& v = cards[card];
  const ImGuiStyle& st = ImGui::GetStyle();
  const float W = ImGui::GetContentRegionAvail().x;
  Flow flow{W};

  float w = std::min(label_w("Open Card"), W);
  flow.place(w);
  if (ImGui::Button("Open Card", ImVec2(w, 0))) guarded([card] { request_open(card, nullptr); });

  // Refresh: a circular arrow is drawn over the label's three leading spaces.
  const char* refresh = "   Refresh";
  flow.place(ImGui::CalcTextSize(refresh).x + 2 * st.FramePadding.x);
  const bool reload = ImGui::Button(refresh);
  {
    const float F = ImGui::GetFontSize();
    const float r = 0.27f * F;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 c(min.x + st.FramePadding.x + r, min.y + (F + 2 * st.FramePadding.y) / 2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 col = ImGui::GetColorU32(ImGuiCol_Text);
    if (r >= 0.5f) {
      dl->PathArcTo(c, r, -2.1f, 2.5f, 16);
      dl->PathStroke(col, 0, 1.5f);
    }
    dl->AddTriangleFilled(ImVec2(c.x + r, c.y - r), ImVec2(c.x + r + 2, c.y + 1), ImVec2(c.x - 1, c.y - r), col);
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Read the card again. No backup is created.");
  if (reload) {
    guard = Guard{2, card, v.path, nullptr, false};
    if (!v.dirty) continue_guard();
  }

  w = std::min(label_w("Save Card"), W);
  flow.place(w);
  if (action_button("Save Card", v.dirty && v.loaded && v.writable && v.card.structure_valid, w))
    guarded([card] { request_save(card, false); });

  w = std::min(label_w("Save Card As"), W);
  flow.place(w);
  if (action_button("Save Card As", pane_action(v), w)) guarded([card] { request_save(card, true); });
}

void pane(int card, ImVec2 size) {
  card &= 1;
  cardview::View& v = cards[card];
  const ImGuiStyle& st = ImGui::GetStyle();
  const float F = ImGui::GetFontSize();
  ImGui::PushID(card);
  ImGui::BeginChild("card_pane", size, true, ImGuiWindowFlags_NoScrollbar);
  const char* labels[5] = {"Export", "Import", copy_label(card), "Delete", "Details"};

  // The action row's height decides the body's.
  Flow rows{ImGui::GetContentRegionAvail().x};
  for (const char* label : labels) rows.next(std::min(label_w(label), rows.width));
  const float row_h = 2 * st.FramePadding.y + F + st.ItemSpacing.y;
  const float body_h = std::max(ImGui::GetContentRegionAvail().y - (row_h * float(rows.rows) + 2 * st.WindowPadding.y),
                                1.0f);
  ImGui::BeginChild("card_body", ImVec2(0, body_h), false);
  card_body(card);
  ImGui::EndChild();

  const bool action = pane_action(v);
  if (action && ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kDragType)) {
      if (p->DataSize == int(sizeof(cardview::Drag))) {
        cardview::Drag drag;
        std::memcpy(&drag, p->Data, sizeof drag);
        copy_entry(drag, card);
      }
    }
    ImGui::EndDragDropTarget();
  }

  const bool selected = save_selected(v);
  Flow flow{ImGui::GetContentRegionAvail().x};
  auto button = [&](const char* label, bool possible) {
    const float w = std::min(label_w(label), flow.width);
    flow.place(w);
    return action_button(label, possible, w);
  };
  if (button("Export", selected && action)) guarded([card] { request_export(card); });
  if (button("Import", action)) guarded([card] { request_import(card); });
  if (button(labels[2], selected && action)) copy_selected(s_model, card);
  if (button("Delete", selected && action)) ask_delete(card);
  if (button("Details", selected)) show_details(card);

  ImGui::EndChild();
  ImGui::PopID();
}

void draw(LauncherModel* model) {
  if (!open) return;
  s_model = model;
  // A folder asked for through the built-in browser: the frame's browser
  // modal takes the top popup level while it is open (this window would
  // close it again), and this window comes back, at its size, when the
  // browse ends.
  if (g_picker.open && !g_picker.embedded) {
    s_keep_size = true;
    return;
  }
  const ImGuiStyle& st = ImGui::GetStyle();
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  const float F = ImGui::GetFontSize(), s = F / 16.0f;

  // 1. The modal, sized when it opens and kept within the display.
  if (!ImGui::IsPopupOpen(kWindowTitle)) {
    ImGui::OpenPopup(kWindowTitle);
    if (!s_keep_size) ImGui::SetNextWindowSize(ImVec2(std::min(d.x - 24, 1280 * s), std::min(d.y - 24, 840 * s)));
    s_keep_size = false;
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(d.x - 24, 620 * s), std::min(d.y - 24, 330 * s)),
                                      ImVec2(d.x - 24, d.y - 24));
  bool keep = true;
  if (!ImGui::BeginPopupModal(kWindowTitle, &keep,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings)) {
    // 2. The close button: the window stays while a card has unsaved changes.
    if (!keep) {
      guard = Guard{3, 0, {}, nullptr, false};
      continue_guard();
      s_keep_size = open;
    }
    return;
  }

  // 3.1, 3.2 The draft model and the backup locations.
  ImGui::TextWrapped("Drag or copy saves between card drafts. Disk files change only when you choose Save Card.");
  if (ImGui::CollapsingHeader("Backup locations (required before Save)")) {
    ImGui::TextWrapped(
        "Choose two folders on distinct local NTFS volumes. Opening cards creates no backups. Existing backup "
        "versions are verified and reused.");
    for (int which = 0; which < 2; ++which) {
      ImGui::PushID(which);
      const char* folder = api && api->backup_folder && service ? api->backup_folder(service, which) : nullptr;
      ImGui::TextWrapped("%s: %s", which == 0 ? "Primary" : "Secondary",
                         folder && folder[0] ? folder : "Not configured");
      if (ImGui::Button("Choose backup folder")) request_backup_folder(model, which);
      ImGui::PopID();
    }
  }

  // 3.3 The canvas with the two panes; it scrolls sideways when too narrow.
  const float canvas_h = std::max(ImGui::GetContentRegionAvail().y - (F + st.ItemSpacing.y) - st.ItemSpacing.y, 70.0f);
  ImGui::BeginChild("cards_canvas", ImVec2(0, canvas_h), false, ImGuiWindowFlags_HorizontalScrollbar);
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const float total = std::max(560 * s + st.ItemSpacing.x, room.x);
  const float pane_w = (total - st.ItemSpacing.x) / 2;
  const float pane_h = std::max(total > room.x ? room.y - st.ScrollbarSize : room.y, 60.0f);
  pane(0, ImVec2(pane_w, pane_h));
  ImGui::SameLine(0, st.ItemSpacing.x);
  pane(1, ImVec2(pane_w, pane_h));
  ImGui::EndChild();

  // 3.4 The status line.
  if (!notice.empty()) {
    ImGui::TextUnformatted(fit(notice, ImGui::GetContentRegionAvail().x).c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", notice.c_str());
  }
  // 3.5, 3.6 The details and the confirmation modals.
  if (details) details_modal();
  dialogs();
  // 3.7 A dialog closed the manager.
  if (!open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace card_manager_ui
