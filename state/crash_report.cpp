// Crash reports and their symbol table.
#include "state/crash_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/host_file.h"
#include "runtime/m68k_access.h"

namespace {

struct Symbol {
  uint32_t address;
  std::string name;
};
std::vector<Symbol> s_symbols;

constexpr const char* kRule = "=========================================================================";
static_assert(std::char_traits<char>::length(kRule) == 73);
constexpr int kStackScanBytes = 256;
constexpr int kStackMaxLines = 12;
constexpr uint32_t kMaxSymbolDistance = 512;

void sort_symbols() {
  std::stable_sort(s_symbols.begin(), s_symbols.end(),
                   [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
}

void runtime_crash_hook(const char* text, uint32_t address, int kind, uint64_t frame) {
  if (kind == 0 || kind == 1)
    crash_report_dump_persistent(text, address, kind, frame);
  else
    crash_report_dump_persistent(text, 0, 0, frame);
}

uint32_t ram_long(uint32_t off) {
  return uint32_t(g_ram[off]) << 24 | uint32_t(g_ram[off + 1]) << 16 | uint32_t(g_ram[off + 2]) << 8 | g_ram[off + 3];
}

}  // namespace

void crash_report_set_symbols(const CrashSymbol* symbols, size_t count) {
  s_symbols.clear();
  for (size_t i = 0; i < count; ++i) s_symbols.push_back({symbols[i].address, symbols[i].name ? symbols[i].name : ""});
  sort_symbols();
}

int crash_report_symbol_count() { return int(s_symbols.size()); }

int crash_report_load_symbols(const char* path) {
  // A regular file within its bound only: a FIFO of that name or a huge
  // file must not hold up start-up (the reader tells a file over its bound).
  FILE* f = path ? duravur_open_bounded_file(path, kReadMaxSymbols, nullptr, 0) : nullptr;
  if (!f) return -1;
  // The file opened: it replaces whatever table there was.
  s_symbols.clear();
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0' || *p == '\n' || *p == '\r' || *p == '#') continue;
    if (std::strncmp(p, "addr,", 5) == 0 || std::strncmp(p, "address,", 8) == 0) continue;
    const char* comma = std::strchr(p, ',');
    if (!comma) continue;
    const std::string addr_text(p, comma);
    const unsigned long a = std::strtoul(addr_text.c_str(), nullptr, 16);
    if (a == 0 && addr_text[0] != '0') continue;
    const char* n0 = comma + 1;
    const char* n1 = n0;
    while (*n1 && *n1 != ',') ++n1;
    while (n1 > n0 && std::strchr(" \t\r\n", n1[-1])) --n1;
    if (n1 == n0) continue;
    try {
      s_symbols.push_back({uint32_t(a), std::string(n0, n1)});
    } catch (const std::bad_alloc&) {
      break;  // keeps what was read
    }
  }
  std::fclose(f);
  sort_symbols();
  if (!s_symbols.empty())
    std::fprintf(stderr, "[crash_report] loaded %d symbols from %s\n", int(s_symbols.size()),
                 duravur_shown_text(path).c_str());
  return int(s_symbols.size());
}

int crash_report_load_symbols_for(const char* rom_path) {
  static constexpr const char* kName = "annotations_from_disasm.csv";
  std::string dir(rom_path ? rom_path : "");
  const size_t cut = dir.find_last_of("/\\");
  dir = cut == std::string::npos ? "" : dir.substr(0, cut + 1);
  int n = crash_report_load_symbols((dir + kName).c_str());
  if (n < 0) n = crash_report_load_symbols(kName);
  return n < 0 ? 0 : n;
}

// Copies shown text into out (size bytes), cut if it must be at a whole
// character and never inside a "\xNN" escape.
static void copy_whole(char* out, size_t size, const std::string& text) {
  const std::string cut = duravur_shown_prefix(text, size - 1);
  std::memcpy(out, cut.data(), cut.size());
  out[cut.size()] = 0;
}

void format_addr(char* text, uint32_t address) {
  const size_t kText = 128;
  char head[16];
  std::snprintf(head, sizeof head, "$%06X", address);
  if (!s_symbols.empty()) {
    auto it = std::upper_bound(s_symbols.begin(), s_symbols.end(), address,
                               [](uint32_t a, const Symbol& s) { return a < s.address; });
    if (it != s_symbols.begin()) {
      // The list is a file from anywhere, and the report goes to the
      // terminal and the log alike: its names are shown escaped.
      const Symbol& s = *(it - 1);
      if (s.address == address) {
        copy_whole(text, kText, std::string(head) + " " + duravur_shown_text(s.name));
        return;
      }
      if (address - s.address <= kMaxSymbolDistance) {
        copy_whole(text, kText,
                   std::string(head) + " " + duravur_shown_text(s.name) + "+" + std::to_string(address - s.address));
        return;
      }
    }
  }
  copy_whole(text, kText, head);
}

void crash_report_dump(FILE* out, const char* reason, uint32_t address, int is_write, uint64_t frame) {
  if (!out) return;
  const M68kCpu& c = g_cpu;
  std::fprintf(out, "\n%s\n  CRASH REPORT  frame=%llu  reason: %s\n%s\n", kRule, (unsigned long long)frame,
               reason ? reason : "", kRule);
  std::fprintf(out, "  Last access: %s $%06X\n", is_write ? "WRITE" : "READ", address & 0xFFFFFF);
  std::fprintf(out, "\n  Registers:\n");
  std::fprintf(out, "    D0=$%08X D1=$%08X D2=$%08X D3=$%08X\n", c.D[0], c.D[1], c.D[2], c.D[3]);
  std::fprintf(out, "    D4=$%08X D5=$%08X D6=$%08X D7=$%08X\n", c.D[4], c.D[5], c.D[6], c.D[7]);
  std::fprintf(out, "    A0=$%08X A1=$%08X A2=$%08X A3=$%08X\n", c.A[0], c.A[1], c.A[2], c.A[3]);
  std::fprintf(out, "    A4=$%08X A5=$%08X A6=$%08X A7=$%08X (SP)\n", c.A[4], c.A[5], c.A[6], c.A[7]);
  std::fprintf(out, "    SR=$%04X\n", c.SR);
  const uint32_t sp = c.A[7] & 0xFFFFFF;
  std::fprintf(out, "\n  Stack walk (A7=$%06X, scanning for return addresses):\n", sp);
  int found = 0;
  for (int i = 0; i < kStackScanBytes && found < kStackMaxLines; i += 2) {
    const uint32_t off = (sp & 0xFFFF) + uint32_t(i);
    if (off + 4 > kRamSize) break;  // every read stays inside work RAM
    const uint32_t v = ram_long(off);
    if (v == 0 || v == 0xFFFFFFFFu || (v & 1)) continue;
    const uint32_t a = v & 0xFFFFFF;
    if (a < 0x000200 || a > 0x3FFFFF) continue;
    char text[128];
    format_addr(text, a);
    std::fprintf(out, "    [SP+$%03X] %s\n", unsigned(i), text);
    ++found;
  }
  if (found == 0) std::fprintf(out, "    (no plausible return addresses found in top 256 bytes)\n");
  std::fprintf(out, "\n  Recent execution trail: (empty \xE2\x80\x94 rdb_on_block hooks not firing;\n");
  std::fprintf(out, "                            regen with --reverse-debug to populate)\n");
  const int n = crash_report_symbol_count();
  std::fprintf(out, "\n  Symbol table: %d entries loaded%s\n%s\n", n,
               n == 0 ? "  (call crash_report_load_symbols at startup)" : "", kRule);
}

// Opens the crash log for appending when it is a regular file (or is made
// as one). A FIFO, a device or a folder at that name is left alone: opening
// never waits for a reader, and nothing is written into it.
// The log lies in the working folder, which may be an unpacked archive: a
// link there is never followed (another file would take the report), and
// anything but a regular file is left alone.
static FILE* open_crash_log(const char* path) {
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "a");
  if (!f) close(fd);
  return f;
}

void crash_report_dump_persistent(const char* reason, uint32_t address, int is_write, uint64_t frame) {
  crash_report_dump(stderr, reason, address, is_write, frame);
  std::fflush(stderr);
  FILE* log = open_crash_log("last_error.log");
  if (!log) return;
  char when[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm_local;
  if (localtime_r(&now, &tm_local) && std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm_local) > 0)
    std::fprintf(log, "\n\n========== crash @ %s ==========\n", when);
  else
    std::fprintf(log, "\n\n========== crash @ %s ==========\n", "(no time)");
  crash_report_dump(log, reason, address, is_write, frame);
  std::fclose(log);
}

void crash_report_install() { g_m68k_access_hooks.crash_report = runtime_crash_hook; }

void chip_trace_dump() { std::fprintf(stderr, "[CHIP] trace not compiled in (build with GEN_DEV_TRACE=ON)\n"); }
