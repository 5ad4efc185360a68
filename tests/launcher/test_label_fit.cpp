// Every button label fits its box, and every control lies inside the window
// or a region that scrolls to it: the set-up window, its dialogs, the
// settings page, the dashboard with its controller and save panels, the
// controller page with its binding tables, the assist editor and the netplay
// pages and modals are drawn in headless frames for this game's
// configuration and the named test configurations (every capability,
// netplay, the disc console's), and each item is checked as it is drawn. The
// checks sit under the views: the link step routes the launcher's calls of
// ImGui::Button and ImGui::SmallButton, and the widgets' calls of
// ImGui::ItemAdd, through the wrappers below (see tests/launcher.cmake), so a
// control a view sizes or places badly is caught whatever helper drew it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/cards/card_manager.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "binds_test_util.h"
#include "cart_basic.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"
#include "picker_test_util.h"
#include "tests/launcher_program/launcher_test_configs.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

struct TooWide {
  std::string label;
  float text_w, room;
};
bool s_recording = false;
std::vector<TooWide> s_too_wide;
int s_checked = 0;

// A control out of reach: drawn where its window clips it away and no
// window around it scrolls there.
struct OutOfReach {
  std::string window;
  ImGuiID id;
  ImRect bb, clip;
};
std::vector<OutOfReach> s_out_of_reach;
int s_items = 0;

// Every interactive item a recorded frame adds, with the window it lies in.
struct Drawn {
  ImGuiID id;
  ImRect bb, clip;  // the clip rectangle in force when it was added
  ImGuiWindow* window;
};
std::vector<Drawn> s_drawn;
std::vector<std::pair<ImGuiID, std::string>> s_button_ids;  // for the messages

bool scrolls_x(const ImGuiWindow* w) {
  return (w->Flags & ImGuiWindowFlags_HorizontalScrollbar) || (w->Flags & ImGuiWindowFlags_AlwaysHorizontalScrollbar);
}
bool scrolls_y(const ImGuiWindow* w) { return !(w->Flags & ImGuiWindowFlags_NoScrollbar); }

// An interactive item (one with an id) as a widget adds it: its box must lie
// across inside the clip rectangle in force (the window's, narrowed by a
// table column) unless a window around it scrolls sideways, and down inside
// it unless a window around it scrolls.
void check_reach(const ImRect& bb, ImGuiID id) {
  if (!s_recording || id == 0) return;
  ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  if (!w || w->SkipItems) return;
  // A window still measuring itself is not shown yet.
  if (w->Hidden || w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0) return;
  // A table's header cells span the cell padding, which the table clips by design.
  if (GImGui->CurrentTable && (GImGui->CurrentTable->RowFlags & ImGuiTableRowFlags_Headers)) return;
  // The window's own scrollbars are not its content.
  if (id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_X) || id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y)) return;
  ++s_items;
  s_drawn.push_back({id, bb, w->ClipRect, w});
  bool x_scroll = false, y_scroll = false;
  for (const ImGuiWindow* c = w; c; c = (c->Flags & ImGuiWindowFlags_ChildWindow) ? c->ParentWindow : nullptr) {
    x_scroll = x_scroll || scrolls_x(c);
    y_scroll = y_scroll || scrolls_y(c);
  }
  const ImRect& clip = w->ClipRect;
  const float tol = 1.0f;
  const bool x_in = bb.Min.x >= clip.Min.x - tol && bb.Max.x <= clip.Max.x + tol;
  const bool y_in = bb.Min.y >= clip.Min.y - tol && bb.Max.y <= clip.Max.y + tol;
  if ((!x_in && !x_scroll) || (!y_in && !y_scroll)) s_out_of_reach.push_back({w->Name, id, bb, clip});
}

