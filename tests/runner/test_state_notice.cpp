// The save-state notice is drawn over the picture while it lasts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/state_notice.h"
#include "state/slot_file.h"

namespace {

int white_pixels(SDL_Surface* s) {
  int n = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
      n += (p & 0xFFFFFF) == 0xFFFFFF;
    }
  return n;
}

TEST(StateNotice, DrawnWhileItLastsAndNotAfter) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 448, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 64, 255);
  SDL_RenderClear(renderer);
  runner_state_notice("");
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  EXPECT_EQ(white_pixels(surface), 0);

  runner_state_notice("STATE SAVED TO SLOT 3");
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  const int lit = white_pixels(surface);
  EXPECT_GT(lit, 100);
  // The renderer's draw colour is left as it was.
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  EXPECT_EQ(b, 64);

  runner_state_notice_expire(SDL_GetTicks() + 10000);
  SDL_RenderClear(renderer);
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  EXPECT_EQ(white_pixels(surface), 0);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
