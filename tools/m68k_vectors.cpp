// m68k-vectors FILE|DIR...: runs single-instruction 68000 test vectors (gzip
// text, one case per line: name TAB initial TAB final TAB cycles; a directory
// stands for every *.txt.gz in it, in name order) through the
// interpreter's decode, exec_one and fetch path on a flat 16 MiB memory and
// compares registers, the next PC, the SR bits and every listed memory byte.
// Cycles are not compared. A case is skipped only where the interpreter
// deliberately differs from the processor; each reason is counted.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"

namespace {

// Checks single interpreter instructions against recorded processor results. main gathers the
// vector files and reads them line by line, and parse_line turns a line into a Case with the state
// before and after. Runner loads the first state into g_cpu and a flat memory, executes one
// instruction, sorts the outcome into pass, skip or fail, and wipes the bytes used so that the
// next case starts from zeroed memory. Its memory is installed globally and g_cpu is shared, so
// only one Runner should exist at a time. The totals decide the exit code.
struct MemByte {
  uint32_t address;
  uint8_t value;
};

// One side of a case: d0-d7 a0-a6 usp ssp sr pc pf0 pf1 ; addr:byte ...
struct VecState {
  uint32_t d[8];
  // A7 is not listed: it is usp or ssp, chosen by the S bit of sr.
  uint32_t a[7];
  // pc is four bytes past the instruction, because the two prefetched words pf0 (the opcode) and
  // pf1 have already been fetched.
  uint32_t usp, ssp, sr, pc, pf0, pf1;
  std::vector<MemByte> mem;
};

// The values index kSkipNames and Totals::skip, so the order here and there must agree. SKIP_COUNT
// is also what Runner::run returns for a failure.
enum SkipReason {
  SKIP_ADDRESS_ERROR,
  SKIP_ILLEGAL,
  SKIP_DIVIDE_BY_ZERO,
  SKIP_CHK,
  SKIP_TRAPV,
  SKIP_PRIVILEGE,
  SKIP_LINE_A,
  SKIP_LINE_F,
  SKIP_TRAP,
  SKIP_OTHER_EXCEPTION,
  SKIP_UNSUPPORTED,
  SKIP_STACK_SWITCH,
  SKIP_UNDEFINED_FLAGS,
  SKIP_COUNT,
};
// Matched to SkipReason by position; an entry left out would shift the later texts and leave a
// null pointer at the end.
constexpr const char* kSkipNames[SKIP_COUNT] = {
    "reference takes an exception: address error on an odd word or long access",
    "reference takes an exception: ILLEGAL",
    "reference takes an exception: divide by zero",
    "reference takes an exception: CHK",
    "reference takes an exception: TRAPV",
    "reference takes an exception: privilege violation",
    "reference takes an exception: line A",
    "reference takes an exception: line F",
    "reference takes an exception: TRAP",
    "reference takes an exception: other vector",
    "kind reported as unsupported by the interpreter",
    "instruction switches between the user and supervisor stacks",
    "flags the processor leaves undefined differ from the interpreter's fixed values",
};

struct Totals {
  uint64_t passed = 0, failed = 0, skipped = 0;
  uint64_t skip[SKIP_COUNT] = {};
};

// Moves p past the number, so repeated calls walk along the text.
bool parse_hex(const char*& p, uint32_t* out) {
  while (*p == ' ') p++;
  char* end = nullptr;
  const unsigned long v = std::strtoul(p, &end, 16);
  if (end == p) return false;
  *out = uint32_t(v);
  p = end;
  return true;
}

bool parse_state(const char* p, const char* stop, VecState* s) {
  // The order is that of the text, 21 numbers in all; changing it would load values into the wrong
  // registers.
  uint32_t* regs[] = {&s->d[0], &s->d[1], &s->d[2], &s->d[3], &s->d[4], &s->d[5], &s->d[6], &s->d[7],
                      &s->a[0], &s->a[1], &s->a[2], &s->a[3], &s->a[4], &s->a[5], &s->a[6],
                      &s->usp,  &s->ssp,  &s->sr,   &s->pc,   &s->pf0,  &s->pf1};
  for (uint32_t* r : regs)
    if (!parse_hex(p, r)) return false;
  while (*p == ' ') p++;
  if (*p != ';') return false;
  p++;
  // The caller reuses one Case for every line, so the previous list has to go.
  s->mem.clear();
  while (p < stop) {
    while (p < stop && *p == ' ') p++;
    if (p >= stop) break;
    uint32_t addr, val;
    if (!parse_hex(p, &addr) || *p != ':') return false;
    p++;
    if (!parse_hex(p, &val)) return false;
    // Cut to 24 bits so the address can index the 16 MiB array directly: FF001000 becomes 001000.
    s->mem.push_back({addr & 0xFFFFFF, uint8_t(val)});
  }
  return true;
}

struct Case {
  std::string name;
  VecState in, out;
};

bool parse_line(char* line, Case* c) {
  char* t1 = std::strchr(line, '\t');
  if (!t1) return false;
  char* t2 = std::strchr(t1 + 1, '\t');
  if (!t2) return false;
  char* t3 = std::strchr(t2 + 1, '\t');
  // The third tab is optional; without it the final state runs to the end of the line. What
  // follows it, the cycle count, is not read.
  if (!t3) t3 = t2 + std::strlen(t2);
  c->name.assign(line, t1);
  return parse_state(t1 + 1, t2, &c->in) && parse_state(t2 + 1, t3, &c->out);
}

// Did the reference enter exception processing? Its final PC is then the
// handler address read from a listed vector (plus the 4-byte prefetch) in
// supervisor mode. Returns the vector number, or 0.
uint32_t reference_exception_vector(const Case& c) {
  // The 68000 enters every exception in supervisor mode, so a final state in user mode rules one
  // out.
  if (!(c.out.sr & SR_S)) return 0;
  // Vectors 0 and 1 are the reset stack pointer and PC, so the search starts at 2.
  for (uint32_t v = 2; v < 48; v++) {
    uint32_t bytes[4];
    int found = 0;
    for (const MemByte& m : c.in.mem)
      if (m.address >= v * 4 && m.address < v * 4 + 4) {
        bytes[m.address - v * 4] = m.value;
        // One bit per vector byte seen; 15 means all four are listed, and a partly listed vector
        // is passed over.
        found |= 1 << (m.address - v * 4);
      }
    if (found != 15) continue;
    const uint32_t handler = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    // Vector 5 lies at 14 to 17 hex; bytes 00 00 14 00 there give handler 1400, which matches a
    // final PC of 1404. If two vectors share a handler, the lower number is returned.
    if (c.out.pc == handler + 4) return v;
  }
  return 0;
}

// Bus errors (2) are counted together with address errors (3). Vectors 32 to 47 are TRAP #0 to
// #15.
int exception_reason(uint32_t vector) {
  switch (vector) {
    case 2:
    case 3: return SKIP_ADDRESS_ERROR;
    case 4: return SKIP_ILLEGAL;
    case 5: return SKIP_DIVIDE_BY_ZERO;
    case 6: return SKIP_CHK;
    case 7: return SKIP_TRAPV;
    case 8: return SKIP_PRIVILEGE;
    case 10: return SKIP_LINE_A;
    case 11: return SKIP_LINE_F;
    default: return vector >= 32 && vector < 48 ? SKIP_TRAP : SKIP_OTHER_EXCEPTION;
  }
}

// SR bits the processor leaves undefined after this instruction.
uint16_t undefined_flags(const DecodedInsn& insn) {
  switch (insn.kind) {
    case OP_ABCD:
    case OP_SBCD:
    case OP_NBCD: return SR_N | SR_V;
    case OP_DIVU:
    // Reads V from g_cpu as the instruction left it, so this must be called after exec_one and
    // before the next load.
    case OP_DIVS: return (g_cpu.SR & SR_V) ? (SR_N | SR_Z) : 0;  // after an overflow
    default: return 0;
  }
}

class Runner {
 public:
  // The trailing () zeroes the array; clean relies on memory being all zero between cases.
  Runner() : mem_(new uint8_t[M68kFlatMemory::kSize]()) {
    flat_.mem = mem_.get();
    m68k_install_flat(&flat_);
    m68k_busview_install();
  }
  // Takes the pointer to flat_ back out before the members it refers to are destroyed.
  ~Runner() { m68k_install_flat(nullptr); }

