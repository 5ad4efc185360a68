// guest-run: boots a cartridge image through the game layer (its entry
// dispatches the reset routine, interrupts enter through the RAM trampolines)
// with the game's translated routines, frame by frame, and reports as cartrun
// does. With DURAVUR_FORCE_INTERP=1 the whole guest runs on the interpreter.
// A test tool: it runs fixture images the tests build.
//   guest-run IMAGE --frames N [--png FILE] [--wav FILE] [--pad HEX] [--dump PREFIX] [--standin HEX]...
// Ends with "frames=N fbhash=<hex> fps=<unthrottled frames per second>".
//
// Routine mode: one routine of the image run once as a subroutine, through
// the game's dispatch table (or on the interpreter under DURAVUR_FORCE_INTERP=1),
// from a work-RAM preset and register values; no frames run, so a routine that
// waits for an interrupt does not return.
//   guest-run IMAGE --routine HEX [--ram FILE] [--reg NAME=HEX]... --dump PREFIX
// Writes PREFIX.ram (work RAM, 64 KiB), PREFIX.vsram (40 big-endian words)
// and PREFIX.regs ("D0=XXXXXXXX" ...
// "A7=XXXXXXXX", "SR=XXXX", "flags=XNZVC" with "-" for a clear flag, one per
// line) and ends with "routine=$XXXXXX status=S insns=N"; status 0 when the
// routine returned.
//
// Stand-ins (either mode): --standin HEX, repeatable, routes an address to the
// image's own code there: when the dispatcher is sent to it, that code runs on
// the interpreter until its RTS or RTE, and its calls of other addresses the
// table holds go to the translated routines. It gives a routine not
// translated yet (also one inside a translated routine's range, which the
// dispatcher cannot enter otherwise) the image's stand-in, and puts a fixed
// stand-in in place of a translated routine (a note says so) where a test
// needs one. A routine translated code calls directly (the main loop's call
// of the front end at $01E764) is reached through a linker wrap instead: with
// a stand-in at its address the wrap runs the stand-in, else the routine.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/qd2_game.h"
#include "runtime/boot.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/game_record.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"
#include "tools/cart_session.h"

