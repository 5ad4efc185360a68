// An in-memory card service for the card manager's tests: two 15-block
// cards whose drafts carry generations, dirty, writable and structure flags,
// scripted refusals and a log of every call. Ops follow the table's meaning
// closely enough for the manager's paths; nothing touches a disk.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/card_service.h"

// Sizes here are only what a test claims: view derives the byte size and the occupied blocks from
// the block count, so a save made with the defaults takes one block.
struct FakeCardSave {
  std::string file_name, title;
  uint32_t blocks = 1;
  uint32_t icons = 1;
};

// A test sets these fields directly, and execute changes some of them. The generation starts at 1
// and goes up when an operation changes or reloads the draft, which lets a request built on an
// older listing be told apart.
struct FakeCard {
  std::string path;
  std::string error, message;
  bool loaded = false, valid = true, structure_valid = true, writable = true, dirty = false;
  uint64_t generation = 1;
  std::vector<FakeCardSave> saves;
  bool view_null = false;  // view answers null for this card
};

struct FakeCardService {
  FakeCard card[2];
  std::vector<VantorCardRequest> calls;  // path pointers cleared; see paths
  std::vector<std::string> paths;
  int refuse_next = 0;         // refuse this many requests ...
  std::string refuse_message;  // ... with this text ("" writes none)
  std::string open_error;      // an OPEN of a path containing "bad" fails with this
  int creates = 0, destroys = 0;

  // Listing storage kept alive until the next call.
  VantorCardListing listing[2]{};
  std::vector<VantorCardSaveInfo> infos[2];

  // The table's create entry takes no argument and captures nothing, so it can reach the fake only
  // through this static pointer.
  static FakeCardService*& current() {
    static FakeCardService* s = nullptr;
    return s;
  }

  // Rebuilds the listing from the card's current fields on every call. The texts and the saves
  // array are borrowed from this object, so after an operation that changes the saves, view has to
  // be called again before the listing is read.
  const VantorCardListing* view(int c) {
    FakeCard& k = card[c];
    if (k.view_null) return nullptr;
    infos[c].clear();
    uint16_t used = 0x8000;  // bit 15 is never read
    int block = 0;
    for (const FakeCardSave& s : k.saves) {
      VantorCardSaveInfo info{};
      info.file_name = s.file_name.c_str();
      info.title = s.title.c_str();
      info.region = "NTSC-J";
      info.game_id = "SLPS-00000";
      info.raw_title = s.title.c_str();
      info.size = uint64_t(s.blocks) * 8192;
      info.block_count = s.blocks;
      info.icon_frame_count = s.icons;
      for (uint32_t f = 0; f < 3; ++f) std::memset(info.icon_frames[f], int(f + 1), 1024);
      infos[c].push_back(info);
      // Blocks are handed out from bit 0 upwards without gaps. Saves of 2 and 1 blocks set bits 0
      // to 2, giving 0x8007 and 12 free blocks. Counting stops at 15, so oversized saves leave 0
      // free and not a negative number.
      for (uint32_t b = 0; b < s.blocks && block < 15; ++b) used |= uint16_t(1u << block++);
    }
    VantorCardListing& l = listing[c];
    l = VantorCardListing{};
    l.path = k.path.c_str();
    l.error = k.error.c_str();
    l.message = k.message.c_str();
    l.loaded = k.loaded;
    l.valid = k.valid;
    l.structure_valid = k.structure_valid;
    l.writable = k.writable;
    l.dirty = k.dirty;
    l.free_blocks = 15 - block;
    l.block_used = used;
    l.generation = k.generation;
    l.save_count = infos[c].size();
    // Taken after the loop, because adding to the vector may move its elements.
    l.saves = infos[c].data();
    return &l;
  }

  // Records the request before anything can refuse it, so refused calls show up in the log too.
  // The path is copied into a string for every operation, so it must not be null even where the
  // operation ignores it.
  int32_t execute(const VantorCardRequest* r, char* message, size_t capacity) {
    VantorCardRequest logged = *r;
    logged.path = nullptr;
    calls.push_back(logged);
    paths.emplace_back(r->path);
    // A scripted refusal leaves the card and its generation as they were, so the same request can
    // succeed when repeated.
    if (refuse_next > 0) {
      --refuse_next;
      std::snprintf(message, capacity, "%s", refuse_message.c_str());
      return 0;
    }
    FakeCard& k = card[r->card & 1];
    switch (r->op) {
      case VANTOR_CARD_OP_OPEN:
        if (std::strstr(r->path, "bad")) {
          std::snprintf(message, capacity, "%s", open_error.c_str());
          return 0;
        }
        // Opening changes the path and flags but keeps the saves the test put on the card; no file
        // is read.
        k.path = r->path;
        k.loaded = true;
        k.dirty = false;
        ++k.generation;
        return 1;
      case VANTOR_CARD_OP_DISCARD:
        // Clears the flag without bringing back earlier saves.
        k.dirty = false;
        ++k.generation;
        return 1;
      case VANTOR_CARD_OP_COPY:
      case VANTOR_CARD_OP_DELETE:
      case VANTOR_CARD_OP_EXPORT:
        // After a delete moves the generation from 1 to 2, a second request still carrying 1 is
        // refused, because its index may now mean another save.
        if (r->draft_generation != k.generation || r->save_index >= k.saves.size()) {
          std::snprintf(message, capacity, "stale request");
          return 0;
        }
        if (r->op == VANTOR_CARD_OP_COPY) {
          FakeCard& t = card[r->target_card & 1];
          t.saves.push_back(k.saves[r->save_index]);
          t.dirty = true;
          // A copy raises the generation of the target card, so requests prepared for a different
          // source card stay valid.
          ++t.generation;
        } else if (r->op == VANTOR_CARD_OP_DELETE) {
          k.saves.erase(k.saves.begin() + std::ptrdiff_t(r->save_index));
          k.dirty = true;
          ++k.generation;
        }
        return 1;
      case VANTOR_CARD_OP_IMPORT:
        k.saves.push_back(FakeCardSave{"IMPORTED", "Imported"});
        k.dirty = true;
        ++k.generation;
        return 1;
      case VANTOR_CARD_OP_SAVE:
      case VANTOR_CARD_OP_SAVE_AS:
        // A read-only card refuses only a plain save; saving under another path goes through.
        // Neither raises the generation.
        if (!k.writable && r->op == VANTOR_CARD_OP_SAVE) {
          std::snprintf(message, capacity, "read only");
          return 0;
        }
        k.dirty = false;
        return 1;
      default: return 1;
    }
  }

  // The most recent call decides which fake create returns. The handle is this object itself, so
  // it must outlive the table's use; destroy counts the call and frees nothing.
  VantorCardServiceApi table() {
    current() = this;
    VantorCardServiceApi t{};
    t.version = 1;
    t.create = [] { return static_cast<void*>(current()); };
    t.destroy = [](void* h) { ++static_cast<FakeCardService*>(h)->destroys; };
    t.view = [](void* h, int32_t c) { return static_cast<FakeCardService*>(h)->view(c & 1); };
    t.execute = [](void* h, const VantorCardRequest* r, char* m, size_t n) {
      return static_cast<FakeCardService*>(h)->execute(r, m, n);
    };
    t.backup_folder = [](void*, int32_t) { return ""; };
    return t;
  }
};
