// Guest-call dispatch: the frame chain, table lookup, RAM trampolines and RAM
// code on the interpreter, the interpreter floor for missed ROM targets, the
// miss lists, and the forced-interpreter game body.
#include "runtime/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "runtime/host_file.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"

// Runs guest code by address, natively where the dispatch table has a routine and on the
// interpreter otherwise. A call links a frame into a chain and loops on it; a routine ending in a
// tail call only marks that frame and returns, so long chains of jumps do not deepen the host
// stack. RAM targets are followed through jump stubs and interpreted, while addresses without a
// row go to the miss logger, which may try them on the interpreter before recording them. A
// pending RTE ends the loop early. Forced mode instead interprets from the reset vector.
DispatchFrame* g_vantor_native_frame;
uint32_t g_miss_unique_addrs[kMissListSize];
uint32_t g_miss_unique_count;
// Set while a floor run is interpreting, so that a miss raised inside it is logged without
// starting a nested run.
uint32_t s_in_floor;

static uint32_t s_interp_seen[kMissListSize];
static uint32_t s_interp_seen_count;
static uint32_t s_floor_bl[kFloorBlacklistSize];
static uint32_t s_floor_bl_count;
static uint32_t s_floor_unsafe_count;
// No 24-bit address equals the initial value, so the first failure is always reported; after that
// only an immediate repeat of the same address stays silent.
static uint32_t s_reported_addr = 0xFFFFFFFF;
static int s_floor_switch = -1;  // -1 undecided, 0 off, 1 on
static int s_force_interp = -1;

static const DispatchEntry* s_table_override;
static uint32_t s_table_override_count;
static const uint32_t* s_sites_override;
static uint32_t s_sites_override_count;
static bool s_sites_overridden;

// A null table comes with a count of 0, so the searches never index it.
static const DispatchEntry* table(uint32_t* count) {
  if (s_table_override) {
    *count = s_table_override_count;
    return s_table_override;
  }
  *count = g_game_spec.dispatch_table ? g_game_spec.dispatch_count : 0;
  return g_game_spec.dispatch_table;
}

static const uint32_t* hook_sites(uint32_t* count) {
  if (s_sites_overridden) {
    *count = s_sites_override_count;
    return s_sites_override;
  }
  *count = g_game_spec.hook_sites ? g_game_spec.hook_site_count : 0;
  return g_game_spec.hook_sites;
}

// The hooks hold copies of the site pointer and count, so this has to run again after the site
// list changes.
void vantor_sync_interp_hooks() {
  uint32_t n = 0;
  const uint32_t* s = hook_sites(&n);
  g_m68k_interp_hooks.check_vblank = &glue_check_vblank;
  g_m68k_interp_hooks.hook_sites = s;
  g_m68k_interp_hooks.hook_site_count = n;
  g_m68k_interp_hooks.instruction_hook = g_game_spec.instruction_hook;
}

void vantor_set_dispatch_table(const DispatchEntry* t, uint32_t count) {
  s_table_override = t;
  s_table_override_count = t ? count : 0;
}

void vantor_set_hook_sites(const uint32_t* sites, uint32_t count) {
  s_sites_overridden = sites != nullptr;
  s_sites_override = sites;
  s_sites_override_count = sites ? count : 0;
  vantor_sync_interp_hooks();
}

// Needs rows in ascending address order and returns null unless a row holds exactly this address.
GuestFn vantor_lookup(uint32_t address) {
  uint32_t n = 0;
  const DispatchEntry* t = table(&n);
  // The rows found last, direct-mapped by address: a remembered row that lies
  // in the current table and still holds the address is the row the search
  // finds (a table holds each address once), and its routine is read afresh.
  thread_local const DispatchEntry* s_found[256];
  // The low bit is dropped because instructions lie at even addresses. $000200 and $000400 both
  // map to slot 0 and replace each other there.
  const DispatchEntry*& found = s_found[(address >> 1) & 255];
  const uintptr_t row = reinterpret_cast<uintptr_t>(found), first = reinterpret_cast<uintptr_t>(t);
  // Unsigned on purpose: a null row or one below the table wraps to a huge offset and fails the
  // range test. The remembered row is read only after the range and row-boundary tests pass, so a
  // row left from another table is not followed.
  const uintptr_t offset = row - first;
  if (offset < uintptr_t(n) * sizeof *t && offset % sizeof *t == 0 && found->address == address) return found->fn;
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (t[mid].address < address)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < n && t[lo].address == address) {
    found = &t[lo];
    return t[lo].fn;
  }
  return nullptr;
}

