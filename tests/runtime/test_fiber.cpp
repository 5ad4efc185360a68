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

}  // namespace
