#pragma once
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/Preferences.h"

struct sqlite3;

namespace engine {

struct StrayRow;

// SQLite file storage (WAL, synchronous NORMAL). Keys and values are always bound as
// parameters. A file that is not a readable store (or whose values `check` calls damaged) is
// moved aside as PATH + ".corrupt-" + timestamp and the newest backup that passes the same
// checks takes its place; only without one does a fresh store start. One error line names the
// files. Another process on the same file waits on its lock (busy timeout); a commit that still
// cannot get the lock fails and is retried by the next Save().
class SqlitePrefsStorage : public PrefsStorage {
 public:
  explicit SqlitePrefsStorage(std::string path);
  ~SqlitePrefsStorage() override;
  bool Load(std::map<std::string, PrefValue, std::less<>>& out) override;
  bool Commit(bool deleteAll, const std::vector<std::string>& removed,
              const std::map<std::string, PrefValue, std::less<>>& changed) override;
  std::string Describe() const override { return path_; }
  int freshStarts() const override { return freshStarts_; }
  SaveProblem lastProblem() const override { return problem_; }
  std::optional<RestoredBackup> restored() const override { return restored_; }
  const std::string& path() const { return path_; }

  // Set before the first load. The game's judgement of the values (a store it calls damaged is
  // damaged like an unreadable file; only races are backed up).
  StoreCheck check;
  // Called with a checked file just before it is renamed over the store (a restored backup),
  // so that a lock on the store's identity can follow it; false leaves the store as it is.
  std::function<bool(const std::string& file)> beforeReplace;
  // The store's file was made empty just now (by the lock): an empty file is a new store, not
  // damage.
  bool emptyFileIsNew = false;
  // A damaged store is replaced by its newest good backup (off while a chosen one is restored).
  bool restoreOnDamage = true;

  // At launch: a store that holds a race is copied to PATH.backup1, the older copies moving one
  // place down. Which one drops out (kBackups are kept): a damaged or unreadable copy first,
  // then one without a race, then the oldest race, but never the newest copy from an earlier
  // day than this one. A store without a race is not copied, so a fresh game never pushes a
  // race out. Each copy is a consistent snapshot, flushed to disk and renamed into place, so a
  // crash at any moment leaves every backup whole; it carries the time its progress was saved.
  enum class BackupResult { Made, Skipped, Failed };
  BackupResult BackUp(std::string* why = nullptr);
  static constexpr int kBackups = 3;
  static std::string BackupPath(const std::string& path, int n) {
    return path + ".backup" + std::to_string(n);
  }

  struct BackupInfo {
    int number = 0;  // PATH.backupN
    std::string path;
    std::time_t savedAt = 0;
    StoreReport report;  // Damaged when it is no readable store
    bool empty = false;  // a readable store without any key
  };
  // The backups that exist, by number, each checked like a loaded store (nothing is changed).
  static std::vector<BackupInfo> ListBackups(const std::string& path, const StoreCheck& check);
  // Puts backup N in place of the store, once it has passed the checks. The store it replaces
  // becomes the newest backup when it holds a race; otherwise it is kept beside as
  // PATH.replaced-TIMESTAMP (or, damaged, PATH.corrupt-TIMESTAMP). The store's -wal and -shm go
  // with the replaced file. Returns false (with `why`) when nothing was changed.
  bool RestoreBackup(int n, std::string* why);
  // A copy of the store as it is now, kept beside it as PATH.replaced-TIMESTAMP (a save that is
  // about to be replaced but is no race for the backups). Returns its name, or "" with `why`.
  std::string KeepCopy(std::string* why);
  int busyTimeoutMs = 2000;

 private:
  bool Open();
  void Close();
  bool MoveAside(const std::string& why);
  // Puts the newest good backup in place of a store moved aside. Returns the log's words.
  std::string RestoreNewest();
  bool PutInPlace(const std::string& checkedCopy, std::string& why);
  bool SnapshotTo(const std::string& file, std::string& why);
  bool Checkpoint();
  void SetAsideForeignLog();
  void DropStrayRows(std::vector<StrayRow>& stray);
  std::string path_;
  sqlite3* db_ = nullptr;
  int freshStarts_ = 0;
  SaveProblem problem_ = SaveProblem::None;
  std::optional<RestoredBackup> restored_;
  bool expectEmpty_ = false;
  bool walReady_ = false;  // open in WAL mode: closing copies the log into the file first  // the empty file in place was made by a restore that found none
};

}  // namespace engine