// Last row at or below address (null when none).
static const DispatchEntry* floor_row(uint32_t address) {
  uint32_t n = 0;
  const DispatchEntry* t = table(&n);
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (t[mid].address <= address)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo is the first row above the address. With rows at $200 and $300, address $2F0 gives lo = 1
  // and so row $200; address $100 gives lo = 0 and null.
  return lo ? &t[lo - 1] : nullptr;
}

// Binary search, so the sites must be in ascending order; the interpreter loops mask pc to 24 bits
// before asking.
int glue_is_hook_site(uint32_t pc) {
  uint32_t n = 0;
  const uint32_t* s = hook_sites(&n);
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (s[mid] < pc)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < n && s[lo] == pc;
}

int duravur_force_interp() {
  if (s_force_interp < 0) {
    const char* v = getenv("DURAVUR_FORCE_INTERP");
    // Unset, empty or starting with "0" means off; any other text, even "no", means on.
    s_force_interp = (v && v[0] && v[0] != '0') ? 1 : 0;
    if (s_force_interp) fprintf(stderr, "[FORCE_INTERP] enabled \xE2\x80\x94 m68k_interp drives the game\n");
  }
  return s_force_interp;
}

void vantor_no_frame(uint32_t address) {
  fprintf(stderr, "recompiled tail call without dispatch frame at $%06X\n", address & 0xFFFFFF);
  fflush(stderr);
  exit(2);
}

// Runs nothing itself: the loop that owns the frame picks up the target once the calling routine
// has returned. Clearing native makes that loop resolve the address instead of calling a routine
// left from before. Without a frame the process exits.
DispatchFrame* vantor_tail_call(uint32_t address) {
  DispatchFrame* f = g_vantor_native_frame;
  if (!f) vantor_no_frame(address);
  f->native = nullptr;
  f->target = address & 0xFFFFFF;
  f->pending = 1;
  return f;
}

// The loop calls fn directly, with no stub resolution or table lookup, so fn must already be the
// routine for this address; target then serves only the runaway message.
DispatchFrame* vantor_tail_native(uint32_t address, GuestFn fn) {
  DispatchFrame* f = g_vantor_native_frame;
  if (!f) vantor_no_frame(address);
  f->target = address;
  f->pending = 1;
  f->native = fn;
  g_native_direct_tails += 1;
  return f;
}

void vantor_push_return(uint32_t address) { glue_push_return(address); }

void vantor_call_addr(uint32_t address) {
  // The frame lives on the host stack and starts pending, so the loop runs at least once. It has
  // to be unlinked before returning, or the chain would point at a dead stack slot.
  DispatchFrame frame{1, address & 0xFFFFFF, g_vantor_native_frame, nullptr};
  g_vantor_native_frame = &frame;
  vantor_drain_tailcalls(&frame);
  g_vantor_native_frame = frame.next;
}

static bool in_ram(uint32_t a) { return (a & 0xFFFFFF) > 0xFEFFFF; }
// The gap between the end of the 4 MB ROM buffer and RAM. Floor targets are held to a tighter
// limit: below $100000, or in RAM.
static bool outside_code(uint32_t pc) { return pc >= 0x400000 && pc <= 0xFEFFFF; }

uint32_t vantor_resolve_ram_trampoline(uint32_t address) {
  uint32_t a = address & 0xFFFFFF;
  if (!in_ram(a)) return a;
  // The hop limit ends a ring of stubs that jump to one another.
  for (int hop = 0; hop < 4; hop++) {
    // JSR and JMP differ only in bit 6, so clearing it lets one test match both: $4EF9 becomes
    // $4EB9, and $4EF8 becomes $4EB8.
    const uint32_t w = glue_peek16(a) & ~0x0040u;
    if (w == 0x4EB9) {
      const uint32_t t = glue_peek32(a + 2) & 0xFFFFFF;
      if (t == a || !in_ram(t)) return t;
      a = t;
    } else if (w == 0x4EB8) {
      const uint32_t word = glue_peek16(a + 2);
      // A short absolute address is sign-extended: $0200 stays in ROM, while $C000 means $FFC000.
      if (!(word & 0x8000)) return word;
      const uint32_t t = 0xFF0000 | word;
      if (t == a) return a;
      a = t;
    } else {
      return a;
    }
  }
  return a;
}

