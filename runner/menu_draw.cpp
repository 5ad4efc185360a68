// Software drawing of the in-game menu and its notice box.
#include "runner/menu_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/menu.h"

// Paints the settings menu and the notice box into the caller's 32-bit pixel buffer, in units of a
// scale taken from the frame height. Text runs from draw_text through draw_text_n, which looks up
// one glyph per byte and turns its set bits into calls of rect; rect does the clipping for fills,
// outlines and text alike. The frame routine keeps no list of rows: on each call it walks the
// current level with page_walk and asks the host's callbacks for values. It changes only the
// toast's two counters in the menu. runtime_ui_render_text takes the same glyphs to an SDL
// renderer instead.
const uint64_t kRuntimeUiFont[64] = {
    // 32-39
    0x0, 0x100421084, 0x100420A2E, 0x15F52BEA, 0x100420A2E, 0x460821051, 0x100420A2E, 0x884,
    // 40-47
    0x88842082, 0x208210888, 0x100420A2E, 0x84F9080, 0x10C600000, 0xF8000, 0x18C000000, 0x410820841,
    // 48-55
    0x3A39ACE2E, 0x388421184, 0x7D041062E, 0x78217043E, 0x85F928C2, 0x7821F421F, 0x3A31F420E, 0x21082083F,
    // 56-63
    0x3A317462E, 0x38217C62E, 0x8401080, 0x100420A2E, 0x88882082, 0x1F07C00, 0x208208888, 0x10041062E,
    // 64-71
    0x100420A2E, 0x4631FC62E, 0x7A31F463E, 0x3A308422E, 0x7A318C63E, 0x7E10F421F, 0x4210F421F, 0x3E31BC22E,
    // 72-79
    0x4631FC631, 0x38842108E, 0x325210847, 0x4654C5251, 0x7E1084210, 0x4631AD771, 0x46319D731, 0x3A318C62E,
    // 80-87
    0x4210F463E, 0x36558C62E, 0x4654F463E, 0x78217420F, 0x10842109F, 0x3A318C631, 0x11518C631, 0x2AB5AC631,
    // 88-95
    0x462A22A31, 0x108422A31, 0x7E082083F, 0x39084210E, 0x100420A2E, 0x38421084E, 0x100420A2E, 0x7C0000000,
};

namespace {

// The only colour set this system selects.
constexpr RuntimeUiTheme kThemeDuravur = {0x25344B, 0x1F2C43, 0x16A1E6, 0x111725, 0x7E8AA3, 0xE9ECF5};

// Used on the page list and for rows without help text; a selected sub-page row gets the second
// text instead.
constexpr const char* kFooterDefault = "UP/DOWN SELECT  LEFT/RIGHT CHANGE  ENTER ACCEPT";
constexpr const char* kFooterSubpage = "ENTER OPEN  ESC BACK";

inline uint32_t opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// Counts only the bytes that draw_text_n advances for, so that measured and drawn widths agree.
// Each takes 5 columns plus a gap, the last one too: "AB" at s = 2 is 24 pixels.
int text_width_n(const char* text, size_t len, int s) {
  int n = 0;
  for (size_t i = 0; i < len; ++i)
    if (static_cast<unsigned char>(text[i]) < 128) ++n;
  return n * 6 * s;
}

// The value text of an item row: ">" for actions, else from get.
const char* value_text(const RuntimeUi* ui, const RuntimeUiItem* item, char* buf, size_t size) {
  // Actions are answered before get is called, since they have no value to ask for.
  if (item->kind == kRuntimeUiAction) return ">";
  int v = 0;
  if (!ui->get || !ui->get(ui->user, item, &v)) return "?";
  if (item->kind == kRuntimeUiToggle) return v ? "On" : "Off";
  if (item->kind == kRuntimeUiChoice && item->choice_labels) {
    // The subtraction is done in 64 bits, so extreme limits cannot overflow. With choice_count 0,
    // min 0 and max 3 give 4 choices.
    int64_t count = item->choice_count ? static_cast<int64_t>(item->choice_count)
                                       : static_cast<int64_t>(item->max) - item->min + 1;
    int64_t index = -1;
    if (item->choice_values) {
      // The first match wins when a value is listed twice. With the values {0, 2}, a current value
      // of 2 gives index 1, which is its label's place.
      for (int64_t i = 0; i < count; ++i)
        if (item->choice_values[i] == v) {
          index = i;
          break;
        }
    } else {
      index = static_cast<int64_t>(v) - item->min;
    }
    // The host may report a value outside the list; without this check it would index past the
    // label array.
    if (index < 0 || index >= count || !item->choice_labels[index]) return "?";
    return item->choice_labels[index];
  }
  // Reached by ranges and by choices without labels. The result points into the caller's buffer,
  // so it lasts only as long as that buffer does.
  std::snprintf(buf, size, "%d", v);
  return buf;
}

}  // namespace