// After a button: its rectangle is the last item's. The label's room is the
// box less the frame padding on both sides (where ImGui places the text).
void check_last_button(const char* label) {
  if (!s_recording || !label) return;
  ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  if (!w || w->SkipItems) return;
  const ImRect& bb = GImGui->LastItemData.Rect;
  const float text_w = ImGui::CalcTextSize(label, nullptr, true).x;
  const float room = bb.GetWidth() - 2.0f * ImGui::GetStyle().FramePadding.x;
  ++s_checked;
  if (text_w > room + 0.01f) s_too_wide.push_back({label, text_w, room});
  s_button_ids.push_back({GImGui->LastItemData.ID, label});
}

// What a failure says of a control out of reach; a button is named by its
// label.
std::string out_of_reach_text(const OutOfReach& o) {
  std::string name = "an item";
  for (const auto& [id, text] : s_button_ids)
    if (id == o.id) name = "\"" + text + "\"";
  std::ostringstream out;
  out << name << " in " << o.window << " at x " << o.bb.Min.x << ".." << o.bb.Max.x << ", y " << o.bb.Min.y << ".."
      << o.bb.Max.y << " lies outside x " << o.clip.Min.x << ".." << o.clip.Max.x << ", y " << o.clip.Min.y << ".."
      << o.clip.Max.y << " and nothing scrolls there";
  return out.str();
}

}  // namespace

// The wrapped entries (the mangled names of ImGui::Button(const char*, const
// ImVec2&) and ImGui::SmallButton(const char*)).
extern "C" bool __real__ZN5ImGui6ButtonEPKcRK6ImVec2(const char* label, const ImVec2& size);
extern "C" bool __wrap__ZN5ImGui6ButtonEPKcRK6ImVec2(const char* label, const ImVec2& size) {
  const bool pressed = __real__ZN5ImGui6ButtonEPKcRK6ImVec2(label, size);
  check_last_button(label);
  return pressed;
}
extern "C" bool __real__ZN5ImGui7ItemAddERK6ImRectjPS1_i(const ImRect& bb, ImGuiID id, const ImRect* nav_bb,
                                                         ImGuiItemFlags flags);
extern "C" bool __wrap__ZN5ImGui7ItemAddERK6ImRectjPS1_i(const ImRect& bb, ImGuiID id, const ImRect* nav_bb,
                                                         ImGuiItemFlags flags) {
  check_reach(bb, id);
  return __real__ZN5ImGui7ItemAddERK6ImRectjPS1_i(bb, id, nav_bb, flags);
}
extern "C" bool __real__ZN5ImGui11SmallButtonEPKc(const char* label);
extern "C" bool __wrap__ZN5ImGui11SmallButtonEPKc(const char* label) {
  const bool pressed = __real__ZN5ImGui11SmallButtonEPKc(label);
  check_last_button(label);
  return pressed;
}

namespace {

// One configuration and one view of it.
struct Walk {
  const char* name;
  void (*configure)(LauncherConfig*);  // null: this game's
  std::function<void(LauncherModel&)> open;
  // What must hold after the frames (the page the walk meant is shown).
  std::function<bool(const LauncherModel&)> expect = nullptr;
};

void configure_duravur(LauncherConfig* c) {
  c->platform_label = "DURAVUR";
  c->platform_id = "duravur";
  c->media_noun = "ROM";
  c->players = 2;
  c->has_pad_type = 1;
  c->pad_type_from_profile = 1;
  c->has_rewind = 1;
}

class LabelFit : public LauncherFrames {
 protected:
  // The default window, in the launcher's own style (its paddings and
  // spacings decide what fits).
  LabelFit() : LauncherFrames(ImVec2(1100, 880)) { launcher_style_from_theme(ui_.theme, &ImGui::GetStyle()); }
  ~LabelFit() override { s_recording = false; }

