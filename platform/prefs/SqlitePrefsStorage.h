#pragma once
#include <string>

#include "platform/prefs/Preferences.h"

struct sqlite3;

namespace engine {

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
  int busyTimeoutMs = 2000;

 private:
  bool Open();
  void Close();
  bool MoveAside(const std::string& why);
  std::string path_;
  sqlite3* db_ = nullptr;
  int freshStarts_ = 0;
};

}  // namespace engine