uint64_t runtime_ui_glyph(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  // Indexes count from the space character: "a" (97) is folded to "A" (65) and reads entry 33.
  // Control characters and those above 95 that are not letters fall through to the fallback.
  if (c >= 32 && c <= 95) return kRuntimeUiFont[c - 32];
  return kRuntimeUiFallbackGlyph;
}

const RuntimeUiTheme* runtime_ui_theme(const char* platform) {
  (void)platform;  // every platform text of this system selects the same set
  return &kThemeDuravur;
}

int runtime_ui_text_width(const char* text, int s) { return text ? text_width_n(text, std::strlen(text), s) : 0; }

// A 720-line frame gives 3; a 100-line frame would give 0, which would make all sizes vanish, and
// is raised to 1.
int runtime_ui_scale(int height) { return std::max(1, height / 224); }

void rect(uint32_t* pixels, int width, int height, int pitch, int x, int y, int w, int h, uint32_t colour,
          int alpha) {
  if (!pixels || w <= 0 || h <= 0) return;
  // Clips to the half-open box x0..x1, y0..y1. With x = -4 and w = 10, columns 0 to 5 are filled.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sum is made in 64 bits so that a large x plus w is cut to the frame width instead of
  // overflowing.
  int x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + w, width));
  int y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + h, height));
  if (x0 >= x1 || y0 >= y1) return;
  // pitch is in bytes while pixels counts 32-bit words, hence the division; pitch has to be a
  // multiple of 4.
  const size_t stride = static_cast<size_t>(pitch) / 4;
  if (alpha >= 255) {
    const uint32_t c = opaque(colour);
    for (int yy = y0; yy < y1; ++yy) std::fill(pixels + yy * stride + x0, pixels + yy * stride + x1, c);
    return;
  }
  // Blend through one table per channel: the result depends only on the old
  // channel value, so 3 x 256 divisions replace three per pixel.
  const uint32_t a = static_cast<uint32_t>(std::max(alpha, 0));
  const uint32_t na = 255 - a;
  uint32_t table_r[256], table_g[256], table_b[256];
  const uint32_t nr = a * ((colour >> 16) & 0xFF), ng = a * ((colour >> 8) & 0xFF), nb = a * (colour & 0xFF);
  for (uint32_t o = 0; o < 256; ++o) {
    // The sum is at most 255 * 255, so each quotient fits its byte and cannot spill into the next
    // channel. With alpha 128, new 0 and old 200 the result is 127 * 200 / 255 = 99. Only the red
    // table carries the opaque alpha byte.
    table_r[o] = 0xFF000000u | ((nr + na * o) / 255) << 16;
    table_g[o] = ((ng + na * o) / 255) << 8;
    table_b[o] = (nb + na * o) / 255;
  }
  for (int yy = y0; yy < y1; ++yy) {
    uint32_t* p = pixels + yy * stride;
    for (int xx = x0; xx < x1; ++xx) {
      const uint32_t o = p[xx];
      p[xx] = table_r[(o >> 16) & 0xFF] | table_g[(o >> 8) & 0xFF] | table_b[o & 0xFF];
    }
  }
}

