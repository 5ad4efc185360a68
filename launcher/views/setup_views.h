// The first-run set-up views of disc- and BIOS-based consoles: the
// "First-run setup" window with its build-tools step and its BIOS-and-content
// step, the multi-disc locator inside it, the "Setup progress" window shown
// while a preparation job runs, and the "Switch BIOS?" question. They read
// and edit the model's set-up fields every frame and keep nothing of their
// own. This game's configuration has no set-up block: none of them shows.
#pragma once

#include <cstddef>
#include <string>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The console family the set-up texts are written for, from the platform
// label (case-blind substrings, first match wins; null or empty: other).
enum class SetupPlatform { psx, gba, snes, other };
SetupPlatform setup_platform_of(const char* platform_label);

// The disc-image patterns handed to the disc locator, and their label.
extern const char* const kDiscPatterns[6];
extern const char* const kDiscFilterLabel;

// The set-up window (or, while a job runs, the progress window); the only
// caller of the job poll. UI thread, every frame.
void draw_setup_wizard_modal(LauncherModel* model, const LauncherTheme& theme);
// "Setup progress": title, two-line message, bar (a sweep without a fraction).
void draw_setup_progress_modal(LauncherModel* model, const LauncherTheme& theme);
// "Switch BIOS?" while bios_confirm_open is set.
void draw_bios_confirm_modal(LauncherModel* model, const LauncherTheme& theme);

// The body the two BIOS questions ("Switch BIOS?", "BIOS not ready to Play")
// share: the explanation (the preparation help in prepare mode, else
// `generate_text`) wrapped `wrap` px right of the cursor, the BIOS in question
// ("<label>:" and the path, or "<label>: OpenBIOS"), the check's text, and the
// first button (prepare, or "Generate & rebuild…" with the reason it is
// disabled). True when the enabled button was pressed.
bool draw_bios_question(const LauncherModel* model, const LauncherTheme& theme, float wrap, const char* generate_text,
                        const char* selected_label, const char* selected_path);

// The multi-disc locator: one row per disc with "Browse", and "Find other discs".
void draw_setup_disc_frame(LauncherModel* model, const LauncherTheme& theme, const char* const* patterns,
                           int pattern_count, const char* filter_label, const char* help);
// Asks for the image of disc `index`; the answer goes to launcher_model_set_disc_path.
void request_disc_slot_picker(LauncherModel* model, int index, const char* title, const char* const* patterns,
                              int pattern_count, const char* filter_label, bool embedded);
// "Find other discs": derives the other discs' names from the first located
// one, stores those that open and writes the result into job_message.
// Returns how many were located.
int setup_find_other_discs(LauncherModel* model);
// The path `anchor` with every "<word><sep><from>" (word case-blind, no digit
// after it) turned into "<word><sep><to>" in the anchor's own letter case;
// empty when nothing matched or the result would exceed 511 characters.
std::string setup_disc_sibling_path(const char* anchor, const char* word, const char* sep, int from, int to);

// The progress message's rules: a warning starts with "WARNING" or contains
// "Do not close" or "DO NOT"; the longest prefix (cut at character starts)
// that with "…" fits two lines of `width` at the current font.
bool setup_message_is_warning(const char* message);
void setup_fit_message(const char* message, float width, char* out, size_t out_size);
