// Input scripts: the text format and its parser. A script is a file of
// directives, one a line ('#' starts a comment), that hold and press pad
// buttons per port, wait for frames or guest RAM values, check and write
// guest RAM, ask for screenshots, state files and dumps, set options and end
// the program. The parser turns each line into a record of g_input_script;
// runner/script_exec.h loads files and runs the records frame by frame.
//
// Numbers must parse completely: "WAIT 1x" or "ASSERT_RAM8 $FF0000 1F" are
// refused with a message naming the file and line, never read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kScriptMaxOps = 4096;
inline constexpr int kScriptPorts = 6;
inline constexpr size_t kScriptTextSize = 260;  // path or option name, NUL included
inline constexpr size_t kScriptNameMax = 63;     // directive name
inline constexpr size_t kScriptLineMax = 255;    // characters of one line

// Directive kinds, in the record's numbering.
enum ScriptKind : uint32_t {
  kScriptWait = 0,
  kScriptHold = 1,
  kScriptRelease = 2,
  kScriptPress = 3,
  kScriptAssertRam8 = 4,
  kScriptWaitRam8 = 5,
  kScriptAssertRam16 = 6,
  kScriptWaitRam16 = 7,
  kScriptWriteRam8 = 8,
  kScriptWriteRam16 = 9,
  kScriptWriteRam32 = 10,
  kScriptScreenshot = 11,
  kScriptSaveState = 12,
  kScriptLoadState = 13,
  kScriptDumpRam = 14,
  kScriptDumpVram = 15,
  kScriptOption = 16,
  kScriptExit = 17,
  kScriptKindCount = 18,
};

// One directive.
struct ScriptOp {
  uint32_t kind;                // ScriptKind
  uint32_t a;                   // frames, port, address or exit code
  uint32_t b;                   // frames, value or option value
  uint8_t mask;                 // buttons in pad-word order: bit 0 Up .. 7 Start
  uint8_t pad_[3];
  int32_t line;                 // line number in the file, from 1
  char text[kScriptTextSize];   // path or option name
};
static_assert(sizeof(ScriptOp) == 280);
static_assert(offsetof(ScriptOp, mask) == 12);
static_assert(offsetof(ScriptOp, line) == 16);
static_assert(offsetof(ScriptOp, text) == 20);

// The parsed script. players_used: a directive or PLAYER line named the port
// (such ports count as connected while the script is active).
struct InputScript {
  ScriptOp ops[kScriptMaxOps];
  int32_t op_count;
  int32_t parse_player;  // port the button directives apply to, 0..5
  uint8_t players_used[kScriptPorts];
  uint8_t pad_[2];
};

extern InputScript g_input_script;

// Empties the record list and the parser state; source names the file in the
// messages about bad numbers and long lines (null: "input script").
void input_script_parser_reset(const char* source);

// Parses one line (modified in place) into the next record. 1 for an accepted
// line (comments and blank lines included), 0 for an error after its message
// on standard error.
int parse_line(char* line, int line_number);

// 1 and the mask for UP, DOWN, LEFT, RIGHT, B, C, A or START (any case).
int parse_button(const char* name, uint8_t* mask);

// Number readers used by the parser. Each returns 1 only when the whole text
// is a number that fits. C-style: decimal, 0x hexadecimal or leading-0 octal,
// with a sign only when is_signed. Hexadecimal: an optional 0x prefix.
int input_script_parse_c_number(const char* text, int is_signed, uint32_t* out);
int input_script_parse_hex(const char* text, uint32_t* out);