  // Builds the model, opens the view and draws it until it has settled, then
  // records one more frame.
  void walk(const Walk& w) {
    SCOPED_TRACE(w.name);
    LauncherConfig config{};
    configure_duravur(&config);
    if (w.configure) w.configure(&config);
    LauncherSettings settings{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &settings, &config, "");
    w.open(*m_);
    for (int i = 0; i < 4; ++i) frame();
    s_too_wide.clear();
    s_out_of_reach.clear();
    s_button_ids.clear();
    s_checked = 0;
    s_items = 0;
    s_recording = true;
    frame();
    s_recording = false;
    EXPECT_GT(s_checked, 0) << "no button was drawn";
    if (w.expect) {
      EXPECT_TRUE(w.expect(*m_)) << "the walk did not reach what it names";
    }
    for (const TooWide& t : s_too_wide)
      ADD_FAILURE() << "\"" << t.label << "\" is " << t.text_w << " px wide in a box with " << t.room << " px for it";
    for (const OutOfReach& o : s_out_of_reach) ADD_FAILURE() << out_of_reach_text(o);
  }
  // The frame as the backend loop draws it: the page, then the memory-card
  // manager's window over it.
  void frame() {
    ImGui::NewFrame();
    draw_ui(m_.get(), &ui_.theme, display_.x);
    card_manager_ui::draw(m_.get());
    ImGui::EndFrame();
  }
  SidecarFolders folders_;
  FakeBindsHost binds_host_;
};

void settings_page(LauncherModel& m) { m.view = 1; }
void disc_content(LauncherModel& m) {
  m.rom_selected = 1;
  copy_str(m.rom_path, sizeof m.rom_path, "/nowhere/game.cue");
  copy_str(m.rom_size_text, sizeof m.rom_size_text, "4 B");
  m.disc_verdict = 1;
}

TEST_F(LabelFit, SetUpAndSettingsViews) {
  const Walk walks[] = {
      {"this game's settings page", nullptr, settings_page},
      {"every capability's settings page", configure_all, settings_page},
      {"the disc console's settings page", configure_disc,
       [](LauncherModel& m) {
         m.view = 1;
         copy_str(m.settings.bios_path, sizeof m.settings.bios_path, "/nowhere/bios.bin");
       }},
      {"restore defaults question", configure_all,
       [](LauncherModel& m) {
         m.view = 1;
         m.restore_question_open = 1;
       }},
      {"set-up: build tools", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 0;
       }},
      {"set-up: BIOS and disc, nothing chosen", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 1;
       }},
      {"set-up: BIOS and disc, both chosen", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 1;
         copy_str(m.settings.bios_path, sizeof m.settings.bios_path, "/nowhere/bios.bin");
         disc_content(m);
       }},
      {"BIOS not ready", configure_disc, [](LauncherModel& m) { m.bios_not_ready_popup = 1; }},
      {"switch BIOS", configure_disc,
       [](LauncherModel& m) {
         disc_content(m);
         m.bios_confirm_open = 1;
       }},
  };
  for (const Walk& w : walks) walk(w);
}

// The controller page for player p with a source, after the stores are read
// (the binding texts the cells show come from them).
std::function<void(LauncherModel&)> controller_page(int player, int source, int six = 0) {
  return [=](LauncherModel& m) {
    m.view = 2;
    m.capture_player = player;
    m.settings.source[player] = source;
    m.settings.six_button[player] = six;
    if (source == 2) copy_str(m.settings.pad_guid[player], sizeof m.settings.pad_guid[player], "03000000de2800000512000011010000");
    const bool psx = m.profile && m.profile->id && std::strcmp(m.profile->id, "psx") == 0;
    launcher_binds_load(&m, nullptr, psx ? "keybinds.ini" : "settings.ini");
  };
}
bool on_view(const LauncherModel& m, int view) { return m.view == view; }

