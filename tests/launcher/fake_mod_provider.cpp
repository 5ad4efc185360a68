/*
 * Fills a provider table with plain functions that answer from the containers of one
 * FakeModProvider. Each of them turns user_data back into the object and goes through enter, which
 * records the call, counts it, runs the test's hook and decides whether the call has to fail.
 * Getters then copy a record out by index, while switching and setting calls write into the same
 * records, so a later getter returns the new value. The recorded text is also what calls_of
 * filters on, so the names used in the functions, the name table and the Slot order have to agree.
 */
#include "fake_mod_provider.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using F = FakeModProvider;

// Taking the array by reference lets the compiler supply its size. A text that is too long is cut
// to N - 1 characters, and null becomes an empty text.
template <size_t N>
void put(char (&dst)[N], const char* src) {
  std::snprintf(dst, N, "%s", src ? src : "");
}

// Serves both the call lines and the map keys, so a null package is looked up under "-" and does
// not crash the fake.
std::string t(const char* s) { return s ? std::string(s) : std::string("-"); }
std::string line(const char* name, std::initializer_list<std::string> args) {
  std::string out = name;
  for (const std::string& a : args) out += " " + a;
  return out;
}
// Joins two ids as in "pkg/wide". Builders and slot functions share it, which keeps stored and
// looked-up keys the same.
std::string key(const char* a, const char* b) { return t(a) + "/" + t(b); }

