// z80-vectors FILE...: runs single-instruction Z80 test vectors (gzip'd JSON
// lines) on the interpreter with a flat 64 KiB memory and compares every
// register (WZ, R, IFF1/IFF2, IM and the X/Y flag bits included), the listed
// memory bytes, the values written to ports and the T-state count. The
// fields "ei", "p" and "q" are not compared; port addresses are not compared
// (the port callbacks form the high address byte themselves).
//
// A case that differs from the vector only in a behaviour the interpreter
// deliberately does not model is counted as skipped with its reason; it is
// never counted as passed. Exit status 0 only when nothing failed.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/z80.h"

namespace {

using json = nlohmann::json;

// ---------------------------------------------------------------------------
// Flat memory and scripted ports.

struct PortEvent {
  uint16_t address;
  uint8_t value;
  bool is_read;
};

// One shared instance backs all the callbacks, so run_case must reset it before each step;
// otherwise memory, write marks or port progress from the previous case would leak in.
struct Harness {
  uint8_t mem[65536];
  // Marks every address the interpreter stores to, even when the stored value equals the old one,
  // so a stray write is caught without comparing memory contents.
  bool written[65536];
  // Reads and writes together in vector order. h_in steps over the writes, so how reads and writes
  // interleave is not checked.
  std::vector<PortEvent> ports;
  size_t next_read = 0;
  std::vector<uint8_t> outs;
  bool bad_port_read = false;
};

Harness s_h;

uint8_t h_read(void*, uint16_t a) { return s_h.mem[a]; }
void h_write(void*, uint16_t a, uint8_t v) {
  s_h.mem[a] = v;
  s_h.written[a] = true;
}
// Hands out the scripted read values in order, whatever port is asked for.
uint8_t h_in(Z80Cpu*, uint8_t) {
  while (s_h.next_read < s_h.ports.size() && !s_h.ports[s_h.next_read].is_read) s_h.next_read++;
  // With no scripted read left, the step still needs a value to finish; the flag makes run_case
  // fail the case even if the registers happen to match.
  if (s_h.next_read >= s_h.ports.size()) {
    s_h.bad_port_read = true;
    return 0xFF;
  }
  return s_h.ports[s_h.next_read++].value;
}
void h_out(Z80Cpu*, uint8_t, uint8_t v) { s_h.outs.push_back(v); }

// ---------------------------------------------------------------------------
// Deliberately unmodelled behaviours: which parts of a case they excuse.

struct Excuse {
  uint8_t f_mask = 0;  // F bits the vector may compute differently
  bool im = false;     // interrupt mode
  bool iff1 = false;   // IFF1
  const char* reason = nullptr;
};

// The complement is computed as an int, so the cast brings it back to eight bits.
constexpr uint8_t kAllButZ = uint8_t(~Z80_F_Z);

// Works from the opcode and the vector alone, never from the interpreter's result. An excuse
// therefore only permits a difference; run_case decides whether one was needed.
Excuse excuse_for(const std::vector<uint8_t>& op, const json& ini, const json& fin) {
  Excuse e;
  if (op.empty()) return e;
  // Stops at the last byte at the latest, so op[k] stays valid. For DD 37, k ends at 1 and o0 is
  // 0x37.
  size_t k = 0;
  while (k + 1 < op.size() && (op[k] == 0xDD || op[k] == 0xFD)) k++;  // prefixes with no effect
  uint8_t o0 = op[k];
  if ((o0 == 0x37 || o0 == 0x3F) && k + 1 == op.size()) {
    // When q equals f no excuse is given, and X/Y must match like the other flags.
    if (ini["q"].get<int>() != ini["f"].get<int>()) {
      e.f_mask = Z80_F_X | Z80_F_Y;
      e.reason = "SCF/CCF after a flag-preserving instruction: X/Y from the Q latch (not modelled)";
    }
    return e;
  }
  if (o0 != 0xED || op.size() < 2) return e;
  uint8_t o1 = op[1];
  // A repeating block instruction moves PC back onto itself. From PC 0x1000, ED B0 ends at 0x1000
  // while it has more to copy and at 0x1002 on its last step, which gets no excuse.
  bool repeats = fin["pc"].get<int>() == ini["pc"].get<int>();
  switch (o1) {
    case 0xB0: case 0xB8: case 0xB1: case 0xB9:
      if (repeats) {
        e.f_mask = Z80_F_X | Z80_F_Y;
        e.reason = "LDIR/LDDR/CPIR/CPDR repeating step: X/Y from PC (transferred/compared byte used)";
      }
      break;
    // Excused on every step, repeating or final. Z is still compared, and so are the registers,
    // memory, port values and cycles.
    case 0xA2: case 0xAA: case 0xA3: case 0xAB: case 0xB2: case 0xBA: case 0xB3: case 0xBB:
      e.f_mask = kAllButZ;
      e.reason = "INI/IND/OUTI/OUTD and repeats: only Z and N=1 modelled, other flags kept";
      break;
    case 0x4E: case 0x6E:
      e.im = true;
      e.reason = "ED 4E/6E: treated as unknown ED opcodes (no IM change)";
      break;
    case 0x4D:
      e.iff1 = true;
      e.reason = "RETI: returns without copying IFF2 to IFF1";
      break;
    default:
      break;
  }
  return e;
}

// ---------------------------------------------------------------------------
// One case.

enum class Outcome { Passed, Failed, Skipped };

void load_state(Z80Cpu* z, const json& s) {
  z->a = s["a"].get<uint8_t>();
  z80_set_f(z, s["f"].get<uint8_t>());
  z->b = s["b"].get<uint8_t>();
  z->c = s["c"].get<uint8_t>();
  z->d = s["d"].get<uint8_t>();
  z->e = s["e"].get<uint8_t>();
  z->h = s["h"].get<uint8_t>();
  z->l = s["l"].get<uint8_t>();
  z->i = s["i"].get<uint8_t>();
  z->r = s["r"].get<uint8_t>();
  uint16_t af = s["af_"].get<uint16_t>(), bc = s["bc_"].get<uint16_t>();
  uint16_t de = s["de_"].get<uint16_t>(), hl = s["hl_"].get<uint16_t>();
  // The pair is stored high byte first: af_ = 0x1234 gives alt_a = 0x12 and alt_f = 0x34.
  z->alt_a = uint8_t(af >> 8);
  z->alt_f = uint8_t(af);
  z->alt_b = uint8_t(bc >> 8);
  z->alt_c = uint8_t(bc);
  z->alt_d = uint8_t(de >> 8);
  z->alt_e = uint8_t(de);
  z->alt_h = uint8_t(hl >> 8);
  z->alt_l = uint8_t(hl);
  z->ix = s["ix"].get<uint16_t>();
  z->iy = s["iy"].get<uint16_t>();
  z->pc = s["pc"].get<uint16_t>();
  z->sp = s["sp"].get<uint16_t>();
  z->mem_ptr = s["wz"].get<uint16_t>();
  z->interrupt_mode = s["im"].get<uint8_t>();
  // Plain assignment, so any state bit other than the two IFF flags is cleared.
  z->state = uint8_t((s["iff1"].get<int>() ? Z80_STATE_IFF1 : 0) | (s["iff2"].get<int>() ? Z80_STATE_IFF2 : 0));
  z->iff_delay = 0;
  z->int_data = 0xFF;
}

// Values are held as int so that 8-bit registers, 16-bit pairs and the cycle count can share one
// comparison loop.
struct Field {
  const char* name;
  int got;
  int want;
  int mask;  // bits that must agree
  bool excused_mask_only;
};

// Sets up the initial state, executes one step and compares the result with the final state.
// Mismatch text is appended to why; skip_reason is written only for Skipped. Exceptions from JSON
// conversions or std::stoi are left to main, which counts the case as failed.
Outcome run_case(const json& tc, std::string* why, const char** skip_reason) {
  const json& ini = tc["initial"];
  const json& fin = tc["final"];

  // Addresses the vector does not list read as zero.
  std::memset(s_h.mem, 0, sizeof s_h.mem);
  std::memset(s_h.written, 0, sizeof s_h.written);
  for (const auto& p : ini["ram"]) s_h.mem[p[0].get<uint16_t>()] = p[1].get<uint8_t>();
  s_h.ports.clear();
  s_h.outs.clear();
  s_h.next_read = 0;
  s_h.bad_port_read = false;
  std::vector<uint8_t> want_outs;
  if (tc.contains("ports")) {
    for (const auto& p : tc["ports"]) {
      bool r = p[2].get<std::string>() == "r";
      s_h.ports.push_back({p[0].get<uint16_t>(), p[1].get<uint8_t>(), r});
      if (!r) want_outs.push_back(p[1].get<uint8_t>());
    }
  }

  // Opcode bytes from the case name ("DD CB __ 06 0012": hex bytes, "__" the displacement).
  std::vector<uint8_t> op;
  {
    std::string name = tc["name"].get<std::string>();
    size_t pos = 0;
    // Takes two-character tokens followed by a space. In "DD CB __ 06 0012" it collects DD, CB and
    // 06, skips "__", and stops at "0012" because its third character is not a space.
    while (pos + 2 < name.size() && name[pos + 2] == ' ') {
      std::string tok = name.substr(pos, 2);
      if (tok != "__") op.push_back(uint8_t(std::stoi(tok, nullptr, 16)));
      pos += 3;
    }
  }

  // load_state does not set cycles, so the count compared below starts from this initialisation.
  Z80Cpu z{};
  z.read_byte = h_read;
  z.write_byte = h_write;
  z.port_in = h_in;
  z.port_out = h_out;
  load_state(&z, ini);
  z80_step(&z);

  Excuse ex = excuse_for(op, ini, fin);
  const int got_f = z80_get_f(&z), want_f = fin["f"].get<int>();
  const int iff1 = (z.state & Z80_STATE_IFF1) ? 1 : 0, iff2 = (z.state & Z80_STATE_IFF2) ? 1 : 0;
  // An excused iff1 or im gets mask 0, so a difference there cannot fail the case but still keeps
  // it from passing. The mask -1 compares all bits of the cycle count.
  const Field fields[] = {
      {"a", z.a, fin["a"].get<int>(), 0xFF, false},
      {"f", got_f, want_f, uint8_t(~ex.f_mask), ex.f_mask != 0},
      {"b", z.b, fin["b"].get<int>(), 0xFF, false},
      {"c", z.c, fin["c"].get<int>(), 0xFF, false},
      {"d", z.d, fin["d"].get<int>(), 0xFF, false},
      {"e", z.e, fin["e"].get<int>(), 0xFF, false},
      {"h", z.h, fin["h"].get<int>(), 0xFF, false},
      {"l", z.l, fin["l"].get<int>(), 0xFF, false},
      {"i", z.i, fin["i"].get<int>(), 0xFF, false},
      {"r", z.r, fin["r"].get<int>(), 0xFF, false},
      {"af_", z.alt_a << 8 | z.alt_f, fin["af_"].get<int>(), 0xFFFF, false},
      {"bc_", z.alt_b << 8 | z.alt_c, fin["bc_"].get<int>(), 0xFFFF, false},
      {"de_", z.alt_d << 8 | z.alt_e, fin["de_"].get<int>(), 0xFFFF, false},
      {"hl_", z.alt_h << 8 | z.alt_l, fin["hl_"].get<int>(), 0xFFFF, false},
      {"ix", z.ix, fin["ix"].get<int>(), 0xFFFF, false},
      {"iy", z.iy, fin["iy"].get<int>(), 0xFFFF, false},
      {"pc", z.pc, fin["pc"].get<int>(), 0xFFFF, false},
      {"sp", z.sp, fin["sp"].get<int>(), 0xFFFF, false},
      {"wz", z.mem_ptr, fin["wz"].get<int>(), 0xFFFF, false},
      {"iff1", iff1, fin["iff1"].get<int>(), ex.iff1 ? 0 : 1, ex.iff1},
      {"iff2", iff2, fin["iff2"].get<int>(), 1, false},
      {"im", z.interrupt_mode, fin["im"].get<int>(), ex.im ? 0 : 0xFF, ex.im},
      {"cycles", int(z.cycles), tc["cycles"].get<int>(), -1, false},
  };

  // exact means no difference at all; masked_ok means every difference lies in excused bits.
  bool exact = true, masked_ok = true;
  char buf[160];
  for (const Field& f : fields) {
    if (f.got == f.want) continue;
    exact = false;
    // With mask 0x40, got 0x42 and want 0x53 differ by 0x11, which the mask removes: not exact,
    // but not a failure either.
    if (((f.got ^ f.want) & f.mask) != 0) {
      masked_ok = false;
      std::snprintf(buf, sizeof buf, " %s=%X (want %X)", f.name, unsigned(f.got), unsigned(f.want));
      *why += buf;
    }
  }
  std::vector<bool> listed(65536, false);
  for (const auto& p : fin["ram"]) {
    uint16_t a = p[0].get<uint16_t>();
    listed[a] = true;
    if (s_h.mem[a] != p[1].get<uint8_t>()) {
      exact = masked_ok = false;
      std::snprintf(buf, sizeof buf, " mem[%04X]=%02X (want %02X)", a, s_h.mem[a], p[1].get<unsigned>());
      *why += buf;
    }
  }
  // The counter is an int because a uint16_t would wrap to 0 and never reach 65536.
  for (int a = 0; a < 65536; a++) {
    if (s_h.written[a] && !listed[a]) {
      exact = masked_ok = false;
      std::snprintf(buf, sizeof buf, " unexpected write to %04X", a);
      *why += buf;
    }
  }
  // Compares number, order and values of the writes.
  if (s_h.outs != want_outs) {
    exact = masked_ok = false;
    *why += " port writes differ";
  }
  if (s_h.bad_port_read) {
    exact = masked_ok = false;
    *why += " port read not in the vector";
  }
  // Tested first, so a case that matches completely passes even when an excuse applied to it.
  if (exact) return Outcome::Passed;
  if (masked_ok && ex.reason) {
    *skip_reason = ex.reason;
    return Outcome::Skipped;
  }
  return Outcome::Failed;
}

// Joins gzgets chunks until a newline, so lines may exceed the buffer. A last line without a
// newline is still returned; false means end of file or a read error, which main tells apart with
// gzerror.
bool read_line(gzFile f, std::string* line) {
  line->clear();
  char buf[8192];
  while (gzgets(f, buf, sizeof buf)) {
    *line += buf;
    if (!line->empty() && line->back() == '\n') return true;
  }
  return !line->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: z80-vectors FILE...\n");
    return 2;
  }
  long passed = 0, failed = 0, skipped = 0;
  // Keyed by text, so counts for the same reason add up across files and print in sorted order.
  std::map<std::string, long> reasons;
  bool io_error = false;
  for (int i = 1; i < argc; i++) {
    // gzopen can fail without setting errno, so clearing it first keeps an old error from being
    // reported.
    errno = 0;
    gzFile f = gzopen(argv[i], "rb");
    if (!f) {
      std::fprintf(stderr, "z80-vectors: cannot open %s: %s\n", argv[i], errno ? std::strerror(errno) : "out of memory");
      io_error = true;
      continue;
    }
    // Has to come before the first read, since zlib rejects a buffer change after that.
    gzbuffer(f, 1 << 20);
    long fp = 0, ff = 0, fs = 0, shown = 0, lineno = 0;
    std::string line;
    while (read_line(f, &line)) {
      lineno++;
      // Blank lines are not cases, but they are counted in lineno so that messages point at the
      // right line.
      if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      // Declared outside the try so the failure report can still read the name. If parsing throws,
      // tc stays null and the is_object check below prevents the lookup.
      json tc;
      std::string why;
      const char* reason = nullptr;
      Outcome o;
      try {
        tc = json::parse(line);
        o = run_case(tc, &why, &reason);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s:%ld: malformed case: %s\n", argv[i], lineno, e.what());
        o = Outcome::Failed;
      }
      switch (o) {
        case Outcome::Passed: fp++; break;
        case Outcome::Skipped: fs++; reasons[reason]++; break;
        case Outcome::Failed:
          ff++;
          // Prints at most the first 30 failures per file; the rest are only counted.
          if (shown++ < 30 && tc.is_object()) {
            std::printf("FAIL %s:%s\n", tc.value("name", std::string("?")).c_str(), why.c_str());
          }
          break;
      }
    }
    int err = 0;
    // Must precede gzclose, which frees the stream that owns the message.
    const char* msg = gzerror(f, &err);
    if (err != Z_OK && err != Z_STREAM_END) {
      std::fprintf(stderr, "%s: read error: %s\n", argv[i], msg);
      io_error = true;
    }
    gzclose(f);
    // A file without cases counts as an error, so an empty input cannot end with exit status 0.
    if (fp + ff + fs == 0) {
      std::fprintf(stderr, "%s: no test cases\n", argv[i]);
      io_error = true;
    }
    std::printf("%s: %ld passed, %ld failed, %ld skipped\n", argv[i], fp, ff, fs);
    passed += fp;
    failed += ff;
    skipped += fs;
  }
  for (const auto& [reason, n] : reasons) std::printf("skipped %ld: %s\n", n, reason.c_str());
  std::printf("%ld passed, %ld failed, %ld skipped\n", passed, failed, skipped);
  return (failed || io_error) ? 1 : 0;
}
