#include "runner/state_notice.h"

#include <cstring>

#include "runner/menu_draw.h"
#include "state/slot_file.h"

// Pixels a character takes at scale 1 (5 columns and a gap), the margin from
// the picture's corner and the line pitch, all multiplied by the scale.
static constexpr int kCharW = 6;
static constexpr int kMargin = 6;
static constexpr int kLinePitch = 10;

// Splits text into lines of at most max_chars characters, breaking after a
// space where there is one. Returns the line count (at most max_lines).
static int wrap_lines(const char* text, int max_chars, int max_lines, const char** starts, int* lengths) {
  int n = 0;
  const char* p = text;
  while (*p && n < max_lines) {
    int len = (int)std::strlen(p);
    if (len > max_chars) {
      int cut = max_chars;
      for (int i = max_chars; i > 0; --i)
        if (p[i] == ' ') {
          cut = i;
          break;
        }
      len = cut;
    }
    starts[n] = p;
    lengths[n] = len;
    ++n;
    p += len;
    while (*p == ' ') ++p;
  }
  return n;
}

int runner_state_notice_layout(const char* text, int area_w, int area_h, int* lines) {
  const int n = text ? (int)std::strlen(text) : 0;
  int s = area_h / 224;
  if (s < 1) s = 1;
  while (s > 1 && (kCharW * n + 2 * kMargin) * s > area_w) --s;
  if (lines) {
    const char* starts[kStateNoticeMaxLines];
    int lengths[kStateNoticeMaxLines];
    int max_chars = (area_w - 2 * kMargin * s) / (kCharW * s);
    if (max_chars < 1) max_chars = 1;
    *lines = text ? wrap_lines(text, max_chars, kStateNoticeMaxLines, starts, lengths) : 0;
  }
  return s;
}

// The picture's rectangle in output pixels: the viewport that the logical
// size letterboxes (as SDL reports it, in logical units times the scale), or
// the whole output without a logical size.
static SDL_Rect picture_area(SDL_Renderer* renderer, int ow, int oh, int lw, int lh) {
  SDL_Rect area{0, 0, ow, oh};
  if (lw <= 0 || lh <= 0) return area;
  SDL_Rect vp{};
  float sx = 1, sy = 1;
  SDL_RenderGetViewport(renderer, &vp);
  SDL_RenderGetScale(renderer, &sx, &sy);
  SDL_Rect a{int(vp.x * sx + 0.5f), int(vp.y * sy + 0.5f), int(vp.w * sx + 0.5f), int(vp.h * sy + 0.5f)};
  if (a.w <= 0 || a.h <= 0 || a.x < 0 || a.y < 0 || a.x + a.w > ow || a.y + a.h > oh) return area;
  return a;
}

void runner_state_notice_present_here(SDL_Renderer* renderer) {
  if (!renderer) return;
  const char* text = runner_state_notice_text(SDL_GetTicks(), nullptr);
  if (!text || !*text) return;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  // The notice is sized and drawn once, in output pixels: the logical size
  // (the picture's coordinates) is lifted while it is drawn and put back.
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  const SDL_Rect area = picture_area(renderer, ow, oh, lw, lh);
  if (lw > 0 && lh > 0) SDL_RenderSetLogicalSize(renderer, 0, 0);

  const int s = runner_state_notice_layout(text, area.w, area.h, nullptr);
  const char* starts[kStateNoticeMaxLines];
  int lengths[kStateNoticeMaxLines];
  int max_chars = (area.w - 2 * kMargin * s) / (kCharW * s);
  if (max_chars < 1) max_chars = 1;
  const int lines = wrap_lines(text, max_chars, kStateNoticeMaxLines, starts, lengths);
  int widest = 0;
  for (int i = 0; i < lines; ++i)
    if (lengths[i] > widest) widest = lengths[i];
  const int x = area.x + kMargin * s, y = area.y + kMargin * s;

  SDL_BlendMode mode;
  SDL_GetRenderDrawBlendMode(renderer, &mode);
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  // A dark band behind the text keeps it readable over any picture.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 176);
  SDL_Rect band{x - 2 * s, y - 2 * s, widest * kCharW * s + 3 * s, (lines - 1) * kLinePitch * s + 11 * s};
  SDL_RenderFillRect(renderer, &band);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  char line[128];
  for (int i = 0; i < lines; ++i) {
    const int len = lengths[i] < (int)sizeof line - 1 ? lengths[i] : (int)sizeof line - 1;
    std::memcpy(line, starts[i], (size_t)len);
    line[len] = 0;
    runtime_ui_render_text(renderer, x, y + i * kLinePitch * s, s, s, line);
  }
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  SDL_SetRenderDrawBlendMode(renderer, mode);
  if (lw > 0 && lh > 0) SDL_RenderSetLogicalSize(renderer, lw, lh);
}
