#include "runner/state_notice.h"

#include "runner/menu_draw.h"
#include "state/slot_file.h"

void runner_state_notice_present_here(SDL_Renderer* renderer) {
  if (!renderer) return;
  const char* text = runner_state_notice_text(SDL_GetTicks(), nullptr);
  if (!text || !*text) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const int s = runtime_ui_scale(h);
  const int margin = 6 * s;
  const int text_w = runtime_ui_text_width(text, s);
  // A dark band behind the text keeps it readable over any picture.
  SDL_BlendMode mode;
  SDL_GetRenderDrawBlendMode(renderer, &mode);
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 176);
  SDL_Rect band{margin - 2 * s, margin - 2 * s, text_w + 3 * s, 7 * s + 4 * s};
  SDL_RenderFillRect(renderer, &band);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  runtime_ui_render_text(renderer, margin, margin, s, s, text);
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  SDL_SetRenderDrawBlendMode(renderer, mode);
}