void outline(uint32_t* pixels, int width, int height, int pitch, int x, int y, int w, int h, int thickness,
             uint32_t colour) {
  // The corners are covered twice, which is harmless only because the bands are opaque; blended
  // bands would show darker or lighter corners.
  rect(pixels, width, height, pitch, x, y, w, thickness, colour, 255);
  rect(pixels, width, height, pitch, x, y + h - thickness, w, thickness, colour, 255);
  rect(pixels, width, height, pitch, x, y, thickness, h, colour, 255);
  rect(pixels, width, height, pitch, x + w - thickness, y, thickness, h, colour, 255);
}

void draw_text_n(uint32_t* pixels, int width, int height, int pitch, int x, int y, int s, uint32_t colour,
                 const char* text, size_t len, int right) {
  if (!pixels || !text || s < 1) return;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Skipped bytes do not move x, so a multi-byte UTF-8 character leaves no gap.
    if (c >= 128) continue;
    // Tests the glyph's 5 columns without the gap, so the last character may touch the edge. With
    // s = 1, x = 0 and right = 11, characters at 0 and 6 are drawn and the third ends the text.
    if (x + 5 * s > right) return;
    uint64_t g = runtime_ui_glyph(c);
    // g does not change in the loop; testing it merely spares an empty glyph its seven rows.
    for (int r = 0; r < 7 && g; ++r) {
      uint32_t bits = static_cast<uint32_t>(g >> (5 * r)) & 0x1F;
      for (int col = 0; col < 5; ++col)
        if (bits & (0x10u >> col)) rect(pixels, width, height, pitch, x + col * s, y + r * s, s, s, colour, 255);
    }
    x += 6 * s;
  }
}

void draw_text(uint32_t* pixels, int width, int height, int pitch, int x, int y, int s, uint32_t colour,
               const char* text, int right) {
  if (text) draw_text_n(pixels, width, height, pitch, x, y, s, colour, text, std::strlen(text), right);
}

int runtime_ui_render_text(SDL_Renderer* renderer, int x, int y, int sx, int sy, const char* text) {
  if (!text || sx < 1 || sy < 1) return 0;
  const int start = x;
  // One glyph has at most 5 * 7 set cells, so the array cannot overflow.
  SDL_Rect cells[35];
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 128) continue;
    uint64_t g = runtime_ui_glyph(c);
    int n = 0;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col)
        if ((g >> (5 * r)) & (0x10u >> col)) cells[n++] = SDL_Rect{x + col * sx, y + r * sy, sx, sy};
    // One call per glyph. With a null renderer nothing is drawn and the function only measures.
    if (renderer && n) SDL_RenderFillRects(renderer, cells, n);
    x += 6 * sx;
  }
  return x - start;
}

void render_toast_argb(const RuntimeUi* ui, uint32_t* pixels, int width, int height, int pitch, int s) {
  if (!ui || !pixels || s < 1) return;
  const RuntimeUiTheme* th = runtime_ui_theme(ui->platform);
  const char* line[8];
  size_t len[8];
  int lines = 0;
  // The length is bounded by the array, so a text that fills it without a terminator is still read
  // within bounds.
  size_t title_len = strnlen(ui->notice_title, sizeof ui->notice_title);
  if (title_len) {
    line[lines] = ui->notice_title;
    len[lines++] = title_len;
  }
  const char* p = ui->notice_text;
  const char* end = p + strnlen(ui->notice_text, sizeof ui->notice_text);
  // The title counts towards the 8 lines; further text is dropped. An empty line in the middle
  // keeps its place with length 0, while a final line feed adds no line.
  while (p < end && lines < 8) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    line[lines] = p;
    len[lines++] = static_cast<size_t>(stop - p);
    p = lf ? lf + 1 : end;
  }
  if (!lines) return;
  int widest = 0;
  for (int i = 0; i < lines; ++i) widest = std::max(widest, text_width_n(line[i], len[i], s));
  // Leaves at least one unit of the frame free on either side; longer lines are then cut by
  // draw_text_n at the box's inner edge.
  int bw = std::min(widest + 8 * s, width - 2 * s);
  int bx = (width - bw) / 2;
  int by = 4 * s;
  // Each line takes 9 units, plus 6 for padding: two lines at s = 1 make a box 24 pixels high.
  int bh = 9 * s * lines + 6 * s;
  rect(pixels, width, height, pitch, bx, by, bw, bh, th->panel, static_cast<int>(230 * ui->panel_opacity));
  outline(pixels, width, height, pitch, bx, by, bw, bh, std::max(1, s / 2), th->accent);
  for (int i = 0; i < lines; ++i) {
    uint32_t colour = (title_len && i == 0) ? th->accent : th->bright;
    draw_text_n(pixels, width, height, pitch, bx + 4 * s, 8 * s + i * 9 * s, s, colour, line[i], len[i],
                bx + bw - 4 * s);
  }
}

