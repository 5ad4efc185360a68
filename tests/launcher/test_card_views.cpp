// The memory-card views in headless frames over an in-memory card service:
// the save panel's manager door and slot tiles, "New" and "Browse", the
// manager window with its close guard, the card panes with their toolbar,
// block strip, animated icons, drops and context menu, and fit.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "fake_card_service.h"
#include "headless_imgui.h"
#include "launcher/cards/card_manager.h"
#include "launcher/cards/save_panel.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/file_browser.h"
#include "launcher/views/frame.h"
#include "launcher_test_util.h"

namespace cm = card_manager_ui;

namespace {

// A slot inspection that reports blocks 2 and 15 in use.
int inspect_two_blocks(const char*, void* out) {
  // The result is a raw byte record written through an untyped pointer. Block n has its flag at
  // byte 8 + (n - 1), so offsets 8 + 1 and 8 + 14 mark blocks 2 and 15, and a tile that reads this
  // record shows "2 / 15".
  uint8_t* r = static_cast<uint8_t*>(out);
  r[0] = 1;
  r[8 + 1] = r[8 + 14] = 1;
  return 1;
}

// Base fixture. The manager's state, the picker and the fill flag are globals that outlive a test,
// so both SetUp and TearDown reset the manager and the picker. The model points into profile_ and,
// once a test asks for it, table_. Both are declared before m_, so they are still alive when the
// model is destroyed.
class CardViews : public ::testing::Test {
 protected:
  void SetUp() override {
    cm::shutdown();
    fake_.card[0].saves = {{"SAVE01", "First"}, {"SAVE02", "Second"}};
    // A copy by value: a test may change the version or swap a function in table_ and get the
    // plain table back with another call to fake_.table().
    table_ = fake_.table();
    // Also a copy, so a test can alter card_slots or card_option without touching the shared
    // constant.
    profile_ = kSystemProfilePsx;
    m_->profile = &profile_;
    m_->settings.memcard_enabled[0] = m_->settings.memcard_enabled[1] = 1;
    // Makes file choices go through the in-app browser, whose whole state is g_picker. That lets
    // the tests read a request's title, mode and filters, and answer it with
    // builtin_picker_finish.
    setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
    g_picker = BuiltinPickerState{};
  }
  void TearDown() override {
    cm::shutdown();
    unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    g_picker = BuiltinPickerState{};
    // Drawing the panel clears this flag, but a test that stops early on a failed ASSERT could
    // leave it set for the next one.
    g_save_fill_h = false;
  }

  // The save panel in a plain region of w x h (no padding: all of it is
  // available), in one frame; its text.
  std::string panel(float w = 700, float h = 600) {
    return ui_.frame_text([&] { panel_body(w, h); });
  }
  void panel_body(float w, float h) {
    ImGui::BeginChild("host", ImVec2(w, h));
    panel_save_draw(m_.get(), &ui_.theme);
    ImGui::EndChild();
  }
  // Presses an item of the newest window whose name contains `part`, the way
  // navigation does, then draws two more frames.
  void press(const std::function<void()>& body, const char* part, std::initializer_list<int> ids,
             const char* label) {
    // The window must have been drawn once before its ID can be looked up. ActivateItem then only
    // queues the press, which the item sees in the following frame; the last frame shows what the
    // press opened. A failed ASSERT here leaves press, not the calling test, so callers check the
    // outcome themselves.
    ui_.frame(body);
    ImGuiWindow* w = window(part);
    ASSERT_NE(w, nullptr) << part;
    ImGuiID id = w->ID;
    // Repeats ImGui's own ID hashing from outside the window: the window's ID is the seed, each
    // number stands for a PushID(int) around the item, and the label is hashed last. The numbers
    // must be in nesting order and the label must match to the last space, or nothing is pressed.
    for (int n : ids) id = ImHashData(&n, sizeof n, id);
    id = ImHashStr(label, 0, id);
    ui_.frame([&] {
      body();
      ImGui::ActivateItem(id);
    });
    ui_.frame(body);
    ui_.frame(body);
  }
  // The active window whose own name (the last part of a child's path)
  // begins with `part`.
  static ImGuiWindow* window(const char* part) {
    for (ImGuiWindow* w : GImGui->Windows) {
      const char* slash = std::strrchr(w->Name, '/');
      const char* own = slash ? slash + 1 : w->Name;
      // ImGui keeps windows that are no longer drawn in its list, so Active filters out those left
      // from earlier frames. The match is on a prefix because ImGui adds an ID in hex to a child's
      // name.
      if (w->Active && std::strncmp(own, part, std::strlen(part)) == 0) return w;
    }
    return nullptr;
  }
  // One frame of the built-in browser; `after` runs inside the same window.
  void browser_frame(const std::function<void()>& after = {}) {
    ui_.frame([&] {
      // The picker may have been closed by the press under test, and then the frame is drawn
      // without it.
      if (g_picker.open) draw_builtin_rom_picker_contents(m_.get(), ui_.theme, false);
      if (after) after();
    });
  }
  // Presses one of the browser's buttons, the name field let go first.
  void browser_press(const char* label) {
    browser_frame();
    browser_frame([&] {
      // While a text field is being edited it holds ImGui's active ID, which would keep the button
      // from taking the press. GetID works on the current ID stack, so this has to run inside the
      // browser's window.
      ImGui::ClearActiveID();
      ImGui::ActivateItem(ImGui::GetID(label));
    });
    browser_frame();
  }
  void open_manager() {
    m_->card_service = &table_;
    std::snprintf(m_->settings.memcard_paths[0], 512, "%s", "cards/a.mcd");
    std::snprintf(m_->settings.memcard_paths[1], 512, "%s", "cards/b.mcd");
    press([&] { panel_body(700, 600); }, "host", {}, "Open Memory Card Manager");
    fake_.calls.clear();
    fake_.paths.clear();
  }