// Answers 0 and leaves out alone for a missing list, an index outside it or a null out, so callers
// can pass the result of find straight in.
template <typename T>
int fetch(const std::vector<T>* list, int index, T* out) {
  if (!list || index < 0 || index >= int(list->size()) || !out) return 0;
  *out = (*list)[size_t(index)];
  return 1;
}
// Looks up without operator[], which would add an empty entry for every unknown key a test asks
// about.
template <typename T>
const std::vector<T>* find(const std::map<std::string, std::vector<T>>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

int package_count(void* ud) {
  F* f = F::of(ud);
  return f->enter(F::kPackageCount, "package_count") ? int(f->packages.size()) : 0;
}
int package_get(void* ud, int i, VantorLauncherCModPackage* out) {
  F* f = F::of(ud);
  return f->enter(F::kPackageGet, line("package_get", {std::to_string(i)})) ? fetch(&f->packages, i, out) : 0;
}
// Package options sit under the package id alone, so "pkg" holds them while "pkg/wide" holds those
// of a feature.
int package_option_get(void* ud, const char* pkg, int i, VantorLauncherCModOption* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageOptionGet, line("package_option_get", {t(pkg), std::to_string(i)}))) return 0;
  return fetch(find(f->options, t(pkg)), i, out);
}
int package_option_choice(void* ud, const char* pkg, const char* opt, int i, VantorLauncherCModChoice* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageOptionChoice, line("package_option_choice", {t(pkg), t(opt), std::to_string(i)}))) return 0;
  return fetch(find(f->choices, key(pkg, opt)), i, out);
}
int package_version_count(void* ud, const char* pkg) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageVersionCount, line("package_version_count", {t(pkg)}))) return 0;
  const auto* v = find(f->versions, t(pkg));
  return v ? int(v->size()) : 0;
}
// The signature carries no buffer size, so the caller has to provide at least 32 bytes; a longer
// version is cut to 31 characters.
int package_version_get(void* ud, const char* pkg, int i, char* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageVersionGet, line("package_version_get", {t(pkg), std::to_string(i)}))) return 0;
  const auto* v = find(f->versions, t(pkg));
  if (!v || i < 0 || i >= int(v->size()) || !out) return 0;
  std::snprintf(out, 32, "%s", (*v)[size_t(i)].c_str());
  return 1;
}
// Installing and removing are only recorded and answered. The package list stays as it is, so a
// test that needs it to change does that itself, for example in before_call.
int package_install(void* ud, const char* path) {
  return F::of(ud)->enter(F::kPackageInstall, line("package_install", {t(path)}));
}
int package_remove(void* ud, const char* pkg, const char* version) {
  return F::of(ud)->enter(F::kPackageRemove, line("package_remove", {t(pkg), t(version)}));
}
// Answers 1 even when no package has the id; only a scripted failure gives 0.
int package_enable(void* ud, const char* pkg, int on) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageEnable, line("package_enable", {t(pkg), std::to_string(on)}))) return 0;
  for (auto& p : f->packages)
    if (pkg && !std::strcmp(p.id, pkg)) p.enabled = on;
  return 1;
}
// The new version is written without checking it against the versions list.
int package_select_version(void* ud, const char* pkg, const char* version) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageSelectVersion, line("package_select_version", {t(pkg), t(version)}))) return 0;
  for (auto& p : f->packages)
    if (pkg && !std::strcmp(p.id, pkg)) put(p.version, version);
  return 1;
}
// Stores the value as text, whatever the option's kind or range. An unknown package or option
// changes nothing and still answers 1.
int package_option_set(void* ud, const char* pkg, const char* opt, const char* value) {
  F* f = F::of(ud);
  if (!f->enter(F::kPackageOptionSet, line("package_option_set", {t(pkg), t(opt), t(value)}))) return 0;
  auto it = f->options.find(t(pkg));
  if (it != f->options.end())
    for (auto& o : it->second)
      if (opt && !std::strcmp(o.id, opt)) put(o.value, value);
  return 1;
}
int commit(void* ud) { return F::of(ud)->enter(F::kCommit, "commit"); }
// The result of enter is ignored on purpose of the contract: a scripted failure still returns the
// error text. The text is read after enter, so a hook can set it for this very call. The pointer
// holds until error is changed or the object goes away.
const char* last_error(void* ud) {
  F* f = F::of(ud);
  f->enter(F::kLastError, "last_error");
  return f->error.c_str();
}
int feature_count(void* ud) {
  F* f = F::of(ud);
  return f->enter(F::kFeatureCount, "feature_count") ? int(f->features.size()) : 0;
}
int feature_get(void* ud, int i, VantorLauncherCModFeature* out) {
  F* f = F::of(ud);
  return f->enter(F::kFeatureGet, line("feature_get", {std::to_string(i)})) ? fetch(&f->features, i, out) : 0;
}
int option_get(void* ud, const char* pkg, const char* feat, int i, VantorLauncherCModOption* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kOptionGet, line("option_get", {t(pkg), t(feat), std::to_string(i)}))) return 0;
  return fetch(find(f->options, key(pkg, feat)), i, out);
}
// The three-part key, as in "pkg/wide/mode", keeps these choices apart from those of a package
// option, which use two parts.
int option_choice(void* ud, const char* pkg, const char* feat, const char* opt, int i, VantorLauncherCModChoice* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kOptionChoice, line("option_choice", {t(pkg), t(feat), t(opt), std::to_string(i)}))) return 0;
  return fetch(find(f->choices, key(pkg, feat) + "/" + t(opt)), i, out);
}
// A feature that is not in the records is skipped, and the call still answers 1.
int feature_enable(void* ud, const char* pkg, const char* feat, int on) {
  F* f = F::of(ud);
  if (!f->enter(F::kFeatureEnable, line("feature_enable", {t(pkg), t(feat), std::to_string(on)}))) return 0;
  if (VantorLauncherCModFeature* r = f->feature(pkg, feat)) r->enabled = on;
  return 1;
}
int feature_set(void* ud, const char* pkg, const char* feat, const char* opt, const char* value) {
  F* f = F::of(ud);
  if (!f->enter(F::kFeatureSet, line("feature_set", {t(pkg), t(feat), t(opt), t(value)}))) return 0;
  auto it = f->options.find(key(pkg, feat));
  if (it != f->options.end())
    for (auto& o : it->second)
      if (opt && !std::strcmp(o.id, opt)) put(o.value, value);
  return 1;
}
int validation_count(void* ud, const char* pkg, const char* feat) {
  F* f = F::of(ud);
  if (!f->enter(F::kValidationCount, line("validation_count", {t(pkg), t(feat)}))) return 0;
  const auto* v = find(f->validations, key(pkg, feat));
  return v ? int(v->size()) : 0;
}
// Notes are read by position in the list whose length validation_count reports, under the same
// key.
int validation_get(void* ud, const char* pkg, const char* feat, int i, VantorLauncherCModNote* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kValidationGet, line("validation_get", {t(pkg), t(feat), std::to_string(i)}))) return 0;
  return fetch(find(f->validations, key(pkg, feat)), i, out);
}
int prepare_match(void* ud, const char* rom) { return F::of(ud)->enter(F::kPrepareMatch, line("prepare_match", {t(rom)})); }
int resource_count(void* ud, const char* pkg, const char* feat) {
  F* f = F::of(ud);
  if (!f->enter(F::kResourceCount, line("resource_count", {t(pkg), t(feat)}))) return 0;
  const auto* v = find(f->resources, key(pkg, feat));
  return v ? int(v->size()) : 0;
}
int resource_get(void* ud, const char* pkg, const char* feat, int i, VantorLauncherCModResource* out) {
  F* f = F::of(ud);
  if (!f->enter(F::kResourceGet, line("resource_get", {t(pkg), t(feat), std::to_string(i)}))) return 0;
  return fetch(find(f->resources, key(pkg, feat)), i, out);
}
// Only the path of the matching resource changes; whether such a file exists is not checked.
int resource_set(void* ud, const char* pkg, const char* feat, const char* res, const char* path) {
  F* f = F::of(ud);
  if (!f->enter(F::kResourceSet, line("resource_set", {t(pkg), t(feat), t(res), t(path)}))) return 0;
  auto it = f->resources.find(key(pkg, feat));
  if (it != f->resources.end())
    for (auto& r : it->second)
      if (res && !std::strcmp(r.id, res)) put(r.path, path);
  return 1;
}
int load_failure_count(void* ud) {
  F* f = F::of(ud);
  return f->enter(F::kLoadFailureCount, "load_failure_count") ? int(f->load_failures.size()) : 0;
}
int load_failure_get(void* ud, int i, VantorLauncherCModNote* out) {
  F* f = F::of(ud);
  return f->enter(F::kLoadFailureGet, line("load_failure_get", {std::to_string(i)})) ? fetch(&f->load_failures, i, out)
                                                                                      : 0;
}
// There are two ways to get 0 here: a scripted failure, or prepare_answer set to 0. Other values
// of prepare_answer are passed on unchanged.
int prepare(void* ud, const char* rom, int flag) {
  F* f = F::of(ud);
  return f->enter(F::kPrepare, line("prepare", {t(rom), std::to_string(flag)})) ? f->prepare_answer : 0;
}
// Setting calls do not raise this number. A test that wants the launcher to see a new generation
// has to change generation_value.
uint64_t generation(void* ud) {
  F* f = F::of(ud);
  return f->enter(F::kGeneration, "generation") ? f->generation_value : 0;
}
int quick_mod_set(void* ud, const char* pkg, const char* feat, int shown) {
  F* f = F::of(ud);
  if (!f->enter(F::kQuickModSet, line("quick_mod_set", {t(pkg), t(feat), std::to_string(shown)}))) return 0;
  if (VantorLauncherCModFeature* r = f->feature(pkg, feat)) r->quick_mod = shown;
  return 1;
}
// Despite the name, the report arrives before this function returns, on the caller's own thread.
// When the call fails, no report is made at all.
int commit_async(void* ud, const char* rom, VantorLauncherCModReportFn report, void* job) {
  F* f = F::of(ud);
  if (!f->enter(F::kCommitAsync, line("commit_async", {t(rom)}))) return 0;
  if (report) report(job, 1.0f, "done");
  return 1;
}
// Runs to its end within the call. Success gives one progress step at 1.0; failure gives none and
// writes job_error, cut to err_size, if there is a buffer for it. No resource record is changed,
// so the picked path shows up only in the call line.
int prepare_job(void* ud, const char* pkg, const char* feat, const char* res, const char* picked, const char* rom,
                VantorLauncherCModPrepProgressFn progress, void* job, char* err, int err_size) {
  F* f = F::of(ud);
  if (!f->enter(F::kPrepareJob, line("prepare_job", {t(pkg), t(feat), t(res), t(picked), t(rom)}))) {
    if (err && err_size > 0) std::snprintf(err, size_t(err_size), "%s", f->job_error.c_str());
    return 0;
  }
  if (progress) progress(job, "imported", 1.0f);
  return 1;
}