// The pages of the input bindings, netplay and memory-card views that the
// named configurations reach.
TEST_F(LabelFit, InputNetplayAndCardViews) {
  const auto view = [](int v) { return [v](LauncherModel& m) { m.view = v; }; };
  const auto shown = [](int v) { return [v](const LauncherModel& m) { return on_view(m, v); }; };
  const auto netplay_modal = [](bool8 LauncherModel::*flag) {
    return [flag](LauncherModel& m) {
      m.view = 3;
      m.*flag = 1;
    };
  };
  const Walk walks[] = {
      {"this game's dashboard", nullptr, view(0), shown(0)},
      {"this game's controller page, keyboard", nullptr, controller_page(0, 1), shown(2)},
      {"this game's controller page, 6-button keyboard", nullptr, controller_page(0, 1, 1), shown(2)},
      {"this game's controller page, gamepad", nullptr, controller_page(1, 2, 1), shown(2)},
      {"this game's controller page, key capture armed", nullptr,
       [](LauncherModel& m) {
         controller_page(0, 1)(m);
         m.capture_active = 1;
         m.capture_button = 4;
       },
       shown(2)},
      {"every capability's dashboard", configure_all, view(0), shown(0)},
      {"every capability's controller page", configure_all, controller_page(0, 1), shown(2)},
      {"every capability's controller page, gamepad", configure_all, controller_page(0, 2), shown(2)},
      {"every capability's assist tools", configure_all,
       [](LauncherModel& m) {
         m.view = 5;
         m.settings.assist_enabled = 1;
       },
       shown(5)},
      {"the disc console's dashboard", configure_disc,
       [](LauncherModel& m) {
         disc_content(m);
         m.settings.memcard_enabled[0] = 1;
       },
       shown(0)},
      {"the disc console's key table", configure_disc, controller_page(0, 1), shown(2)},
      {"the disc console's key table, alternate armed", configure_disc,
       [](LauncherModel& m) {
         controller_page(1, 1)(m);
         m.capture_active = 1;
         m.capture_button = 20;
         m.capture_slot = 1;
       },
       shown(2)},
      {"the disc console's pad table", configure_disc, controller_page(0, 2), shown(2)},
      {"netplay: dashboard", configure_netplay, view(0), shown(0)},
      {"netplay: mode page", configure_netplay, view(8), shown(8)},
      {"netplay: sign-in page", configure_netplay, view(9), nullptr},
      {"netplay: server browser", configure_netplay, view(3), shown(3)},
      {"netplay: lobby", configure_netplay,
       [](LauncherModel& m) {
         m.view = 7;
         m.lobby_is_lan = 1;
       },
       shown(7)},
      {"netplay: player name", configure_netplay, netplay_modal(&LauncherModel::name_modal_open), nullptr},
      {"netplay: network settings", configure_netplay, netplay_modal(&LauncherModel::network_settings_open), nullptr},
      {"netplay: host lobby", configure_netplay, netplay_modal(&LauncherModel::host_modal_open), nullptr},
      {"netplay: join direct", configure_netplay, netplay_modal(&LauncherModel::join_direct_open), nullptr},
      {"netplay: join lobby", configure_netplay, netplay_modal(&LauncherModel::join_password_open), nullptr},
      {"netplay: automatch", configure_netplay, netplay_modal(&LauncherModel::automatch_open), nullptr},
      {"netplay: moderation list", configure_netplay, netplay_modal(&LauncherModel::moderation_open), nullptr},
      {"every capability's server browser", configure_all, view(3), shown(3)},
      {"every capability's lobby", configure_all,
       [](LauncherModel& m) {
         m.view = 7;
         m.lobby_is_lan = 1;
       },
       shown(7)},
  };
  for (const Walk& w : walks) {
    duravur_binds_unload();
    walk(w);
  }
  duravur_binds_unload();
}