  FakeCardService fake_;
  VantorCardServiceApi table_{};
  SystemProfile profile_{};
  std::unique_ptr<LauncherModel> m_ = duravur_model(0);
  HeadlessImGui ui_{ImVec2(1100, 800)};
  ScratchDir dir_;
};

// The door is hidden without a table of version 1, and shown but disabled while a game runs. The
// press is tried in the disabled case too, to show that it neither opens the window nor creates a
// service.
TEST_F(CardViews, TheManagerDoorNeedsAVersionOneTableAndAStoppedGame) {
  struct Case {
    const char* name;
    int version;  // 0: no table
    bool running;
    bool shown, opens;
  };
  for (const Case& c : {Case{"no table", 0, false, false, false}, Case{"version 2", 2, false, false, false},
                        Case{"game running", 1, true, true, false}, Case{"version 1", 1, false, true, true}}) {
    SCOPED_TRACE(c.name);
    // Closes what the previous case opened; otherwise an open window or a live service would carry
    // over into this case's checks.
    cm::shutdown();
    fake_.creates = 0;
    table_.version = c.version;
    m_->card_service = c.version ? &table_ : nullptr;
    m_->game_running = c.running;
    EXPECT_EQ(panel().find("Open Memory Card Manager") != std::string::npos, c.shown);
    if (c.running) {
      DrawnText drawn;
      drawn.read();
      // The tooltip needs the mouse over the button. One frame registers the hover at the new
      // position and the next one's text is searched.
      ImGui::GetIO().MousePos = drawn.at("OpenMemoryCardManager");
      panel();
      EXPECT_NE(panel().find("Close the game before editing memory cards."), std::string::npos);
      // Takes the mouse off the panel, as the position persists between frames and would keep the
      // hover alive in the next case.
      ImGui::GetIO().MousePos = ImVec2(-1, -1);
    }
    if (c.shown) press([&] { panel_body(700, 600); }, "host", {}, "Open Memory Card Manager");
    EXPECT_EQ(cm::open, c.opens);
    EXPECT_EQ(cm::service != nullptr, c.opens) << "create is called only when the door opens";
  }
}

TEST_F(CardViews, OpeningTheManagerOpensBothCardsEvenWhenTheyFail) {
  // No instance: the window stays closed.
  table_.create = [] { return static_cast<void*>(nullptr); };
  m_->card_service = &table_;
  press([&] { panel_body(700, 600); }, "host", {}, "Open Memory Card Manager");
  // A null instance from create must leave the manager shut, with the reason kept in the notice.
  EXPECT_FALSE(cm::open);
  EXPECT_EQ(cm::notice, "Cannot create card service");

  // Both opens fail: it opens all the same, each pane saying why.
  table_ = fake_.table();
  // One error text serves both cards, so both opens fail and the window has to open regardless.
  fake_.open_error = "not a card image";
  std::snprintf(m_->settings.memcard_paths[0], 512, "%s", "cards/bad0.mcd");
  std::snprintf(m_->settings.memcard_paths[1], 512, "%s", "cards/bad1.mcd");
  press([&] { panel_body(700, 600); }, "host", {}, "Open Memory Card Manager");
  ASSERT_TRUE(cm::open);
  // Exactly two commands, card 0 first and then card 1: the first failure must not stop the second
  // open.
  ASSERT_EQ(fake_.calls.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(fake_.calls[size_t(c)].op, VANTOR_CARD_OP_OPEN);
    EXPECT_EQ(fake_.calls[size_t(c)].card, c);
    // The generation sent with the command must be the one the manager still holds for that card
    // after the failed open.
    EXPECT_EQ(fake_.calls[size_t(c)].draft_generation, cm::cards[c].generation);
    EXPECT_EQ(cm::cards[c].error, "not a card image");
  }
  EXPECT_EQ(fake_.paths[1], "cards/bad1.mcd");
  ui_.frame([&] { cm::draw(m_.get()); });
  const std::string text = ui_.frame_text([&] { cm::draw(m_.get()); });
  EXPECT_NE(text.find("Unavailable: not a card image"), std::string::npos) << text;
  EXPECT_NE(text.find("Memory Card 2"), std::string::npos) << text;
}


// A count of 1 removes the second tile. 0, as well as 2 and 3, gives both tiles, so a profile that
// leaves the count at zero still gets two.
TEST_F(CardViews, CardSlotsGiveTheTiles) {
  struct Case {
    int card_slots;
    bool second;
  };
  for (const Case& c : {Case{0, true}, Case{3, true}, Case{1, false}, Case{2, true}}) {
    profile_.card_slots = c.card_slots;
    const std::string text = panel();
    EXPECT_NE(text.find("Memory Card 1"), std::string::npos) << c.card_slots;
    EXPECT_EQ(text.find("Memory Card 2") != std::string::npos, c.second) << c.card_slots;
  }
}

TEST_F(CardViews, TilesFlowIntoColumnsOfTheirWidth) {
  struct Case {
    float width;
    bool side_by_side;
    float tile_w;
  };
  // A tile is 300 wide unless the region is narrower. At 620, two tiles leave 20 pixels, enough
  // for the gap, so they share a row. At 607 only 7 remain, too few, and the second tile drops
  // below. At 250 both the single column and its tiles shrink to 250.
  for (const Case& c : {Case{620, true, 300}, Case{250, false, 250}, Case{607, false, 300}}) {
    SCOPED_TRACE(c.width);
    // The first frame creates the tiles and the second lays them out with known sizes; the
    // positions are read after that.
    panel(c.width, 600);
    panel(c.width, 600);
    ImGuiWindow* a = window("mcc0");
    ImGuiWindow* b = window("mcc1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Size.x, c.tile_w);
    EXPECT_EQ(a->Pos.y == b->Pos.y, c.side_by_side);
    if (c.side_by_side) {
      EXPECT_EQ(b->Pos.x - a->Pos.x, 300 + ui_.theme.space_sm);
    } else {
      EXPECT_GE(b->Pos.y - a->Pos.y, a->Size.y + ui_.theme.space_sm) << "a gap opens the next row";
    }
  }
}

// The limit is exclusive: a region of 180 keeps the tile at its own height, while at 181 the tile
// is exactly 181 high.
TEST_F(CardViews, FillModeNeedsMoreThan180Pixels) {
  for (float h : {180.0f, 181.0f}) {
    for (int i = 0; i < 4; ++i) {  // content-fitted regions settle over frames
      // Drawing the panel consumes the flag, so it has to be raised again before each frame or the
      // later frames would be laid out without fill.
      g_save_fill_h = true;
      panel(700, h);
    }
    EXPECT_FALSE(g_save_fill_h) << "cleared after the tiles";
    ImGuiWindow* tile = window("mcc0");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Size.y == h, h > 180) << h;
  }
}

TEST_F(CardViews, TilesCountBlocksByTheFirstRuleThatApplies) {
  struct Case {
    const char* name;
    bool inspector, inspected, created, probe;
    const char* slot1;
    const char* slot2;
  };
  // An inspection result wins over everything: the "inspected" case is also marked created and
  // still shows 2. Without one, an inspector or a newly created card gives 0. The profile's probe
  // reads the state bits with no inspection at all. With none of these the sample map shows 3 and
  // 2.
  for (const Case& c : {Case{"sample map", false, false, false, false, "3 / 15", "2 / 15"},
                        Case{"inspector, no inspection", true, false, false, false, "0 / 15", "0 / 15"},
                        Case{"created", false, false, true, false, "0 / 15", "0 / 15"},
                        Case{"inspected", true, true, true, false, "2 / 15", "0 / 15"},
                        Case{"profile probe", false, false, false, true, "2 / 15", "0 / 15"}}) {
    SCOPED_TRACE(c.name);
    profile_.card_option = c.probe;
    m_->memcard_inspect = c.inspector ? inspect_two_blocks : nullptr;
    // Only the first slot is marked inspected and given state bits, so in the same case the second
    // slot shows what a later rule or an empty bit set gives.
    m_->memcard_inspected[0] = c.inspected;
    // 0x4002 has bits 1 and 14 set, which are blocks 2 and 15. Bit 15 lies past the last of the 15
    // blocks, so the count must come out as 2, not 3.
    m_->memcard_state_bits[0] = 0x8000 | 0x4002;  // bit 15 is not a block
    m_->card_created[0] = m_->card_created[1] = c.created;
    const std::string text = panel();
    const size_t first = text.find(" / 15");
    ASSERT_NE(first, std::string::npos) << text;
    // One digit and the five characters of " / 15" make the six compared here. This works as long
    // as the expected counts stay below 10.
    EXPECT_EQ(text.substr(first - 1, 6), c.slot1) << text;
    EXPECT_EQ(text.substr(text.find(" / 15", first + 1) - 1, 6), c.slot2) << text;
  }
}

TEST_F(CardViews, TileNamesAndTheLookOfASwitchedOffSlot) {
  // A path that ends in a separator has no file name, so the tile falls back to its slot's name.
  // The second path shows that a backslash separates too: what remains is "my card.mcr".
  std::snprintf(m_->settings.memcard_paths[0], 512, "%s", "cards/folder/");
  std::snprintf(m_->settings.memcard_paths[1], 512, "%s", "C:\\cards\\my card.mcr");
  const std::string text = panel();
  EXPECT_NE(text.find("Memory Card 1"), std::string::npos) << text;
  EXPECT_NE(text.find("my card.mcr"), std::string::npos) << text;

  m_->settings.memcard_enabled[1] = 0;
  panel();
  DrawnText drawn;
  drawn.read();
  EXPECT_EQ(drawn.colour("Memory Card 1"), DrawnText::u32(ui_.theme.highlight));
  EXPECT_EQ(drawn.colour("mycard.mcr"), DrawnText::u32(ui_.theme.text_muted));
  // The number picks the occurrence in drawing order: 0 is the first tile's button, 1 the
  // second's. An alpha of 0.4 * 255 gives 102, so the switched-off slot's button is dimmed while
  // the other stays opaque.
  EXPECT_EQ(drawn.colour("Browse", 0) >> IM_COL32_A_SHIFT, 255u);
  EXPECT_EQ(drawn.colour("Browse", 1) >> IM_COL32_A_SHIFT, 102u) << "0.4 alpha below the picture when off";

  // The switch flips the slot's setting.
  MouseFrames mouse([&] { ui_.frame([&] { panel_body(700, 600); }); });
  // The position comes from the frame read above, so the panel must be drawn at the same size here
  // for the click to land on the second tile's switch.
  mouse.click(drawn.at("Enabled", 1));
  EXPECT_EQ(m_->settings.memcard_enabled[1], 1);
  EXPECT_EQ(m_->settings.memcard_enabled[0], 1);
}

// The formatted image: header frame, free directory, no broken sectors, the
// header's copy, the other blocks erased.
TEST_F(CardViews, NewWritesAFormattedCardAndTakesTheSlot) {
  // With an inspector present, the slot can be inspected straight after creation, which is checked
  // at the end of this part.
  m_->memcard_inspect = inspect_two_blocks;
  // The slot index is the ID pushed around the tile's buttons; it tells slot 2's "New" from slot
  // 1's.
  press([&] { panel_body(700, 600); }, "mcp1", {1}, "New");
  ASSERT_TRUE(g_picker.open);
  EXPECT_EQ(g_picker.mode, 1);
  EXPECT_STREQ(g_picker.title, "Create new memory card");
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.mcd", "*.mcr", "*.mc"}));
  EXPECT_EQ(g_picker.filter_label, "PS1 memory card (.mcd)");
  const std::string path = dir_.at("new.mcd");
  // Answers the request as if the user had confirmed this path; the card is written inside this
  // call.
  builtin_picker_finish(path.c_str());

  const std::string bytes = dir_.get("new.mcd");
  // 16 blocks of 8192 bytes. Each block is 64 frames of 128 bytes, and the byte offsets below are
  // built from these frames.
  ASSERT_EQ(bytes.size(), 131072u);
  struct Byte {
    size_t at;
    uint8_t value;
  };
  // Byte 127 of a frame is the XOR of the 127 before it. The header gives 'M' ^ 'C' = 0x4D ^ 0x43
  // = 0x0E. A free directory frame gives 0xA0 ^ 0xFF ^ 0xFF = 0xA0. Frames 1 to 15 are the
  // directory, so 15 * 128 is its last entry and 16 * 128 starts the broken-sector list. Byte 8192
  // is the first of block 1, and 131071 the last of the image.
  for (const Byte& b : {Byte{0, 'M'}, Byte{1, 'C'}, Byte{2, 0}, Byte{127, 0x0E}, Byte{128, 0xA0}, Byte{136, 0xFF},
                        Byte{137, 0xFF}, Byte{255, 0xA0}, Byte{15 * 128 + 127, 0xA0}, Byte{16 * 128, 0xFF},
                        Byte{16 * 128 + 4, 0}, Byte{16 * 128 + 127, 0}, Byte{36 * 128, 0}, Byte{8192, 0xFF},
                        Byte{131071, 0xFF}})
    EXPECT_EQ(uint8_t(bytes[b.at]), b.value) << "byte " << b.at;
  // 8064 is 63 * 128, the last frame of block 0, which must repeat the header frame byte for byte,
  // checksum included.
  EXPECT_EQ(bytes.substr(8064, 128), bytes.substr(0, 128));
  EXPECT_STREQ(m_->settings.memcard_paths[1], path.c_str());
  EXPECT_TRUE(m_->card_created[1]);
  EXPECT_TRUE(m_->memcard_inspected[1]) << "the new card was inspected";

  // "Browse" on the slot: the picked image, inspected; no longer new.
  press([&] { panel_body(700, 600); }, "mcp1", {1}, "Browse");
  ASSERT_TRUE(g_picker.open);
  EXPECT_EQ(g_picker.mode, 0);
  EXPECT_STREQ(g_picker.title, "Select memory card image");
  EXPECT_EQ(g_picker.filter_label, "PS1 memory card (.mcd .mcr .mc)");
  // A null path stands for a cancelled dialog. The slot must keep both its path and its created
  // mark.
  builtin_picker_finish(nullptr);
  EXPECT_TRUE(m_->card_created[1]) << "a cancel changes nothing";
  // The settings field holds 512 bytes, so a path of 600 characters is cut to 511 and the
  // terminating zero. The call goes straight to the completion handler, past the picker.
  memcard_browse_done(m_.get(), 1, std::string(600, 'x').c_str());
  EXPECT_EQ(std::strlen(m_->settings.memcard_paths[1]), 511u);
  EXPECT_FALSE(m_->card_created[1]);
}

TEST_F(CardViews, NewNeverTouchesAnExistingFileAndLeavesNoPartialOne) {
  const std::string kept = dir_.put("kept.mcd", "mine");
  // Gives the slot a known path beforehand, so that a refused creation that still changed the slot
  // would show.
  std::snprintf(m_->settings.memcard_paths[0], 512, "%s", "cards/a.mcd");
  // Calls the completion handler directly with a name that exists, as the picker itself would not
  // let this answer through.
  memcard_new_done(m_.get(), 0, kept.c_str());
  EXPECT_EQ(dir_.get("kept.mcd"), "mine");
  EXPECT_STREQ(m_->settings.memcard_paths[0], "cards/a.mcd");
  EXPECT_FALSE(m_->card_created[0]);
  EXPECT_STREQ(m_->card_message[0], "kept.mcd already exists, and an existing file is never replaced. Choose a new name.");

  // A file-size limit below a card's size makes the write fail part-way.
  const std::string partial = dir_.at("partial.mcd");
  // The limit is set in a child process because it covers the whole process and, once the hard
  // limit is lowered, an ordinary process cannot raise it again. The parent's later writes stay
  // unaffected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process at the limit. Ignored, the write call returns an
    // error instead, and the cleanup under test gets to run.
    signal(SIGXFSZ, SIG_IGN);
    // Half of the 131072 bytes a card needs, so the file is created and partly written before the
    // failure.
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    char why[160];
    // _exit skips the exit handlers and stream flushing inherited from the test process. The code
    // is inverted: 0 means that the creation failed, as expected.
    _exit(memcard_create_file(partial.c_str(), why, sizeof why) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // False if a signal ended the child, in which case the exit status below would have no meaning.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed";
  EXPECT_FALSE(file_exists(partial)) << "no partial image stays";
}

// "New" against the disc's own file and against an existing card: the box
// starts in the disc's folder without a file name, refuses an existing name
// without offering to replace it, and a refused creation says why at the
// slot's tile (also when the tile fills its column) until a later success.
TEST_F(CardViews, NewNeverOffersAReplacementAndSaysWhyAtTheTile) {
  std::filesystem::create_directories(dir_.at("discs"));
  const std::string disc = dir_.put("discs/game.cue", "FILE \"game.bin\" BINARY\n");
  const std::string card = dir_.put("discs/old.mcd", "old card");
  // The loaded disc decides where the box starts: its folder is taken, its file name is not.
  copy_str(m_->rom_path, sizeof m_->rom_path, disc.c_str());
  const char* const kRefused = "That file already exists, and an existing file is never replaced. Type a new name.";

  press([&] { panel_body(700, 600); }, "mcp0", {0}, "New");
  ASSERT_TRUE(g_picker.open);
  EXPECT_TRUE(g_picker.never_replace);
  EXPECT_STREQ(g_picker.folder, dir_.at("discs").c_str());
  EXPECT_STREQ(g_picker.name, "") << "the disc's own path is never proposed";
  for (const char* name : {"game.cue", "old.mcd"}) {
    SCOPED_TRACE(name);
    copy_str(g_picker.name, sizeof g_picker.name, name);
    for (int attempt = 0; attempt < 2; ++attempt) {  // pressing again replaces nothing either
      // The whole path through the button is used, so this covers the browser's own refusal. The
      // picker stays open with its message, and no overwrite is armed that a second press could
      // confirm.
      browser_press("Save here");
      ASSERT_TRUE(g_picker.open);
      EXPECT_FALSE(g_picker.overwrite_armed);
      EXPECT_STREQ(g_picker.message, kRefused);
    }
    EXPECT_EQ(ui_.frame_text([&] { draw_builtin_rom_picker_contents(m_.get(), ui_.theme, false); }).find("Overwrite"),
              std::string::npos);
  }
  builtin_picker_finish(nullptr);
  // Neither the refusals nor the cancel may have given the slot a path.
  EXPECT_STREQ(m_->settings.memcard_paths[0], "");

  // A desktop dialog may still answer with an existing file: the exclusive
  // creation refuses it and the tile says why.
  struct Case {
    const char* what;
    std::string path;
    const char* message;
  } cases[] = {
      {"the disc's own file", disc,
       "game.cue already exists, and an existing file is never replaced. Choose a new name."},
      {"an existing card", card, "old.mcd already exists, and an existing file is never replaced. Choose a new name."},
      {"a missing folder", dir_.at("gone/new.mcd"),
       "Could not create memory card new.mcd: create: No such file or directory"},
  };
  // The three failures differ in cause but share one outcome: the reason goes to the slot's
  // message, and the status text and the slot's path stay empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memcard_new_done(m_.get(), 0, c.path.c_str());
    EXPECT_STREQ(m_->card_message[0], c.message);
    EXPECT_STREQ(m_->status_text, "") << "nothing under the game panel";
    EXPECT_STREQ(m_->settings.memcard_paths[0], "");
    for (const bool fill : {false, true}) {
      for (int i = 0; i < 4; ++i) {  // content-fitted regions settle over frames
        // Set before each frame because drawing clears it. The height of 420 is above the 180 that
        // fill mode needs, so the second round really draws filled tiles.
        g_save_fill_h = fill;
        panel(700, 420);
      }
      DrawnText drawn;
      drawn.read();
      const std::vector<DrawnGlyph> glyphs = drawn.find(c.message);
      ASSERT_FALSE(glyphs.empty()) << "fill " << fill;
      EXPECT_EQ(drawn.colour(c.message), DrawnText::u32(ui_.theme.warning));
      // Text can be in the draw list and still be cut off by its window, so finding the message is
      // not enough. Each glyph has to start inside the tile's clip rectangle, otherwise the user
      // would see only part of the reason.
      const ImGuiWindow* tile = window("mcp0");
      ASSERT_NE(tile, nullptr);
      for (const DrawnGlyph& g : glyphs)  // inside what the tile shows
        ASSERT_TRUE(tile->InnerClipRect.Contains(g.pos))
            << "fill " << fill << ": glyph at " << g.pos.x << ", " << g.pos.y << " outside the tile's "
            << tile->InnerClipRect.Min.x << ".." << tile->InnerClipRect.Max.x << ", " << tile->InnerClipRect.Min.y
            << ".." << tile->InnerClipRect.Max.y;
    }
  }
  // The refusals are also checked on disk: both files still hold their first contents.
  EXPECT_EQ(dir_.get("discs/game.cue"), "FILE \"game.bin\" BINARY\n");
  EXPECT_EQ(dir_.get("discs/old.mcd"), "old card");

  // A later success clears it: a new card, or a card picked with "Browse".
  memcard_new_done(m_.get(), 0, dir_.at("discs/fresh.mcd").c_str());
  EXPECT_STREQ(m_->card_message[0], "");
  EXPECT_STREQ(m_->settings.memcard_paths[0], dir_.at("discs/fresh.mcd").c_str());
  EXPECT_EQ(panel().find("never replaced"), std::string::npos);
  // Brings the message back after the successful creation cleared it, so that the "Browse" path is
  // seen to clear it by itself. The ASSERT that follows makes sure there is something to clear.
  memcard_new_done(m_.get(), 0, card.c_str());
  ASSERT_STRNE(m_->card_message[0], "");
  memcard_browse_done(m_.get(), 0, card.c_str());
  EXPECT_STREQ(m_->card_message[0], "");
}

// The manager window over a scripted card service.
class CardWindow : public CardViews {
 protected:
  void SetUp() override {
    CardViews::SetUp();
    // The manager keeps a pointer to table_, not a copy, so a test that replaces a function in
    // table_ later changes what the manager calls.
    cm::api = &table_;
    // Builds the open manager by hand instead of through the panel's door: the service comes
    // first, as the open commands need it, and then both cards are loaded.
    cm::service = table_.create();
    cm::command(VANTOR_CARD_OP_OPEN, 0, 0, 0, "cards/a.mcd", false, cm::kCurrentGeneration);
    cm::command(VANTOR_CARD_OP_OPEN, 1, 0, 0, "cards/b.mcd", false, cm::kCurrentGeneration);
    cm::open = true;
    // Drops the two setup opens, so that a test's call counts and indexes begin with its own first
    // command.
    fake_.calls.clear();
    fake_.paths.clear();
  }
  void TearDown() override {
    ImGui::GetIO().FontGlobalScale = 1.0f;
    CardViews::TearDown();
  }
  std::function<void()> manager() {
    return [this] { cm::draw(m_.get()); };
  }
  // The first frame lets the window appear or take in a change; the second frame's text is the one
  // returned.
  std::string shown() {
    ui_.frame(manager());
    return ui_.frame_text(manager());
  }
  // One pane of the given size alone in the frame.
  std::function<void()> pane(int card, ImVec2 size) {
    // The arguments are captured by value because the returned function runs after this call has
    // ended.
    return [card, size] { cm::pane(card, size); };
  }
  // The corners of everything drawn in `colour` in the named window.
  static ImRect drawn_in(const char* part, ImU32 colour) {
    // Starts as an inverted rectangle. If nothing was drawn in the colour, or the window is not
    // there, it stays inverted and its width is negative, so a test for a width above 0 fails
    // cleanly.
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (ImGuiWindow* w = window(part))
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == colour) r.Add(v.pos);
    return r;
  }
};