  // Returns -1 pass, SKIP_* skip, SKIP_COUNT fail (with *why).
  int run(const Case& c, std::string* why) {
    load(c);
    DecodedInsn insn;
    m68k_decode(g_cpu.PC, &insn);
    s_illegal_ea = 0;
    uint32_t next = 0;
    const int rc = exec_one(&insn, &next);
    int result;
    // The order matters: a case where the processor took an exception is skipped whatever exec_one
    // returned, and only cases that pass all three tests are compared.
    if (const uint32_t v = reference_exception_vector(c)) result = exception_reason(v);
    else if (rc != 0) result = SKIP_UNSUPPORTED;
    else if ((c.in.sr ^ c.out.sr) & SR_S) result = SKIP_STACK_SWITCH;
    else result = compare(c, insn, next, why);
    // Must follow compare, which still reads the memory and the write log.
    clean(c);
    return result;
  }

 private:
  void load(const Case& c) {
    const VecState& s = c.in;
    // Undoes the prefetch: a listed pc of 1004 means the instruction is at 1000. The masks let it
    // wrap at the top of memory.
    const uint32_t pc = (s.pc - 4) & 0xFFFFFF;
    // The decoder fetches from memory, so both prefetched words are put there, high byte first.
    mem_[pc] = uint8_t(s.pf0 >> 8);
    mem_[(pc + 1) & 0xFFFFFF] = uint8_t(s.pf0);
    mem_[(pc + 2) & 0xFFFFFF] = uint8_t(s.pf1 >> 8);
    mem_[(pc + 3) & 0xFFFFFF] = uint8_t(s.pf1);
    // Stored after the prefetch words, so a listed byte wins where the two overlap.
    for (const MemByte& m : s.mem) mem_[m.address] = m.value;
    for (int i = 0; i < 8; i++) g_cpu.D[i] = s.d[i];
    for (int i = 0; i < 7; i++) g_cpu.A[i] = s.a[i];
    // In user mode ssp is not loaded anywhere, which is why compare handles it separately.
    g_cpu.A[7] = (s.sr & SR_S) ? s.ssp : s.usp;
    g_cpu.USP = s.usp;
    g_cpu.SR = uint16_t(s.sr);
    g_cpu.PC = pc;
    flat_.odd_accesses = 0;
    flat_.write_count = 0;
    // Keeps the count from adding up over a long run of cases.
    s_watchdog_counter = 0;
  }

