// Binding capture: a view arms a capture in the model (a binding row, a
// camera key or a hotkey); the launcher's event loop offers every SDL event
// here before the user interface, and the next suitable key, mouse button,
// controller button or stick movement becomes the binding. Escape cancels
// any capture, Backspace unbinds. While any capture is armed every event is
// consumed, so a key pressed to be bound never reaches a field or a button.
#pragma once

union SDL_Event;
struct LauncherModel;

// 1 when the event was consumed; 0 when no capture of any kind is armed.
int try_capture(LauncherModel* model, const SDL_Event* event);
// What Escape does: ends every capture (binding, camera, hotkey) and a
// running map-all sequence.
void launcher_capture_cancel(LauncherModel* model);
// Every frame on the PSX profile: a controller capture of a direction row
// (0..3) binds the edited player's held d-pad button of that direction once
// the wait for rest is over (a d-pad held from before never sends a press).
void launcher_binds_psx_direction_step(LauncherModel* model);
