// The emoji text encoding of the netplay views. The launcher's font has no
// colour emoji, so texts that may hold emoji (player names, chat lines, room
// names, flags) are drawn in display form: every emoji sequence becomes one
// private-use character naming a sprite of the launcher's emoji sprite list,
// which the font set-up places in the atlas as that character's glyph. With
// 16-bit font characters the sprite characters are U+E000 + n (three UTF-8
// bytes). Texts leave the launcher in plain form. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImGuiInputTextCallbackData;

inline constexpr uint32_t kEmojiSpriteBase = 0xE000;
inline constexpr size_t kEmojiMaxSprites = 1024;
inline constexpr uint64_t kEmojiMaxSpriteBytes = 0x7FFFFF;

// One character: its length (1 for an invalid byte, read as U+FFFD).
size_t utf8_decode(const char* bytes, size_t available, uint32_t* codepoint);
// The byte length of the emoji element starting at `bytes`; 0 when none.
size_t scan_element(const char* bytes, size_t available);
// The display form of `text` in `out` (always terminated).
void emoji_display(const char* text, char* out, size_t out_size);
// The plain form of a display-form text; `out` holds 1,024 bytes.
void emoji_restore(const char* text, char* out);
// Text-field callback keeping the field in display form; acts on edits only.
int emoji_input_callback(ImGuiInputTextCallbackData* data);