// ---------------------------------------------------------------- interpreter runs

static void clear_run_counters() {
  g_m68ki_insn_count = 0;
  g_m68ki_discover_count = 0;
  g_m68ki_bad_pc = 0;
  g_m68ki_bad_op = 0;
}

// Shared loop of RAM code runs (floor = false) and floor runs. Returns the
// status; on a normal end *exit_pc is the return address left on the stack.
// *handler_end is set when a floor run ended at the final RTE of an interrupt
// handler.
static int interp_run(bool floor, uint32_t* exit_pc, bool* handler_end = nullptr) {
  // Calls made within this run that have not yet returned. At depth 0 a return instruction belongs
  // to the caller, so the run stops before executing it. Status 1 is an instruction that cannot be
  // decoded or has an illegal operand, 2 the instruction limit, 3 a PC outside code; other values
  // come from exec_one.
  uint32_t depth = 0;
  uint64_t count = 0;
  if (floor && outside_code(g_cpu.PC)) return 3;
  for (;;) {
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    // A non-zero result from the hook means the routine at this address counts as done, so the
    // code below returns from it as an RTS would. On zero the instruction is interpreted as usual.
    if (glue_is_hook_site(pc) && glue_hook(pc)) {
      if (depth == 0) {
        *exit_pc = m68k_read32(g_cpu.A[7]);
        return 0;
      }
      g_cpu.PC = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
      g_cpu.A[7] += 4;
      depth -= 1;
      if (outside_code(g_cpu.PC)) return 3;
      continue;
    }
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    if (insn.kind == OP_INVALID) {
      g_m68ki_bad_pc = pc;
      g_m68ki_bad_op = insn.words[0];
      return 1;
    }
    const bool ret = insn.kind == OP_RTS || insn.kind == OP_RTR;
    // RTR has a condition-code word on the stack before the return address, hence the offset of 2.
    // A7 is left unmoved.
    if (depth == 0 && ret) {
      *exit_pc = m68k_read32(g_cpu.A[7] + (insn.kind == OP_RTR ? 2 : 0));
      return 0;
    }
    if (!floor && insn.kind == OP_RTE) {
      // Drops the return addresses of calls still open in this run, 4 bytes each, so depth 2 adds
      // 8. The pending flag then makes the drain loop stop.
      g_cpu.A[7] += 4 * depth;
      *g_rte_pending_ptr = 1;
      m68k_interp_charge(&insn);
      *exit_pc = 0;
      return 0;
    }
    // An interrupt handler run by the floor was entered without an exception
    // frame (the interrupt glue saves and restores SR and PC), so its final
    // RTE ends the run instead of popping a frame that is not there.
    if (floor && depth == 0 && insn.kind == OP_RTE && handler_end &&
        (g_native_register_budget.in_irq || s_irq_in_progress)) {
      *g_rte_pending_ptr = 1;
      m68k_interp_charge(&insn);
      *handler_end = true;
      *exit_pc = 0;
      return 0;
    }
    // exec_one can return 0 and still set this flag, so it is cleared before each instruction and
    // tested after it.
    s_illegal_ea = 0;
    uint32_t next = 0;
    const int st = exec_one(&insn, &next);
    if (st != 0) return st;
    if (s_illegal_ea) {
      g_m68ki_bad_pc = pc;
      g_m68ki_bad_op = insn.words[0];
      return 1;
    }
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
    // The decrement cannot go below zero, since a return at depth 0 has already ended the run
    // above.
    if (insn.kind == OP_JSR || insn.kind == OP_BSR)
      depth += 1;
    else if (ret)
      depth -= 1;
    if (++count > kRamCodeInsnLimit) return 2;
    if (outside_code(g_cpu.PC)) return 3;
  }
}