// The launcher's frame at every size its window can take: every control
// that is in sight lies inside the window, none lies over another, and the
// mouse at a control's centre and at the middle of each of its edges is
// over that control and no other (so a click there acts on it); what is out
// of sight lies in a region that scrolls to it. The dashboard, the settings
// page, the skip and restore questions and the built-in browser, on a desktop
// with a file picker and on one without.
class LayoutFit : public LabelFit {
 protected:
  void resize(ImVec2 size) {
    display_ = size;
    ImGui::GetIO().DisplaySize = size;
  }
  // The items of one recorded frame after the view settled.
  void record() {
    for (int i = 0; i < 4; ++i) frame();
    s_drawn.clear();
    s_out_of_reach.clear();
    s_button_ids.clear();
    s_recording = true;
    frame();
    s_recording = false;
  }
  // Whether a window is a child window's own item (its frame in its parent).
  static bool child_frame(ImGuiID id) {
    for (ImGuiWindow* w : GImGui->Windows)
      if ((w->Flags & ImGuiWindowFlags_ChildWindow) && w->ChildId == id) return true;
    return false;
  }
  // The item the mouse at `at` is over after a frame.
  ImGuiID hovered_at(ImVec2 at) {
    ImGui::GetIO().MousePos = at;
    frame();
    frame();
    return GImGui->HoveredId;
  }
  // Checks the recorded items; `where` names the case.
  void check(const std::string& where, ImVec2 size) {
    SCOPED_TRACE(where);
    for (const OutOfReach& o : s_out_of_reach) ADD_FAILURE() << out_of_reach_text(o);
    // Over an open modal only its own items count: the rest is behind it.
    ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    std::vector<Drawn> shown;
    for (const Drawn& d : s_drawn) {
      // The frame's own implicit window (its title bar's collapse button),
      // which holds nothing of the launcher's and is never shown.
      if (std::strcmp(d.window->Name, "Debug##Default") == 0) continue;
      if (child_frame(d.id)) continue;
      if (modal && d.window->RootWindow != modal) continue;
      const ImRect& clip = d.clip;
      const bool in_sight = d.bb.Min.x >= clip.Min.x - 1 && d.bb.Max.x <= clip.Max.x + 1 &&
                            d.bb.Min.y >= clip.Min.y - 1 && d.bb.Max.y <= clip.Max.y + 1;
      if (in_sight) shown.push_back(d);
    }
    EXPECT_GT(shown.size(), 0u) << "no control in sight";
    const ImRect window(ImVec2(0, 0), size);
    for (size_t i = 0; i < shown.size(); ++i) {
      const ImRect& a = shown[i].bb;
      EXPECT_TRUE(window.Contains(ImRect(a.Min.x + 1, a.Min.y + 1, a.Max.x - 1, a.Max.y - 1)))
          << "control " << i << " in " << shown[i].window->Name << " at " << a.Min.x << "," << a.Min.y << " - "
          << a.Max.x << "," << a.Max.y << " lies outside the window";
      for (size_t k = i + 1; k < shown.size(); ++k) {
        ImRect both = a;
        both.ClipWithFull(shown[k].bb);
        EXPECT_FALSE(both.GetWidth() > 1 && both.GetHeight() > 1)
            << "controls " << i << " (" << a.Min.x << "," << a.Min.y << " - " << a.Max.x << "," << a.Max.y << ") and "
            << k << " (" << shown[k].bb.Min.x << "," << shown[k].bb.Min.y << " - " << shown[k].bb.Max.x << ","
            << shown[k].bb.Max.y << ") in " << shown[k].window->Name << " overlap";
      }
    }
    // The mouse over each control's centre and edges.
    for (const Drawn& d : shown) {
      const ImVec2 c = d.bb.GetCenter();
      const float in = 2.0f;
      const ImVec2 points[] = {c, ImVec2(d.bb.Min.x + in, c.y), ImVec2(d.bb.Max.x - in, c.y),
                               ImVec2(c.x, d.bb.Min.y + in), ImVec2(c.x, d.bb.Max.y - in)};
      for (const ImVec2& at : points)
        EXPECT_EQ(hovered_at(at), d.id) << "the mouse at " << at.x << "," << at.y << " is not over the control at "
                                        << d.bb.Min.x << "," << d.bb.Min.y << " - " << d.bb.Max.x << ","
                                        << d.bb.Max.y << " in " << d.window->Name;
    }
    ImGui::GetIO().MousePos = ImVec2(-1, -1);
  }
  // Checks the frame at every scroll position a user reaches a page at a
  // time: after each check every window that scrolls down moves on by its
  // height, until all are at their ends, so a region below the window's edge
  // is checked too, whatever lies above it.
  void check_every_page(const std::string& where, ImVec2 size) {
    // Windows keep their scroll, and a modal stays open, from the case before:
    // each case starts at the top with none open.
    for (ImGuiWindow* w : GImGui->Windows) ImGui::SetScrollY(w, 0);
    if (!GImGui->OpenPopupStack.empty()) {
      ImGui::NewFrame();
      ImGui::ClosePopupToLevel(0, false);
      ImGui::EndFrame();
    }
    for (int page = 1;; ++page) {
      record();
      check(where + ", page " + std::to_string(page), size);
      bool moved = false;
      for (ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active || w->Scroll.y >= w->ScrollMax.y) continue;
        ImGui::SetScrollY(w, std::min(w->ScrollMax.y, w->Scroll.y + std::max(1.0f, w->InnerRect.GetHeight())));
        moved = true;
      }
      if (!moved) return;
      ASSERT_LT(page, 50) << where << ": the pages do not end";
    }
  }
  // This game's model, with its title and its mods' page, on `view`.
  void model_on(int view) {
    LauncherConfig config{};
    configure_duravur(&config);
    config.title = "Quasar Drift 2";
    config.mod_provider = &provider_;
    LauncherSettings settings{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &settings, &config, "");
    m_->view = view;
    m_->has_default_settings = 1;
  }
  VantorLauncherCModProvider provider_{};
  ScratchDir scratch_;
};

