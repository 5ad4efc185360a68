// The game coroutine: start-up, the fiber body (reset, forced interpreter,
// resume after a state load), restart in place, the "exec" snapshot section
// and the stack-use notes.
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"

// Runs the translated guest program on its own coroutine and carries it through boot, restart and
// snapshot. glue_init fills g_rom, installs the access hooks and makes the calling thread a fiber
// before create_game_fiber builds the game fiber around game_fiber_func. A start address travels
// in s_game_fiber_resume_pc, which must be set before the body first runs: zero means a cold
// reset, anything else a resume. Restarting and the exec section both work on the coroutine from
// outside, so the game fiber must not be the current one.
Fiber* s_game_fiber;
uint32_t s_game_running;
// The low 24 bits are the guest address. Bit 31 asks the body to keep the loaded A7 and continue
// the guest callers; create_game_fiber and glue_restart_game_fiber mask it off, so it has to be
// set separately.
uint32_t s_game_fiber_resume_pc;
uintptr_t s_game_stack_top;
size_t s_game_stack_last_report;
uint32_t s_yield_site;
size_t g_game_stack_size = kGameStackSize;
// Zero after a successful creation, else the errno of fiber_create (EINVAL if it left none), or
// ENOMEM when the thread could not become a fiber.
static int s_game_fiber_error;

int glue_game_fiber_error() { return s_game_fiber_error; }

inline constexpr size_t kStackReportStep = 1u << 20;
inline constexpr size_t kStackRunawayLimit = 28u << 20;
inline constexpr uint32_t kExecMagic = 0x46534E50;  // bytes P N S F
// Eight bytes of native frame pointer and four of payload length.
inline constexpr size_t kExecHeader = 12;
// Magic 4, format number 4, five 64-bit fields 40 and the saved context 64 make 112, so stack
// bytes begin at offset 12 + 112 = 124. A FiberContext of another size needs this constant and
// those offsets changed together.
inline constexpr size_t kExecPayloadFixed = 112;

static const char* abbreviation() { return g_game_spec.abbreviation ? g_game_spec.abbreviation : ""; }

// Measures depth as the distance between the given address and the local marked at the top of
// game_fiber_func. Calls from another fiber are ignored, since an address on another stack would
// give a meaningless distance.
void game_stack_note(const char* reason, const void* address) {
  if (!s_game_stack_top || !s_game_fiber || s_current != s_game_fiber) return;
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  const size_t used = a > s_game_stack_top ? a - s_game_stack_top : s_game_stack_top - a;
  // Reports only after a further 1 MiB of growth: after a note at 1.5 MiB the next comes at 2.5
  // MiB. Reaching the runaway limit bypasses this spacing and ends the process with status 2.
  if (used < s_game_stack_last_report + kStackReportStep && used < kStackRunawayLimit) return;
  fprintf(stderr, "[STACK] reason=%s used=%zu frame=%lu a7=%06X vblank_service=%d\n", reason, used,
          (unsigned long)g_frame_count, g_cpu.A[7] & 0xFFFFFF, int(g_native_register_budget.in_irq));
  s_game_stack_last_report = used;
  if (used >= kStackRunawayLimit) {
    char text[160];
    snprintf(text, sizeof text, "game fiber stack runaway: %zu bytes used at %s", used, reason);
    if (g_m68k_access_hooks.crash_report)
      g_m68k_access_hooks.crash_report(text, g_cpu.PC & 0xFFFFFF, -1, g_frame_count);
    fflush(stderr);
    exit(2);
  }
}

// Stands in for returning from the fiber body. If the scheduler switches back in, the loop marks
// the parked state and hands control straight back.
[[noreturn]] static void park_forever() {
  for (;;) {
    s_yield_site = YIELD_PARKED;
    fiber_switch(s_main_fiber);
  }
}

// A return address on a resumed stack is genuine only when a call precedes it.
static bool follows_call(uint32_t c) {
  // Reads the words two, four and six bytes before c, where a call of that length would have its
  // opcode. For JSR abs.L at $000304 the return address is $00030A, and w6 finds $4EB9.
  const uint32_t w2 = glue_peek16(c - 2), w4 = glue_peek16(c - 4), w6 = glue_peek16(c - 6);
  // A displacement byte of $00 marks the word form, which returns four bytes after its opcode and
  // is matched through w4.
  if ((w2 & 0xFF00) == 0x6100 && (w2 & 0xFF) != 0x00 && (w2 & 0xFF) != 0xFF) return true;  // BSR.S
  if (w2 >= 0x4E90 && w2 <= 0x4E97) return true;                                           // JSR (An)
  if (w4 == 0x6100 || w4 == 0x4EB8 || w4 == 0x4EBA || w4 == 0x4EBB) return true;           // BSR.W, JSR abs.W/PC
  if (w4 >= 0x4EA8 && w4 <= 0x4EB7) return true;                                           // JSR d16(An), d8(An,Xn)
  return w6 == 0x4EB9;                                                                     // JSR abs.L
}

