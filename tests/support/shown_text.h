// Text a file from elsewhere may carry in its name or its lines, as it is
// written and as a message must show it, and a check that output holds
// nothing a terminal would act on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A window retitle (OSC ... BEL), a screen clear and a colour (CSI, in ESC
// form, as a UTF-8 C1 character and as a raw C1 byte), bytes that are not
// UTF-8, and UTF-8 letters and signs that stay as they are. It holds no '/',
// no NUL and no blank: it can be a file name and one word of an input script.
inline const std::string kHostileText =
    "t\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31m\x9b" "7m\xff\xc0\xaf_"
    "\xc3\xa9t\xc3\xa9_\xe2\x80\x94_\xf0\x9f\x8f\x81";
inline const std::string kHostileShown =
    "t\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b31m\\x9b7m\\xff\\xc0\\xaf_"
    "\xc3\xa9t\xc3\xa9_\xe2\x80\x94_\xf0\x9f\x8f\x81";

// Offset of the first byte in text that a terminal would take as a control
// (C0 other than line feed and tab, DEL, a C1 character in UTF-8 form) or
// that is not well-formed UTF-8; npos when there is none.
inline size_t first_raw_control(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return i;
      ++i;
      continue;
    }
    const size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > n) return i;
    uint32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp <= 0x9F) return i;
    i += len;
  }
  return std::string::npos;
}

// The output around the first raw control byte, escaped, for a failure
// message ("" when there is none).
inline std::string raw_control_context(const std::string& text) {
  const size_t at = first_raw_control(text);
  if (at == std::string::npos) return "";
  const size_t from = at > 80 ? at - 80 : 0;
  std::string out;
  for (size_t i = from; i < text.size() && i < at + 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += i == at ? "<<\\x" : "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      if (i == at) out += ">>";
    }
  }
  return out;
}