void vantor_runtime_ui_render_argb8888(RuntimeUi* ui, uint32_t* pixels, int width, int height, int pitch) {
  if (!ui || !pixels || width <= 0 || height <= 0 || pitch < 4 * width) return;
  const int s = runtime_ui_scale(height);
  if (ui->open) {
    const RuntimeUiTheme* th = runtime_ui_theme(ui->platform);
    // 1. Dim the game.
    int dim = static_cast<int>(130.0f * ui->dim_level / (150.0f / 255.0f) + 0.5f);
    // The creation level 150/255 yields alpha 130, and a level of 1.0 yields 221; larger results
    // are capped at 255.
    rect(pixels, width, height, pitch, 0, 0, width, height, 0, std::min(255, dim));
    // 2. Panel.
    const int W = std::min(244 * s, width - 12 * s);
    const int X = (width - W) / 2;
    const int L = X + 8 * s;
    const int R = X + W - 8 * s;
    rect(pixels, width, height, pitch, X, 6 * s, W, height - 12 * s, th->panel,
         static_cast<int>(238 * ui->panel_opacity));
    outline(pixels, width, height, pitch, X, 6 * s, W, height - 12 * s, s, th->accent);
    // 3. Header.
    const bool valid = ui->pages && ui->page >= 0 && static_cast<uint64_t>(ui->page) < ui->page_count;
    const char* title = ui->title ? ui->title : "Settings";
    char crumb[256];
    const char* right_text = ui->subtitle ? ui->subtitle : "";
    // The breadcrumb replaces the subtitle only below a page's top level. Page "Video" with path
    // "A/B" reads "Video > A > B".
    if (ui->in_page && ui->path[0] && valid) {
      size_t n = static_cast<size_t>(std::snprintf(crumb, sizeof crumb, "%s", ui->pages[ui->page]));
      // snprintf returns the length it wanted, not what it wrote: a name of 300 characters would
      // put n beyond the buffer without this cut.
      n = std::min(n, sizeof crumb - 1);
      const char* q = ui->path;
      if (n < sizeof crumb - 1) {
        // Page, then each path component after " > ".
        const char* sep = " > ";
        for (int k = 0; k < 3 && n < sizeof crumb - 1; ++k) crumb[n++] = sep[k];
        for (; *q && n < sizeof crumb - 1; ++q) {
          if (*q == '/') {
            for (int k = 0; k < 3 && n < sizeof crumb - 1; ++k) crumb[n++] = sep[k];
          } else {
            crumb[n++] = *q;
          }
        }
      }
      // All loops stop at n = 255 at the latest, so the terminator has room.
      crumb[n] = 0;
      right_text = crumb;
    }
    draw_text(pixels, width, height, pitch, L, 14 * s, s, th->accent, title, R);
    const int tw = runtime_ui_text_width(title, s);
    const int rw = runtime_ui_text_width(right_text, s);
    int extra = 0;
    // Title and right-hand text share a line only with 4 units between them. At s = 1 and W = 244
    // there are 228 pixels: 8 and 24 characters need 48 + 144 + 4 = 196 and fit.
    if (W - 16 * s >= tw + rw + 4 * s) {
      draw_text(pixels, width, height, pitch, std::max(L, R - rw), 14 * s, s, th->muted, right_text, R);
    } else {
      draw_text(pixels, width, height, pitch, std::max(L, R - rw), 24 * s, s, th->muted, right_text, R);
      // The right-hand text has moved to a second line, so the rule and the rows move down with
      // it.
      extra = 10 * s;
    }
    // 4. Header rule.
    rect(pixels, width, height, pitch, L, 30 * s + extra, W - 16 * s, s, th->rule, 255);
    // 5. Rows.
    const int y0 = 38 * s + extra;
    // Rows are 15 units high. A 224-line frame with a one-line header has (224 - 34 - 38) / 15 =
    // 10 of them.
    const int V = std::max(1, (height - 34 * s - y0) / (15 * s));
    int count = 0, selected = 0;
    if (!ui->in_page) {
      count = static_cast<int>(std::min<uint64_t>(ui->page_count, 1u << 30));
      selected = ui->page;
    } else if (valid) {
      // Index -1 only counts. With an invalid page the count stays 0 and no row is looked up.
      count = page_walk(ui, -1, nullptr, nullptr, nullptr);
      selected = ui->row;
    }
    // Scrolls just far enough to keep the selection on the last visible row: row 12 with V = 10
    // starts the list at 3.
    const int first = selected < V ? 0 : selected - V + 1;
    const RuntimeUiItem* selected_item = nullptr;
    bool selected_subpage = false;
    for (int i = 0; i < V; ++i) {
      const int r = first + i;
      if (r < 0 || r >= count) continue;
      const int y = y0 + i * 15 * s;
      const bool sel = r == selected;
      if (sel) rect(pixels, width, height, pitch, X + 4 * s, y - 3 * s, W - 8 * s, 15 * s, th->highlight, 255);
      const RuntimeUiItem* item = nullptr;
      const char* name = nullptr;
      size_t name_len = 0;
      if (!ui->in_page) {
        name = ui->pages[r];
        name_len = std::strlen(name);
      } else {
        // The name it returns is not terminated, so it has to be drawn by length.
        page_walk(ui, r, &item, &name, &name_len);
      }
      if (item) {
        if (sel) selected_item = item;
        // A rejected row stays visible but muted, even when selected, and its help still reaches
        // the footer.
        const bool enabled = !ui->filter || ui->filter(ui->user, item);
        char buf[24];
        const char* value = value_text(ui, item, buf, sizeof buf);
        const int vw = runtime_ui_text_width(value, s);
        const int vx = R - vw;
        const bool lit = sel && enabled;
        draw_text(pixels, width, height, pitch, vx, y, s, lit ? th->accent : th->muted, value, R);
        // The value is placed first because the label's right limit depends on its width.
        draw_text(pixels, width, height, pitch, L, y, s, lit ? th->bright : th->muted, item->label, vx - 8 * s);
      } else if (name) {
        if (sel) selected_subpage = ui->in_page != 0;
        draw_text_n(pixels, width, height, pitch, L, y, s, sel ? th->bright : th->muted, name, name_len, R - 12 * s);
        draw_text(pixels, width, height, pitch, R - 5 * s, y, s, sel ? th->accent : th->muted, ">", R);
      }
    }
    // 7. Footer.
    rect(pixels, width, height, pitch, L, height - 38 * s, W - 16 * s, s, th->rule, 255);
    const char* footer = kFooterDefault;
    if (ui->in_page) {
      if (selected_item && selected_item->help && selected_item->help[0])
        footer = selected_item->help;
      else if (selected_subpage)
        footer = kFooterSubpage;
    }
    draw_text(pixels, width, height, pitch, L, height - 31 * s, s, th->muted, footer, R);
    // 8. Status toast.
    if (ui->toast_timer != 0) {
      const int w = runtime_ui_text_width(ui->toast_text, s);
      draw_text(pixels, width, height, pitch, R - w, height - 18 * s, s, th->accent, ui->toast_text, R);
      // Counts only frames drawn with the menu open; while it is closed the toast's time stands
      // still.
      --ui->toast_timer;
      ++ui->toast_age;
    }
  }
  // 9. Notice box.
  if (ui->notice_title[0] || ui->notice_text[0]) render_toast_argb(ui, pixels, width, height, pitch, s);
}
