// The memory-card manager over an in-memory card service: requests and
// re-listing, the guard, the file requests and the three confirmation modals
// drawn in headless frames.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "fake_card_service.h"
#include "headless_imgui.h"
#include "launcher/cards/card_manager.h"

namespace cm = card_manager_ui;

namespace {

// The chosen path for the next served pick ("" = cancelled), recorded asks.
std::string g_pick_answer;
std::vector<std::pair<int, std::string>> g_picks;
// Reads g_pick_answer when the pick is served, not when it is requested, so a test may set the
// answer after the request as long as it does so before serve_pick(). It takes effect after
// set_platform(answer_pick).
cardpicker::Result answer_pick(int32_t kind, const std::filesystem::path& suggested) {
  g_picks.emplace_back(kind, suggested.string());
  return cardpicker::Result{g_pick_answer, ""};
}

// The manager keeps its state in namespace variables (api, service, cards, notice, guard, picker),
// which outlive a test. The fixture therefore shuts it down on both sides of each test and gives
// it a new fake service to talk to.
class CardManager : public ::testing::Test {
 protected:
  void SetUp() override {
    cm::shutdown();
    fake_.card[0] = FakeCard{};
    fake_.card[0].path = "cards/a.mcd";
    fake_.card[1] = FakeCard{};
    fake_.card[1].path = "cards/b.mcd";
    // Card 0 starts with three saves and card 1 with none. Later checks count on this: index 1 is
    // SAVE02, and one copy leaves card 1 with exactly one save.
    fake_.card[0].saves = {{"SAVE01", "First"}, {"SAVE02", "Second"}, {"SAVE03", "Third"}};
    table_ = fake_.table();
    g_picks.clear();
    g_pick_answer.clear();
  }
  void TearDown() override {
    // Must happen here, while fake_ and table_ still exist: cm::api points into this fixture,
    // whose members are destroyed after TearDown.
    cm::shutdown();
    // Drops answer_pick, so that a test which installs nothing gets the program's own platform and
    // its error notice.
    cardpicker::set_platform(nullptr);
  }
  // The manager opened as the save panel opens it: both cards loaded.
  void open_both() {
    cm::api = &table_;
    cm::service = table_.create();
    cm::command(VANTOR_CARD_OP_OPEN, 0, 0, 0, "cards/a.mcd", false, cm::kCurrentGeneration);
    cm::command(VANTOR_CARD_OP_OPEN, 1, 0, 0, "cards/b.mcd", false, cm::kCurrentGeneration);
    cm::open = true;
    // Forgets the two opens, so that a test can count its own service calls from zero.
    fake_.calls.clear();
    fake_.paths.clear();
  }
  void dirty(int card) {
    fake_.card[card].dirty = true;
    // The manager works on its own copy of the listing; a change made in the fake stays unseen
    // until a sync or a successful command lists the cards again.
    cm::sync();
  }

  // Headless frames of the dialogs.
  void frame() {
    ui_.frame([] { cm::dialogs(); });
  }
  bool modal_shown(const char* title) {
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName(title);
    // ImGui keeps a window object after its modal has closed, so finding it by name proves
    // nothing; Active tells whether it was drawn in the latest frame.
    return w && w->Active;
  }
  std::string text() {
    return ui_.frame_text([] { cm::dialogs(); });
  }
  // Presses a button by id instead of by mouse position, so no layout has to be known. This also
  // reaches disabled buttons, which lets a test check that the handler itself refuses.
  void press(const char* title, const char* label) {
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName(title);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(w && w->Active) << title;
    // A button's id is the hash of its label seeded with the window's id. This matches only
    // buttons placed directly in the modal, not ones under a pushed id or in a child window.
    const ImGuiID id = ImHashStr(label, 0, w->ID);
    ImGui::NewFrame();
    // ImGui queues this request until the next NewFrame, so the press takes effect in the frames
    // drawn after this one. Without them the button would never act.
    ImGui::ActivateItem(id);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // Popup ids are hashed from the window around them, so the name of this window decides whether
    // a modal opened in an earlier frame is found again.
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
    cm::dialogs();
    ImGui::End();
    ImGui::EndFrame();
    frame();
    frame();
  }