// Indexed by Slot, with entries for the words that are not functions so that later names keep
// their place. Each function's name must match the one it passes to enter, or calls_of finds
// nothing for it.
constexpr const char* kNames[F::kWords] = {
    "user_data",         "package_count",      "package_get",         "package_option_get",
    "package_option_choice", "package_version_count", "package_version_get", "package_install",
    "package_remove",    "package_enable",     "package_select_version", "package_option_set",
    "commit",            "last_error",         "feature_count",       "feature_get",
    "option_get",        "option_choice",      "feature_enable",      "feature_set",
    "validation_count",  "validation_get",     "package_extension",   "package_label",
    "prepare_match",     "resource_count",     "resource_get",        "resource_set",
    "load_failure_count", "load_failure_get",  "locked_mode",         "prepare",
    "generation",        "quick_mod_set",      "commit_async",        "prepare_job"};

}  // namespace

// The table keeps a raw pointer to this object, so it is usable only while the object lives at the
// same address.
FakeModProvider::FakeModProvider() {
  VantorLauncherCModProvider& p = table;
  p.user_data = this;
  p.package_count = package_count;
  p.package_get = package_get;
  p.package_option_get = package_option_get;
  p.package_option_choice = package_option_choice;
  p.package_version_count = package_version_count;
  p.package_version_get = package_version_get;
  p.package_install = package_install;
  p.package_remove = package_remove;
  p.package_enable = package_enable;
  p.package_select_version = package_select_version;
  p.package_option_set = package_option_set;
  p.commit = commit;
  p.last_error = last_error;
  p.feature_count = feature_count;
  p.feature_get = feature_get;
  p.option_get = option_get;
  p.option_choice = option_choice;
  p.feature_enable = feature_enable;
  p.feature_set = feature_set;
  p.validation_count = validation_count;
  p.validation_get = validation_get;
  p.package_extension = ".genmod";
  p.package_label = "DuravurVantor mod package";
  p.prepare_match = prepare_match;
  p.resource_count = resource_count;
  p.resource_get = resource_get;
  p.resource_set = resource_set;
  p.load_failure_count = load_failure_count;
  p.load_failure_get = load_failure_get;
  p.locked_mode = 0;
  p.prepare_gate = 0;
  p.prepare = prepare;
  p.generation = generation;
  p.quick_mod_set = quick_mod_set;
  p.commit_async = commit_async;
  p.prepare_job = prepare_job;
}

