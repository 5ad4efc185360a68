// The save-state and rewind screen (see state_screen.h).
#include "state/state_screen.h"

#include <cstdio>
#include <cstring>

#include "state/rewind_capture.h"

// Runs the modal menu in which the player picks a save slot or a point to rewind to.
// local_states_modal owns the loop: key events and the polled controller both end up in
// state_screen_step, which moves the selection in g_local_states or calls the duravur_local_states
// functions. The result is painted by software into s_panel, and present uploads that to a texture
// and lays it over the game picture. The loop ends when the mode becomes kLocalStatesClosed or
// *running becomes 0. Service hooks may be null; SDL is then used directly or the step is left
// out.
StateScreenServices g_state_screen_services;

namespace {

// 8x8 glyphs for ' ' (32) to 'Z' (90): one byte per row, bit 0 the leftmost
// pixel (the public-domain IBM PC 8x8 shapes).
constexpr uint8_t kFont8x8[59][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x18, 0x3C, 0x3C, 0x18, 0x18, 0x00, 0x18, 0x00},  // '!'
    {0x36, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // '"'
    {0x36, 0x36, 0x7F, 0x36, 0x7F, 0x36, 0x36, 0x00},  // '#'
    {0x0C, 0x3E, 0x03, 0x1E, 0x30, 0x1F, 0x0C, 0x00},  // '$'
    {0x00, 0x63, 0x33, 0x18, 0x0C, 0x66, 0x63, 0x00},  // '%'
    {0x1C, 0x36, 0x1C, 0x6E, 0x3B, 0x33, 0x6E, 0x00},  // '&'
    {0x06, 0x06, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00},  // '\''
    {0x18, 0x0C, 0x06, 0x06, 0x06, 0x0C, 0x18, 0x00},  // '('
    {0x06, 0x0C, 0x18, 0x18, 0x18, 0x0C, 0x06, 0x00},  // ')'
    {0x00, 0x66, 0x3C, 0xFF, 0x3C, 0x66, 0x00, 0x00},  // '*'
    {0x00, 0x0C, 0x0C, 0x3F, 0x0C, 0x0C, 0x00, 0x00},  // '+'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x06},  // ','
    {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00},  // '-'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00},  // '.'
    {0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x01, 0x00},  // '/'
    {0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x3E, 0x00},  // '0'
    {0x0C, 0x0E, 0x0C, 0x0C, 0x0C, 0x0C, 0x3F, 0x00},  // '1'
    {0x1E, 0x33, 0x30, 0x1C, 0x06, 0x33, 0x3F, 0x00},  // '2'
    {0x1E, 0x33, 0x30, 0x1C, 0x30, 0x33, 0x1E, 0x00},  // '3'
    {0x38, 0x3C, 0x36, 0x33, 0x7F, 0x30, 0x78, 0x00},  // '4'
    {0x3F, 0x03, 0x1F, 0x30, 0x30, 0x33, 0x1E, 0x00},  // '5'
    {0x1C, 0x06, 0x03, 0x1F, 0x33, 0x33, 0x1E, 0x00},  // '6'
    {0x3F, 0x33, 0x30, 0x18, 0x0C, 0x0C, 0x0C, 0x00},  // '7'
    {0x1E, 0x33, 0x33, 0x1E, 0x33, 0x33, 0x1E, 0x00},  // '8'
    {0x1E, 0x33, 0x33, 0x3E, 0x30, 0x18, 0x0E, 0x00},  // '9'
    {0x00, 0x0C, 0x0C, 0x00, 0x00, 0x0C, 0x0C, 0x00},  // ':'
    {0x00, 0x0C, 0x0C, 0x00, 0x00, 0x0C, 0x0C, 0x06},  // ';'
    {0x18, 0x0C, 0x06, 0x03, 0x06, 0x0C, 0x18, 0x00},  // '<'
    {0x00, 0x00, 0x3F, 0x00, 0x00, 0x3F, 0x00, 0x00},  // '='
    {0x06, 0x0C, 0x18, 0x30, 0x18, 0x0C, 0x06, 0x00},  // '>'
    {0x1E, 0x33, 0x30, 0x18, 0x0C, 0x00, 0x0C, 0x00},  // '?'
    {0x3E, 0x63, 0x7B, 0x7B, 0x7B, 0x03, 0x1E, 0x00},  // '@'
    {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00},  // 'A'
    {0x3F, 0x66, 0x66, 0x3E, 0x66, 0x66, 0x3F, 0x00},  // 'B'
    {0x3C, 0x66, 0x03, 0x03, 0x03, 0x66, 0x3C, 0x00},  // 'C'
    {0x1F, 0x36, 0x66, 0x66, 0x66, 0x36, 0x1F, 0x00},  // 'D'
    {0x7F, 0x46, 0x16, 0x1E, 0x16, 0x46, 0x7F, 0x00},  // 'E'
    {0x7F, 0x46, 0x16, 0x1E, 0x16, 0x06, 0x0F, 0x00},  // 'F'
    {0x3C, 0x66, 0x03, 0x03, 0x73, 0x66, 0x7C, 0x00},  // 'G'
    {0x33, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x33, 0x00},  // 'H'
    {0x1E, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x1E, 0x00},  // 'I'
    {0x78, 0x30, 0x30, 0x30, 0x33, 0x33, 0x1E, 0x00},  // 'J'
    {0x67, 0x66, 0x36, 0x1E, 0x36, 0x66, 0x67, 0x00},  // 'K'
    {0x0F, 0x06, 0x06, 0x06, 0x46, 0x66, 0x7F, 0x00},  // 'L'
    {0x63, 0x77, 0x7F, 0x7F, 0x6B, 0x63, 0x63, 0x00},  // 'M'
    {0x63, 0x67, 0x6F, 0x7B, 0x73, 0x63, 0x63, 0x00},  // 'N'
    {0x1C, 0x36, 0x63, 0x63, 0x63, 0x36, 0x1C, 0x00},  // 'O'
    {0x3F, 0x66, 0x66, 0x3E, 0x06, 0x06, 0x0F, 0x00},  // 'P'
    {0x1E, 0x33, 0x33, 0x33, 0x3B, 0x1E, 0x38, 0x00},  // 'Q'
    {0x3F, 0x66, 0x66, 0x3E, 0x36, 0x66, 0x67, 0x00},  // 'R'
    {0x1E, 0x33, 0x07, 0x0E, 0x38, 0x33, 0x1E, 0x00},  // 'S'
    {0x3F, 0x2D, 0x0C, 0x0C, 0x0C, 0x0C, 0x1E, 0x00},  // 'T'
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x3F, 0x00},  // 'U'
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x1E, 0x0C, 0x00},  // 'V'
    {0x63, 0x63, 0x63, 0x6B, 0x7F, 0x77, 0x63, 0x00},  // 'W'
    {0x63, 0x63, 0x36, 0x1C, 0x1C, 0x36, 0x63, 0x00},  // 'X'
    {0x33, 0x33, 0x33, 0x1E, 0x0C, 0x0C, 0x1E, 0x00},  // 'Y'
    {0x7F, 0x63, 0x31, 0x18, 0x4C, 0x66, 0x7F, 0x00},  // 'Z'
};
// The screen's texts separate their parts with '|', which gets its own glyph
// from the same set instead of the '?' of other characters.
constexpr uint8_t kGlyphBar[8] = {0x18, 0x18, 0x18, 0x00, 0x18, 0x18, 0x18, 0x00};