int vantor_run_ram_code(uint32_t c) {
  c &= 0xFFFFFF;
  g_cpu.PC = c;
  clear_run_counters();
  uint32_t exit_pc = 0;
  const int st = interp_run(false, &exit_pc);
  if (st != 0 && c != s_reported_addr) {
    s_reported_addr = c;
    const uint32_t i = c & 0xFFFF;
    // Builds big-endian words and wraps at 64 KB: for $FFFFFE, word(2) reads from the start of
    // RAM.
    auto word = [&](uint32_t k) { return (uint32_t(g_ram[(i + k) & 0xFFFF]) << 8) | g_ram[(i + k + 1) & 0xFFFF]; };
    fprintf(stderr,
            "[dispatch][RAM] unrunnable RAM code $%06X status=%d words=%04X %04X %04X %04X bad_pc=$%06X "
            "bad_op=$%04X\n",
            c, st, word(0), word(2), word(4), word(6), g_m68ki_bad_pc & 0xFFFFFF, unsigned(g_m68ki_bad_op));
  }
  return st;
}

void vantor_drain_tailcalls(DispatchFrame* frame) {
  uint32_t rounds = kDispatchRoundLimit + 1;
  uint32_t target = 0;
  while (frame->pending) {
    // Target and routine are copied and the frame cleared before the call, because the routine may
    // mark this same frame again with a tail call; clearing it afterwards would lose that request.
    GuestFn native = frame->native;
    target = frame->target;
    frame->pending = 0;
    frame->native = nullptr;
    if (native) {
      native();
    } else {
      const uint32_t r = vantor_resolve_ram_trampoline(target);
      bool done = false;
      if (in_ram(r)) done = vantor_run_ram_code(r & 0xFFFFFF) == 0;
      // Reached by ROM targets and by RAM code that did not run to its end; both are looked up in
      // the table.
      if (!done) {
        if (GuestFn fn = vantor_lookup(r))
          fn();
        else
          duravur_log_dispatch_miss(r);
      }
    }
    // The flag stays set, so a drain loop further up the chain also stops when control gets back
    // to it.
    if (*g_rte_pending_ptr != 0) return;
    if (--rounds == 0) {
      fprintf(stderr, "recompiled tail-dispatch runaway at $%06X\n", target & 0xFFFFFF);
      fflush(stderr);
      exit(2);
    }
  }
}

// ---------------------------------------------------------------- misses and the floor

static bool list_has(const uint32_t* list, uint32_t count, uint32_t a) {
  for (uint32_t i = 0; i < count; i++)
    if (list[i] == a) return true;
  return false;
}

static bool floor_enabled() {
  if (s_floor_switch < 0) {
    const char* v = getenv("DURAVUR_FLOOR");
    if (v) {
      // "1", "on", "yes" switch it on; "off" (any case) and anything else off.
      const char c = v[0];
      // "on" and "off" share a first letter, so the second one decides. It is read only after an
      // "o", which keeps an empty string from being read past its terminator.
      const bool off_word = (c == 'o' || c == 'O') && (v[1] == 'f' || v[1] == 'F');
      s_floor_switch = (c == '1' || c == 'o' || c == 'O' || c == 'Y' || c == 'y') && !off_word ? 1 : 0;
      fprintf(stderr, "[FLOOR] %s via DURAVUR_FLOOR=%s\n", s_floor_switch ? "ENABLED" : "DISABLED",
              duravur_shown_text(v).c_str());
    } else {
      s_floor_switch = g_game_spec.interpreter_floor ? 1 : 0;
      fprintf(stderr, "[FLOOR] %s by game spec default\n", s_floor_switch ? "ENABLED" : "DISABLED");
    }
  }
  return s_floor_switch == 1;
}

// The note requests its file's write itself when the entry is new.
static void evidence(int file, uint32_t address, const char* extra) {
  const RuntimeServices& sv = g_runtime_services;
  if (!sv.evidence_enabled || !sv.evidence_enabled() || !sv.evidence_note) return;
  sv.evidence_note(file, address, extra);
}

static uint32_t peek_long24(uint32_t a) {
  // Each half is masked separately, so a long at $FFFFFE takes its second word from address 0. The
  // top byte is dropped.
  return ((uint32_t(gbus_peek16(a & 0xFFFFFF)) << 16) | gbus_peek16((a + 2) & 0xFFFFFF)) & 0xFFFFFF;
}

static void floor_blacklist(uint32_t miss) {
  if (s_floor_bl_count < kFloorBlacklistSize) s_floor_bl[s_floor_bl_count++] = miss;
}

