// Input-script parser: one line at a time into g_input_script.
#include "runner/input_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runtime/host_file.h"

// Turns script text into ScriptOp records, one parse_line call per line. A line is stripped, split
// into at most three words and matched against k_directives, whose row says how the arguments are
// read; the finished record is appended to this global. A PLAYER line makes no record but sets the
// port that later button directives copy into theirs, so lines have to arrive in file order, after
// input_script_parser_reset has cleared what an earlier script left.
InputScript g_input_script;

static char s_source[kScriptTextSize] = "input script";

// Old records stay in ops, but op_count 0 puts them out of use and parse_line overwrites each slot
// whole. Later button directives start on port 0, as if PLAYER 1 had been given.
void input_script_parser_reset(const char* source) {
  g_input_script.op_count = 0;
  g_input_script.parse_player = 0;
  std::memset(g_input_script.players_used, 0, sizeof g_input_script.players_used);
  std::snprintf(s_source, sizeof s_source, "%s", source && *source ? source : "input script");
}

// ---------------------------------------------------------------------------
// Numbers

static int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base used here, so the single test d >= base in parse_digits refuses both
  // non-digits and digits too large for the base, such as '8' in octal.
  return 99;
}

// Digits of one base, all of them, at least one; the value must stay below
// 2^32.
static int parse_digits(const char* p, int base, uint64_t* out) {
  if (!*p) return 0;
  uint64_t v = 0;
  for (; *p; ++p) {
    int d = digit_value(*p);
    if (d >= base) return 0;
    v = v * (uint64_t)base + (uint64_t)d;
    // Tested after each digit: v is below 2^32 before the next step, so v * 16 + 15 cannot wrap
    // the 64-bit value and slip past the limit.
    if (v > 0xFFFFFFFFull) return 0;
  }
  *out = v;
  return 1;
}

int input_script_parse_c_number(const char* text, int is_signed, uint32_t* out) {
  const char* p = text;
  bool negative = false;
  if (is_signed && (*p == '-' || *p == '+')) negative = *p++ == '-';
  uint64_t v;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    if (!parse_digits(p + 2, 16, &v)) return 0;
  } else if (p[0] == '0' && p[1]) {
    // "010" reads as 8, and "08" is refused because 8 is no octal digit. A lone "0" has nothing
    // after it and is read as decimal below.
    if (!parse_digits(p + 1, 8, &v)) return 0;
  } else if (!parse_digits(p, 10, &v)) {
    return 0;
  }
  if (is_signed) {
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. The
    // result is stored as two's complement, so "-1" becomes 0xFFFFFFFF.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    *out = negative ? (uint32_t)(0 - v) : (uint32_t)v;
  } else {
    *out = (uint32_t)v;
  }
  return 1;
}

int input_script_parse_hex(const char* text, uint32_t* out) {
  const char* p = text;
  // "10" and "0x10" both give 16. A bare "0x" leaves no digits, which parse_digits refuses.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint64_t v;
  if (!parse_digits(p, 16, &v)) return 0;
  *out = (uint32_t)v;
  return 1;
}

// ---------------------------------------------------------------------------
// Buttons and directives

struct ButtonName {
  const char* name;
  uint8_t mask;
};
static constexpr ButtonName k_buttons[] = {
    {"UP", 0x01}, {"DOWN", 0x02}, {"LEFT", 0x04}, {"RIGHT", 0x08},
    {"B", 0x10},  {"C", 0x20},    {"A", 0x40},    {"START", 0x80},
};

int parse_button(const char* name, uint8_t* mask) {
  for (const ButtonName& b : k_buttons) {
    if (!strcasecmp(name, b.name)) {
      *mask = b.mask;
      return 1;
    }
  }
  return 0;
}

// How a directive's arguments are read.
enum ArgForm : uint8_t {
  kArgFrames,     // WAIT n
  kArgButton,     // HOLD button
  kArgRelease,    // RELEASE [button]
  kArgPress,      // PRESS button frames
  kArgRam,        // address value, both hexadecimal
  kArgPath,       // path
  kArgScreenshot, // [path]
  kArgOption,     // name value
  kArgExit,       // [code]
};