// Colours of the panels.
constexpr uint32_t kSlotsBack = 0xFF101A31;
constexpr uint32_t kSlotsBar = 0xFFB66937;
constexpr uint32_t kBoxFill = 0xFF23324C;
constexpr uint32_t kBoxBorder = 0xFF556481;
constexpr uint32_t kPictureEmpty = 0xFF17243C;
// Same colour as kSlotsBack but with alpha 0xEC (236 of 255), so a little of the game picture
// shows through the bar.
constexpr uint32_t kRewindBar = 0xEC101A31;
constexpr uint32_t kStripFrame = 0xFF7483A0;

// SDL controller button -> screen bit.
struct PadBit {
  SDL_GameControllerButton button;
  uint32_t bit;
};
// pad_pass acts on the directions, A, B and X. The other three buttons only appear in the mask.
constexpr PadBit kPadBits[10] = {
    {SDL_CONTROLLER_BUTTON_BACK, kScreenPadBack},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kScreenPadRightStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kScreenPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kScreenPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kScreenPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kScreenPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kScreenPadRight},
    {SDL_CONTROLLER_BUTTON_A, kScreenPadA},
    {SDL_CONTROLLER_BUTTON_B, kScreenPadB},
    {SDL_CONTROLLER_BUTTON_X, kScreenPadX},
};