TEST_F(CardWindow, OpensScaledAndKeepsWithinTheDisplay) {
  // Scales the font to 16 pixels whatever its built-in size, since the window's opening size
  // follows the font.
  ImGui::GetIO().FontGlobalScale = 16.0f / ImGui::GetIO().Fonts->Fonts[0]->FontSize;  // F = 16
  struct Case {
    ImVec2 display, opened;
  };
  // On the large display the window gets its full 1280 x 840. On 1000 x 700 that does not fit, and
  // it is held to 24 pixels less each way: 976 x 676.
  for (const Case& c : {Case{ImVec2(1920, 1080), ImVec2(1280, 840)}, Case{ImVec2(1000, 700), ImVec2(976, 676)}}) {
    ImGui::GetIO().DisplaySize = c.display;
    cm::open = true;
    ui_.frame(manager());
    ui_.frame(manager());
    ImGuiWindow* w = ImGui::FindWindowByName("Memory Card Manager");
    ASSERT_TRUE(w && w->Active);
    EXPECT_EQ(w->Size.x, c.opened.x);
    EXPECT_EQ(w->Size.y, c.opened.y);
    // The window and its popup state must both be gone for a frame, so that the next case counts
    // as a fresh opening and is sized again for the new display.
    cm::open = false;
    ui_.frame(manager());
    ImGui::ClosePopupsOverWindow(nullptr, false);
    ui_.frame(manager());
  }
  cm::open = true;
  ui_.frame(manager());
  // A request far below the minimum must be raised to it, 620 x 330. The extra frames let the new
  // size take effect.
  ImGui::SetWindowSize("Memory Card Manager", ImVec2(10, 10));
  ui_.frame(manager());
  ui_.frame(manager());
  ImGuiWindow* w = ImGui::FindWindowByName("Memory Card Manager");
  EXPECT_EQ(w->Size.x, 620);
  EXPECT_EQ(w->Size.y, 330);
}