struct DirectiveInfo {
  const char* name;
  uint32_t kind;
  uint8_t words;  // words needed, the name included
  ArgForm form;
};
static constexpr DirectiveInfo k_directives[] = {
    {"WAIT", kScriptWait, 2, kArgFrames},
    {"HOLD", kScriptHold, 2, kArgButton},
    {"RELEASE", kScriptRelease, 1, kArgRelease},
    {"PRESS", kScriptPress, 3, kArgPress},
    {"ASSERT_RAM8", kScriptAssertRam8, 3, kArgRam},
    {"WAIT_RAM8", kScriptWaitRam8, 3, kArgRam},
    {"ASSERT_RAM16", kScriptAssertRam16, 3, kArgRam},
    {"WAIT_RAM16", kScriptWaitRam16, 3, kArgRam},
    {"WRITE_RAM8", kScriptWriteRam8, 3, kArgRam},
    {"WRITE_RAM16", kScriptWriteRam16, 3, kArgRam},
    {"WRITE_RAM32", kScriptWriteRam32, 3, kArgRam},
    {"SCREENSHOT", kScriptScreenshot, 1, kArgScreenshot},
    {"SAVE_STATE", kScriptSaveState, 2, kArgPath},
    {"LOAD_STATE", kScriptLoadState, 2, kArgPath},
    {"DUMP_RAM", kScriptDumpRam, 2, kArgPath},
    {"DUMP_VRAM", kScriptDumpVram, 2, kArgPath},
    {"OPTION", kScriptOption, 3, kArgOption},
    {"EXIT", kScriptExit, 1, kArgExit},
};
// A kind added to the enum without a row here stops the build. Lookup goes by name and takes the
// kind from the row, so the order of rows is free.
static_assert(sizeof k_directives / sizeof k_directives[0] == kScriptKindCount);

// The cast matters for bytes above 127: a negative char passed to isspace is undefined behaviour.
static bool is_blank(char c) { return std::isspace((unsigned char)c) != 0; }

static int parse_error(int line_number, const char* line) {
  std::fprintf(stderr, "input_script: parse error at line %d: %s\n", line_number, duravur_shown_text(line).c_str());
  return 0;
}

static int number_error(int line_number, const char* word, const char* line) {
  std::fprintf(stderr, "input_script: %s line %d: '%s' is not a number: %s\n", duravur_shown_text(s_source).c_str(),
               line_number, duravur_shown_text(word).c_str(), duravur_shown_text(line).c_str());
  return 0;
}