// Keys held on exit that the screen waits for, with the scancode used when
// the keymap does not know the key.
struct ExitKey {
  SDL_Keycode key;
  SDL_Scancode fallback;
};
constexpr ExitKey kExitWaitKeys[] = {{SDLK_RETURN, SDL_SCANCODE_RETURN},
                                     {SDLK_SPACE, SDL_SCANCODE_SPACE},
                                     {SDLK_s, SDL_SCANCODE_S},
                                     {SDLK_F7, SDL_SCANCODE_F7},
                                     {SDLK_F8, SDL_SCANCODE_F8}};

// A direction held from tick 1000 steps once when pressed, again at about 1350, and then about
// every 90 ms.
constexpr uint32_t kRepeatFirstMs = 350;
constexpr uint32_t kRepeatNextMs = 90;
// Longest wait for an event in one pass of the loop. The controller repeat depends on it, because
// a held direction sends no new events and must be polled.
constexpr int kWaitMs = 16;

// The one canvas the drawing code writes to, row after row, in ARGB. Writes replace a pixel, alpha
// included; blending happens only when present copies the texture.
uint32_t s_panel[kPanelW * kPanelH];

const StateScreenServices& svc() { return g_state_screen_services; }

int wait_event(SDL_Event* e, int ms) {
  return svc().wait_event ? svc().wait_event(e, ms) : SDL_WaitEventTimeout(e, ms);
}
int poll_event(SDL_Event* e) { return svc().poll_event ? svc().poll_event(e) : SDL_PollEvent(e); }
uint32_t ticks() { return svc().ticks ? svc().ticks() : SDL_GetTicks(); }

// A pad_buttons service replaces the SDL query altogether; with neither that nor a controller,
// nothing counts as held. SDL refreshes the button state while it handles events, so the loops
// here have to keep calling wait_event for this to change.
uint32_t pad_buttons() {
  if (svc().pad_buttons) return svc().pad_buttons();
  SDL_GameController* pad = svc().pad ? svc().pad() : nullptr;
  if (!pad) return 0;
  uint32_t bits = 0;
  for (const PadBit& p : kPadBits)
    if (SDL_GameControllerGetButton(pad, p.button)) bits |= p.bit;
  return bits;
}

bool exit_keys_held() {
  int count = 0;
  const uint8_t* keys = svc().keyboard ? svc().keyboard(&count) : SDL_GetKeyboardState(&count);
  // Without a key table nothing counts as held, so the wait at the end of local_states_modal
  // cannot hang on the keyboard.
  if (!keys) return false;
  for (const ExitKey& k : kExitWaitKeys) {
    // The key is looked up through the current layout, since the key that types S may sit
    // elsewhere. The scancode is checked against the table's length before it is used as an index.
    int sc = int(SDL_GetScancodeFromKey(k.key));
    if (sc == SDL_SCANCODE_UNKNOWN) sc = int(k.fallback);
    if (sc > 0 && sc < count && keys[sc]) return true;
  }
  return false;
}

// The far corner is included, so rows 0 to 8 make nine rows. Coordinates are clipped to the panel,
// and a rectangle wholly outside it, or with its corners reversed, draws nothing.
void fill_rect(int x0, int y0, int x1, int y1, uint32_t colour) {  // inclusive
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 >= kPanelW) x1 = kPanelW - 1;
  if (y1 >= kPanelH) y1 = kPanelH - 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) s_panel[y * kPanelW + x] = colour;
}

