// The option rows of a mod feature or package: a check box, a choice list, an
// integer field or a text field, driven by one VantorLauncherCModOption
// record. The features page, the audio settings row and the lobby's mod list
// draw feature options with draw_mod_feature_option; the packages page draws
// package options with the text and integer rows and its own provider slots.
//
// Row layout: the label at the row start, the control 260 pixels in, 230
// pixels wide. Edit buffers hold 128 bytes (values are cut to 127 characters).
//
// Shared edit state (UI thread only):
// - text rows share one edit text and one owner, the "##text" field being
//   typed into, so the provider's value never overwrites what the user types;
// - integer rows keep, per "##integer" field, the edit value and the value
//   text last seen from the provider, for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"

// One feature option; a change goes to the provider's feature_set (which the
// caller ensures is filled), a refusal to mod_status, then the BIOS status is
// refreshed when the profile checks one.
void draw_mod_feature_option(LauncherModel* model, const VantorLauncherCModFeature& feature,
                             const VantorLauncherCModOption& option);

// The choice row: the label, then a combo of the choices `fetch` fills (it
// gets an index and a zeroed record), previewing the label (else the value) of the one
// whose value is the option's. True when one was picked; its value is then in
// `buffer`. Feature options fetch through option_choice, package options
// through package_option_choice.
using ModChoiceFetch = std::function<bool(int index, VantorLauncherCModChoice* out)>;
bool draw_mod_choice_option(const VantorLauncherCModOption& option, const ModChoiceFetch& fetch, char* buffer,
                            size_t size);

// The text row: true on the frame the typed text was committed into `buffer`
// (Enter or leaving the field after an edit).
bool draw_mod_text_option(const VantorLauncherCModOption& option, char* buffer, size_t size);

// The integer row: true on the frame a new value, clamped to min..max and
// snapped down onto the grid min, min + step, ..., was written into `buffer`.
// With `audio_form` and min 20, max 180, step 5 it is the buffer slider.
bool draw_mod_integer_option(const VantorLauncherCModOption& option, char* buffer, size_t size, bool audio_form);

// The audio buffer slider over `value_ms` (20..180 ms in 5 ms steps, shown
// with its grade) and its "Reset to Defaults" button; true when the value
// changed this frame.
bool draw_audio_buffer_slider(const char* id, int* value_ms);

// What the integer row shows for an option: its value text read as a signed
// 64-bit decimal number (leading white space allowed, nothing after it; an
// empty text reads 0, anything else that is not such a number reads `min`),
// clamped to min..max.
int64_t mod_integer_option_shown(const VantorLauncherCModOption& option);
// What the integer row commits for an edited value: clamped to min..max, then
// snapped down onto the grid min, min + step, ... (a step below 1 counts as 1).
int64_t mod_integer_option_snap(const VantorLauncherCModOption& option, int64_t edited);

// The buffer slider's position (0..32) and its text ("%d ms - <grade>") for a
// value in milliseconds.
int audio_buffer_slider_position(int value_ms);
void audio_buffer_slider_text(int value_ms, char* out, size_t size);
