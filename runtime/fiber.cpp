// Fibers: the converted main thread and created fibers on mmap'd stacks,
// switched by fiber_ctx_swap (fiber_switch.S).
#include "runtime/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIBER_ASAN 1
#endif
#endif

#ifdef FIBER_ASAN
extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old, size_t* size_old);
void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
void __lsan_register_root_region(const void* p, size_t size);
void __lsan_unregister_root_region(const void* p, size_t size);
}

// The leak checker scans the stack the thread is on and nothing else: while
// the coroutine runs, the thread's own stack (and while the thread runs, the
// suspended coroutine's stack) would hold the only pointers to live blocks
// without being looked at, and an exit on either side would report them as
// leaked. The suspended side's stack in use is registered as a root region
// for as long as it is suspended; the saved registers (the two contexts at
// the start of the coroutine record) are a root region for the fiber's life.
static void lsan_set_root(FiberCoro* c, const void* low, const void* high) {
  if (c->lsan_root_size) __lsan_unregister_root_region(c->lsan_root, c->lsan_root_size);
  c->lsan_root = nullptr;
  c->lsan_root_size = 0;
  if (low && high > low) {
    c->lsan_root = low;
    c->lsan_root_size = size_t(static_cast<const char*>(high) - static_cast<const char*>(low));
    __lsan_register_root_region(c->lsan_root, c->lsan_root_size);
  }
}

static constexpr size_t kSavedContextsSize = offsetof(FiberCoro, magic);  // ctx and back_ctx

// The resumer's stack from its saved stack pointer to its top.
static void lsan_root_resumer(FiberCoro* c) {
  lsan_set_root(c, reinterpret_cast<const void*>(c->back_ctx.rsp),
                static_cast<const char*>(c->asan_back_bottom) + c->asan_back_size);
}
#endif

Fiber* s_thread;
Fiber* s_main_fiber;
Fiber* s_current;

// The coroutine running on this thread (null while the thread itself runs).
static FiberCoro* s_running_coro;

void fiber_fatal(const char* text) {
  fprintf(stderr, "[fiber] FATAL: %s\n", text);
  fflush(stderr);
  abort();
}

static void coro_message(const char* text) { fprintf(stderr, "[fiber] minicoro: %s\n", text); }

// First function of every created fiber: runs the entry, which must never return.
static void fiber_mco_entry(FiberCoro* coro) {
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &coro->asan_back_bottom, &coro->asan_back_size);
  lsan_root_resumer(coro);
#endif
  Fiber* f = coro->fiber;
  f->entry(f->argument);
  fiber_fatal("fiber entry returned (it is contracted to loop forever)");
}

static size_t page_size() {
  long p = sysconf(_SC_PAGESIZE);
  return p > 0 ? size_t(p) : 4096;
}

static size_t round_up(size_t v, size_t to) { return (v + to - 1) / to * to; }

int fiber_init_coro(Fiber* f) {
  if (!f || !f->map_base) {
    coro_message("attempt to initialize an invalid coroutine");
    return -1;
  }
  if (f->header_size < sizeof(FiberCoro) || f->header_size > f->map_size) {
    coro_message("coroutine size is invalid");
    return -1;
  }
  const size_t stack_size = f->map_size - f->header_size;
  if (stack_size < f->guard_size + (32u << 10)) {
    coro_message("coroutine stack size is too small");
    return -1;
  }
  FiberCoro* c = reinterpret_cast<FiberCoro*>(f->map_base);  // page aligned, so 16-aligned
#ifdef FIBER_ASAN
  if (c->magic == kFiberCoroMagic) lsan_set_root(c, nullptr, nullptr);  // a restart: the old stack is gone
#endif
  memset(c, 0, sizeof(*c));
  c->magic = kFiberCoroMagic;
  c->state = FIBER_CORO_SUSPENDED;
  c->stack_base = f->map_base + f->header_size;
  c->stack_size = stack_size;
  c->fiber = f;
#ifdef FIBER_ASAN
  // A restarted coroutine reuses a stack whose old frames the sanitizer still
  // has marked (red zones of functions that never returned), and a new mapping
  // may lie where a destroyed fiber's stack was: clear the record of the whole
  // usable range so the new frames are judged on their own.
  if (f->guard_size < stack_size)
    __asan_unpoison_memory_region(f->map_base + f->header_size + f->guard_size, stack_size - f->guard_size);
#endif
  // A fresh context starts in fiber_ctx_start, which calls fiber_mco_entry(c)
  // with a 16-byte aligned stack at the top of the range.
  uintptr_t top = (reinterpret_cast<uintptr_t>(f->map_base) + f->map_size) & ~uintptr_t(15);
  c->ctx.rip = reinterpret_cast<uint64_t>(&fiber_ctx_start);
  c->ctx.rsp = top - 16;
  c->ctx.r12 = reinterpret_cast<uint64_t>(c);
  c->ctx.r13 = reinterpret_cast<uint64_t>(&fiber_mco_entry);
  f->coroutine = c;
  return 0;
}