void frame_rect(int x0, int y0, int x1, int y1, uint32_t colour) {  // 1-pixel border, inclusive
  fill_rect(x0, y0, x1, y0, colour);
  fill_rect(x0, y1, x1, y1, colour);
  fill_rect(x0, y0, x0, y1, colour);
  fill_rect(x1, y0, x1, y1, colour);
}

// A 128 x 90 thumbnail scaled (nearest neighbour) to w x h at (x, y).
void blit_thumb(const uint32_t* thumb, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r) {
    const int py = y + r;
    if (py < 0 || py >= kPanelH) continue;
    // Multiplying before dividing keeps the integer scaling even, and r < h keeps the row inside
    // the thumbnail: for h = 84 the last row, 83, reads source row 83 * 90 / 84 = 88.
    const uint32_t* src = thumb + (r * kThumbH / h) * kThumbW;
    for (int c = 0; c < w; ++c) {
      const int px = x + c;
      if (px >= 0 && px < kPanelW) s_panel[py * kPanelW + px] = src[c * kThumbW / w];
    }
  }
}

void draw_slots() {
  const LocalStates& L = g_local_states;
  fill_rect(0, 0, kPanelW - 1, kPanelH - 1, kSlotsBack);
  fill_rect(0, 0, kPanelW - 1, 8, kSlotsBar);
  state_screen_text(22, 20, "SAVE STATES", kPanelHighlight, 2);
  state_screen_text(23, 44, "SELECT A SLOT  |  ENTER LOADS  |  S SAVES  |  ESC BACK", kPanelText, 1);
  const int queued = duravur_local_states_queued_slot();
  for (int n = 0; n < kSlotCount; ++n) {
    // Three boxes to a row, 207 pixels apart across and 116 down. For n = 4, column 1 and row 1
    // give a box from (227, 184) to (420, 290), both ends included.
    const int c = n % 3, r = n / 3;
    const int bx = 20 + 207 * c, by = 68 + 116 * r;
    const bool selected = n == L.selected;
    fill_rect(bx, by, 213 + 207 * c, 174 + 116 * r, kBoxFill);
    frame_rect(bx, by, 213 + 207 * c, 174 + 116 * r, selected ? kPanelHighlight : kBoxBorder);
    const int px = 26 + 207 * c, py = 73 + 116 * r;
    // A slot may exist without a thumbnail; the empty picture then says SAVED rather than EMPTY.
    if (L.slot_has_thumb[n]) {
      blit_thumb(L.slot_thumb[n], px, py, 120, 84);
    } else {
      fill_rect(px, py, px + 119, py + 83, kPictureEmpty);
      state_screen_text(63 + 207 * c, 112 + 116 * r, L.slot_exists[n] ? "SAVED" : "EMPTY", kPanelText, 1);
    }
    char label[16];
    std::snprintf(label, sizeof label, "SLOT %d", n + 1);
    state_screen_text(152 + 207 * c, 80 + 116 * r, label, kPanelHighlight, 1);
    // The queued slot is numbered from 1 and n from 0, hence the + 1. QUEUED comes first, so it
    // hides whether the slot already holds a state.
    const char* what = queued == n + 1 ? "QUEUED" : L.slot_exists[n] ? "LOAD" : "NEW";
    state_screen_text(152 + 207 * c, 101 + 116 * r, what, kPanelText, 1);
    if (selected) state_screen_text(28 + 207 * c, 162 + 116 * r, "SELECTED", kPanelHighlight, 1);
  }
  if (L.status[0]) state_screen_text(22, 421, L.status, kPanelHighlight, 1);
}

