// The save-state notice drawn over the presented picture.
#pragma once

#include <SDL.h>

// While the notice has not expired, draws it over the picture on the
// renderer with the 5x7 font scaled by the output height; nothing otherwise.
void runner_state_notice_present_here(SDL_Renderer* renderer);