VantorLauncherCModPackage& FakeModProvider::add_package(const char* id, const char* name, const char* version) {
  VantorLauncherCModPackage p{};
  put(p.id, id);
  put(p.name, name);
  put(p.version, version);
  p.enabled = 1;
  packages.push_back(p);
  return packages.back();
}

// The feature need not belong to a package that was added; the ids are stored as given.
VantorLauncherCModFeature& FakeModProvider::add_feature(const char* package_id, const char* id, const char* name,
                                                        const char* group, bool enabled) {
  VantorLauncherCModFeature f{};
  put(f.package_id, package_id);
  put(f.id, id);
  put(f.name, name);
  put(f.group, group);
  // The package id stands in for the display name here. A test that needs another text sets it
  // through the returned reference.
  put(f.package_name, package_id);
  put(f.version, "1.0");
  f.enabled = enabled ? 1 : 0;
  features.push_back(f);
  return features.back();
}

VantorLauncherCModOption& FakeModProvider::add_option(const char* package_id, const char* feature_id, const char* id,
                                                      const char* label, int32_t kind, const char* value) {
  VantorLauncherCModOption o{};
  put(o.id, id);
  put(o.label, label);
  put(o.value, value);
  o.kind = kind;
  o.step = 1;
  // A null feature id makes this a package option: the key is then "pkg" where a feature option
  // would get "pkg/wide". operator[] creates the list on first use.
  auto& list = options[feature_id ? key(package_id, feature_id) : t(package_id)];
  list.push_back(o);
  return list.back();
}

