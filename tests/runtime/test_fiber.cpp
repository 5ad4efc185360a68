// Fibers: switching between the thread and a created fiber, the guard region
// below the stack, and misuse.
#include <gtest/gtest.h>

#include "runtime/fiber.h"

namespace {

int s_steps;

void counting_body(void*) {
  for (;;) {
    s_steps++;
    fiber_switch(s_main_fiber);
  }
}

TEST(Fiber, SwitchesBackAndForthKeepingTheFibersOwnStack) {
  ASSERT_NE(fiber_convert_thread(), nullptr);
  Fiber* f = fiber_create(&counting_body, nullptr, 64 << 10);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->stack_high - f->stack_low, size_t(64 << 10));
  EXPECT_EQ(f->coroutine->state, FIBER_CORO_SUSPENDED);
  s_steps = 0;
  for (int i = 1; i <= 5; i++) {
    fiber_switch(f);
    EXPECT_EQ(s_steps, i);
    EXPECT_EQ(s_current, s_main_fiber);
    EXPECT_EQ(f->coroutine->state, FIBER_CORO_SUSPENDED);
    EXPECT_GE(f->coroutine->ctx.rsp, f->stack_low);
    EXPECT_LT(f->coroutine->ctx.rsp, f->stack_high);
  }
  fiber_switch(nullptr);         // no-op
  fiber_switch(s_main_fiber);    // to itself: no-op
  fiber_destroy(f);
}

void guard_body(void* arg) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(arg);
  *p = 1;
  for (;;) fiber_switch(s_main_fiber);
}

TEST(FiberDeath, GuardRegionBelowTheStackFaults) {
  EXPECT_DEATH(
      {
        fiber_convert_thread();
        Fiber* f = fiber_create(&guard_body, nullptr, 64 << 10);
        f->argument = reinterpret_cast<void*>(f->stack_low - 16);
        fiber_switch(f);
      },
      "");
}

TEST(FiberDeath, ReturningEntryIsFatal) {
  EXPECT_DEATH(
      {
        fiber_convert_thread();
        Fiber* f = fiber_create([](void*) {}, nullptr, 64 << 10);
        fiber_switch(f);
      },
      "\\[fiber\\] FATAL: fiber entry returned \\(it is contracted to loop forever\\)");
}

TEST(FiberDeath, ResumingANonSuspendedCoroutineIsFatal) {
  EXPECT_DEATH(
      {
        fiber_convert_thread();
        Fiber* f = fiber_create(&counting_body, nullptr, 64 << 10);
        f->coroutine->state = FIBER_CORO_DEAD;
        fiber_switch(f);
      },
      "attempt to resume a coroutine that is not suspended");
}

TEST(Fiber, TooSmallStackIsRefused) {
  Fiber f{};
  f.magic = kFiberMagic;
  EXPECT_EQ(fiber_init_coro(&f), -1);  // no mapping
  EXPECT_EQ(fiber_create(&counting_body, nullptr, 4096), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: a coroutine abandoned inside a function leaves that
// function's red zones marked in the sanitizer's record of the stack. A
// restart in place, or a new fiber whose stack lands on the old range, must
// start from a clean record, or later code that reaches those bytes without
// a frame of its own (uninstrumented frames, copies into them) is reported
// as overflowing a buffer that is not there.
extern "C" void* __asan_region_is_poisoned(void* begin, size_t size);

__attribute__((noinline)) void yield_inside_a_buffer_frame() {
  volatile char buffer[4096];
  buffer[0] = 1;
  buffer[sizeof buffer - 1] = 2;
  for (;;) fiber_switch(s_main_fiber);  // abandoned here: the frame never returns
}

void abandoned_body(void*) { yield_inside_a_buffer_frame(); }

void* poisoned_in_stack(const Fiber* f) {
  return __asan_region_is_poisoned(reinterpret_cast<void*>(f->stack_low), f->stack_high - f->stack_low);
}

TEST(FiberSanitizer, ARestartedCoroutineStartsWithACleanStackRecord) {
  ASSERT_NE(fiber_convert_thread(), nullptr);
  Fiber* f = fiber_create(&abandoned_body, nullptr, 64 << 10);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(poisoned_in_stack(f), nullptr);
  fiber_switch(f);
  ASSERT_NE(poisoned_in_stack(f), nullptr) << "the abandoned frame's red zones are marked";
  // Restart in place, as a slot load that restarts the game does.
  f->coroutine->state = FIBER_CORO_DEAD;
  ASSERT_EQ(fiber_init_coro(f), 0);
  EXPECT_EQ(poisoned_in_stack(f), nullptr);
  fiber_switch(f);
  ASSERT_NE(poisoned_in_stack(f), nullptr);
  // A new fiber, whose mapping may be the old one's.
  const uintptr_t old_low = f->stack_low;
  fiber_destroy(f);
  f = fiber_create(&abandoned_body, nullptr, 64 << 10);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(poisoned_in_stack(f), nullptr) << (f->stack_low == old_low ? "same range" : "another range");
  fiber_destroy(f);
}
#endif

}  // namespace
