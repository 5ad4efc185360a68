// The save-state notice drawn over the presented picture.
#pragma once

#include <SDL.h>

// A notice wraps onto at most this many lines.
inline constexpr int kStateNoticeMaxLines = 16;

// Scale of the 5x7 font for a notice over a picture area of area_w x area_h
// output pixels: area_h / 224 (at least 1), lowered until the text and its
// margins fit the width on one line. *lines (when given): the line count,
// more than one only when the text does not fit at scale 1.
int runner_state_notice_layout(const char* text, int area_w, int area_h, int* lines);

// While the notice has not expired, draws it over the picture on the
// renderer, sized and placed in output pixels inside the picture's area (the
// letterboxed viewport of the logical size), so that the whole text fits at
// any window size; nothing otherwise. The renderer's logical size, draw
// colour and blend mode are left as they were.
void runner_state_notice_present_here(SDL_Renderer* renderer);