// Continues the guest callers found on a loaded stack, innermost first.
static void resume_callers() {
  for (;;) {
    const uint32_t a = g_cpu.A[7] & 0xFFFFFF;
    // The whole return address must lie in work RAM below $FFFFFE, so $FFFFFA is the highest slot
    // accepted. An A7 of $FFFFFE, the value used for a fresh resume, ends the walk as an empty
    // stack.
    if (a < 0xFF0000 || (g_cpu.A[7] & 1) || a + 4 > 0xFFFFFE) return;
    const uint32_t c = m68k_read32(a);
    // Accepts even addresses from $000206 to $0FFFFE, ignoring the top byte. The lower bound keeps
    // even a six-byte call at or above $000200.
    if ((c & 1) || (c & 0xF00000) || (c & 0xFFFFFF) <= 0x205) return;
    if (!follows_call(c)) return;
    // Popped before the caller runs, as the guest's RTS would have done.
    g_cpu.A[7] += 4;
    fprintf(stderr, "[GAME] %s resumed frame returned; continuing guest caller $%06X\n", abbreviation(), c);
    // The frame starts pending with the caller's address as target, so the drain runs it at once.
    // It lives on this host stack and must be unlinked before the iteration ends.
    DispatchFrame frame{1, c & 0xFFFFFF, g_vantor_native_frame, nullptr};
    g_vantor_native_frame = &frame;
    vantor_drain_tailcalls(&frame);
    g_vantor_native_frame = frame.next;
  }
}

void game_fiber_func(void*) {
  volatile char top = 0;
  s_game_stack_last_report = 0;
  s_game_stack_top = reinterpret_cast<uintptr_t>(&top);
  const uint32_t r = s_game_fiber_resume_pc;
  if (r != 0) {
    // Consumed once, so a stale address cannot turn a later cold start into a resume.
    s_game_fiber_resume_pc = 0;
    const uint32_t pc = r & 0xFFFFFF;
    if (!(r & 0x80000000u)) {
      // A plain resume discards the guest stack and starts from the top of work RAM.
      g_cpu.A[7] = 0xFFFFFE;
      vantor_call_addr(pc);
    } else {
      vantor_call_addr(pc);
      // The host frames of the guest's callers do not exist after such a resume, so their return
      // addresses are taken from guest memory instead.
      resume_callers();
    }
    const uint32_t d = g_game_spec.resume_dispatcher_pc;
    fprintf(stderr, "[GAME] %s resume loop returned at $%06X; continuing at dispatcher $%06X\n", abbreviation(), pc, d);
    vantor_call_addr(d);
    fprintf(stderr, "[GAME] %s resume/dispatch returned unexpectedly!\n", abbreviation());
    park_forever();
  }
  // The 68000's reset state: supervisor mode with interrupt mask 7. The stack pointer then comes
  // from the first big-endian long of the ROM.
  g_cpu.SR = 0x2700;
  g_cpu.A[7] = (uint32_t(g_rom[0]) << 24) | (uint32_t(g_rom[1]) << 16) | (uint32_t(g_rom[2]) << 8) | g_rom[3];
  if (duravur_force_interp()) vantor_force_interp_body();
  if (g_game_spec.entry) g_game_spec.entry();
  fprintf(stderr, "[GAME] %s entry point returned unexpectedly!\n", abbreviation());
  park_forever();
}

int create_game_fiber(uint32_t pc) {
  s_game_fiber_resume_pc = pc & 0xFFFFFF;
  // Cleared first so that an old errno is not reported as the cause of this failure.
  errno = 0;
  Fiber* f = fiber_create(&game_fiber_func, nullptr, g_game_stack_size);
  s_game_fiber_error = f ? 0 : errno ? errno : EINVAL;
  if (!f) {
    fprintf(stderr, "glue: fiber_create failed\n");
    s_game_fiber = nullptr;
    s_game_fiber_resume_pc = 0;
    s_game_running = 0;
    return 0;
  }
  s_game_fiber = f;
  s_game_running = 1;
  return 1;
}

static void check_shadow_stack() {
#ifdef SYS_arch_prctl
  unsigned long features = 0;
  // Bit 0 of the status means shadow stacks are on. Switching stacks by changing RSP leaves the
  // shadow stack behind, and the next return would fault. A failing call counts as not enabled.
  if (syscall(SYS_arch_prctl, 0x5005 /* ARCH_SHSTK_STATUS */, &features) == 0 && (features & 1))
    fiber_fatal(
        "user shadow stacks (CET SHSTK) are enabled for this process; the game fiber's context switch is "
        "incompatible with them. Build the runner with -fcf-protection=none or disable glibc.cpu.x86_shstk.");
#endif
}