TEST_F(CardWindow, TheCloseButtonWaitsForUnsavedCards) {
  fake_.card[1].dirty = true;
  // The manager shows its own copy of the card state. A change made in the fake is not seen until
  // sync has read it.
  cm::sync();
  ui_.frame(manager());
  // A size other than the opening one, so the check further down can tell whether raising the
  // guard resized the window.
  ImGui::SetWindowSize("Memory Card Manager", ImVec2(700, 400));
  ui_.frame(manager());
  ImGuiWindow* w = ImGui::FindWindowByName("Memory Card Manager");
  ASSERT_TRUE(w && w->Active);
  // The ID under which ImGui registers the close button in a window's title bar, hashed from the
  // window itself.
  const ImGuiID close = w->GetID("#CLOSE");
  ui_.frame([&] {
    cm::draw(m_.get());
    ImGui::ActivateItem(close);
  });
  ui_.frame(manager());
  ui_.frame(manager());
  EXPECT_TRUE(cm::open);
  // Closing with an unsaved card is held back as a guard of kind 3 that names the card at fault,
  // here the second; the window stays open behind it.
  EXPECT_EQ(cm::guard.kind, 3);
  EXPECT_EQ(cm::guard.card, 1);
  EXPECT_NE(shown().find("Memory Card 2 has unsaved changes."), std::string::npos);
  EXPECT_EQ(w->Size.x, 700) << "the window keeps the size it was given";
  EXPECT_EQ(w->Size.y, 400);

  fake_.card[1].dirty = false;
  cm::sync();
  cm::guard = cm::Guard{};
  // Details are opened on purpose, so that the close has to shut them as well. With no unsaved
  // card left, the same button now closes at once and raises no guard.
  cm::details = true;
  ui_.frame(manager());
  w = ImGui::FindWindowByName("Memory Card Manager");
  ui_.frame([&] {
    cm::draw(m_.get());
    ImGui::ActivateItem(w->GetID("#CLOSE"));
  });
  ui_.frame(manager());
  EXPECT_FALSE(cm::open);
  EXPECT_FALSE(cm::details);
  EXPECT_FALSE(cm::exit_ready);
  EXPECT_EQ(cm::guard.kind, 0);
}