// Runs a missed target once on the interpreter. True when the run stood in
// for the routine (nothing more to log).
static bool floor_run(uint32_t miss, bool* return_now) {
  // Read before the run, which may move A7; a run that stood in properly has to end with this same
  // return address on top of the stack.
  const uint32_t e = peek_long24(g_cpu.A[7]);
  uint32_t f;
  if (miss < 0xFF0000) {
    if (miss == 0 || (miss >= 0x100000 && miss <= 0xFEFFFF)) return false;
    f = miss;
  } else {
    const uint32_t g = vantor_resolve_ram_trampoline(miss);
    // When the stub chain leads to an odd or unusable address, the run starts at the missed
    // address itself.
    if ((g >= 0x100000 && g <= 0xFEFFFF) || (g & 1)) {
      f = miss;
    } else {
      f = g & 0xFFFFFF;
      // A stub leading to address 0 counts as handled: nothing is run, logged or blacklisted.
      if (f == 0) {
        *return_now = true;
        return true;
      }
    }
    if (f >= 0x100000 && f <= 0xFEFFFF) return false;
  }
  if (f & 1) return false;

  // Covers the register file only, not guest memory or the cycle clock.
  const M68kCpu saved = g_cpu;
  s_in_floor = 1;
  clear_run_counters();
  g_cpu.PC = f;
  uint32_t x = 0;
  bool handler_end = false;
  const int st = interp_run(true, &x, &handler_end);
  s_in_floor = 0;
  if (st == 0) {
    x &= 0xFFFFFF;
    // With $001234 expected, ending on $001234 is accepted. Ending on $001238 means the run
    // finished at another stack level or on a changed return address, so it is declined even
    // though each instruction ran.
    if (handler_end || (x != 0 && !(x & 1) && !(x >= 0x100000 && x <= 0xFEFFFF) && x == e)) {
      const RuntimeServices& sv = g_runtime_services;
      if (sv.floor_record_coverage && sv.evidence_enabled && sv.evidence_enabled()) {
        sv.floor_record_coverage(miss, miss);
        for (uint32_t i = 0; i < g_m68ki_discover_count && i < kDiscoverMax; i++)
          sv.floor_record_coverage(g_m68ki_discover[i], miss);
        if (sv.evidence_sync) sv.evidence_sync(1);
      }
      return true;
    }
    s_floor_unsafe_count += 1;
    static const char* const kReason = "capsule exit_pc != native loose-A7 return";
    fprintf(stderr,
            "[FLOOR][UNSAFE] miss $%06X (ran $%06X): %s \xE2\x80\x94 exit_pc=$%06X expected_ret=$%06X A7=$%06X "
            "frame=%lu \xE2\x80\x94 declined\n",
            miss, f, kReason, x, e, g_cpu.A[7] & 0xFFFFFF, (unsigned long)g_frame_count);
    char detail[256];
    snprintf(detail, sizeof detail,
             "run_at $%06X exit_pc $%06X expected_ret $%06X A7 $%06X D0 $%08X D1 $%08X A0 $%08X A1 $%08X SR $%04X: %s",
             f, x, e, g_cpu.A[7] & 0xFFFFFF, g_cpu.D[0], g_cpu.D[1], g_cpu.A[0], g_cpu.A[1], g_cpu.SR, kReason);
    evidence(3, miss, detail);
    // Restored only after the report, which shows the registers as the run left them.
    g_cpu = saved;
    floor_blacklist(miss);
    return false;
  }
  g_cpu = saved;
  floor_blacklist(miss);
  fprintf(stderr,
          "[FLOOR] declined miss $%06X (ran $%06X, status %d, opcode $%04X at $%06X) \xE2\x80\x94 target not "
          "runnable code; blacklisted\n",
          miss, f, st, unsigned(g_m68ki_bad_op), g_m68ki_bad_pc & 0xFFFFFF);
  return false;
}

