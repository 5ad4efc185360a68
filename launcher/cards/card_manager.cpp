/*
 * Turns user actions on two memory cards into requests to a card service and mirrors the service's
 * listings in `cards`. Each edit goes through command, which refreshes both views after a success;
 * failures travel as exceptions and mostly end as text in `notice`. File choices are deferred: a
 * request stores one pending pick with a completion, and serve_pick later runs it. Actions that
 * would lose unsaved changes wait in `guard` until its modal or continue_guard resolves them.
 * Draft generations tie a prompt or a save's position to the listing it was taken from.
 */
#include "launcher/cards/card_manager.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "launcher/shell/pick_request.h"

namespace cardpicker {

namespace {

// Always answers with an error, so serve_pick shows the text and drops the request without running
// its completion.
Result no_picker(int32_t, const std::filesystem::path&) {
  return Result{{}, "No writable card service is available on this platform."};
}

// Never null, because set_platform replaces null with no_picker; pick relies on this and calls it
// unchecked.
PickFn s_platform = no_picker;

}  // namespace

Result pick(int32_t kind, const std::filesystem::path& suggested) { return s_platform(kind, suggested); }

// Returns the function that was in force, so that a caller can put it back afterwards.
PickFn set_platform(PickFn fn) {
  const PickFn previous = s_platform;
  s_platform = fn ? fn : no_picker;
  return previous;
}

}  // namespace cardpicker