void draw_rewind() {
  const LocalStates& L = g_local_states;
  // Zero is fully transparent, so the game picture stays visible above the bar that starts at row
  // 276.
  std::memset(s_panel, 0, sizeof s_panel);
  fill_rect(0, 276, kPanelW - 1, kPanelH - 1, kRewindBar);
  fill_rect(0, 276, kPanelW - 1, 278, kPanelHighlight);
  state_screen_text(20, 288, "REWIND", kPanelHighlight, 2);
  char line[96];
  // `selected` counts entries back from the newest and `interval` is taken as frames at 60 a
  // second: entry 5 at an interval of 30 reads 2.5 seconds.
  std::snprintf(line, sizeof line, "%.1F SECONDS BACK  |  LEFT OLDER  RIGHT NEWER",
                double(L.selected) * L.interval / 60.0);
  state_screen_text(20, 313, line, kPanelText, 1);
  const int shown = L.entries < 4 ? L.entries : 4;
  for (int k = 0; k < shown; ++k) {
    // The strip runs from older on the left to newer on the right, with the selection at the right
    // end. With 10 entries and 5 selected it shows 8, 7, 6, 5. Near the oldest end the index is
    // held at the last entry, so with 8 selected it shows 9, 9, 9, 8.
    int e = shown + L.selected - 1 - k;
    if (e > L.entries - 1) e = L.entries - 1;
    const RewindMeta* m = duravur_local_states_entry(e);
    if (!m) continue;
    const int x = 20 + 153 * k, y = 334;
    blit_thumb(m->thumb, x, y, 141, 99);
    frame_rect(x, y, x + 140, y + 98, e == L.selected ? kPanelHighlight : kStripFrame);
  }
  state_screen_text(20, 436, "ENTER RESTORE  |  ESC CANCEL", kPanelText, 1);
}

// Held-direction repeat state of the controller.
uint32_t s_prev_buttons;
// The set of directions the timer below was started for.
uint32_t s_repeat_dirs;
// Tick at which that set steps again.
uint32_t s_repeat_at;

// Turns one reading of the controller into steps. A button counts as pressed only if it was up in
// s_prev_buttons, which the caller updates after this returns. Close wins over accept, accept over
// save, and each of these keeps a direction pressed in the same pass from moving the selection
// first.
void pad_pass(uint32_t held, uint32_t now) {
  const LocalStates& L = g_local_states;
  const uint32_t pressed = held & ~s_prev_buttons;
  if (pressed & kScreenPadB) {
    state_screen_step(kStepClose);
  } else if (pressed & kScreenPadA) {
    state_screen_step(kStepAccept);
  } else if (L.mode == kLocalStatesSlots && (pressed & kScreenPadX)) {
    state_screen_step(kStepSave);
  } else {
    if (pressed & kScreenPadLeft) state_screen_step(kStepLeft);
    if (pressed & kScreenPadRight) state_screen_step(kStepRight);
    if (pressed & kScreenPadUp) state_screen_step(kStepUp);
    if (pressed & kScreenPadDown) state_screen_step(kStepDown);
  }
  // L refers to the live state, so this sees a close made by the steps above and keeps the repeat
  // from acting on a closed screen.
  if (L.mode == kLocalStatesClosed) return;
  const uint32_t dirs = held & kScreenPadDirections;
  // Any change of the held directions, even adding a second one, starts the long first delay
  // again.
  if (dirs != s_repeat_dirs) {
    s_repeat_dirs = dirs;
    s_repeat_at = now + kRepeatFirstMs;
  } else if (dirs && int32_t(now - s_repeat_at) >= 0) {
    // The signed difference survives the wrap of the 32-bit tick: now = 5 with s_repeat_at =
    // 0xFFFFFFF0 gives 21, which is due. Each axis is handled by itself, so a diagonal steps both
    // ways, while left wins over right and up over down.
    if (dirs & kScreenPadLeft)
      state_screen_step(kStepLeft);
    else if (dirs & kScreenPadRight)
      state_screen_step(kStepRight);
    if (dirs & kScreenPadUp)
      state_screen_step(kStepUp);
    else if (dirs & kScreenPadDown)
      state_screen_step(kStepDown);
    // Counted from now and not from the missed time, so a slow pass is not followed by a burst of
    // steps.
    s_repeat_at = now + kRepeatNextMs;
  }
}

