#pragma once
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// A stored value: 32-bit int, 32-bit float or text.
using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// What a whole store holds, as the game judges it: a game whose values cannot make sense
// (damage to restore from a backup), nothing worth a backup, or a race in progress.
enum class StoreVerdict { Damaged, Fresh, Race };
struct StoreReport {
  StoreVerdict verdict = StoreVerdict::Fresh;
  std::string why;      // Damaged: the reason, one line
  std::string summary;  // a few words on what it holds (for a list of backups)
  bool known = false;   // it holds any key the game saves
};
// The game's judgement of a store's values. Without one every readable store is Fresh.
using StoreCheck = std::function<StoreReport(const PrefMap&)>;

// Why saving fails, in the few words a player is shown.
enum class SaveProblem { None, ReadOnly, DiskFull, InUse, Other };

// A backup put in place of a damaged store.
struct RestoredBackup {
  std::string backup;       // the backup's file
  std::time_t savedAt = 0;  // when the progress it holds was saved
};

// Where a Preferences view keeps its values between runs.
class PrefsStorage {
 public:
  virtual ~PrefsStorage() = default;
  // Every stored key. Returns false (with an error logged) when nothing could be read.
  virtual bool Load(std::map<std::string, PrefValue, std::less<>>& out) = 0;
  // Writes the changes in one transaction, all or nothing: first deletes every key when
  // deleteAll is set, then removes the keys in `removed`, then writes `changed`.
  // Returns false when the transaction could not be committed; nothing was written then.
  virtual bool Commit(bool deleteAll, const std::vector<std::string>& removed,
                      const std::map<std::string, PrefValue, std::less<>>& changed) = 0;
  virtual std::string Describe() const = 0;  // e.g. the file path, for log lines
  // How often the storage has given up a damaged store and started another one (empty, or a
  // backup). A view that sees this change writes all it holds, not only its changes.
  virtual int freshStarts() const { return 0; }
  // Why the last Commit failed (None after one that succeeded).
  virtual SaveProblem lastProblem() const { return SaveProblem::None; }
  // The backup that replaced a damaged store at the last load, if one did.
  virtual std::optional<RestoredBackup> restored() const { return std::nullopt; }
};

// The game's key-value store. Reads and writes act on the in-memory view; Save() writes every
// pending change to the storage in one transaction. A missing key reads as 0, 0.0 or "";
// a key read as another type than it holds reads as that type's zero value.
class Preferences {
 public:
  explicit Preferences(std::unique_ptr<PrefsStorage> storage);
  ~Preferences();

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;
  std::optional<PrefValue> GetValue(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Flush. Returns true when everything pending is stored. On failure (a locked or broken
  // file) the changes stay pending, an error line is logged, and the next Save() retries.
  bool Save();
  bool HasPendingChanges() const;
  // Why the last Save() that had something to write failed; None once one succeeds.
  SaveProblem saveProblem() const { return saveProblem_; }
  // The stored values could not be read at start (a locked or unreadable file): nothing is
  // written this session, so that what the file holds is not replaced by a fresh game.
  bool readOnly() const { return readOnly_; }

  // Every key with its value, sorted by key (the in-memory view).
  const std::map<std::string, PrefValue, std::less<>>& All() const { return values_; }
  PrefsStorage& storage() { return *storage_; }
  const PrefsStorage& storage() const { return *storage_; }

 private:
  std::unique_ptr<PrefsStorage> storage_;
  std::map<std::string, PrefValue, std::less<>> values_;
  std::map<std::string, PrefValue, std::less<>> changed_;
  std::vector<std::string> removed_;
  bool deleteAll_ = false;
  bool readOnly_ = false;
  SaveProblem saveProblem_ = SaveProblem::None;
  int freshStartsSeen_ = 0;  // the storage's count when it last held everything we hold
};

// Storage that keeps nothing beyond the process (tests). Optionally shared so that a test can
// reopen a Preferences over the same data and see only what was saved.
class MemoryPrefsStorage : public PrefsStorage {
 public:
  MemoryPrefsStorage();
  explicit MemoryPrefsStorage(std::shared_ptr<std::map<std::string, PrefValue, std::less<>>> data);
  bool Load(std::map<std::string, PrefValue, std::less<>>& out) override;
  bool Commit(bool deleteAll, const std::vector<std::string>& removed,
              const std::map<std::string, PrefValue, std::less<>>& changed) override;
  std::string Describe() const override { return "(memory)"; }
  std::shared_ptr<std::map<std::string, PrefValue, std::less<>>> data;
};

// A moment as the player reads it in any language: local time, "2026-12-31 14:05".
std::string LocalTimeText(std::time_t t);

// Default file: $XDG_DATA_HOME/FOLDER/prefs.sqlite3, or ~/.local/share/FOLDER/prefs.sqlite3
// (FOLDER: the game's data folder, GameIdentity::dataFolder).
std::string DefaultPrefsPath(const std::string& dataFolder);
}  // namespace engine