void duravur_log_dispatch_miss(uint32_t miss) {
  miss &= 0xFFFFFF;
  g_miss_count_any += 1;
  const bool on = floor_enabled();
  // Each miss is counted, but the floor skips those raised inside its own run and addresses it has
  // already declined.
  if (on && !s_in_floor && !list_has(s_floor_bl, s_floor_bl_count, miss)) {
    bool return_now = false;
    if (floor_run(miss, &return_now)) return;
  }
  // Addresses from $100000 up, RAM included, are counted but not listed or printed here.
  if (miss >= 0x100000) return;
  const DispatchEntry* row = floor_row(miss);
  // With rows at $1000 and $1400, a miss at $1010 counts as inside the routine at $1000. The word
  // $6000 is a BRA with a word displacement; an address holding one is logged as a plain miss
  // instead.
  if (row && row->address < miss && glue_peek16(miss) != 0x6000) {
    if (list_has(g_miss_unique_addrs, g_miss_unique_count, miss)) return;
    if (g_miss_unique_count < kMissListSize) g_miss_unique_addrs[g_miss_unique_count++] = miss;
    fprintf(stderr,
            "[dispatch] interior-label miss: $%06X inside func $%06X at frame %lu \xE2\x80\x94 likely JMP-table into "
            "uniform instruction sequence (e.g. Duff's device). Recompiler should emit an in-function switch, not "
            "call_by_address.\n",
            miss, row->address, (unsigned long)g_frame_count);
    evidence(2, miss, nullptr);
    return;
  }
  if (list_has(g_miss_unique_addrs, g_miss_unique_count, miss)) return;
  fprintf(stderr, "dispatch miss: $%06X (frame %lu)\n", miss, (unsigned long)g_frame_count);
  if (g_miss_unique_count < kMissListSize) g_miss_unique_addrs[g_miss_unique_count++] = miss;
  if (s_interp_seen_count < kMissListSize && !list_has(s_interp_seen, s_interp_seen_count, miss))
    s_interp_seen[s_interp_seen_count++] = miss;
  char extra[32];
  snprintf(extra, sizeof extra, "sp_ret $%06X", peek_long24(g_cpu.A[7]));
  evidence(0, miss, extra);
}

// ---------------------------------------------------------------- forced interpreter

[[noreturn]] static void force_halt(int st) {
  fprintf(stderr,
          "[FORCE_INTERP] HALT st=%d at PC=$%06X op=$%04X \xE2\x80\x94 parking (unimplemented instruction: complete "
          "the interpreter)\n",
          st, g_m68ki_bad_pc & 0xFFFFFF, unsigned(g_m68ki_bad_op));
  // If this fiber is ever switched in again, it goes straight back to the main one, which is what
  // lets the function be noreturn.
  for (;;) {
    s_yield_site = YIELD_PARKED;
    fiber_switch(s_main_fiber);
  }
}

static void rts_now() {
  g_cpu.PC = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
  g_cpu.A[7] += 4;
}

void vantor_force_interp_body() {
  vantor_sync_interp_hooks();
  // The long at address 4 of the 68000's vector table is the initial PC.
  g_cpu.PC = m68k_read32(0x000004) & 0xFFFFFF;
  fprintf(stderr, "[FORCE_INTERP] driving from reset PC $%06X\n", g_cpu.PC);
  const char* w = getenv("DURAVUR_COSIM_WAITVBL_PC");
  // Parsed as hexadecimal; 0 means no wait address, so the test in the loop is skipped.
  const uint32_t wait_pc = (w && w[0]) ? uint32_t(strtoul(w, nullptr, 16)) & 0xFFFFFF : 0;
  // Unlike interp_run this keeps no call depth and no instruction limit, since the loop drives the
  // whole game; it stops only by parking in force_halt.
  for (;;) {
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    if (wait_pc && pc == wait_pc) {
      // $2300 is supervisor mode with interrupt mask 3 and clear condition codes, so levels above
      // 3 can come in. The wait routine is replaced by a yield and a return to its caller; inside
      // an interrupt handler the yield is skipped.
      g_cpu.SR = 0x2300;
      if (!g_native_register_budget.in_irq && !s_irq_in_progress) glue_yield_for_vblank();
      rts_now();
      continue;
    }
    if (outside_code(pc)) {
      g_m68ki_bad_pc = pc;
      force_halt(3);
    }
    if (glue_is_hook_site(pc) && glue_hook(pc)) {
      rts_now();
      continue;
    }
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    s_illegal_ea = 0;
    uint32_t next = 0;
    const int st = insn.kind == OP_INVALID ? 1 : exec_one(&insn, &next);
    if (st != 0 || s_illegal_ea) {
      if (insn.kind == OP_INVALID || s_illegal_ea) {
        g_m68ki_bad_pc = pc;
        g_m68ki_bad_op = insn.words[0];
      }
      // An illegal operand can come with status 0, so it is reported as 1.
      force_halt(st ? st : 1);
    }
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
  }
}