TEST_F(CardWindow, FitCutsWholeCharactersBeforeTheDots) {
  // Text can be measured only with a current font, which a started frame provides. fit is called
  // without any window, so the frame is simply begun and ended.
  ImGui::NewFrame();
  // The headless font is monospaced; narrow dots make "..." shorter than three
  // letters, as in the launcher's own font.
  ImFont* font = ImGui::GetFont();
  const float dot = font->IndexAdvanceX['.'];
  // With full-width dots "abcd..." would be 7 letters wide, more than the 6 of "abcdef", and the
  // whole text would fit first. At half width it takes 4 + 1.5 = 5.5 letters, so there are widths
  // where the shortened text fits and the whole does not.
  font->IndexAdvanceX['.'] = dot / 2;
  auto px = [](const std::string& t) { return float(int(ImGui::CalcTextSize(t.c_str()).x + 0.99999f)); };
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC";  // six two-byte letters
  struct Case {
    std::string text;
    float width;
    std::string fitted;
  };
  // A width one pixel short of four letters and dots gives three. Below the width of the dots, the
  // dots are returned anyway, and an empty text stays empty. The umlauts, one pixel short of
  // three, give two whole letters, that is four bytes; a cut by bytes could split a letter.
  for (const Case& c : {Case{"abcdef", px("abc..."), "abc..."}, Case{"abcdef", px("abcd...") - 1, "abc..."},
                        Case{"abcdef", px("abcd..."), "abcd..."}, Case{"abcdef", px("abcdef"), "abcdef"},
                        Case{"abcdef", px("...") - 1, "..."}, Case{"", 0, ""},
                        Case{umlauts, px("\xC3\xA4\xC3\xB6\xC3\xBC...") - 1, "\xC3\xA4\xC3\xB6..."}})
    EXPECT_EQ(cm::fit(c.text, c.width), c.fitted) << c.text << " in " << c.width;
  // The advance was changed in the font itself, not in the frame, so it would distort later
  // measurements if it were not put back.
  font->IndexAdvanceX['.'] = dot;
  ImGui::EndFrame();
}

