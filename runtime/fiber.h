// Cooperative fibers and the game coroutine.
//
// The main thread is converted into a fiber once; the game runs as a created
// fiber on a 32 MiB mmap'd stack below which lies an inaccessible guard
// region. Switches happen only through fiber_switch, between the thread and
// a created fiber.
#pragma once

#include <cstddef>
#include <cstdint>

// Saved registers of a suspended context (64 bytes, the stack pointer second).
struct FiberContext {
  uint64_t rip, rsp, rbp, rbx, r12, r13, r14, r15;
};
static_assert(sizeof(FiberContext) == 64);
static_assert(offsetof(FiberContext, rsp) == 8);

enum : uint32_t { FIBER_CORO_DEAD = 0, FIBER_CORO_NORMAL = 1, FIBER_CORO_RUNNING = 2, FIBER_CORO_SUSPENDED = 3 };

// Coroutine record, placed at the start of a fiber's mapping.
struct FiberCoro {
  FiberContext ctx;       // the coroutine's own context while it is not running
  FiberContext back_ctx;  // its resumer's context while it runs
  uint32_t magic;         // kFiberCoroMagic
  uint32_t state;         // FIBER_CORO_*
  FiberCoro* prev;        // the coroutine that resumed it (null: the thread)
  void* stack_base;       // lowest byte of the stack range (the guard is its bottom part)
  size_t stack_size;
  void* asan_fake_stack;  // sanitizer bookkeeping across switches
  const void* asan_back_bottom;
  size_t asan_back_size;
  const void* lsan_root;  // the suspended side's stack, scanned by the leak checker
  size_t lsan_root_size;
  struct Fiber* fiber;
};
static_assert(offsetof(FiberCoro, ctx) == 0);

inline constexpr uint32_t kFiberMagic = 0x46494252;
inline constexpr uint32_t kFiberCoroMagic = 0x7E3CB1A5;
inline constexpr size_t kGameStackSize = 32u << 20;
inline constexpr size_t kFiberGuardSize = 64u << 10;
inline constexpr size_t kFiberCoroSize = 288;  // record and context area, rounded up to a page

struct Fiber {
  uint32_t magic;      // kFiberMagic
  uint32_t is_thread;  // 1: the converted main thread
  FiberCoro* coroutine;
  void (*entry)(void*);
  void* argument;
  uint8_t* map_base;
  size_t map_size;
  size_t header_size;
  size_t page_size;
  size_t guard_size;
  uintptr_t stack_low;
  uintptr_t stack_high;
};

// Why the game last yielded (s_yield_site).
enum : uint32_t {
  YIELD_NONE = 0,
  YIELD_VBLANK_WAIT = 1,  // vblank wait or state park
  YIELD_BUDGET = 2,
  YIELD_SPIN = 3,
  YIELD_Z80_POLL = 4,
  YIELD_WAIT_LOOP = 5,
  YIELD_PARKED = 7,  // the game's body returned; it only yields from now on
};

extern Fiber* s_thread;
extern Fiber* s_main_fiber;
extern Fiber* s_game_fiber;
extern Fiber* s_current;
extern uint32_t s_game_running;
extern uint32_t s_game_fiber_resume_pc;  // 0 = reset; bit 31 = resume inside a frame
extern uintptr_t s_game_stack_top;
extern size_t s_game_stack_last_report;
extern uint32_t s_yield_site;

extern "C" void fiber_ctx_swap(FiberContext* save, const FiberContext* load);
extern "C" void fiber_ctx_start();

// Switches to target; returns when something switches back. Null or current: no-op.
void fiber_switch(Fiber* target);
[[noreturn]] void fiber_fatal(const char* text);
// (Re)initialises the fiber's coroutine inside its mapping: 0, or -1 after a message.
int fiber_init_coro(Fiber* fiber);
// Makes a fiber record with its own mapping (stack rounded to pages, guard below it).
Fiber* fiber_create(void (*entry)(void*), void* argument, size_t stack_size);
// Releases a created fiber that is not running.
void fiber_destroy(Fiber* fiber);
// Converts the calling thread once and makes it the main fiber.
Fiber* fiber_convert_thread();

// Game coroutine. Its stack is g_game_stack_size bytes (kGameStackSize; a
// test may ask for a size the system cannot map, to see start-up stop).
extern size_t g_game_stack_size;
int create_game_fiber(uint32_t pc);
// The errno of the last failed creation of the game coroutine (or of the main
// thread's fiber record); 0 after a success.
int glue_game_fiber_error();
void game_fiber_func(void*);
void glue_init(const uint8_t* rom, size_t length);
void glue_restart_game_fiber(uint32_t pc);
size_t glue_rb_exec_save(void* buffer, size_t size);
int glue_rb_exec_load(const void* buffer, size_t size);
// Records the game stack's depth at a yield; ends the process when it passes 28 MiB.
void game_stack_note(const char* reason, const void* address);

// Yield bookkeeping shared by the game's yields: stack note with the reason,
// yield site, switch to the main fiber. 0 when there is no main fiber (nothing
// happened), 1 after the switch and resume. Does not touch the watchdog.
int glue_yield_to_main(const char* reason, uint32_t site);