VantorLauncherCModResource& FakeModProvider::add_resource(const char* package_id, const char* feature_id, const char* id,
                                                          const char* label, bool required, const char* path) {
  VantorLauncherCModResource r{};
  put(r.id, id);
  put(r.label, label);
  put(r.path, path);
  r.required = required ? 1 : 0;
  // There is no package-level form here, so a null feature id ends up under "pkg/-".
  auto& list = resources[key(package_id, feature_id)];
  list.push_back(r);
  return list.back();
}

// With duplicate ids the first record wins. The pointer leads into the vector, so adding a feature
// can make it invalid.
VantorLauncherCModFeature* FakeModProvider::feature(const char* package_id, const char* id) {
  for (auto& f : features)
    if (package_id && id && !std::strcmp(f.package_id, package_id) && !std::strcmp(f.id, id)) return &f;
  return nullptr;
}

// Passing false lifts the permanent failure but leaves a number set by fail_on_call in force.
void FakeModProvider::fail(Slot slot, bool on) { always_[slot] = on; }
// Holds one number per slot, so a second call replaces the first, and 0 switches it off.
void FakeModProvider::fail_on_call(Slot slot, int n) { on_call_[slot] = n; }

// Finds the word by its position: slot 12 starts at byte 96 with 8-byte pointers. This relies on
// Slot following the table's layout. The function pointer is not kept, so the slot stays empty
// unless a test fills it again.
void FakeModProvider::drop(Slot slot) {
  // The table is 36 words; a function slot is one pointer-sized word.
  std::memset(reinterpret_cast<char*>(&table) + size_t(slot) * sizeof(void*), 0, sizeof(void*));
}

// The order matters: the call is recorded and counted first, so failing calls are logged as well,
// and the hook runs before the failure check, so it can still call fail for the current call. With
// fail_on_call set to 3, calls 1 and 2 return true, 3 returns false and 4 returns true again.
bool FakeModProvider::enter(Slot slot, const std::string& text) {
  calls.push_back(text);
  const int n = ++counts_[slot];
  if (before_call) before_call(slot, n);
  return !(always_[slot] || (on_call_[slot] > 0 && on_call_[slot] == n));
}

// Checks that the name is followed by a space or the end of the line. Without that, asking for
// "prepare" would also return "prepare_match" and "prepare_job" lines.
std::vector<std::string> FakeModProvider::calls_of(Slot slot) const {
  std::vector<std::string> out;
  const std::string name = slot_name(slot);
  for (const std::string& c : calls)
    if (c.compare(0, name.size(), name) == 0 && (c.size() == name.size() || c[name.size()] == ' ')) out.push_back(c);
  return out;
}

// Call numbers start again from 1 afterwards, so a number set with fail_on_call counts from this
// point and can trigger a second time. Records and failure settings are kept.
void FakeModProvider::clear_calls() {
  calls.clear();
  for (int& c : counts_) c = 0;
}

// The slot is used directly as an index, so it must lie between 0 and kWords - 1.
const char* FakeModProvider::slot_name(Slot slot) { return kNames[slot]; }
