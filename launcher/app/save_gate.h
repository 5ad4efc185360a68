// The end of a launcher run stores what the user chose (the runner's
// settings, and for PLAY the last-ROM file) while the window is still open,
// so that a write that fails is told in the window: the message names each
// file and the reason, and the user plays anyway, goes back to the launcher
// (the next PLAY or quit tries again) or quits. A run that ends with the
// choices not stored says so by its result (the program's status 2 on quit).
// UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LauncherModel;
struct LauncherTheme;

class LauncherSaveGate {
 public:
  // Stores the choices for an ending (LauncherAction launch or quit); returns
  // one line per write that failed ("Settings not saved to <path>: <reason>"),
  // none when everything was stored.
  using Store = std::function<std::vector<std::string>(int action)>;
  explicit LauncherSaveGate(Store store) : store_(std::move(store)) {}

  // The loop is about to end with `action` (launch or quit): true when it may.
  // A store that failed opens the message instead: false, with the model's
  // action cleared. While the message is up, any ending (a window close, a
  // quit) ends the run unsaved; so does its "Play anyway" or "Quit".
  bool may_end(LauncherModel* model, int action);
  // The loop ends with `action` without asking (a signal ended the program):
  // the choices are stored unless the message is up (its store failed), and
  // the run ends stored or not; the store's own lines on standard error say
  // what failed.
  void end_unasked(int action);
  // The message, over the page, while it is up.
  void draw(LauncherModel* model, const LauncherTheme& theme);

  bool ran() const { return ran_; }                       // a store was tried
  bool unsaved() const { return !failures_.empty(); }     // the last store failed
  bool showing() const { return showing_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  Store store_;
  std::vector<std::string> failures_;
  bool ran_ = false, showing_ = false, ending_play_ = false, decided_ = false;
};

// The gate of the run in progress, set by the launcher's entry around the
// loop; null: the loop ends without one.
extern LauncherSaveGate* g_launcher_save_gate;

// The message's window title.
inline constexpr const char* kSaveGateTitle = "Not saved";
