// The guest addresses written in the translated routines against the
// reference listings: every "/* XXXXXX */" at the start of a line of a
// routine must be the address of an instruction of the listing that holds the
// routine, and a divide's trap site written on such a line must be the line's
// own address and a DIVU or DIVS there.
//
// The listings' instruction addresses come from the line tables the cartridge
// build writes beside each image (carts/NAME.lines): one row per source line
// that assembles an instruction; a row of a line inside a repeat block or a
// macro body covers the whole expansion, which is then decoded instruction by
// instruction up to the next row. Every cartridge is read, so new listings are
// covered as they land. A routine's listing is the cartridge whose
// instructions match the most of its addresses; a cartridge that matches fewer
// than half of them (a stand-in that returns at once, or unrelated code at the
// same address) holds no listing of it. The listings are the cartridges
// named guest_* and boot_steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guestbench/guestbench.h"
#include "runtime/m68k_decode.h"

namespace {

namespace fs = std::filesystem;

// One address comment of a translated routine.
struct AddressLine {
  uint32_t address;
  std::string where;     // file:line
  int64_t divide_site;   // the literal site of glue_divu/glue_divs on the line, -1 none
};

struct Routine {
  uint32_t entry;
  std::string where;
  std::vector<AddressLine> lines;
};

// What a listing holds: instruction addresses and their kinds.
struct Listing {
  std::string name;
  std::map<uint32_t, uint32_t> insns;  // address -> M68kOpKind
};

std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string s; std::getline(in, s);) out.push_back(s);
  return out;
}

// The translated routines of every source under guest/.
std::vector<Routine> scan_routines(const fs::path& guest_dir) {
  static const std::regex kDef(R"(^void func_([0-9A-F]{6})\(\)\s*\{)");
  static const std::regex kComment(R"(^\s*/\* ([0-9A-F]{6}) \*/)");
  static const std::regex kDivide(R"(glue_div[su]\(\s*0x([0-9A-Fa-f]{6}))");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(guest_dir))
    if (e.path().extension() == ".cpp") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Routine> out;
  for (const fs::path& f : files) {
    const std::vector<std::string> text = read_lines(f);
    const std::string rel = fs::relative(f, guest_dir.parent_path()).string();
    Routine* cur = nullptr;
    for (size_t i = 0; i < text.size(); i++) {
      const std::string& s = text[i];
      const std::string where = rel + ":" + std::to_string(i + 1);
      std::smatch m;
      if (std::regex_search(s, m, kDef)) {
        out.push_back({uint32_t(std::stoul(m[1], nullptr, 16)), where, {}});
        cur = &out.back();
        continue;
      }
      if (!cur) continue;
      if (s.rfind("}", 0) == 0) {
        cur = nullptr;
        continue;
      }
      if (!std::regex_search(s, m, kComment)) continue;
      AddressLine a{uint32_t(std::stoul(m[1], nullptr, 16)), where, -1};
      if (std::regex_search(s, m, kDivide)) a.divide_site = int64_t(std::stoul(m[1], nullptr, 16));
      cur->lines.push_back(a);
    }
  }
  return out;
}

// The macro names defined in the listings' sources and includes.
std::set<std::string> macro_names(const fs::path& carts_src) {
  static const std::regex kMacro(R"(^\s*\.macro\s+([A-Za-z_.$][A-Za-z0-9_.$]*))", std::regex::icase);
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(carts_src)) {
    if (e.path().extension() != ".s" && e.path().extension() != ".inc") continue;
    for (const std::string& s : read_lines(e.path())) {
      std::smatch m;
      if (std::regex_search(s, m, kMacro)) out.insert(m[1].str());
    }
  }
  return out;
}

// Source lines of an assembly file whose row stands for more than one
// instruction: lines inside a repeat block or a macro body, and macro
// invocations (gas gives an expansion the row of the line that made it).
std::set<int> block_lines(const fs::path& source, const std::set<std::string>& macros) {
  static const std::regex kOpen(R"(^\s*(\S+:)?\s*\.(irp|irpc|rept|macro)\b)", std::regex::icase);
  static const std::regex kClose(R"(^\s*\.(endr|endm)\b)", std::regex::icase);
  static const std::regex kFirstWord(R"(^\s*(?:[A-Za-z0-9_.$]+:)?\s*([A-Za-z_.$][A-Za-z0-9_.$]*))");
  std::set<int> out;
  int depth = 0;
  const std::vector<std::string> text = read_lines(source);
  for (size_t i = 0; i < text.size(); i++) {
    if (std::regex_search(text[i], kOpen)) {
      depth++;
      continue;
    }
    if (std::regex_search(text[i], kClose)) {
      depth = depth > 0 ? depth - 1 : 0;
      continue;
    }
    std::smatch m;
    if (depth > 0 || (std::regex_search(text[i], m, kFirstWord) && macros.count(m[1].str())))
      out.insert(int(i + 1));
  }
  return out;
}