  void clean(const Case& c) {
    // The count goes on past the log's capacity, so some written addresses are then unknown and
    // the whole memory has to be cleared.
    if (flat_.write_count > M68kFlatMemory::kWriteLogSize) {
      std::memset(mem_.get(), 0, M68kFlatMemory::kSize);
      return;
    }
    // Undoing just the logged writes, the listed bytes and the four prefetch bytes spares a 16 MiB
    // clear per case.
    for (uint32_t i = 0; i < flat_.write_count; i++) mem_[flat_.written[i]] = 0;
    for (const MemByte& m : c.in.mem) mem_[m.address] = 0;
    const uint32_t pc = (c.in.pc - 4) & 0xFFFFFF;
    for (uint32_t i = 0; i < 4; i++) mem_[(pc + i) & 0xFFFFFF] = 0;
  }

  int compare(const Case& c, const DecodedInsn& insn, uint32_t next, std::string* why) {
    const VecState& o = c.out;
    char buf[160];
    // Each difference is appended to *why; an empty string at the end means that everything
    // matched.
    auto diff = [&](const char* what, uint32_t got, uint32_t want) {
      std::snprintf(buf, sizeof buf, " %s=%08X(want %08X)", what, got, want);
      *why += buf;
    };
    static constexpr const char* kD[8] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"};
    static constexpr const char* kA[7] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6"};
    for (int i = 0; i < 8; i++)
      if (g_cpu.D[i] != o.d[i]) diff(kD[i], g_cpu.D[i], o.d[i]);
    for (int i = 0; i < 7; i++)
      if (g_cpu.A[i] != o.a[i]) diff(kA[i], g_cpu.A[i], o.a[i]);
    const bool super = (o.sr & SR_S) != 0;
    const uint32_t want_a7 = super ? o.ssp : o.usp;
    if (g_cpu.A[7] != want_a7) diff("A7", g_cpu.A[7], want_a7);
    // In user mode A7 is the user stack pointer and was compared above.
    if (super && g_cpu.USP != o.usp) diff("USP", g_cpu.USP, o.usp);
    // Cases that change the S bit never get here, so a user-mode case ran in user mode throughout,
    // and the vector's own two ssp values are compared.
    if (!super && o.ssp != c.in.ssp) diff("SSP", c.in.ssp, o.ssp);
    const uint32_t want_pc = (o.pc - 4) & 0xFFFFFF;
    if ((next & 0xFFFFFF) != want_pc) diff("PC", next & 0xFFFFFF, want_pc);
    if (s_illegal_ea) *why += " illegal-ea";
    for (const MemByte& m : o.mem)
      if (mem_[m.address] != m.value) {
        std::snprintf(buf, sizeof buf, " [%06X]=%02X(want %02X)", m.address, mem_[m.address], m.value);
        *why += buf;
      }
    const uint32_t logged = flat_.write_count < M68kFlatMemory::kWriteLogSize ? flat_.write_count
                                                                              : M68kFlatMemory::kWriteLogSize;
    for (uint32_t i = 0; i < logged; i++) {
      bool listed = false;
      for (const MemByte& m : o.mem) listed = listed || m.address == flat_.written[i];
      // A write to a byte the final state does not list is a failure, whatever value was written.
      if (!listed) {
        std::snprintf(buf, sizeof buf, " unlisted-write[%06X]", flat_.written[i]);
        *why += buf;
      }
    }
    const uint16_t undef = undefined_flags(insn);
    const uint16_t sr_diff = uint16_t((g_cpu.SR ^ o.sr) & 0xFFFF);
    // Only defined bits can fail. After a DIVU overflow a wrong N is let through here, while a
    // wrong C is reported.
    if (sr_diff & ~undef) diff("SR", g_cpu.SR, o.sr);
    if (!why->empty()) return SKIP_COUNT;
    // Reached when all else matched, so a real mismatch is never hidden as a skip.
    if (sr_diff) return SKIP_UNDEFINED_FLAGS;
    return -1;
  }