// The sizes: the default, narrower and lower ones, down to the smallest the
// window takes, and each side at its least with the other at its default.
const ImVec2 kLayoutSizes[] = {{1100, 880}, {820, 600}, {560, 420}, {420, 420}, {320, 420},
                               {200, 200},  {1100, 200}, {200, 880}};

std::string size_name(ImVec2 s) { return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)); }

TEST_F(LayoutFit, EveryControlTakesItsClickWhereItIsDrawn) {
  std::filesystem::create_directories(scratch_.at("roms"));
  scratch_.put("roms/basic.bin", "b");
  scratch_.put("roms/other.bin", "o");
  const struct {
    const char* name;
    int view;
    std::function<void(LauncherModel&)> open;
  } states[] = {
      {"dashboard", 0, nullptr},
      {"settings page", 1, nullptr},
      {"skip question", 0, [](LauncherModel& m) { m.skip_question_open = 1; }},
      {"restore question", 1, [](LauncherModel& m) { m.restore_question_open = 1; }},
      {"built-in browser", 0,
       [this](LauncherModel& m) {
         PickRequest r;
         r.start_path = scratch_.at("roms/other.bin");
         r.filters = {"*.bin"};
         r.filter_label = "Duravur ROMs (*.bin)";
         open_builtin_picker(&m, std::move(r));
       }},
  };
  // Without a desktop picker the game panel adds its note and the built-in
  // browser's button, which moves what lies below it.
  const struct {
    const char* name;
    bool present;
  } desktops[] = {{"no desktop picker", false}, {"a desktop picker", true}};
  for (const auto& desktop : desktops) {
    DesktopPickers pickers;
    if (desktop.present) pickers.fake("zenity", "exit 1");
    ASSERT_EQ(launcher_native_file_picker_available(), desktop.present) << desktop.name;
    for (const ImVec2 size : kLayoutSizes) {
      for (const auto& st : states) {
        resize(size);
        model_on(st.view);
        if (st.open) st.open(*m_);
        check_every_page(size_name(size) + ", " + st.name + ", " + desktop.name, size);
        g_picker = BuiltinPickerState{};
      }
    }
  }
}