uint8_t rom_byte(uint32_t at) { return at < kRomBufferSize ? g_rom[at] : 0; }

// A listing from its cartridge image and line table.
bool load_listing(const fs::path& lines_file, const fs::path& carts_src, Listing* out) {
  const fs::path image = fs::path(lines_file).replace_extension(".bin");
  if (!gb_load_cart(image.c_str())) return false;
  out->name = lines_file.stem().string();
  static const std::regex kRow(R"(^(\S+)\s+(\d+|-)\s+0x([0-9a-f]+))");
  struct Row {
    uint32_t address;
    bool block;
    bool end;
  };
  std::vector<Row> rows;
  std::map<std::string, std::set<int>> blocks;
  static const std::set<std::string> macros = macro_names(carts_src);
  std::string pending_name;  // objdump puts a long file name on a line of its own
  for (const std::string& s : read_lines(lines_file)) {
    std::smatch m;
    std::string line = s;
    if (!pending_name.empty() && !line.empty() && line[0] == ' ') line = pending_name + line;
    pending_name.clear();
    if (!std::regex_search(line, m, kRow)) {
      if (line.find(".s") != std::string::npos && line.find(' ') == std::string::npos) pending_name = line;
      continue;
    }
    const std::string file = fs::path(m[1].str()).filename().string();
    const uint32_t address = uint32_t(std::stoul(m[3], nullptr, 16));
    if (m[2] == "-") {
      rows.push_back({address, false, true});
      continue;
    }
    if (!blocks.count(file)) blocks[file] = block_lines(carts_src / file, macros);
    rows.push_back({address, blocks[file].count(std::stoi(m[2])) > 0, false});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.address < b.address; });
  for (size_t i = 0; i < rows.size(); i++) {
    if (rows[i].end) continue;
    uint32_t at = rows[i].address;
    const uint32_t next = i + 1 < rows.size() ? rows[i + 1].address : at + 2;
    for (;;) {
      DecodedInsn d;
      m68k_decode(at, &d);
      out->insns[at] = d.kind;
      at += d.length ? d.length : 2;
      if (!rows[i].block || at >= next) break;
      // An expansion ends where the fill of a following .org begins.
      const uint16_t w = uint16_t(rom_byte(at) << 8 | rom_byte(at + 1));
      if (w == 0 || w == 0xFFFF) break;
    }
  }
  return !out->insns.empty();
}

std::string hex6(uint32_t v) {
  char b[8];
  snprintf(b, sizeof b, "%06X", v);
  return b;
}

// Divide sites whose trap address the routine's description states apart
// from the listing's layout: the translation passes the stated address.
int64_t stated_divide_site(uint32_t line_address) {
  static const std::map<uint32_t, uint32_t> kStated = {
      {0x025564, 0x0255A4},  // func_0254B8, player 1's DIVU.W: "DIVU.W at $0255A4"
      {0x0255F2, 0x0255F4},  // func_0254B8, player 2's DIVU.W: "at $0255F4"
  };
  const auto it = kStated.find(line_address);
  return it == kStated.end() ? -1 : int64_t(it->second);
}

struct Checked {
  std::vector<std::string> faults;
  std::map<uint32_t, std::string> listed;  // routine entry -> its listing
};