  std::unique_ptr<uint8_t[]> mem_;
  M68kFlatMemory flat_{};
};

const char* base_name(const char* path) {
  const char* s = std::strrchr(path, '/');
  return s ? s + 1 : path;
}

// Reads one whole line (any length) from a gzip stream.
bool read_line(gzFile f, std::string* line) {
  line->clear();
  char buf[8192];
  // gzgets returns at most 8191 characters, so a longer line arrives in pieces that are joined
  // until the newline.
  while (gzgets(f, buf, sizeof buf)) {
    line->append(buf);
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      return true;
    }
  }
  // A last line without a newline still counts. A blank line returns true with empty text, which
  // tells it from the end of the data.
  return !line->empty();
}

// The vector files of a directory argument, in name order; false (after the
// message naming it) when it cannot be read or holds none.
bool list_vector_dir(const std::string& dir, std::vector<std::string>* out) {
  std::error_code ec;
  std::vector<std::string> found;
  // With ec passed, a directory that cannot be opened gives an empty loop instead of an exception,
  // and ec is tested afterwards.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    // "> 7" leaves out a file named just ".txt.gz".
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".txt.gz") == 0) found.push_back(e.path().string());
  }
  if (ec) {
    std::fprintf(stderr, "m68k-vectors: cannot read the directory %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  if (found.empty()) {
    std::fprintf(stderr, "m68k-vectors: no *.txt.gz vector files in %s\n", dir.c_str());
    return false;
  }
  // Directory iteration has no set order; sorting makes the report repeatable.
  std::sort(found.begin(), found.end());
  out->insert(out->end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  std::vector<std::string> files;
  int file_errors = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-v") == 0) verbose = true;
    else if (std::filesystem::is_directory(argv[i])) file_errors += !list_vector_dir(argv[i], &files);
    else files.push_back(argv[i]);
  }
  // A directory that failed has already printed its message, so the usage line is kept for a run
  // with no inputs at all.
  if (files.empty() && !file_errors) {
    std::fprintf(stderr, "usage: m68k-vectors [-v] FILE|DIR...\n");
    return 2;
  }
  Runner runner;
  Totals all;
  for (const std::string& file : files) {
    const char* path = file.c_str();
    // gzopen can fail for lack of memory without setting errno, so a zero left here tells that
    // case apart.
    errno = 0;
    gzFile f = gzopen(path, "rb");
    if (!f) {
      std::fprintf(stderr, "m68k-vectors: cannot open %s: %s\n", path, errno ? std::strerror(errno) : "out of memory");
      file_errors++;
      continue;
    }
    Totals t;
    std::string line;
    Case c;
    int shown = 0;
    unsigned line_no = 0;
    while (read_line(f, &line)) {
      line_no++;
      if (line.empty()) continue;
      // A malformed line ends this file only; the cases before it still count and the next file is
      // run.
      if (!parse_line(line.data(), &c)) {
        std::fprintf(stderr, "m68k-vectors: %s line %u: malformed case\n", path, line_no);
        file_errors++;
        break;
      }
      std::string why;
      const int r = runner.run(c, &why);
      if (r < 0) {
        t.passed++;
      } else if (r < SKIP_COUNT) {
        t.skipped++;
        t.skip[r]++;
      } else {
        t.failed++;
        // Without -v at most three failures are printed per file, though all are counted.
        if (verbose || shown < 3) {
          std::printf("  FAIL %s:%s\n", c.name.c_str(), why.c_str());
          shown++;
        }
      }
    }
    gzclose(f);
    std::printf("%s: %llu passed, %llu failed, %llu skipped\n", base_name(path),
                static_cast<unsigned long long>(t.passed), static_cast<unsigned long long>(t.failed),
                static_cast<unsigned long long>(t.skipped));
    all.passed += t.passed;
    all.failed += t.failed;
    all.skipped += t.skipped;
    for (int i = 0; i < SKIP_COUNT; i++) all.skip[i] += t.skip[i];
  }
  for (int i = 0; i < SKIP_COUNT; i++)
    if (all.skip[i]) std::printf("skipped %llu: %s\n", static_cast<unsigned long long>(all.skip[i]), kSkipNames[i]);
  std::printf("%llu passed, %llu failed, %llu skipped\n", static_cast<unsigned long long>(all.passed),
              static_cast<unsigned long long>(all.failed), static_cast<unsigned long long>(all.skipped));
  // Unreadable or malformed input outranks failed cases. A run in which nothing passed returns 1,
  // so skipping every case does not look like success.
  if (file_errors) return 2;
  return all.failed == 0 && all.passed > 0 ? 0 : 1;
}