void present(SDL_Renderer* renderer, SDL_Texture* picture, SDL_Texture* panel) {
  SDL_UpdateTexture(panel, nullptr, s_panel, kPanelW * 4);
  int sw = 0, sh = 0;
  if (svc().picture_size) svc().picture_size(&sw, &sh);
  // With no usable size from the service, the panel's own size stands in, which also keeps the
  // rectangles below from being empty.
  if (sw <= 0 || sh <= 0) {
    sw = kPanelW;
    sh = kPanelH;
  }
  SDL_RenderClear(renderer);
  // The filtered picture is preferred and the plain one is the fallback. With neither, the panel
  // is drawn over the cleared target.
  SDL_Texture* shown = svc().filtered_picture ? svc().filtered_picture(sw, sh) : nullptr;
  if (!shown) shown = picture;
  if (shown) {
    SDL_Rect src{0, 0, sw, sh};
    SDL_RenderCopy(renderer, shown, &src, nullptr);
  }
  // The panel takes the full height and keeps its proportions, centred across the picture. On a
  // picture too narrow for that it is squeezed to the picture's width. The 64-bit product cannot
  // overflow.
  int w = int(int64_t(sh) * kPanelW / kPanelH);
  if (w > sw) w = sw;
  SDL_Rect dst{(sw - w) / 2, 0, w, sh};
  SDL_RenderCopy(renderer, panel, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

void handle_event(const SDL_Event& e, int* running) {
  // The gamepad service sees each event before it is acted on here, the quit event included.
  if (svc().gamepad_event) svc().gamepad_event(&e);
  if (e.type == SDL_QUIT) {
    *running = 0;
    return;
  }
  if (e.type == SDL_KEYDOWN) state_screen_key(e.key.keysym.sym, e.key.repeat);
}

}  // namespace

uint32_t* state_screen_panel() { return s_panel; }

// Returns eight rows for whatever character comes in. '|' lies above 'Z' and has to be tested
// before the range check, which turns everything else outside the table, negative char values
// included, into '?'. The index therefore stays within 0 to 58.
const uint8_t* state_screen_glyph(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (c == '|') return kGlyphBar;
  if (c < ' ' || c > 'Z') c = '?';
  return kFont8x8[c - ' '];
}

// Each lit bit becomes a square of scale x scale pixels, and each character advances 8 * scale, so
// 11 characters at scale 2 take 176 pixels. There is no line break: a newline draws as '?'. Text
// running off the panel is clipped by fill_rect.
void state_screen_text(int x, int y, const char* text, uint32_t colour, int scale) {
  for (const char* p = text; *p; ++p, x += 8 * scale) {
    const uint8_t* g = state_screen_glyph(*p);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (g[row] >> col & 1) fill_rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                         y + row * scale + scale - 1, colour);
  }
}

// A zero character makes an empty string and draws nothing.
void gen_ovl_draw_char(int x, int y, char c) {
  const char text[2] = {c, '\0'};
  state_screen_text(x, y, text, kPanelText, 1);
}

// Any mode other than rewind draws the slots, a closed one too, so the modal loop checks for that
// before it calls.
void state_screen_draw() {
  if (g_local_states.mode == kLocalStatesRewind)
    draw_rewind();
  else
    draw_slots();
}

// Both input paths meet here, so the limits on the selection are kept here: within the slots, or
// within the rewind entries. Steps on a closed screen do nothing.
void state_screen_step(int step) {
  LocalStates& L = g_local_states;
  const bool rewind = L.mode == kLocalStatesRewind;
  if (L.mode == kLocalStatesClosed) return;
  int& s = L.selected;
  switch (step) {
    case kStepLeft:
      if (rewind) {
        // Entry 0 is the newest, so left, towards older, counts up. With no entries the limit is
        // -1 and the selection stays put.
        if (s < L.entries - 1) s += 1;
      } else if (s > 0) {
        s -= 1;
      }
      break;
    case kStepRight:
      if (rewind) {
        if (s > 0) s -= 1;
      } else if (s < kSlotCount - 1) {
        s += 1;
      }
      break;
    case kStepUp:
      // A move past the edge is held at the first or last slot and may change column: up from slot
      // index 1 lands on 0.
      if (!rewind) s = s - 3 < 0 ? 0 : s - 3;
      break;
    case kStepDown:
      if (!rewind) s = s + 3 > kSlotCount - 1 ? kSlotCount - 1 : s + 3;
      break;
    case kStepAccept:
      // `rewind` was read before this call, so it still tells which screen was accepted even if
      // accepting changes the mode. Audio is discarded only after a rewind that succeeded, as it
      // belongs to the time left behind.
      if (duravur_local_states_accept() && rewind && svc().discard_audio) svc().discard_audio();
      break;
    case kStepSave:
      if (!rewind) duravur_local_states_save();
      break;
    case kStepClose:
      duravur_local_states_close();
      break;
  }
}