void glue_init(const uint8_t* rom, size_t length) {
  const RuntimeServices& sv = g_runtime_services;
  if (sv.evidence_session_start && sv.evidence_enabled && sv.evidence_enabled())
    sv.evidence_session_start(abbreviation(), g_game_spec.title ? g_game_spec.title : "");
  if (sv.exe_relative) {
    char path[4096];
    if (sv.exe_relative("interp_fallbacks.log", path, sizeof path)) remove(path);
  }
  // An image larger than the buffer is cut off; a shorter one leaves the remaining bytes as they
  // were.
  if (rom && length) memcpy(g_rom, rom, length < kRomBufferSize ? length : kRomBufferSize);
  glue_install_access_hooks();
  check_shadow_stack();
  if (!fiber_convert_thread()) {
    s_game_fiber_error = ENOMEM;
    s_main_fiber = nullptr;
    fprintf(stderr, "glue: fiber_convert_thread failed\n");
    return;
  }
  // A second boot in the same process replaces the game fiber: the earlier
  // one's stack mapping and record are released, not left behind.
  if (s_game_fiber) {
    // Destroying the current fiber would release the stack this code is running on.
    if (s_game_fiber == s_current) fiber_fatal("glue_init on the currently running fiber");
    fiber_destroy(s_game_fiber);
    s_game_fiber = nullptr;
  }
  if (create_game_fiber(0))
    fprintf(stderr, "[fiber] game stack %zu bytes (engine-owned, committed, guard page)\n",
            size_t(s_game_fiber->stack_high - s_game_fiber->stack_low));
}

static void fatal_running(const char* what) {
  char text[96];
  snprintf(text, sizeof text, "%s on the currently running fiber", what);
  fiber_fatal(text);
}

// Resets the timing and yield state, then rebuilds the coroutine inside the existing Fiber, or
// creates one if there is none. It must run on the scheduler fiber because the game's host frames
// are given up.
void glue_restart_game_fiber(uint32_t pc) {
  if (s_current && s_current != s_main_fiber) {
    fprintf(stderr, "glue: glue_restart_game_fiber called off the scheduler fiber\n");
    fflush(stderr);
    abort();
  }
  NativeRegisterBudget& b = g_native_register_budget;
  s_game_running = 0;
  s_game_yielded_vblank = 0;
  // No unsigned counter is below zero, so this closes the inline slice lane until a new deadline
  // is set.
  b.deadline = 0;
  b.active = 0;
  b.divisor = 1;
  b.cycles_left = 0;
  s_main_cpu_stalls = 0;
  s_main_cpu_clock = 0;
  s_chunk_cycles = 0;
  s_irq_cycle_debt = 0;
  s_irq_cycle_debt_level = 0;
  s_watchdog_counter = 0;
  s_in_floor = 0;  // a run parked inside the interpreter floor does not survive the restart
  s_vblank_fired_this_frame = 0;
  s_vblank_executed_this_frame = 0;
  g_cycle_accumulator = 0;
  g_audio_cycle_counter = 0;
  // Silences game_stack_note until the new body records its own top.
  s_game_stack_top = 0;
  s_game_stack_last_report = 0;
  *g_rte_pending_ptr = 0;
  s_yield_site = YIELD_NONE;
  if (!s_game_fiber) {
    if (create_game_fiber(pc)) fprintf(stderr, "[fiber] restarted game fiber at $%06X\n", pc & 0xFFFFFF);
    return;
  }
  Fiber* f = s_game_fiber;
  if (f->magic != kFiberMagic || !f->coroutine) {
    fprintf(stderr, "glue: game fiber reset failed\n");
    return;
  }
  if (f == s_current) fatal_running("fiber_reset");
  FiberCoro* c = f->coroutine;
  // A refusal here comes after the resets above, so s_game_running stays 0.
  if (c->state != FIBER_CORO_SUSPENDED && c->state != FIBER_CORO_DEAD) {
    fprintf(stderr, "[fiber] minicoro: %s\n", "attempt to uninitialize a coroutine that is not dead or suspended");
    fprintf(stderr, "glue: game fiber reset failed\n");
    return;
  }
  // The suspended host frames are abandoned without unwinding; destructors pending in them do not
  // run.
  c->state = FIBER_CORO_DEAD;
  f->entry = &game_fiber_func;
  f->argument = nullptr;
  if (fiber_init_coro(f) != 0) fiber_fatal("fiber_reset could not re-initialise the coroutine in place");
  s_game_running = 1;
  s_game_fiber_resume_pc = pc & 0xFFFFFF;
  fprintf(stderr, "[fiber] restarted game fiber at $%06X\n", pc & 0xFFFFFF);
}