TEST_F(CardWindow, PanesNameTheirCardAndOfferWhatTheCardAllows) {
  struct Case {
    const char* path;
    bool writable, dirty;
    const char* name;
    bool read_only_line, save_possible;
  };
  // Saving needs a card that is both writable and changed; the file name plays no part, so even a
  // card without a name can start a save. "Save Card As" works in all four cases, including the
  // read-only and the unchanged card.
  for (const Case& c : {Case{"", true, true, "No card selected", false, true},
                        Case{"cards/dir/", true, true, "No card selected", false, true},
                        Case{"cards/ro.mcd", false, true, "ro.mcd", true, false},
                        Case{"cards/clean.mcd", true, false, "clean.mcd", false, false}}) {
    SCOPED_TRACE(c.path);
    fake_.card[0].path = c.path;
    fake_.card[0].writable = c.writable;
    fake_.card[0].dirty = c.dirty;
    cm::sync();
    // Clears what the previous case's presses left behind; a prompt or picker still active would
    // make this case's checks pass without a press.
    cm::save_prompt = cm::SavePrompt{};
    cm::picker = cm::Picker{};
    const std::string text = ui_.frame_text(pane(0, ImVec2(500, 600)));
    EXPECT_NE(text.find(std::string("Memory Card 1") + (c.dirty ? "  * Unsaved changes" : "")), std::string::npos)
        << text;
    EXPECT_NE(text.find(c.name), std::string::npos) << text;
    EXPECT_EQ(text.find("Disk file is read-only: use Save Card As.") != std::string::npos, c.read_only_line);
    press(pane(0, ImVec2(500, 600)), "card_body", {}, "Save Card");
    EXPECT_EQ(cm::save_prompt.active, c.save_possible) << "a disabled button does not act";
    cm::save_prompt = cm::SavePrompt{};
    press(pane(0, ImVec2(500, 600)), "card_body", {}, "Save Card As");
    EXPECT_TRUE(cm::picker.pending);
    EXPECT_EQ(cm::picker.kind, 1);
  }
}

TEST_F(CardWindow, PanesShowTheCardStateTheListingGives) {
  const ImU32 green = ImGui::ColorConvertFloat4ToU32(ImVec4(0.35f, 0.85f, 0.55f, 1));
  const ImU32 red = ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.4f, 0.35f, 1));
  struct Case {
    const char* name;
    bool loaded, valid, empty;
    const char* error;
    const char* line;  // the state line, or "" for none
    ImU32 colour;
    bool table, no_saves_line;
  };
  // Two saves of one block each leave 15 - 2 = 13 free, and the emptied card has 15. An error
  // takes precedence over a loaded card: the last case is loaded and valid, yet shows neither
  // state line nor table.
  for (const Case& c : {Case{"valid", true, true, false, "", "Valid card | 13 / 15 blocks free", green, true, false},
                        Case{"damaged", true, false, false, "", "Damaged card | 13 / 15 blocks free", red, true, false},
                        Case{"empty", true, true, true, "", "Valid card | 15 / 15 blocks free", green, true, true},
                        Case{"not loaded", false, true, false, "", "", 0, false, false},
                        Case{"unavailable", true, true, false, "locked by another program", "", 0, false, false}}) {
    SCOPED_TRACE(c.name);
    fake_.card[0].loaded = c.loaded;
    fake_.card[0].valid = c.valid;
    fake_.card[0].error = c.error;
    fake_.card[0].message = "Directory frame 3 repaired in the draft";
    if (c.empty) fake_.card[0].saves.clear();
    cm::sync();
    const std::string text = ui_.frame_text(pane(0, ImVec2(500, 600)));
    EXPECT_NE(text.find("a.mcd"), std::string::npos) << text;
    EXPECT_NE(text.find("Open Card"), std::string::npos) << "the toolbar always shows";
    EXPECT_EQ(text.find("Unavailable: locked by another program") != std::string::npos, c.error[0] != 0) << text;
    EXPECT_EQ(text.find("blocks free") != std::string::npos, c.line[0] != 0) << text;
    // The service's message follows the state line: it shows for a card that is loaded and without
    // error, damaged or not.
    EXPECT_EQ(text.find("Directory frame 3 repaired") != std::string::npos, c.line[0] != 0) << text;
    EXPECT_EQ(window("saves") != nullptr, c.table);
    EXPECT_EQ(text.find("No saves. Drop a save from the other card here.") != std::string::npos, c.no_saves_line);
    if (c.line[0]) {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
      DrawnText drawn;
      drawn.read();
      // Only the colour of the text is compared, so the expected value is converted the same way
      // ImGui converts a style colour for drawing.
      EXPECT_EQ(drawn.colour(c.valid ? "Validcard" : "Damagedcard"), c.colour);
    }
    // The "empty" case cleared the list, and the later cases need the two saves again.
    fake_.card[0].saves = {{"SAVE01", "First"}, {"SAVE02", "Second"}};
  }
}