namespace {

constexpr char kRoutineUsage[] =
    "usage: guest-run IMAGE --routine HEX [--ram FILE] [--reg NAME=HEX]... [--standin HEX]... --dump PREFIX";
constexpr uint32_t kSentinel = 0x000FF0;  // return address of the run: it ends when the routine returns there
constexpr uint64_t kInsnLimit = 50000000;

std::vector<uint8_t> read_file(const char* path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = bool(in);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool parse_hex(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (!*text || *end || v > 0xFFFFFFFFul) return false;
  *out = uint32_t(v);
  return true;
}

// ---------------------------------------------------------------- stand-ins

constexpr size_t kMaxStandins = 8;
uint32_t s_standin[kMaxStandins];
size_t s_standin_count;
std::vector<DispatchEntry> s_table;  // the game's table with the stand-ins, sorted

// The image's code at address on the interpreter, entered as a routine
// entered through the dispatcher: its return address (none for an interrupt
// handler) stays on the stack at its final RTS, as a translated routine's
// does; its final RTE ends the handler as a translated RTE does. Hook sites
// are consulted as everywhere. A call of an address the table holds runs
// that routine; every other call, and every jump, stays on the interpreter.
// A stand-in that cannot go on ends the process with status 3.
void run_standin(uint32_t address) {
  const auto fail = [address](const char* why) {
    std::fprintf(stderr, "guest-run: stand-in $%06X %s at $%06X (opcode $%04X)\n", address, why,
                 g_m68ki_bad_pc & 0xFFFFFF, unsigned(g_m68ki_bad_op));
    std::fflush(stderr);
    std::exit(3);
  };
  g_cpu.PC = address;
  uint32_t depth = 0;
  for (;;) {  // a stand-in that never returns is the runtime's instruction watchdog's to catch
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    if (glue_is_hook_site(pc) && glue_hook(pc)) {
      if (depth == 0) return;
      g_cpu.PC = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;  // the hook answered for the callee: back to its caller
      g_cpu.A[7] += 4;
      depth -= 1;
      continue;
    }
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    if (insn.kind == OP_INVALID) {
      g_m68ki_bad_pc = pc, g_m68ki_bad_op = insn.words[0];
      fail("met an instruction it cannot run");
    }
    if (depth == 0 && (insn.kind == OP_RTS || insn.kind == OP_RTE)) {
      m68k_interp_charge(&insn);
      if (insn.kind == OP_RTE) *g_rte_pending_ptr = 1;
      return;
    }
    uint32_t next = 0;
    if (exec_one(&insn, &next) != 0) fail("met an instruction it cannot run");
    next &= 0xFFFFFF;
    const bool call = insn.kind == OP_JSR || insn.kind == OP_BSR;
    if (call && vantor_lookup(next)) {
      // The translated callee: the return address exec_one pushed goes back
      // on through the call helper, which checks the stack as for any call.
      const uint32_t ret = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
      g_cpu.A[7] += 4;
      if (glue_call_dyn(pc, ret, next, 0)) return;
      g_cpu.PC = ret;
      m68k_interp_charge(&insn);
      continue;
    }
    g_cpu.PC = next;
    m68k_interp_charge(&insn);
    if (call)
      depth += 1;
    else if (insn.kind == OP_RTS || insn.kind == OP_RTR || insn.kind == OP_RTE)
      depth -= 1;
  }
}

template <size_t I>
void standin_entry() {
  run_standin(s_standin[I]);
}

template <size_t... I>
constexpr std::array<GuestFn, sizeof...(I)> standin_entries(std::index_sequence<I...>) {
  return {standin_entry<I>...};
}
constexpr std::array<GuestFn, kMaxStandins> kStandinEntries = standin_entries(std::make_index_sequence<kMaxStandins>());

// Takes every "--standin HEX" out of argv (argc shrinks) and installs the
// table with them. False (after the message) when one is not an even 24-bit
// hexadecimal address, or there are too many.
bool take_standins(int* argc, char** argv) {
  int out = 2;
  for (int i = 2; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--standin") != 0) {
      argv[out++] = argv[i];
      continue;
    }
    if (i + 1 >= *argc) {
      std::fprintf(stderr, "guest-run: --standin needs a value\n");
      return false;
    }
    uint32_t a = 0;
    const char* v = argv[++i];
    if (!parse_hex(v, &a) || a > 0xFFFFFF || (a & 1)) {
      std::fprintf(stderr, "guest-run: --standin %s is not an even 24-bit hexadecimal address\n", v);
      return false;
    }
    if (vantor_lookup(a))
      std::fprintf(stderr, "guest-run: --standin %s: the image's code replaces the game's routine there\n", v);
    if (std::find(s_standin, s_standin + s_standin_count, a) != s_standin + s_standin_count) continue;
    if (s_standin_count == kMaxStandins) {
      std::fprintf(stderr, "guest-run: --standin %s: at most %zu stand-ins\n", v, kMaxStandins);
      return false;
    }
    s_standin[s_standin_count++] = a;
  }
  *argc = out;
  argv[out] = nullptr;
  if (s_standin_count == 0) return true;
  for (uint32_t k = 0; k < g_game_spec.dispatch_count; ++k)
    if (std::find(s_standin, s_standin + s_standin_count, g_game_spec.dispatch_table[k].address) ==
        s_standin + s_standin_count)
      s_table.push_back(g_game_spec.dispatch_table[k]);
  for (size_t k = 0; k < s_standin_count; ++k) s_table.push_back({s_standin[k], kStandinEntries[k]});
  std::sort(s_table.begin(), s_table.end(), [](const DispatchEntry& x, const DispatchEntry& y) { return x.address < y.address; });
  vantor_set_dispatch_table(s_table.data(), uint32_t(s_table.size()));
  return true;
}

// The direct calls' wraps: the stand-in when one is installed at the
// routine's address, else the translated routine.
bool direct_standin(uint32_t address) {
  if (std::find(s_standin, s_standin + s_standin_count, address) == s_standin + s_standin_count) return false;
  run_standin(address);
  return true;
}

}  // namespace

extern "C" void __real__Z11func_01E764v();
extern "C" void __wrap__Z11func_01E764v() {
  if (!direct_standin(0x01E764)) __real__Z11func_01E764v();
}

namespace {

// NAME=HEX for D0-D7, A0-A7 and SR.
bool set_register(const std::string& arg) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = arg.substr(0, eq);
  uint32_t v = 0;
  if (!parse_hex(arg.c_str() + eq + 1, &v)) return false;
  if (name == "SR" && v <= 0xFFFF) {
    g_cpu.SR = uint16_t(v);
    return true;
  }
  if (name.size() == 2 && (name[0] == 'D' || name[0] == 'A') && name[1] >= '0' && name[1] <= '7') {
    (name[0] == 'D' ? g_cpu.D : g_cpu.A)[name[1] - '0'] = v;
    return true;
  }
  return false;
}

// The routine on the interpreter until it returns to the sentinel.
int interpret(uint64_t* insns) {
  for (*insns = 0; *insns < kInsnLimit; ++*insns) {
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    if (pc == kSentinel) return 0;
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    uint32_t next = 0;
    if (const int st = exec_one(&insn, &next)) return st;
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
  }
  return 4;
}

bool write_file(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, n, f) == n;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "guest-run: cannot write %s\n", path.c_str());
    std::remove(path.c_str());
  }
  return ok;
}