  FakeCardService fake_;
  VantorCardServiceApi table_{};
  HeadlessImGui ui_{ImVec2(900, 700)};
};

TEST_F(CardManager, CommandsNeedAnInstanceAndReListOnlyAfterSuccess) {
  // EXPECT_THROW checks only the type, so the inner try reads the message and throws the same
  // exception on.
  EXPECT_THROW(
      {
        try {
          cm::command(VANTOR_CARD_OP_SAVE, 0, 0, 0, {}, true, cm::kCurrentGeneration);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "No card service");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(fake_.calls.empty());

  open_both();
  EXPECT_EQ(cm::cards[0].card.saves.size(), 3u);
  EXPECT_EQ(cm::cards[0].card.saves[0].icon_frames.size(), 1u);
  EXPECT_EQ(cm::cards[0].card.free_blocks, 12);
  EXPECT_TRUE(cm::cards[0].card.block_used[2]);
  EXPECT_FALSE(cm::cards[0].card.block_used[3]) << "bit 15 of the listing is not read";
  const uint64_t gen0 = cm::cards[0].generation;

  fake_.refuse_next = 1;
  fake_.card[0].saves.clear();  // what a re-listing would show
  EXPECT_FALSE(cm::save_now(0, {}));
  EXPECT_EQ(cm::notice, "") << "a refusal without a message";
  EXPECT_EQ(cm::cards[0].card.saves.size(), 3u) << "no re-listing after a failure";
  // The refused call is still recorded, and it carried the generation the manager had listed
  // before it.
  EXPECT_EQ(fake_.calls.back().draft_generation, gen0);

  // The manager still holds three saves for card 0. Saving card 1 below brings this down to one,
  // which shows that a success lists both cards again, not just the one saved.
  fake_.card[0].saves = {{"SAVE01", "First"}};
  fake_.card[1].view_null = true;
  fake_.card[1].path = "elsewhere.mcd";
  ASSERT_TRUE(cm::save_now(1, {}));
  EXPECT_EQ(fake_.calls.back().op, VANTOR_CARD_OP_SAVE);
  EXPECT_EQ(fake_.calls.back().confirmed, 1);
  EXPECT_EQ(fake_.calls.back().card, 1);
  EXPECT_EQ(cm::notice, "Memory Card 2 saved. Backups verified.");
  EXPECT_EQ(cm::cards[1].path, "cards/b.mcd") << "a null view keeps card 1's view";
  EXPECT_EQ(cm::cards[0].card.saves.size(), 1u);

  // A path turns the same call into SAVE_AS; the empty path above gave a plain SAVE.
  ASSERT_TRUE(cm::save_now(0, "new.mcd"));
  EXPECT_EQ(fake_.calls.back().op, VANTOR_CARD_OP_SAVE_AS);
  EXPECT_EQ(fake_.paths.back(), "new.mcd");
}

TEST_F(CardManager, SelectionFollowsDeletes) {
  open_both();
  struct Case {
    int selected;
    uint64_t deleted;
    int after;
  };
  // The selection is an index and stays put while it lies inside the shorter list. With three
  // saves, deleting one leaves indexes 0 and 1: a selected 2 falls off the end and becomes -1,
  // while 1 and 0 are kept.
  for (const Case& c : {Case{2, 2, -1}, Case{1, 0, 1}, Case{0, 0, 0}}) {
    // The delete of the previous case shortened the list, so it is refilled and synced before an
    // index is selected.
    fake_.card[0].saves = {{"SAVE01", "First"}, {"SAVE02", "Second"}, {"SAVE03", "Third"}};
    cm::sync();
    cm::cards[0].selected = c.selected;
    cm::command(VANTOR_CARD_OP_DELETE, 0, c.deleted, 0, {}, true, cm::kCurrentGeneration);
    EXPECT_EQ(cm::cards[0].selected, c.after) << c.selected << " after deleting " << c.deleted;
  }
}

TEST_F(CardManager, DeleteAndSaveModalsCheckTheGeneration) {
  open_both();
  const uint64_t gen = cm::cards[0].generation;
  cm::delete_prompt = cm::DeletePrompt{true, false, 0, 1, gen, "SAVE02", "Second"};
  ASSERT_TRUE(modal_shown("Delete save from draft"));
  const std::string shown = text();
  EXPECT_NE(shown.find("Delete from Memory Card 1 draft?"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Second\nSAVE02"), std::string::npos) << shown;
  // The draft changes while the modal is open, so index 1 may now mean another save. Delete
  // compares the prompt's generation with the listed one and gives up before any service call.
  ++fake_.card[0].generation;
  cm::sync();
  press("Delete save from draft", "Delete");
  EXPECT_EQ(cm::notice, "Save selection changed; select it again");
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_FALSE(modal_shown("Delete save from draft"));

  // The same prompt with the current generation goes through.
  cm::delete_prompt = cm::DeletePrompt{true, false, 0, 1, cm::cards[0].generation, "SAVE02", "Second"};
  press("Delete save from draft", "Delete");
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_DELETE);
  EXPECT_EQ(fake_.calls[0].save_index, 1u);
  EXPECT_EQ(cm::notice, "Save removed from the draft. Use Save Card to write changes.");
  EXPECT_EQ(cm::cards[0].card.saves.size(), 2u);

  cm::request_save(0, false);
  ASSERT_TRUE(modal_shown("Save Card confirmation"));
  EXPECT_NE(text().find("Save Memory Card 1?"), std::string::npos);
  // The save confirmation is likewise tied to the generation at which it was opened; a later
  // change ends the prompt without saving.
  ++fake_.card[0].generation;
  cm::sync();
  fake_.calls.clear();
  press("Save Card confirmation", "Save");
  EXPECT_EQ(cm::notice, "Draft changed after confirmation was opened; review and save again.");
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_FALSE(cm::save_prompt.active);

  cm::request_save(1, false);
  press("Save Card confirmation", "Save");
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_SAVE);
  EXPECT_EQ(cm::notice, "Memory Card 2 saved. Backups verified.");
}

TEST_F(CardManager, TheGuardAsksCardByCardAndKeepEditingDropsIt) {
  open_both();
  dirty(0);
  dirty(1);
  // Kind 3 closes the manager once no card holds it back. The walk stops at card 0, the first
  // discard moves it on to card 1, and the second resets the kind to 0.
  cm::guard = cm::Guard{3, 0, {}, nullptr, false};
  cm::continue_guard();
  ASSERT_TRUE(modal_shown("Unsaved card changes"));
  EXPECT_NE(text().find("Memory Card 1 has unsaved changes."), std::string::npos);
  press("Unsaved card changes", "Discard Changes");
  EXPECT_EQ(cm::guard.kind, 3);
  EXPECT_NE(text().find("Memory Card 2 has unsaved changes."), std::string::npos);
  press("Unsaved card changes", "Discard Changes");
  EXPECT_EQ(cm::guard.kind, 0);
  EXPECT_FALSE(cm::open) << "after the second discard the manager closes";
  EXPECT_FALSE(cm::exit_ready);

  // Kind 4 with both clean closes at once and lets the launcher go.
  cm::open = true;
  cm::guard = cm::Guard{4, 0, {}, nullptr, false};
  cm::continue_guard();
  EXPECT_TRUE(cm::exit_ready);
  EXPECT_FALSE(cm::open);

  // Set by the case before; cleared so that the checks below see only what the close request does.
  cm::exit_ready = false;
  dirty(1);
  // This starts a kind 4 guard by itself. Card 0 is clean by now, so the guard passes it and stops
  // at card 1.
  EXPECT_TRUE(cm::hold_close_for_unsaved()) << "the loop's close request while card 2 is dirty";
  EXPECT_EQ(cm::guard.kind, 4);
  EXPECT_EQ(cm::guard.card, 1);
  EXPECT_TRUE(cm::open);
  press("Unsaved card changes", "Keep Editing");
  EXPECT_EQ(cm::guard.kind, 0);
  EXPECT_FALSE(cm::exit_ready);
  EXPECT_FALSE(modal_shown("Unsaved card changes"));
}

TEST_F(CardManager, SaveAndContinueActsOnlyWhenTheCardCanBeSaved) {
  open_both();
  struct Case {
    const char* name;
    bool writable, structure_valid;
    bool saved;
  };
  for (const Case& c : {Case{"read only", false, true, false}, Case{"structure invalid", true, false, false},
                        Case{"savable", true, true, true}}) {
    SCOPED_TRACE(c.name);
    // Set before dirty(), whose sync carries these flags to the manager.
    fake_.card[0].writable = c.writable;
    fake_.card[0].structure_valid = c.structure_valid;
    dirty(0);
    fake_.calls.clear();
    cm::open = true;
    cm::guard = cm::Guard{3, 0, {}, nullptr, false};
    cm::continue_guard();
    press("Unsaved card changes", "Save and Continue");
    EXPECT_EQ(!fake_.calls.empty(), c.saved) << "navigation presses a disabled button too";
    EXPECT_EQ(cm::guard.kind == 0, c.saved);
    // A refused save leaves the guard standing. It is dropped and one frame drawn without it, so
    // that the next case starts with no modal open.
    cm::guard = cm::Guard{};
    frame();
  }
}

TEST_F(CardManager, AFailedOpenShowsItselfAndKeepsTheGuard) {
  cm::api = &table_;
  cm::service = table_.create();
  fake_.open_error = "not a card image";
  // Kind 1 opens the given path on the given card. A failed open keeps the guard, and the card
  // shows the path that was tried along with its error.
  cm::guard = cm::Guard{1, 1, "cards/bad.mcd", nullptr, false};
  cm::continue_guard();
  EXPECT_EQ(cm::guard.kind, 1);
  EXPECT_EQ(cm::notice, "not a card image");
  EXPECT_EQ(cm::cards[1].error, "not a card image");
  EXPECT_EQ(cm::cards[1].path, "cards/bad.mcd");
  bool ran = false;
  // The callback is the work that waited for the open; it runs within continue_guard() once the
  // open succeeds. Index 0 is selected first to show that opening another image clears the
  // selection.
  cm::guard = cm::Guard{1, 1, "cards/good.mcd", [&] { ran = true; }, false};
  cm::cards[1].selected = 0;
  cm::continue_guard();
  EXPECT_EQ(cm::guard.kind, 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(cm::cards[1].selected, -1);

  cm::shutdown();
  // The second call must find nothing left to destroy, hence the count of one.
  cm::shutdown();
  EXPECT_EQ(fake_.destroys, 1);
  EXPECT_EQ(cm::delete_prompt.card, -1);
}

TEST_F(CardManager, FileRequestsSuggestionsAndTheServedPick) {
  open_both();
  cm::cards[0].selected = 0;
  cm::request_export(0);
  EXPECT_TRUE(cm::picker.pending);
  EXPECT_EQ(cm::picker.kind, 3);
  // The suggestion joins the folder of the card image with the save's name: cards/a.mcd and SAVE01
  // give cards/SAVE01.mcs.
  EXPECT_EQ(cm::picker.path, std::filesystem::path("cards/SAVE01.mcs"));
  EXPECT_THROW(cm::request_import(0), std::runtime_error);
  EXPECT_EQ(cm::picker.kind, 3) << "the first request stays";

  // The platform of this program: its error, no completion.
  cm::serve_pick();
  EXPECT_FALSE(cm::picker.pending);
  EXPECT_EQ(cm::notice, "No writable card service is available on this platform.");
  EXPECT_TRUE(fake_.calls.empty());

  // Save names come from the card's contents, so only the last part may enter the suggested path.
  // The backslash counts as a separator too, even where the file system would not treat it as one.
  for (const char* name : {"../x", "a/../../x", "..\\x"}) {
    fake_.card[0].saves = {{name, "Evil"}};
    cm::sync();
    cm::cards[0].selected = 0;
    cm::request_export(0);
    EXPECT_EQ(cm::picker.path, std::filesystem::path("cards/x.mcs")) << name;
    // A request left pending would make the next request_export() throw.
    cm::picker = cm::Picker{};
  }

  cardpicker::set_platform(answer_pick);
  g_pick_answer = "out/SAVE.mcs";
  cm::cards[0].selected = 0;
  cm::request_export(0);
  cm::serve_pick();
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_EXPORT);
  // The service gets the path chosen in the picker, not the suggested one.
  EXPECT_EQ(fake_.paths[0], "out/SAVE.mcs");
  EXPECT_EQ(cm::notice, "MCS exported. No card changed and no backup created.");

  g_pick_answer = "in.mcs";
  cm::request_import(1);
  EXPECT_EQ(cm::picker.path, std::filesystem::path("cards"));
  cm::serve_pick();
  EXPECT_EQ(fake_.calls.back().op, VANTOR_CARD_OP_IMPORT);
  EXPECT_EQ(cm::notice, "Save imported into the draft. Use Save Card to write changes.");
}

TEST_F(CardManager, CopyToACardWithoutADraftAsksForAnImageFirst) {
  cm::api = &table_;
  cm::service = table_.create();
  // Only card 0 is opened, so card 1 has no draft to receive a copy.
  cm::command(VANTOR_CARD_OP_OPEN, 0, 0, 0, "cards/a.mcd", false, cm::kCurrentGeneration);
  fake_.calls.clear();
  cm::copy_selected(nullptr, 0);
  EXPECT_FALSE(cm::picker.pending) << "no selection: nothing";
  cm::cards[0].selected = 1;
  const std::string before = cm::notice;
  cm::copy_selected(nullptr, 0);
  ASSERT_TRUE(cm::picker.pending);
  EXPECT_EQ(cm::picker.kind, 0);

  cardpicker::set_platform(answer_pick);
  g_pick_answer = "";  // cancelled
  cm::serve_pick();
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_EQ(cm::notice, before);

  // The cancelled pick also dropped the waiting copy, so it has to be requested again.
  cm::copy_selected(nullptr, 0);
  g_pick_answer = "cards/b.mcd";
  cm::serve_pick();
  // One served pick makes both calls: the chosen image is opened on card 1, then the copy that was
  // waiting runs with the save index selected earlier.
  ASSERT_EQ(fake_.calls.size(), 2u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_OPEN);
  EXPECT_EQ(fake_.calls[1].op, VANTOR_CARD_OP_COPY);
  EXPECT_EQ(fake_.calls[1].save_index, 1u);
  EXPECT_EQ(fake_.calls[1].target_card, 1);
  EXPECT_EQ(cm::notice, "Save copied to the other card draft. Use Save Card to write it.");
  EXPECT_EQ(cm::cards[1].card.saves.size(), 1u);

  cm::request_import(0);  // a pick waits
  // Marking card 1 as not loaded makes the copy need a pick of its own while the import still
  // waits. The refusal arrives as a notice here, and the import request (kind 2) stays in place.
  cm::cards[1].loaded = false;
  cm::copy_selected(nullptr, 0);
  EXPECT_EQ(cm::notice, "A file selection is already pending");
  EXPECT_EQ(cm::picker.kind, 2);
}

TEST_F(CardManager, BackupFolderCompletions) {
  open_both();
  // A marker text: neither a cancelled choice (null) nor a successful one may replace the notice;
  // only a refusal does.
  cm::notice = "kept";
  cm::backup_folder_chosen(0, nullptr);
  EXPECT_TRUE(fake_.calls.empty());
  cm::backup_folder_chosen(1, "/backups");
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].op, VANTOR_CARD_OP_SET_BACKUP_SECONDARY);
  EXPECT_EQ(cm::notice, "kept");
  fake_.refuse_next = 1;
  fake_.refuse_message = "no such folder";
  cm::backup_folder_chosen(0, "/nope");
  EXPECT_EQ(fake_.calls.back().op, VANTOR_CARD_OP_SET_BACKUP_PRIMARY);
  EXPECT_EQ(cm::notice, "no such folder");
}

}  // namespace