Checked check(const std::vector<Routine>& routines, const std::vector<Listing>& listings) {
  Checked out;
  for (const Routine& r : routines) {
    if (r.lines.empty()) continue;
    const Listing* best = nullptr;
    size_t best_hits = 0;
    for (const Listing& l : listings) {
      if (!l.insns.count(r.entry)) continue;
      size_t hits = 0;
      for (const AddressLine& a : r.lines) hits += l.insns.count(a.address);
      if (hits > best_hits) {
        best = &l;
        best_hits = hits;
      }
    }
    if (!best || 2 * best_hits < r.lines.size()) continue;
    out.listed[r.entry] = best->name;
    for (const AddressLine& a : r.lines) {
      const auto it = best->insns.find(a.address);
      if (it == best->insns.end())
        out.faults.push_back(a.where + ": func_" + hex6(r.entry) + ": $" + hex6(a.address) +
                             " is no instruction address of listing " + best->name);
      if (a.divide_site < 0) continue;
      if (stated_divide_site(a.address) == a.divide_site) continue;
      if (uint32_t(a.divide_site) != a.address)
        out.faults.push_back(a.where + ": func_" + hex6(r.entry) + ": divide site $" + hex6(uint32_t(a.divide_site)) +
                             " on the line of $" + hex6(a.address));
      else if (it != best->insns.end() && it->second != OP_DIVU && it->second != OP_DIVS)
        out.faults.push_back(a.where + ": func_" + hex6(r.entry) + ": divide site $" + hex6(a.address) +
                             " is a " + m68k_kind_name(it->second) + " in listing " + best->name);
    }
  }
  return out;
}

// The reference listings: the cartridges named guest_*, and boot_steps (the
// boot routines' listings, older than the name). The other cartridges hold
// test programs of their own, whose code may stand at a routine's address.
std::vector<Listing> all_listings() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(QD2_CART_DIR)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".lines" && (stem.rfind("guest_", 0) == 0 || stem == "boot_steps"))
      files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Listing> out;
  for (const fs::path& f : files) {
    Listing l;
    if (load_listing(f, fs::path(QD2_SOURCE_DIR) / "tests" / "carts", &l)) out.push_back(std::move(l));
  }
  return out;
}

TEST(GuestListings, AddressCommentsAreTheListingsInstructionAddresses) {
  gb_reset();
  const std::vector<Listing> listings = all_listings();
  ASSERT_FALSE(listings.empty()) << "no line tables in " << QD2_CART_DIR;
  const std::vector<Routine> routines = scan_routines(fs::path(QD2_SOURCE_DIR) / "guest");
  ASSERT_FALSE(routines.empty());
  const Checked c = check(routines, listings);
  std::string report;
  for (const std::string& f : c.faults) report += f + "\n";
  EXPECT_EQ(report, "");
  // The check is not empty: routines of several listings are among those
  // checked.
  for (const auto& [entry, listing] : std::map<uint32_t, std::string>{
           {0x008AE6, "boot_steps"}, {0x002E4E, "guest_track"}, {0x0036E2, "guest_track"}, {0x0254B8, "guest_sound"},
           {0x020A62, "guest_fe_results"}, {0x020D36, "guest_fe_results"}}) {
    const auto it = c.listed.find(entry);
    ASSERT_NE(it, c.listed.end()) << "func_" << hex6(entry) << " was not checked";
    EXPECT_EQ(it->second, listing) << hex6(entry);
  }
  printf("%zu routines checked against %zu listings\n", c.listed.size(), listings.size());
}

// The rules themselves, on a small made-up listing.
TEST(GuestListings, CheckRules) {
  Listing l{"demo", {{0x1000, OP_MOVE}, {0x1004, OP_MULU}, {0x1008, OP_DIVU}, {0x100C, OP_RTS}}};
  struct Case {
    const char* name;
    Routine routine;
    size_t faults;
  };
  const Case cases[] = {
      {"all addresses listed", {0x1000, "r", {{0x1000, "a:1", -1}, {0x1008, "a:2", 0x1008}, {0x100C, "a:3", -1}}}, 0},
      {"an address between instructions", {0x1000, "r", {{0x1000, "a:1", -1}, {0x1006, "a:2", -1}, {0x100C, "a:3", -1}}}, 1},
      {"a divide site of another line", {0x1000, "r", {{0x1000, "a:1", -1}, {0x1008, "a:2", 0x1004}}}, 1},
      {"a divide site that is a MULU", {0x1000, "r", {{0x1000, "a:1", -1}, {0x1004, "a:2", 0x1004}}}, 1},
      {"mostly elsewhere: not this listing", {0x1000, "r", {{0x1000, "a:1", -1}, {0x2000, "a:2", -1}, {0x2004, "a:3", -1}}}, 0},
      {"entry not listed", {0x3000, "r", {{0x3000, "a:1", -1}}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(check({c.routine}, {l}).faults.size(), c.faults) << c.name;
}

}  // namespace
