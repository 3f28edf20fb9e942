#pragma once
#include <string>

#include "platform/prefs/Preferences.h"

struct sqlite3;

namespace engine {

struct StrayRow;

// SQLite file storage (WAL, synchronous NORMAL). Keys and values are always bound as
// parameters. A file that is not a readable store is moved aside as
// PATH + ".corrupt-" + timestamp, one error line names both files, and a fresh store starts.
// Another process on the same file waits on its lock (busy timeout); a commit that still cannot
// get the lock fails and is retried by the next Save().
class SqlitePrefsStorage : public PrefsStorage {
 public:
  explicit SqlitePrefsStorage(std::string path);
  ~SqlitePrefsStorage() override;
  bool Load(std::map<std::string, PrefValue, std::less<>>& out) override;
  bool Commit(bool deleteAll, const std::vector<std::string>& removed,
              const std::map<std::string, PrefValue, std::less<>>& changed) override;
  std::string Describe() const override { return path_; }
  int freshStarts() const override { return freshStarts_; }
  const std::string& path() const { return path_; }

  // Copies the store as it is now to PATH.backup1, after moving PATH.backup1 and .backup2 one
  // place down (PATH.backup3 drops out): the last kBackups copies are kept. The copy is a
  // consistent snapshot, written to a temporary file, flushed to disk and renamed into place,
  // so a crash at any moment leaves every backup whole. Returns false (with `why`) on failure.
  bool BackUp(std::string* why = nullptr);
  static constexpr int kBackups = 3;
  static std::string BackupPath(const std::string& path, int n) {
    return path + ".backup" + std::to_string(n);
  }
  int busyTimeoutMs = 2000;

 private:
  bool Open();
  void Close();
  bool MoveAside(const std::string& why);
  void DropStrayRows(std::vector<StrayRow>& stray);
  std::string path_;
  sqlite3* db_ = nullptr;
  int freshStarts_ = 0;
};

}  // namespace engine