// ---------------------------------------------------------------- "exec" section

static void put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; i++) p[i] = uint8_t(v >> (8 * i));
}
static void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
static uint64_t get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}
static uint32_t get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}

// Stack bytes are copied without sanitizer checks: the range holds frames and
// red zones of suspended functions.
__attribute__((no_sanitize("address"))) static void raw_copy(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; i++) dst[i] = src[i];
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
#endif

// With a null buffer returns the size needed, otherwise the bytes written, or 0 if the buffer is
// too small. The stack holds absolute host pointers, so the image fits only a stack at the same
// addresses.
size_t glue_rb_exec_save(void* buffer, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  Fiber* f = s_game_fiber;
  if (f && f->coroutine) {
    if (f == s_current) fatal_running("fiber_snapshot_bound");
    const FiberCoro* c = f->coroutine;
    const uintptr_t sp = c->ctx.rsp;
    if (c->state == FIBER_CORO_SUSPENDED && sp >= f->stack_low && sp <= f->stack_high) {
      // Includes 256 bytes below RSP, which covers the 128-byte red zone of the x86-64 System V
      // ABI, clamped to the stack's low end.
      const uintptr_t start = sp < f->stack_low + 256 ? f->stack_low : sp - 256;
      const size_t length = f->stack_high - start;
      // With 4096 stack bytes the payload is 4208 and the whole section 4220.
      const size_t l = length + kExecPayloadFixed;
      if (!out) return l + kExecHeader;
      if (size < l + kExecHeader) return 0;
      put64(out + 0, reinterpret_cast<uintptr_t>(g_vantor_native_frame));
      put32(out + 8, uint32_t(l));
      put32(out + 12, kExecMagic);
      put32(out + 16, 1);
      put64(out + 20, f->stack_low);
      put64(out + 28, f->stack_high);
      put64(out + 36, start);
      put64(out + 44, length);
      put64(out + 52, sizeof(FiberContext));
      memcpy(out + 60, &c->ctx, sizeof(FiberContext));
      raw_copy(out + 124, reinterpret_cast<const uint8_t*>(start), length);
      return l + kExecHeader;
    }
  }
  // Without a suspended game fiber the section is the bare header with length 0, and loading it
  // restores only the native frame pointer.
  if (!out) return kExecHeader;
  if (size < kExecHeader) return 0;
  put64(out + 0, reinterpret_cast<uintptr_t>(g_vantor_native_frame));
  put32(out + 8, 0);
  return kExecHeader;
}

// Every check comes before the first write, so a load that returns 0 leaves the stack, context and
// frame pointer unchanged.
int glue_rb_exec_load(const void* buffer, size_t size) {
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  if (!in || size < kExecHeader) return 0;
  const uint32_t l = get32(in + 8);
  if (size != size_t(l) + kExecHeader) return 0;
  DispatchFrame* frame = reinterpret_cast<DispatchFrame*>(uintptr_t(get64(in)));
  if (l == 0) {
    g_vantor_native_frame = frame;
    return 1;
  }
  Fiber* f = s_game_fiber;
  if (!f || !f->coroutine) return 0;
  if (f == s_current) fatal_running("fiber_snapshot_load");
  FiberCoro* c = f->coroutine;
  if (c->state != FIBER_CORO_SUSPENDED || l < kExecPayloadFixed) return 0;
  if (get32(in + 12) != kExecMagic || get32(in + 16) != 1 || get64(in + 52) != sizeof(FiberContext)) return 0;
  const uint64_t low = get64(in + 20), high = get64(in + 28), start = get64(in + 36), length = get64(in + 44);
  // Ties the stack length to l, already matched against the buffer size, so the copy cannot read
  // past the input.
  if (length + kExecPayloadFixed != l) return 0;
  if (low != f->stack_low || high != f->stack_high) return 0;
  if (start < low || start > high || start + length != high) return 0;
  FiberContext ctx;
  memcpy(&ctx, in + 60, sizeof ctx);
  if (ctx.rsp < start || ctx.rsp > high) return 0;
#if defined(__SANITIZE_ADDRESS__)
  // The poison marks describe the frames being overwritten, not those about to be restored.
  __asan_unpoison_memory_region(reinterpret_cast<void*>(uintptr_t(start)), size_t(length));
#endif
  raw_copy(reinterpret_cast<uint8_t*>(uintptr_t(start)), in + 124, size_t(length));
  c->ctx = ctx;
  c->state = FIBER_CORO_SUSPENDED;
  c->prev = nullptr;
  g_vantor_native_frame = frame;
  return 1;
}