// A refused line leaves g_input_script as it was, because each change to it comes after the last
// check of its line. The '#' cut looks at nothing else, so a path cannot contain that character.
int parse_line(char* line, int line_number) {
  // Comment and trailing blanks off, leading blanks skipped.
  if (char* hash = std::strchr(line, '#')) *hash = 0;
  size_t len = std::strlen(line);
  while (len > 0 && is_blank(line[len - 1])) line[--len] = 0;
  char* p = line;
  while (is_blank(*p)) ++p;
  if (!*p) return 1;

  InputScript& s = g_input_script;
  // Stands before the PLAYER case, so a full list refuses PLAYER lines too, while blank and
  // comment lines have already been accepted above.
  if (s.op_count >= kScriptMaxOps) {
    std::fprintf(stderr, "input_script: too many directives (>%d)\n", kScriptMaxOps);
    return 0;
  }

  // Up to three words: the name and two arguments.
  const char* word[3] = {};
  size_t word_len[3] = {};
  // Holds the words as separate NUL-terminated strings, so that p keeps the uncut line for the
  // error messages. At most 64 + 260 + 260 = 584 bytes are used.
  char copy[kScriptTextSize * 3 + kScriptNameMax + 8];
  int words = 0;
  {
    const char* q = p;
    size_t out = 0;
    while (words < 3) {
      while (is_blank(*q)) ++q;
      if (!*q) break;
      const char* start = q;
      while (*q && !is_blank(*q)) ++q;
      size_t n = (size_t)(q - start);
      // An argument of at most 259 characters fits ScriptOp::text with its NUL; the memcpy calls
      // into op.text below rely on this.
      size_t limit = words == 0 ? kScriptNameMax : kScriptTextSize - 1;
      // A word past its limit would be cut into another word or path.
      if (n > limit) return parse_error(line_number, p);
      std::memcpy(copy + out, start, n);
      copy[out + n] = 0;
      word[words] = copy + out;
      word_len[words] = n;
      out += n + 1;
      ++words;
    }
  }

  if (!strcasecmp(word[0], "PLAYER")) {
    // The length test refuses "12", whose first character alone would pass as port 1.
    if (words != 2 || word_len[1] != 1 || word[1][0] < '1' || word[1][0] > '6') return parse_error(line_number, p);
    s.parse_player = word[1][0] - '1';
    s.players_used[s.parse_player] = 1;
    return 1;
  }

  const DirectiveInfo* info = nullptr;
  for (const DirectiveInfo& d : k_directives)
    if (!strcasecmp(word[0], d.name)) info = &d;
  if (!info || words < info->words) return parse_error(line_number, p);

  // Zeroed first, so fields a directive does not set are 0: EXIT without a code ends up with code
  // 0.
  ScriptOp op{};
  op.kind = info->kind;
  op.line = line_number;
  switch (info->form) {
    case kArgFrames:
      if (!input_script_parse_c_number(word[1], 0, &op.a)) return number_error(line_number, word[1], p);
      break;
    case kArgButton:
      if (!parse_button(word[1], &op.mask)) return parse_error(line_number, p);
      op.a = (uint32_t)s.parse_player;
      s.players_used[s.parse_player] = 1;
      break;
    case kArgRelease:
      // Without a button, RELEASE covers all eight bits. Unlike HOLD and PRESS it does not mark
      // the port as used.
      op.mask = 0xFF;
      if (words >= 2 && !parse_button(word[1], &op.mask)) return parse_error(line_number, p);
      op.a = (uint32_t)s.parse_player;
      break;
    case kArgPress:
      if (!parse_button(word[1], &op.mask)) return parse_error(line_number, p);
      // The frame count goes into b because a carries the port; WAIT keeps its count in a.
      if (!input_script_parse_c_number(word[2], 0, &op.b)) return number_error(line_number, word[2], p);
      op.a = (uint32_t)s.parse_player;
      s.players_used[s.parse_player] = 1;
      break;
    case kArgRam:
      if (!input_script_parse_hex(word[1], &op.a)) return number_error(line_number, word[1], p);
      if (!input_script_parse_hex(word[2], &op.b)) return number_error(line_number, word[2], p);
      break;
    case kArgPath:
      std::memcpy(op.text, word[1], word_len[1] + 1);
      break;
    case kArgScreenshot:
      if (words >= 2)
        std::memcpy(op.text, word[1], word_len[1] + 1);
      else
        std::snprintf(op.text, sizeof op.text, "screenshot.png");
      break;
    case kArgOption:
      std::memcpy(op.text, word[1], word_len[1] + 1);
      // Read as signed, so a value of -1 is held in b as 0xFFFFFFFF.
      if (!input_script_parse_c_number(word[2], 1, &op.b)) return number_error(line_number, word[2], p);
      break;
    case kArgExit:
      if (words >= 2 && !input_script_parse_c_number(word[1], 1, &op.a))
        return number_error(line_number, word[1], p);
      // A process status is one byte: -1 or 256 would end the run as 255 or 0.
      if (words >= 2 && op.a > 255) {
        std::fprintf(stderr, "input_script: %s line %d: exit code '%s' is not 0..255: %s\n",
                     duravur_shown_text(s_source).c_str(), line_number, duravur_shown_text(word[1]).c_str(),
                     duravur_shown_text(p).c_str());
        return 0;
      }
      break;
  }
  s.ops[s.op_count++] = op;
  return 1;
}