void state_screen_key(SDL_Keycode sym, int repeat) {
  if ((sym == SDLK_F7 || sym == SDLK_F8 || sym == SDLK_ESCAPE)) {
    // Key repeats are swallowed, so a key held since before the screen opened cannot close it.
    if (!repeat) state_screen_step(kStepClose);
    return;
  }
  switch (sym) {
    // The arrows do act on key repeats. The keyboard supplies its own, while the controller needs
    // the timer in pad_pass.
    case SDLK_LEFT:
      state_screen_step(kStepLeft);
      break;
    case SDLK_RIGHT:
      state_screen_step(kStepRight);
      break;
    case SDLK_UP:
      state_screen_step(kStepUp);
      break;
    case SDLK_DOWN:
      state_screen_step(kStepDown);
      break;
    case SDLK_RETURN:
    case SDLK_SPACE:
      if (!repeat) state_screen_step(kStepAccept);
      break;
    case SDLK_s:
      if (!repeat && g_local_states.mode == kLocalStatesSlots) state_screen_step(kStepSave);
      break;
    default:
      break;
  }
}

// Blocks until the screen is closed or the program quits. `muted` only decides whether playback is
// started again at the end.
void local_states_modal(SDL_Renderer* renderer, SDL_Texture* picture, int* running, int muted) {
  LocalStates& L = g_local_states;
  SDL_Texture* panel =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPanelW, kPanelH)
               : nullptr;
  // Without a panel texture the screen cannot be shown. The mode is closed so that it is not left
  // open, and playback has not been stopped yet, so there is nothing to undo.
  if (!panel) {
    L.mode = kLocalStatesClosed;
    L.selected = 0;
    return;
  }
  // Without blending, the transparent part of the rewind panel would cover the game picture.
  SDL_SetTextureBlendMode(panel, SDL_BLENDMODE_BLEND);
  if (svc().set_playback) svc().set_playback(0);
  // Buttons already down on entry count as seen, so the press that opened the screen triggers
  // nothing, and a direction held since then waits the full first delay.
  s_prev_buttons = pad_buttons();
  s_repeat_dirs = s_prev_buttons & kScreenPadDirections;
  s_repeat_at = ticks() + kRepeatFirstMs;

  while (*running && L.mode != kLocalStatesClosed) {
    SDL_Event e;
    if (wait_event(&e, kWaitMs)) {
      handle_event(e, running);
      while (*running && poll_event(&e)) handle_event(e, running);
    }
    if (!*running) break;
    // Read once a pass and stored below as the previous state. A second reading there could take
    // in a press that pad_pass never saw.
    const uint32_t held = pad_buttons();
    if (L.mode != kLocalStatesClosed) pad_pass(held, ticks());
    // Checked again because the controller pass may just have closed the screen.
    if (L.mode != kLocalStatesClosed) {
      state_screen_draw();
      present(renderer, picture, panel);
    }
    s_prev_buttons = held;
  }

  SDL_DestroyTexture(panel);
  if (svc().cancel_menu_requests) svc().cancel_menu_requests();
  if (*running) {
    // Waits for the keys and buttons to be let go, so the press that closed the screen does not
    // carry over into the game. Waiting for events also refreshes the state being tested. Events
    // taken here reach only the gamepad service, except that a quit ends the wait.
    while (exit_keys_held() || (pad_buttons() & kScreenPadExitWait)) {
      SDL_Event e;
      if (wait_event(&e, kWaitMs)) {
        if (svc().gamepad_event) svc().gamepad_event(&e);
        if (e.type == SDL_QUIT) {
          *running = 0;
          break;
        }
      }
    }
  }
  if (!muted && svc().set_playback) svc().set_playback(1);
}
