// The memory-card service table: how the launcher's card manager reaches an
// outside card service (reading, listing, editing and writing card images).
// This program fills none; the manager is complete against the table.
#pragma once

#include <cstddef>
#include <cstdint>

enum VantorCardOp : int32_t {
  VANTOR_CARD_OP_OPEN = 0,
  VANTOR_CARD_OP_DISCARD = 1,
  VANTOR_CARD_OP_COPY = 2,
  VANTOR_CARD_OP_DELETE = 3,
  VANTOR_CARD_OP_IMPORT = 4,
  VANTOR_CARD_OP_EXPORT = 5,
  VANTOR_CARD_OP_SAVE = 6,
  VANTOR_CARD_OP_SAVE_AS = 7,
  VANTOR_CARD_OP_SET_BACKUP_PRIMARY = 8,
  VANTOR_CARD_OP_SET_BACKUP_SECONDARY = 9,
};

// One request, built on the stack for one call of execute.
struct VantorCardRequest {
  int32_t op;                 // a VantorCardOp
  int32_t card;               // 0 or 1
  int32_t target_card;        // destination of a copy, else 0
  int32_t confirmed;          // 1 for discard, delete, save, save as confirmed by the user
  uint64_t save_index;        // position in the card's listing (copy, delete, export)
  uint64_t draft_generation;  // generation of `card`'s draft the request was made against
  const char* path;           // never null; "" when the operation has no path
};

// One save of a listing; texts never null, icon_frame_count at most 3.
struct VantorCardSaveInfo {
  const char* file_name;
  const char* title;
  const char* region;
  const char* game_id;
  const char* raw_title;  // as the card stores it (Shift-JIS)
  uint64_t size;
  uint32_t block_count;
  uint32_t icon_frame_count;
  uint8_t icon_frames[3][1024];  // 16x16 RGBA each
};

// A card's current listing; owned by the service until its next call.
struct VantorCardListing {
  const char* path;
  const char* error;
  const char* message;
  int32_t loaded;
  int32_t valid;
  int32_t structure_valid;
  int32_t writable;
  int32_t dirty;
  int32_t free_blocks;
  uint16_t block_used;  // bit i: block i + 1 in use (bit 15 unused)
  uint64_t generation;
  uint64_t save_count;
  const VantorCardSaveInfo* saves;
};

struct VantorCardServiceApi {
  int32_t version;  // used only when 1
  void* (*create)();
  void (*destroy)(void* handle);
  const VantorCardListing* (*view)(void* handle, int32_t card);
  // Non-zero when done; zero with a NUL-terminated reason in `message`.
  int32_t (*execute)(void* handle, const VantorCardRequest* request, char* message, size_t capacity);
  const char* (*backup_folder)(void* handle, int32_t which);
};

static_assert(sizeof(VantorCardOp) == 4);
static_assert(offsetof(VantorCardRequest, save_index) == 16 && offsetof(VantorCardRequest, path) == 32 &&
              sizeof(VantorCardRequest) == 40);
static_assert(offsetof(VantorCardSaveInfo, size) == 40 && offsetof(VantorCardSaveInfo, icon_frames) == 56 &&
              sizeof(VantorCardSaveInfo) == 56 + 3072);
static_assert(offsetof(VantorCardListing, loaded) == 24 && offsetof(VantorCardListing, block_used) == 48 &&
              offsetof(VantorCardListing, generation) == 56 && sizeof(VantorCardListing) == 80);
static_assert(offsetof(VantorCardServiceApi, create) == 8 && sizeof(VantorCardServiceApi) == 48);