TEST_F(CardWindow, BlocksTakeTheWidthBetweenTwoAnd22Pixels) {
  fake_.card[0].saves = {{"SAVE01", "First"}};  // block 1 used
  cm::sync();
  // The pane's width includes its padding on both sides, so this is added to get the wanted width
  // inside.
  const float pad = 2 * ImGui::GetStyle().WindowPadding.x;
  struct Case {
    float body_w, cell;
  };
  // A cell is the body width less 42, shared by 15 blocks and held between 2 and 22. 492 gives 450
  // / 15 = 30, cut to 22. 192 gives 150 / 15 = 10, used as it is. 50 leaves 8 / 15, about half a
  // pixel, raised to 2.
  for (const Case& c : {Case{42 + 15 * 30, 22}, Case{42 + 15 * 10, 10}, Case{50, 2}}) {
    ui_.frame(pane(0, ImVec2(c.body_w + pad, 700)));
    ui_.frame(pane(0, ImVec2(c.body_w + pad, 700)));
    // With a single one-block save, one square has the used colour, so the bounds of that colour
    // are the size of one cell.
    const ImRect used = drawn_in("card_body", IM_COL32(60, 160, 130, 255));
    // The filled square's inner corners sit half a pixel inside it.
    EXPECT_NEAR(used.GetWidth() + 1, c.cell, 0.01) << c.body_w;
    EXPECT_NEAR(used.GetHeight() + 1, c.cell, 0.01) << c.body_w;
  }
}

TEST_F(CardWindow, TheActionRowWrapsAndTheBodyMakesRoomForIt) {
  for (float width : {600.0f, 160.0f}) {
    SCOPED_TRACE(width);
    ui_.frame(pane(0, ImVec2(width, 500)));
    DrawnText drawn;
    drawn.read();
    ImGuiWindow* pane_w = window("card_pane");
    ImGuiWindow* body = window("card_body");
    ASSERT_TRUE(pane_w && body);
    // The lowest point content may reach inside the pane; the action row has to end above it even
    // when it takes several lines.
    const float pane_bottom = pane_w->Pos.y + pane_w->Size.y - ImGui::GetStyle().WindowPadding.y;
    const char* labels[] = {"Export", "Import", "CopytoCard2", "Delete", "Details"};
    for (const char* label : labels) {
      ASSERT_TRUE(drawn.has(label)) << label;
      const float top = drawn.find(label).front().pos.y;
      EXPECT_GT(top, body->Pos.y + body->Size.y) << label << " is below the body";
      EXPECT_LT(top + ImGui::GetFontSize(), pane_bottom) << label << " is inside the pane";
    }
    // "Export" comes first and "Details" last, so they differ in height exactly when the row was
    // broken: at 160 pixels, not at 600.
    const bool wrapped = drawn.at("Details").y > drawn.at("Export").y;
    EXPECT_EQ(wrapped, width < 300);
  }
}

TEST_F(CardWindow, IconsStepThroughTheirFrames) {
  struct Case {
    uint32_t frames;
    double at;
    int shown;  // frame drawn (the fake fills frame f with the byte f + 1)
  };
  // The step depends on the number of frames. With two, 0.25 s still shows frame 0; with three,
  // 0.23 s is already at frame 1. After the last frame it starts over: frame 0 is back at 0.7 s
  // for two and at 0.67 s for three. A single frame does not move.
  for (const Case& c : {Case{2, 0.01, 0}, Case{2, 0.25, 0}, Case{2, 0.5, 1}, Case{2, 0.7, 0}, Case{3, 0.23, 1},
                        Case{3, 0.45, 2}, Case{3, 0.67, 0}, Case{1, 0.5, 0}}) {
    fake_.card[0].saves = {{"SAVE01", "First", 1, c.frames}};
    cm::sync();
    // Starting a frame adds DeltaTime to ImGui's clock, so it is set that much early and the pane
    // is drawn at exactly the time of the case.
    GImGui->Time = c.at - ImGui::GetIO().DeltaTime;
    ui_.frame(pane(0, ImVec2(500, 600)));
    for (int f = 0; f < 3; ++f) {
      const uint8_t b = uint8_t(f + 1);
      // Checks all three possible frames, not just the expected one, so two frames drawn over each
      // other would fail too. A frame that is not drawn gives a negative width.
      EXPECT_EQ(drawn_in("saves", IM_COL32(b, b, b, b)).GetWidth() > 0, f == c.shown)
          << c.frames << " frames at " << c.at << ": frame " << f;
    }
  }
}

