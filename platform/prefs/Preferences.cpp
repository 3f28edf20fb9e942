#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Preferences

Preferences::Preferences(std::unique_ptr<PrefsStorage> storage) : storage_(std::move(storage)) {
  if (!storage_) storage_ = std::make_unique<MemoryPrefsStorage>();
  // A file that another program holds locked may come free in a moment: try a few times
  // (each try waits on the storage's own busy timeout).
  constexpr int kTries = 3;
  for (int i = 0; i < kTries; ++i) {
    std::map<std::string, PrefValue, std::less<>> loaded;
    if (storage_->Load(loaded)) {
      values_ = std::move(loaded);
      freshStartsSeen_ = storage_->freshStarts();
      return;
    }
  }
  // The storage has logged why. Saving now would write a fresh game over whatever the file
  // holds, so this session keeps its changes in memory only.
  readOnly_ = true;
  Log::Error("preferences " + storage_->Describe() +
             " could not be read; this session will not save over them");
}

// Unsaved changes are dropped on purpose: only Save() writes (the engine saves on pause/quit).
Preferences::~Preferences() = default;

namespace {
template <class T>
T Read(const std::map<std::string, PrefValue, std::less<>>& values, std::string_view key,
       T fallback) {
  auto it = values.find(key);
  if (it == values.end()) return fallback;  // missing: the caller's fallback
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};  // held as another type: that type's zero value
}
}  // namespace

int Preferences::GetInt(std::string_view key, int fallback) const {
  return Read<int>(values_, key, fallback);
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  return Read<float>(values_, key, fallback);
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  return Read<std::string>(values_, key, std::string(fallback));
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefValue> Preferences::GetValue(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

namespace {
template <class Map>
void Put(Map& map, std::string_view key, PrefValue value) {
  auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}
}  // namespace

void Preferences::SetInt(std::string_view key, int value) {
  Put(values_, key, value);
  Put(changed_, key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
  Put(values_, key, value);
  Put(changed_, key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Put(values_, key, std::string(value));
  Put(changed_, key, std::string(value));
}

// Storage order is: delete all, then `removed_`, then `changed_`. So a key that is set after
// being deleted may stay in removed_ (it is written again afterwards), and a key deleted after
// being set must leave changed_.
void Preferences::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (auto it = changed_.find(key); it != changed_.end()) changed_.erase(it);
  if (deleteAll_) return;  // the pending delete-all covers it
  if (std::find(removed_.begin(), removed_.end(), key) == removed_.end()) {
    removed_.emplace_back(key);
  }
}

void Preferences::DeleteAll() {
  values_.clear();
  changed_.clear();
  removed_.clear();
  deleteAll_ = true;
}

bool Preferences::HasPendingChanges() const {
  return deleteAll_ || !removed_.empty() || !changed_.empty();
}

bool Preferences::Save() {
  if (!HasPendingChanges()) return true;
  if (readOnly_) return false;  // said once, when the load failed
  // A storage that started a fresh store (before or during this commit) holds only what was
  // written since: write the whole view into it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fresh = storage_->freshStarts();
    const bool whole = fresh != freshStartsSeen_;
    bool ok = whole ? storage_->Commit(true, {}, values_) : storage_->Commit(deleteAll_, removed_, changed_);
    if (!ok) break;
    if (storage_->freshStarts() != fresh) continue;
    freshStartsSeen_ = fresh;
    saveProblem_ = SaveProblem::None;
    changed_.clear();
    removed_.clear();
    deleteAll_ = false;
    return true;
  }
  saveProblem_ = storage_->lastProblem();
  if (saveProblem_ == SaveProblem::None) saveProblem_ = SaveProblem::Other;
  size_t count = changed_.size() + removed_.size() + (deleteAll_ ? 1 : 0);
  Log::Error("could not save preferences to " + storage_->Describe() + "; " +
             std::to_string(count) + (count == 1 ? " change stays" : " changes stay") +
             " pending and the next save retries");
  return false;
}

// ---------------------------------------------------------------------------------------------
// MemoryPrefsStorage

MemoryPrefsStorage::MemoryPrefsStorage()
    : data(std::make_shared<std::map<std::string, PrefValue, std::less<>>>()) {}

MemoryPrefsStorage::MemoryPrefsStorage(
    std::shared_ptr<std::map<std::string, PrefValue, std::less<>>> shared)
    : data(shared ? std::move(shared)
                  : std::make_shared<std::map<std::string, PrefValue, std::less<>>>()) {}

bool MemoryPrefsStorage::Load(std::map<std::string, PrefValue, std::less<>>& out) {
  out = *data;
  return true;
}

bool MemoryPrefsStorage::Commit(bool deleteAll, const std::vector<std::string>& removed,
                                const std::map<std::string, PrefValue, std::less<>>& changed) {
  // Build the result aside, then swap it in: all or nothing.
  std::map<std::string, PrefValue, std::less<>> next;
  if (!deleteAll) next = *data;
  for (const std::string& key : removed) next.erase(key);
  for (const auto& [key, value] : changed) next[key] = value;
  data->swap(next);
  return true;
}

// ---------------------------------------------------------------------------------------------

std::string LocalTimeText(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local) == 0) return "?";
  return buf;
}

std::string DefaultPrefsPath(const std::string& dataFolder) {
  // Without a data folder (no game identity) the file sits in the data directory itself.
  const std::string folder = dataFolder.empty() ? "" : "/" + dataFolder;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    std::string dir(xdg);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/") dir.clear();
    return dir + folder + "/prefs.sqlite3";
  }
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') {
    std::string dir(home);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/") dir.clear();
    return dir + "/.local/share" + folder + "/prefs.sqlite3";
  }
  return dataFolder.empty() ? "./prefs.sqlite3" : "./" + dataFolder + "-prefs.sqlite3";
}

}  // namespace engine