int routine_main(int argc, char** argv) {
  const char* image = argv[1];
  const char* ram = nullptr;
  const char* dump = nullptr;
  uint32_t address = 0;
  bool have_address = false;
  std::vector<std::string> regs;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "guest-run: %s needs a value\n%s\n", a.c_str(), kRoutineUsage);
      return 2;
    }
    const char* v = argv[++i];
    if (a == "--routine") {
      have_address = parse_hex(v, &address) && address <= 0xFFFFFF;
      if (!have_address) {
        std::fprintf(stderr, "guest-run: --routine %s is not a 24-bit hexadecimal address\n", v);
        return 2;
      }
    } else if (a == "--ram") {
      ram = v;
    } else if (a == "--reg") {
      regs.push_back(v);
    } else if (a == "--dump") {
      dump = v;
    } else {
      std::fprintf(stderr, "guest-run: unknown option %s\n%s\n", a.c_str(), kRoutineUsage);
      return 2;
    }
  }
  if (!have_address || !dump) {
    std::fprintf(stderr, "%s\n", kRoutineUsage);
    return 2;
  }
  bool ok = false;
  std::vector<uint8_t> rom = read_file(image, &ok);
  if (!ok) {
    std::fprintf(stderr, "guest-run: cannot read %s\n", image);
    return 1;
  }
  if (rom.size() < 0x200 || rom.size() > kRomBufferSize) {
    std::fprintf(stderr, "guest-run: %s is not a cartridge image (%zu bytes)\n", image, rom.size());
    return 1;
  }
  std::vector<uint8_t> preset;
  if (ram) {
    preset = read_file(ram, &ok);
    if (!ok || preset.size() != kRamSize) {
      std::fprintf(stderr, "guest-run: %s is not a work-RAM preset (%s)\n", ram,
                   ok ? "it must hold 65536 bytes" : "cannot read it");
      return 1;
    }
  }
  if (!duravur_machine_boot(rom.data(), rom.size())) {
    std::fprintf(stderr, "guest-run: the game coroutine could not be created\n");
    return 1;
  }
  if (!preset.empty()) std::memcpy(g_ram, preset.data(), kRamSize);
  g_cpu.A[7] = 0xFFFE00;
  g_cpu.SR = 0x2700;
  for (const std::string& r : regs)
    if (!set_register(r)) {
      std::fprintf(stderr, "guest-run: --reg %s is not NAME=HEX (D0-D7, A0-A7, SR)\n", r.c_str());
      return 2;
    }
  const uint32_t sp = g_cpu.A[7];
  uint64_t insns = 0;
  int status = 0;
  if (duravur_force_interp()) {
    glue_push_return(kSentinel);
    g_cpu.PC = address;
    status = interpret(&insns);
  } else {
    const uint64_t before = g_native_insn_count;
    glue_call_dyn(0, kSentinel, address, 0);
    insns = uint32_t(g_native_insn_count - before);  // the count is modulo 2^32
    status = g_cpu.A[7] == sp ? 0 : 5;
  }
  std::string text;
  char line[32];
  for (int i = 0; i < 8; ++i) std::snprintf(line, sizeof line, "D%d=%08X\n", i, g_cpu.D[i]), text += line;
  for (int i = 0; i < 8; ++i) std::snprintf(line, sizeof line, "A%d=%08X\n", i, g_cpu.A[i]), text += line;
  std::snprintf(line, sizeof line, "SR=%04X\n", g_cpu.SR);
  text += line;
  const char* names = "XNZVC";
  const uint16_t bits[5] = {SR_X, SR_N, SR_Z, SR_V, SR_C};
  text += "flags=";
  for (int i = 0; i < 5; ++i) text += (g_cpu.SR & bits[i]) ? names[i] : '-';
  text += "\n";
  const std::vector<uint8_t> vsram = cart_session_vsram_bytes();
  const bool written = write_file(std::string(dump) + ".ram", g_ram, kRamSize) &&
                       write_file(std::string(dump) + ".vsram", vsram.data(), vsram.size()) &&
                       write_file(std::string(dump) + ".regs", text.data(), text.size());
  std::printf("routine=$%06X status=%d insns=%llu\n", address, status, static_cast<unsigned long long>(insns));
  if (!written) return 1;
  return status ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Naming the game's entry links the game record (and its dispatch table) in.
  if (g_game_spec.entry != &qd2_entry) {
    std::fprintf(stderr, "guest-run: the game record is not linked\n");
    return 1;
  }
  if (argc >= 2 && !take_standins(&argc, argv)) return 2;
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--routine") == 0) return routine_main(argc, argv);
  static const CartSessionTool kTool = {
      "guest-run", "usage: guest-run IMAGE --frames N [--png FILE] [--wav FILE] [--pad HEX] [--dump PREFIX] [--standin HEX]...\n"
                   "       guest-run IMAGE --routine HEX [--ram FILE] [--reg NAME=HEX]... [--standin HEX]... --dump PREFIX", true};
  return cart_session_main(kTool, argc, argv);
}