TEST_F(CardWindow, DropsOfASaveCopyItAndOthersAreIgnored) {
  // A source of a payload of the given size, left of the pane.
  std::vector<uint8_t> payload(23, 0);
  auto body = [&] {
    ImGui::Button("source", ImVec2(80, 40));
    if (ImGui::BeginDragDropSource()) {
      ImGui::SetDragDropPayload("PS1_CARD_SAVE", payload.data(), payload.size());
      ImGui::EndDragDropSource();
    }
    ImGui::SameLine();
    cm::pane(0, ImVec2(500, 600));
  };
  // Press at `from`, move in steps to a point low in the pane's body, release.
  auto drag = [&](ImVec2 from) {
    ImGuiIO& io = ImGui::GetIO();
    ImGuiWindow* target = window("card_body");
    ASSERT_NE(target, nullptr);
    // 20 pixels above the lower edge of the body, so the drop lands on the pane in general and not
    // on the row the drag started from.
    const ImVec2 to(target->Pos.x + 100, target->Pos.y + target->Size.y - 20);
    io.MousePos = from;
    ui_.frame(body);
    // Hover, press, movement and release each get their own frame, because ImGui works out changes
    // from one frame to the next. The four steps carry the mouse past the distance at which a
    // press becomes a drag.
    io.MouseDown[0] = true;
    ui_.frame(body);
    for (int i = 1; i <= 4; ++i) {
      io.MousePos = ImVec2(from.x + (to.x - from.x) * float(i) / 4, from.y + (to.y - from.y) * float(i) / 4);
      ui_.frame(body);
    }
    io.MouseDown[0] = false;
    ui_.frame(body);
    io.MousePos = ImVec2(-1, -1);
    ui_.frame(body);
  };
  ui_.frame(body);
  // The middle of the 80 x 40 button, shifted by the window's padding.
  drag(ImVec2(40 + ImGui::GetStyle().WindowPadding.x, 20 + ImGui::GetStyle().WindowPadding.y));
  EXPECT_TRUE(fake_.calls.empty()) << "a 23-byte drop";

  // The second save dragged from its row and dropped on its own pane.
  DrawnText drawn;
  drawn.read();
  // Taken before the drop, since the command has to carry the generation of the draft the user was
  // looking at.
  const uint64_t generation = cm::cards[0].generation;
  // A real row is the source this time, so the payload is the pane's own. Dropping a save on the
  // card it came from is a copy as well, with the same card as source and target.
  drag(drawn.at("Second"));
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_COPY);
  EXPECT_EQ(fake_.calls[0].card, 0);
  EXPECT_EQ(fake_.calls[0].target_card, 0) << "onto its own pane";
  EXPECT_EQ(fake_.calls[0].save_index, 1u);
  EXPECT_EQ(fake_.calls[0].draft_generation, generation);
}

TEST_F(CardWindow, RightClickSelectsTheRowBeforeItsMenu) {
  // Starts on the other row, so the selection seen at the end can only come from the click.
  cm::cards[0].selected = 0;
  ui_.frame(pane(0, ImVec2(500, 600)));
  DrawnText drawn;
  drawn.read();
  const ImVec2 row = drawn.at("Second");
  ASSERT_GE(row.x, 0);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = row;
  ui_.frame(pane(0, ImVec2(500, 600)));
  io.MouseDown[1] = true;
  ui_.frame(pane(0, ImVec2(500, 600)));
  // ImGui opens a context menu on release of the button. By then the row must already be selected,
  // or the menu would act on the first save.
  io.MouseDown[1] = false;
  ui_.frame(pane(0, ImVec2(500, 600)));
  EXPECT_EQ(cm::cards[0].selected, 1);
  EXPECT_EQ(GImGui->OpenPopupStack.Size, 1) << "the menu is open";
}

TEST_F(CardWindow, RefreshReadsACleanCardAgainAndWaitsOnADirtyOne) {
  cm::cards[0].selected = 1;
  // The leading spaces belong to the label and so to the button's ID; without them the press would
  // miss it.
  press(pane(0, ImVec2(500, 600)), "card_body", {}, "   Refresh");
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_OPEN);
  EXPECT_EQ(fake_.paths[0], "cards/a.mcd");
  // -1 means no selection: rows may have changed after the card was read again, so the old index
  // is dropped.
  EXPECT_EQ(cm::cards[0].selected, -1);
  EXPECT_EQ(cm::guard.kind, 0);

  fake_.card[0].dirty = true;
  cm::sync();
  press(pane(0, ImVec2(500, 600)), "card_body", {}, "   Refresh");
  // The count still stands at the one open from above: with unsaved changes the refresh becomes a
  // guard of kind 2 and sends no command.
  EXPECT_EQ(fake_.calls.size(), 1u) << "the guard waits for the unsaved-changes modal";
  EXPECT_EQ(cm::guard.kind, 2);
}

TEST_F(CardWindow, BackupLocationsAreReadFromTheServiceAndChosenAsFolders) {
  // Replaced in the table the manager points to, so it takes effect at once. Index 1 is the
  // secondary folder; the empty text for the other index is shown as "Not configured".
  table_.backup_folder = [](void*, int32_t which) { return which == 1 ? "/mnt/backup" : ""; };
  EXPECT_EQ(shown().find("Primary"), std::string::npos) << "the header starts closed";
  press(manager(), "Memory Card Manager", {}, "Backup locations (required before Save)");
  const std::string text = shown();
  EXPECT_NE(text.find("Primary: Not configured"), std::string::npos) << text;
  EXPECT_NE(text.find("Secondary: /mnt/backup"), std::string::npos) << text;

  // The pushed ID 1 picks the secondary folder's button. The picker then runs in mode 2, for
  // folders, where 0 opened a file and 1 created one.
  press(manager(), "Memory Card Manager", {1}, "Choose backup folder");
  ASSERT_TRUE(g_picker.open);
  EXPECT_EQ(g_picker.mode, 2);
  EXPECT_STREQ(g_picker.title, "Memory card backup folder");
  builtin_picker_finish("/mnt/other");
  // Showing the folders sends no command, so the one recorded call is the choice itself, with the
  // folder as its path.
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_SET_BACKUP_SECONDARY);
  EXPECT_EQ(fake_.paths[0], "/mnt/other");
}

TEST_F(CardWindow, DetailsShowTheSelectedSave) {
  // The first press finds the button disabled. Only the selection set below makes the same press
  // work.
  press(pane(0, ImVec2(500, 600)), "card_pane", {}, "Details");
  EXPECT_FALSE(cm::details) << "no save selected: the button is disabled";
  cm::cards[0].selected = 1;
  press(pane(0, ImVec2(500, 600)), "card_pane", {}, "Details");
  ASSERT_TRUE(cm::details);
  // This is the card's index, not the save's: the details describe card 0 together with its
  // selected row 1, "SAVE02".
  EXPECT_EQ(cm::details_slot, 0);
  const std::string text = shown();
  for (const char* line : {"Second", "Memory Card: 1", "Path: cards/a.mcd", "PS1 file: SAVE02", "Game ID: SLPS-00000",
                           "Region: NTSC-J", "Size: 8192 bytes | 1 blocks | 1 icon frames",
                           "Structure: Valid chain and directory"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The details are a window of their own, so the press looks for it by name and not for the
  // manager.
  press(manager(), "Save details", {}, "Close");
  EXPECT_FALSE(cm::details);
}

}  // namespace