Fiber* fiber_create(void (*entry)(void*), void* argument, size_t stack_size) {
  Fiber* f = static_cast<Fiber*>(calloc(1, sizeof(Fiber)));
  if (!f) return nullptr;
  f->magic = kFiberMagic;
  f->entry = entry;
  f->argument = argument;
  f->page_size = page_size();
  f->header_size = round_up(kFiberCoroSize, f->page_size);
  f->guard_size = round_up(kFiberGuardSize, f->page_size);
  if (f->guard_size == 0) f->guard_size = f->page_size;
  const size_t stack = round_up(stack_size, f->page_size);
  f->map_size = f->header_size + f->guard_size + stack;
  void* m = mmap(nullptr, f->map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) {
    free(f);
    return nullptr;
  }
  f->map_base = static_cast<uint8_t*>(m);
#ifdef FIBER_ASAN
  __lsan_register_root_region(f->map_base, kSavedContextsSize);
#endif
  if (mprotect(f->map_base + f->header_size, f->guard_size, PROT_NONE) != 0 || fiber_init_coro(f) != 0) {
#ifdef FIBER_ASAN
    __lsan_unregister_root_region(f->map_base, kSavedContextsSize);
#endif
    munmap(m, f->map_size);
    free(f);
    return nullptr;
  }
  f->stack_low = reinterpret_cast<uintptr_t>(f->map_base) + f->header_size + f->guard_size;
  f->stack_high = reinterpret_cast<uintptr_t>(f->map_base) + f->map_size;
  return f;
}

void fiber_destroy(Fiber* f) {
  if (!f || f->is_thread) return;
  if (f == s_current) fiber_fatal("fiber_destroy on the currently running fiber");
#ifdef FIBER_ASAN
  if (f->map_base) {
    FiberCoro* c = reinterpret_cast<FiberCoro*>(f->map_base);
    if (c->magic == kFiberCoroMagic) lsan_set_root(c, nullptr, nullptr);
    __lsan_unregister_root_region(f->map_base, kSavedContextsSize);
  }
#endif
  if (f->map_base) munmap(f->map_base, f->map_size);
  f->magic = 0;
  free(f);
}

Fiber* fiber_convert_thread() {
  if (!s_thread) {
    s_thread = static_cast<Fiber*>(calloc(1, sizeof(Fiber)));
    if (!s_thread) return nullptr;
    s_thread->magic = kFiberMagic;
    s_thread->is_thread = 1;
    s_current = s_thread;
  }
  s_main_fiber = s_thread;
  return s_thread;
}

// Thread -> created fiber.
static void coro_resume(Fiber* target) {
  FiberCoro* c = target->coroutine;
  Fiber* from = s_current;
  s_current = target;
  if (!c) {
    coro_message("attempt to resume an invalid coroutine");
    s_current = from;
    fiber_fatal("Invalid coroutine");
  }
  if (c->state != FIBER_CORO_SUSPENDED) {
    coro_message("attempt to resume a coroutine that is not suspended");
    s_current = from;
    fiber_fatal("Coroutine not suspended");
  }
  FiberCoro* prev = s_running_coro;
  if (prev) prev->state = FIBER_CORO_NORMAL;
  c->prev = prev;
  c->state = FIBER_CORO_RUNNING;
  s_running_coro = c;
#ifdef FIBER_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, c->stack_base, c->stack_size);
#endif
  fiber_ctx_swap(&c->back_ctx, &c->ctx);
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  s_current = from;
}

// Created fiber -> thread.
static void coro_yield(Fiber* self) {
  FiberCoro* c = self->coroutine;
  if (!c) {
    coro_message("attempt to yield an invalid coroutine");
    fiber_fatal("Invalid coroutine");
  }
  volatile char here = 0;
  const uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
  const uintptr_t lo = reinterpret_cast<uintptr_t>(c->stack_base);
  if (c->magic != kFiberCoroMagic || sp < lo || sp >= lo + c->stack_size) {
    coro_message("coroutine stack overflow, try increasing the stack size");
    fiber_fatal("Stack overflow");
  }
  if (c->state != FIBER_CORO_RUNNING) {
    coro_message("attempt to yield a coroutine that is not running");
    fiber_fatal("Coroutine not running");
  }
  c->state = FIBER_CORO_SUSPENDED;
  FiberCoro* prev = c->prev;
  if (prev) prev->state = FIBER_CORO_RUNNING;
  c->prev = nullptr;
  s_running_coro = prev;
#ifdef FIBER_ASAN
  lsan_set_root(c, __builtin_frame_address(0), static_cast<const char*>(c->stack_base) + c->stack_size);
  __sanitizer_start_switch_fiber(&c->asan_fake_stack, c->asan_back_bottom, c->asan_back_size);
#endif
  fiber_ctx_swap(&c->ctx, &c->back_ctx);
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(c->asan_fake_stack, &c->asan_back_bottom, &c->asan_back_size);
  lsan_root_resumer(c);
#endif
}

void fiber_switch(Fiber* target) {
  if (!target || target == s_current) return;
  if (!s_current || target->magic != kFiberMagic) fiber_fatal("fiber_switch with an unconverted thread or invalid target");
  if (s_current->is_thread && !target->is_thread) {
    coro_resume(target);
  } else if (!s_current->is_thread && target->is_thread) {
    Fiber* self = s_current;
    s_current = target;
    coro_yield(self);
    s_current = self;
  } else {
    fiber_fatal("unsupported switch (only thread <-> created fiber)");
  }
}