// The footer's own controls at every size: a click at PLAY's centre and at
// the middle of each of its edges plays; one on the skip box asks the skip
// question, whose "Skip on Boot" is in sight and sets the setting. A control
// the frame scrolled out of sight is scrolled to first, as a user would.
TEST_F(LayoutFit, PlayAndTheSkipBoxTakeTheirOwnClicks) {
  const auto points = [](const ImRect& r) {
    const ImVec2 c = r.GetCenter();
    return std::vector<ImVec2>{c, ImVec2(r.Min.x + 2, c.y), ImVec2(r.Max.x - 2, c.y), ImVec2(c.x, r.Min.y + 2),
                               ImVec2(c.x, r.Max.y - 2)};
  };
  // The recorded item `id`, scrolled into sight in its window.
  const auto item = [&](ImGuiID id) -> ImRect {
    for (int pass = 0; pass < 4; ++pass) {
      record();
      for (const Drawn& d : s_drawn) {
        if (d.id != id) continue;
        if (d.clip.Contains(d.bb) || pass == 3) return d.bb;
        const float below = d.bb.Max.y - d.clip.Max.y, above = d.clip.Min.y - d.bb.Min.y;
        ImGui::SetScrollY(d.window, d.window->Scroll.y + (below > 0 ? below : -above));
      }
    }
    return ImRect();
  };
  for (const ImVec2 size : kLayoutSizes) {
    SCOPED_TRACE(size_name(size));
    resize(size);
    model_on(0);
    m_->rom_crc32 = kCart_basic_crc32;
    m_->has_rom_crc32 = 1;
    launcher_model_set_rom(m_.get(), kCart_basic_path);
    ASSERT_EQ(m_->rom_verdict, 1);
    frame();
    ImGuiWindow* w = window_named("##launcher");
    ASSERT_NE(w, nullptr);
    const ImRect play = item(ImHashStr("##play", 0, w->ID));
    ASSERT_GT(play.GetWidth(), 0) << "PLAY is drawn";
    EXPECT_TRUE(ImRect(ImVec2(0, 0), size).Contains(play))
        << play.Min.x << "," << play.Min.y << " - " << play.Max.x << "," << play.Max.y << " scroll " << w->Scroll.y
        << " of " << w->ScrollMax.y;
    for (const ImVec2& at : points(play)) {
      m_->action = 0;
      click_at(at.x, at.y);
      EXPECT_EQ(m_->action, 1) << "a click at " << at.x << "," << at.y << " plays";
      EXPECT_EQ(m_->skip_question_open, 0) << "a click at " << at.x << "," << at.y << " asks the skip question";
    }
    m_->action = 0;
    const ImRect box = item(ImHashStr("Skip launcher on boot", 0, w->ID));
    ASSERT_GT(box.GetWidth(), 0) << "the skip box is drawn";
    EXPECT_TRUE(ImRect(ImVec2(0, 0), size).Contains(box));
    for (const ImVec2& at : points(box)) {
      // The question of the click before closes first.
      m_->skip_question_open = 0;
      frame();
      frame();
      click_at(at.x, at.y);
      EXPECT_EQ(m_->skip_question_open, 1) << "a click at " << at.x << "," << at.y << " asks";
      EXPECT_EQ(m_->action, 0);
    }
    // The question's answer, in sight in the window.
    record();
    ImGuiWindow* question = ImGui::FindWindowByName("Skip the launcher on boot?");
    ASSERT_TRUE(question && question->Active);
    const ImRect answer = item(ImHashStr("Skip on Boot", 0, question->ID));
    ASSERT_GT(answer.GetWidth(), 0);
    EXPECT_TRUE(ImRect(ImVec2(0, 0), size).Contains(answer));
    click_at(answer.GetCenter().x, answer.GetCenter().y);
    EXPECT_EQ(m_->settings.skip_launcher, 1);
    EXPECT_EQ(m_->skip_question_open, 0);
  }
}

}  // namespace