namespace card_manager_ui {

// Holds only the latest outcome, success or failure; each new message replaces the one before.
std::string notice;
bool details = false;
bool open = false;
// Set by continue_guard once a guard of kind 4 finds neither card dirty; a finished kind 3 sets it
// to false.
bool exit_ready = false;
Guard guard;
cardview::View cards[2];
// While this or `service` is null, sync does nothing and command throws.
const VantorCardServiceApi* api = nullptr;
void* service = nullptr;
int32_t details_slot = 0;
SavePrompt save_prompt;
DeletePrompt delete_prompt;
Picker picker;

namespace {

const char* text_or_empty(const char* s) { return s ? s : ""; }

// Refuses a second request while one waits, before anything changes.
void post_pick(int32_t kind, std::filesystem::path suggested, std::function<void(const std::filesystem::path&)> done) {
  if (picker.pending) throw std::runtime_error("A file selection is already pending");
  picker.pending = true;
  picker.kind = kind;
  picker.path = std::move(suggested);
  picker.done = std::move(done);
}

// Reports failure through `notice` instead of throwing, so it can run directly from the UI or as
// the step after an open. The caller passes the generation its index was taken from, since the
// index means nothing in another listing.
void copy_now(int card, uint64_t index, uint64_t generation, int target) {
  try {
    command(VANTOR_CARD_OP_COPY, card, index, target, {}, false, generation);
    notice = "Save copied to the other card draft. Use Save Card to write it.";
  } catch (const std::exception& e) {
    notice = e.what();
  }
}

// The last path component of a save's file name, so that an export
// suggestion stays in the card's folder whatever the card data holds.
std::string plain_file_name(const std::string& name) {
  // Both separators count on every platform: "a/b\SAVE1" gives "SAVE1", and "dir/" leaves nothing
  // and becomes "save".
  const size_t slash = name.find_last_of("/\\");
  std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") leaf = "save";
  return leaf;
}

}  // namespace

// Copies everything out of a listing before asking for the next one, because the service may reuse
// its memory at the next call. A null listing leaves that card's view as it was.
void sync() {
  if (!service || !api || !api->view) return;
  for (int c = 0; c < 2; ++c) {
    const VantorCardListing* l = api->view(service, c);
    if (!l) continue;
    cardview::View& v = cards[c];
    v.path = text_or_empty(l->path);
    v.read_only = l->writable == 0;
    v.error = text_or_empty(l->error);
    v.loaded = l->loaded != 0;
    v.dirty = l->dirty != 0;
    v.writable = l->writable != 0;
    v.generation = l->generation;
    v.card.saves.clear();
    v.card.messages.clear();
    v.card.free_blocks = l->free_blocks;
    v.card.valid = l->valid != 0;
    v.card.structure_valid = l->structure_valid != 0;
    if (l->message && *l->message) v.card.messages.emplace_back(l->message);
    // Bit i stands for block i + 1: a value of 5 marks blocks 1 and 3 as used.
    for (int i = 0; i < 15; ++i) v.card.block_used[i] = (l->block_used >> i) & 1;
    for (uint64_t s = 0; s < l->save_count; ++s) {
      const VantorCardSaveInfo& in = l->saves[s];
      cardview::Save out;
      out.file_name = in.file_name;
      out.title = in.title;
      out.region = in.region;
      out.game_id = in.game_id;
      out.raw_title = in.raw_title;
      out.size = in.size;
      out.blocks = in.block_count;
      // The limit of 3 keeps reads inside the fixed icon array whatever count the service reports.
      for (uint32_t f = 0; f < in.icon_frame_count && f < 3; ++f)
        out.icon_frames.emplace_back(in.icon_frames[f], in.icon_frames[f] + 1024);
      v.card.saves.push_back(std::move(out));
    }
    // The selection is a position and survives a refresh only while it is in range: with three
    // saves left, 2 stays and 3 becomes -1, meaning none.
    if (v.selected >= 0 && uint64_t(v.selected) >= v.card.saves.size()) v.selected = -1;
  }
}

// kCurrentGeneration stands for the generation last seen by sync; any other value is passed on
// unchanged, so a request prepared earlier still names the draft it was made for. After a failure
// the views are not refreshed.
void command(VantorCardOp op, int card, uint64_t value, int target, const std::filesystem::path& path,
             bool confirmed, uint64_t generation) {
  if (!service || !api) throw std::runtime_error("No card service");
  // Must outlive execute, since the request only points into it. An empty path yields "", which
  // meets the rule that the request's path is never null.
  const std::string native = path.native();
  VantorCardRequest request{};
  request.op = op;
  request.card = card;
  request.target_card = target;
  request.confirmed = confirmed ? 1 : 0;
  request.save_index = value;
  request.draft_generation = generation == kCurrentGeneration ? cards[card & 1].generation : generation;
  request.path = native.c_str();
  char message[1024];
  std::memset(message, 0, sizeof message);
  if (!api->execute(service, &request, message, sizeof message)) {
    // Forces an end to the text even if the service filled the whole buffer; the exception reads
    // up to the first NUL.
    message[sizeof message - 1] = 0;
    throw std::runtime_error(message);
  }
  // Refreshes both cards, because a copy changes the target card as well as naming the source.
  sync();
}

// An empty path saves to the card's own file, any other path is a save-as. The request is always
// marked confirmed, so call this only after the user has agreed in a modal. The result tells
// guard_modal whether the waiting action may go on.
bool save_now(int card, const std::filesystem::path& path) {
  try {
    command(path.empty() ? VANTOR_CARD_OP_SAVE : VANTOR_CARD_OP_SAVE_AS, card, 0, 0, path, true, kCurrentGeneration);
    notice = "Memory Card " + std::to_string(card + 1) + " saved. Backups verified.";
    return true;
  } catch (const std::exception& e) {
    notice = e.what();
    return false;
  }
}

void copy_entry(const cardview::Drag& drag, int target) { copy_now(drag.card, drag.index, drag.generation, target); }

// With the other card loaded the copy happens at once. Otherwise the user is first asked for a
// card image, and the copy runs only after that card has opened.
void copy_selected(LauncherModel*, int card) {
  const cardview::View& v = cards[card & 1];
  if (v.selected < 0 || uint64_t(v.selected) >= v.card.saves.size()) return;
  // Taken now because the pick completes later, when the selection may have moved.
  const uint64_t index = uint64_t(v.selected), generation = v.generation;
  const int other = 1 - (card & 1);
  if (cards[other].loaded) {
    copy_now(card, index, generation, other);
    return;
  }
  try {
    request_open(other, [card, index, generation, other] { copy_now(card, index, generation, other); });
  } catch (const std::exception&) {
    notice = "A file selection is already pending";
  }
}

// Carries the waiting action as far as it can go, and is called again each time a modal has dealt
// with a dirty card. For kinds 3 and 4 it points the guard at the first dirty card: with both
// dirty, card 0 is asked about, then card 1, and only then does the window close.
void continue_guard() {
  switch (guard.kind) {
    case 3:
    case 4:
      if (cards[0].dirty) {
        guard.card = 0;
      } else if (cards[1].dirty) {
        guard.card = 1;
      } else {
        exit_ready = guard.kind == 4;
        open = false;
        details = false;
        guard = Guard{};
      }
      return;
    case 1:
    case 2: {
      const int card = guard.card & 1;
      // Copied because resetting the guard below destroys its path and follow-up.
      const std::filesystem::path path = guard.path;
      const std::function<void()> then = guard.then;
      try {
        command(VANTOR_CARD_OP_OPEN, card, 0, 0, path, false, kCurrentGeneration);
      } catch (const std::exception& e) {
        notice = e.what();
        // A card that is still loaded keeps its own path and error; only an empty pane takes on
        // the failed file's.
        if (!cards[card].loaded) {
          cards[card].error = notice;
          cards[card].path = path;
        }
        return;
      }
      // Cleared before the follow-up runs, so that a guard set by the follow-up would not be
      // wiped. The old selection is dropped too, as it was a position in the previous card's
      // listing.
      guard = Guard{};
      cards[card].selected = -1;
      if (then) then();
      return;
    }
    default: return;
  }
}

// Destroys the service while the table is still set, then nulls both, so a second call does not
// destroy it again. Resetting the picker also discards a waiting completion without running it.
void shutdown() {
  if (service && api && api->destroy) api->destroy(service);
  service = nullptr;
  api = nullptr;
  cards[0] = cardview::View{};
  cards[1] = cardview::View{};
  open = details = exit_ready = false;
  notice.clear();
  picker = Picker{};
  guard = Guard{};
  save_prompt = SavePrompt{};
  delete_prompt = DeletePrompt{};
}

// Only opens the confirmation; save_modal does the writing. A plain save records the draft's
// generation now, a save-as when the chosen file comes back, so edits made while the pick waits do
// not invalidate the prompt.
void request_save(int card, bool as) {
  if (picker.pending) throw std::runtime_error("A file selection is already pending");
  card &= 1;
  if (!as) {
    save_prompt = SavePrompt{true, false, card, cards[card].generation, {}};
    return;
  }
  post_pick(1, cards[card].path, [card](const std::filesystem::path& chosen) {
    save_prompt = SavePrompt{true, false, card, cards[card].generation, chosen};
  });
}

// The chosen file is parked in the guard first. A clean card then opens at once, while a dirty one
// leaves the guard set, which brings up the unsaved-changes modal.
void request_open(int card, std::function<void()> then) {
  card &= 1;
  post_pick(0, cards[card].path, [card, then](const std::filesystem::path& chosen) {
    guard = Guard{1, card, chosen, then, false};
    if (!cards[card].dirty) continue_guard();
  });
}

void request_import(int card) {
  card &= 1;
  post_pick(2, cards[card].path.parent_path(), [card](const std::filesystem::path& chosen) {
    // A throw from here is caught by serve_pick, which turns it into the notice.
    command(VANTOR_CARD_OP_IMPORT, card, 0, 0, chosen, false, kCurrentGeneration);
    notice = "Save imported into the draft. Use Save Card to write changes.";
  });
}

// Does nothing without a valid selection. For save "SAVE1" the suggestion is "SAVE1.mcs" in the
// folder of the card's own file.
void request_export(int card) {
  card &= 1;
  const cardview::View& v = cards[card];
  if (v.selected < 0 || uint64_t(v.selected) >= v.card.saves.size()) return;
  const uint64_t index = uint64_t(v.selected), generation = v.generation;
  const std::filesystem::path suggestion =
      v.path.parent_path() / (plain_file_name(v.card.saves[index].file_name) + ".mcs");
  post_pick(3, suggestion, [card, index, generation](const std::filesystem::path& chosen) {
    command(VANTOR_CARD_OP_EXPORT, card, index, 0, chosen, false, generation);
    notice = "MCS exported. No card changed and no backup created.";
  });
}

// Catches its own errors because it is run by the folder picker and not by serve_pick. Any `which`
// other than 0 means the secondary location.
void backup_folder_chosen(int which, const char* folder) {
  if (!folder) return;
  try {
    command(which == 0 ? VANTOR_CARD_OP_SET_BACKUP_PRIMARY : VANTOR_CARD_OP_SET_BACKUP_SECONDARY, 0, 0, 0, folder,
            false, kCurrentGeneration);
  } catch (const std::exception& e) {
    notice = e.what();
  }
}

void request_backup_folder(LauncherModel* model, int which) {
  ui_pick_folder(model, "Memory card backup folder",
                 [which](const char* folder) { backup_folder_chosen(which, folder); });
}

namespace {

// One modal of the pattern every confirmation follows: opened when wanted,
// sized to its contents (a width asked for when it appears), closed in the
// frame it is no longer wanted.
template <typename Wanted, typename Body>
void modal(const char* title, bool* popup_open, float width, Wanted wanted, Body body) {
  // OpenPopup is called once per showing; popup_open stops it from being repeated each frame.
  if (wanted() && !*popup_open) {
    ImGui::OpenPopup(title);
    *popup_open = true;
  }
  // A modal that is no longer wanted but still open must go on to the code below, since it can
  // only be closed between its begin and end calls.
  if (!wanted() && !*popup_open) return;
  if (width > 0) ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Appearing);
  // ImGui requires EndPopup only when this returned true, so leaving early here is correct.
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  if (wanted()) body();
  // Asked again because a button in the body may just have ended the need; the popup then closes
  // in this same frame.
  if (!wanted()) {
    *popup_open = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Keeps 32 pixels of the display free: a limit of 600 gives 600 on a display 1280 wide, but 468 on
// one 500 wide.
float wide(float most) { return std::min(ImGui::GetIO().DisplaySize.x - 32.0f, most); }

void save_modal() {
  modal("Save Card confirmation", &save_prompt.popup_open, wide(600), [] { return save_prompt.active; }, [] {
    const int card = save_prompt.card & 1;
    ImGui::Text("Save Memory Card %d?", card + 1);
    const std::string where = (save_prompt.path.empty() ? cards[card].path : save_prompt.path).string();
    ImGui::TextWrapped("%s", where.c_str());
    ImGui::TextWrapped(
        "Write this complete card draft after validation and verified backups? Existing Save As targets are never "
        "overwritten.");
    const bool cancel = ImGui::Button("Cancel");
    ImGui::SameLine();
    const bool save = ImGui::Button("Save");
    if (cancel) save_prompt.active = false;
    if (save) {
      // The user agreed to the draft as it was when the prompt was made, so a draft with another
      // generation is not written. The prompt closes either way, and also when the save fails; the
      // notice then tells why.
      if (save_prompt.generation == cards[card].generation)
        save_now(card, save_prompt.path);
      else
        notice = "Draft changed after confirmation was opened; review and save again.";
      save_prompt.active = false;
    }
  });
}

void delete_modal() {
  modal("Delete save from draft", &delete_prompt.popup_open, 0, [] { return delete_prompt.active; }, [] {
    const int card = delete_prompt.card & 1;
    ImGui::Text("Delete from Memory Card %d draft?", card + 1);
    ImGui::TextWrapped("%s\n%s", delete_prompt.title.c_str(), delete_prompt.file_name.c_str());
    ImGui::TextWrapped("The disk file stays unchanged until Save Card.");
    const bool cancel = ImGui::Button("Cancel");
    ImGui::SameLine();
    const bool remove = ImGui::Button("Delete");
    if (cancel) delete_prompt.active = false;
    if (remove) {
      // The stored index is only a position, and in a changed draft it could point at a different
      // save from the one named in the text.
      if (delete_prompt.generation != cards[card].generation) {
        notice = "Save selection changed; select it again";
      } else {
        try {
          command(VANTOR_CARD_OP_DELETE, card, delete_prompt.index, 0, {}, true, delete_prompt.generation);
          notice = "Save removed from the draft. Use Save Card to write changes.";
        } catch (const std::exception& e) {
          notice = e.what();
        }
      }
      delete_prompt.active = false;
    }
  });
}

// Each way on ends in continue_guard, which opens the chosen file or moves to the next dirty card.
// When a discard or save fails, the guard stays set, so the modal remains and the user can choose
// again.
void guard_modal() {
  modal("Unsaved card changes", &guard.popup_open, wide(650), [] { return guard.kind != 0; }, [] {
    // Copied because continue_guard may point the guard at the other card or reset it during this
    // call.
    const int card = guard.card & 1;
    ImGui::Text("Memory Card %d has unsaved changes.", card + 1);
    ImGui::TextWrapped("%s", cards[card].path.string().c_str());
    ImGui::TextWrapped("Save the draft before closing or opening another card?");
    const bool keep = ImGui::Button("Keep Editing");
    ImGui::SameLine();
    const bool discard = ImGui::Button("Discard Changes");
    ImGui::SameLine();
    const bool can_save = cards[card].loaded && cards[card].card.structure_valid && cards[card].writable;
    ImGui::BeginDisabled(!can_save);
    const bool save = ImGui::Button("Save and Continue");
    ImGui::EndDisabled();
    const bool save_as = ImGui::Button("Save As and Continue");
    if (keep) {
      guard = Guard{};  // the action is dropped; the pattern closes the modal
      return;
    }
    if (discard) {
      try {
        command(VANTOR_CARD_OP_DISCARD, card, 0, 0, {}, true, kCurrentGeneration);
        cards[card].selected = -1;
        continue_guard();
      } catch (const std::exception& e) {
        notice = e.what();
      }
    } else if (save && can_save) {  // navigation can press a disabled button
      if (save_now(card, {})) continue_guard();
    } else if (save_as) {
      try {
        // The guard stays set while the pick waits. If nothing is chosen, the completion does not
        // run and the question is still open.
        post_pick(1, cards[card].path, [card](const std::filesystem::path& chosen) {
          if (save_now(card, chosen)) continue_guard();
        });
      } catch (const std::exception& e) {
        notice = e.what();
      }
    }
  });
}

}  // namespace

void dialogs() {
  save_modal();
  delete_modal();
  guard_modal();
}

// Starts at card 0 and lets continue_guard move to card 1 if only that one is dirty. Any action
// already waiting in the guard is replaced.
bool hold_close_for_unsaved() {
  if (!cards[0].dirty && !cards[1].dirty) return false;
  guard = Guard{4, 0, {}, nullptr, false};
  // The modals are drawn inside the manager window, so it has to be open for the question to
  // appear.
  open = true;
  continue_guard();
  return true;
}

void serve_pick() {
  if (!picker.pending) return;
  // The slot is emptied before the picker and the completion run, so a completion can post a new
  // pick without being refused as already pending.
  Picker request = std::move(picker);
  picker = Picker{};
  const cardpicker::Result r = cardpicker::pick(request.kind, request.path);
  if (!r.error.empty()) {
    notice = r.error;
    return;
  }
  // An empty path means the user chose nothing; the request ends without a message.
  if (r.path.empty() || !request.done) return;
  try {
    request.done(r.path);
  } catch (const std::exception& e) {
    notice = e.what();
  }
}

}  // namespace card_manager_ui
