// A scripted mod provider for the launcher's mods tests: every one of the 36
// words of the table is filled, records are plain containers a test sets,
// every call is recorded as one line of text, and any slot can be made to
// fail always or on its n-th call.
//
//   FakeModProvider fake;
//   fake.add_feature("pkg", "wide", "Widescreen", "Presentation");
//   fake.fail_on_call(FakeModProvider::kFeatureEnable, 3);
//   model->mod_provider = &fake.table;
//   ... draw, click ...
//   EXPECT_EQ(fake.calls_of(FakeModProvider::kFeatureEnable), (Calls{"feature_enable pkg wide 0", ...}));
//
// Call lines: the slot's name, then its arguments separated by single spaces
// (texts as given, "-" for a null text, numbers in decimal). A failing slot
// answers 0 (generation answers 0, last_error still answers `error`).
// Successful switching and setting calls change the records, so the next
// frame shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"

class FakeModProvider {
 public:
  // Function slots by their word in the table (0 is user_data; 22 and 23 are
  // the two texts, 30 the two flags).
  enum Slot : int {
    kPackageCount = 1,
    kPackageGet = 2,
    kPackageOptionGet = 3,
    kPackageOptionChoice = 4,
    kPackageVersionCount = 5,
    kPackageVersionGet = 6,
    kPackageInstall = 7,
    kPackageRemove = 8,
    kPackageEnable = 9,
    kPackageSelectVersion = 10,
    kPackageOptionSet = 11,
    kCommit = 12,
    kLastError = 13,
    kFeatureCount = 14,
    kFeatureGet = 15,
    kOptionGet = 16,
    kOptionChoice = 17,
    kFeatureEnable = 18,
    kFeatureSet = 19,
    kValidationCount = 20,
    kValidationGet = 21,
    kPrepareMatch = 24,
    kResourceCount = 25,
    kResourceGet = 26,
    kResourceSet = 27,
    kLoadFailureCount = 28,
    kLoadFailureGet = 29,
    kPrepare = 31,
    kGeneration = 32,
    kQuickModSet = 33,
    kCommitAsync = 34,
    kPrepareJob = 35,
  };
  static constexpr int kWords = 36;

  FakeModProvider();
  FakeModProvider(const FakeModProvider&) = delete;
  FakeModProvider& operator=(const FakeModProvider&) = delete;

  // The table handed to the launcher; user_data points at this object.
  VantorLauncherCModProvider table{};

  // Records. Options, choices, resources and validation notes are keyed by
  // "package/feature" (package options by "package", choices of an option by
  // "package/feature/option" or "package/option").
  std::vector<VantorLauncherCModPackage> packages;
  std::vector<VantorLauncherCModFeature> features;
  std::map<std::string, std::vector<VantorLauncherCModOption>> options;
  std::map<std::string, std::vector<VantorLauncherCModChoice>> choices;
  std::map<std::string, std::vector<VantorLauncherCModResource>> resources;
  std::map<std::string, std::vector<VantorLauncherCModNote>> validations;
  std::map<std::string, std::vector<std::string>> versions;  // by package id
  std::vector<VantorLauncherCModNote> load_failures;
  std::string error;              // what last_error answers
  int prepare_answer = 1;         // prepare's answer when it does not fail
  uint64_t generation_value = 1;  // generation's answer
  std::string job_error;          // written into prepare_job's error buffer when it fails

  // Record builders; each returns the record it appended (valid until the
  // next record of its kind is added).
  VantorLauncherCModPackage& add_package(const char* id, const char* name, const char* version = "1.0");
  VantorLauncherCModFeature& add_feature(const char* package_id, const char* id, const char* name,
                                         const char* group = "", bool enabled = true);
  VantorLauncherCModOption& add_option(const char* package_id, const char* feature_id, const char* id,
                                       const char* label, int32_t kind, const char* value);
  VantorLauncherCModResource& add_resource(const char* package_id, const char* feature_id, const char* id,
                                           const char* label, bool required, const char* path = "");
  // The feature record with that package and id (null when there is none).
  VantorLauncherCModFeature* feature(const char* package_id, const char* id);

  // Failure script: a slot fails on every call, or only on its n-th call
  // (counted from 1 over the object's life).
  void fail(Slot slot, bool on = true);
  void fail_on_call(Slot slot, int n);
  // Empties a slot (the table word becomes null), as a provider without it.
  void drop(Slot slot);

  // Recorded calls, in order; all of them or those of one slot.
  std::vector<std::string> calls;
  std::vector<std::string> calls_of(Slot slot) const;
  int call_count(Slot slot) const { return counts_[slot]; }
  void clear_calls();
  // Runs at the start of every call with the slot and its call number (from
  // 1), before the call is answered; a test changes records or `error` here.
  std::function<void(Slot slot, int n)> before_call;

  // Used by the slot functions.
  bool enter(Slot slot, const std::string& line);  // records the call; false when it must fail
  static FakeModProvider* of(void* ud) { return static_cast<FakeModProvider*>(ud); }
  static const char* slot_name(Slot slot);

 private:
  bool always_[kWords] = {};
  int on_call_[kWords] = {};
  int counts_[kWords] = {};
};
