#include "platform/prefs/SqlitePrefsStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/FloatChars.h"

// File layout (schema version 1, kept in PRAGMA user_version):
//
//   CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,
//                      ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID
//
//   type 1 = int    ival holds the value (a 32-bit signed integer)
//   type 2 = float  ival holds the IEEE-754 bit pattern of the 32-bit float (0 .. 2^32-1), so
//                   every float round-trips exactly, NaN payloads and -0.0 included ("store
//                   what was given"); fval is a readable copy only (SQLite stores NaN as NULL
//                   and may store integral REALs as integers, losing -0.0), it is never read.
//   type 3 = text   sval holds the value (UTF-8 as given; bound with its length, so embedded
//                   NUL bytes survive too)
//
// A row of any other type, or with the value column of the wrong storage class, is dropped
// alone (one error line names its key). A key stored twice means the table is damaged: the file
// is moved aside and a fresh store starts.

namespace engine {

// A row this code did not write (an unknown type, a value of the wrong storage class or out of
// range, a key that is not text): it is dropped alone, the rest of the file is good.
struct StrayRow {
  std::string why;
  sqlite3_value* key = nullptr;  // a copy, to delete the row by
};

namespace {

namespace fs = std::filesystem;

constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeText = 3;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID";

// Companion files SQLite may keep next to the database.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// Beside the file while a checkpoint copies the log into it.
constexpr const char* kCheckpointMark = "-checkpointing";
// The log is copied into the file once it grows past this (saves add a few pages each).
constexpr std::uintmax_t kCheckpointBytes = 1 << 20;

bool IsDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A prepared statement that finalizes itself.
class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(stmt_); }
  int Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const unsigned char* text = sqlite3_column_text(stmt, col);
  int bytes = sqlite3_column_bytes(stmt, col);
  if (!text || bytes <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// Binds text with its length (never spliced into SQL; embedded NULs kept; "" stays '' not NULL).
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

std::string Quoted(const std::string& key) {
  std::string out = "'";
  for (char c : key.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (key.size() > 40) out += "...";
  return out + "'";
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local) == 0) return "unknown";
  return buf;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// SQLite messages (an integrity report) may span lines; a log line must not.
std::string OneLine(std::string text) {
  const std::string banner = "*** in database main ***";
  if (text.rfind(banner, 0) == 0) text.erase(0, banner.size());
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!out.empty()) out += "; ";
      continue;
    }
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  if (out.size() > 300) out = out.substr(0, 300) + "...";
  return out.empty() ? "unknown damage" : out;
}

// The outcome of looking at an open file.
enum class Check { Ok, Damaged, Failed };

}  // namespace

SqlitePrefsStorage::SqlitePrefsStorage(std::string path) : path_(std::move(path)) {}

SqlitePrefsStorage::~SqlitePrefsStorage() { Close(); }

namespace {

// Runs one statement that returns at most one interesting first row, keeping its first column.
int QueryFirst(sqlite3* db, const char* sql, std::string* firstColumn) {
  Stmt stmt;
  int rc = stmt.Prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    if (firstColumn) *firstColumn = ColumnText(stmt.get(), 0);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads and decodes every row; stray rows go to `stray` (when given) instead. Damaged when a
// key repeats (the table's order is broken); Failed on other errors (e.g. a lock).
Check ReadRows(sqlite3* db, std::map<std::string, PrefValue, std::less<>>& out,
               std::string& why, std::vector<StrayRow>* stray) {
  Stmt stmt;
  int rc = stmt.Prepare(db, "SELECT key, type, ival, fval, sval FROM prefs");
  if (rc != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return IsDamageCode(rc) ? Check::Damaged : Check::Failed;
  }
  sqlite3_stmt* s = stmt.get();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto drop = [&](std::string reason) {
      if (stray) stray->push_back({std::move(reason), sqlite3_value_dup(sqlite3_column_value(s, 0))});
    };
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      drop("a row without a text key");
      continue;
    }
    std::string key = ColumnText(s, 0);
    if (out.count(key)) {
      why = "key " + Quoted(key) + " is stored twice";
      return Check::Damaged;
    }
    int type = sqlite3_column_type(s, 1) == SQLITE_INTEGER ? sqlite3_column_int(s, 1) : -1;
    bool intColumn = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
    sqlite3_int64 v = sqlite3_column_int64(s, 2);
    if (type == kTypeInt) {
      if (!intColumn || v < INT32_MIN || v > INT32_MAX) {
        drop("the value of key " + Quoted(key) + " is malformed");
        continue;
      }
      out[key] = static_cast<int>(v);
    } else if (type == kTypeFloat) {
      if (!intColumn || v < 0 || v > UINT32_MAX) {
        drop("the value of key " + Quoted(key) + " is malformed");
        continue;
      }
      out[key] = BitCast<float>(static_cast<uint32_t>(v));
    } else if (type == kTypeText) {
      if (sqlite3_column_type(s, 4) != SQLITE_TEXT) {
        drop("the value of key " + Quoted(key) + " is malformed");
        continue;
      }
      out[key] = ColumnText(s, 4);
    } else {
      drop("key " + Quoted(key) + " has an unknown type");
    }
  }
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db);
    return IsDamageCode(rc) ? Check::Damaged : Check::Failed;
  }
  return Check::Ok;
}

void FreeStray(std::vector<StrayRow>& stray) {
  for (StrayRow& row : stray) sqlite3_value_free(row.key);
  stray.clear();
}

// Checks that the open file is an intact store with a well-formed prefs table (creating the
// table in an empty database). Read-only until the file is known to be good, so a damaged
// file keeps its bytes. `why` gets the reason when the result is not Ok.
Check Inspect(sqlite3* db, std::string& why, bool mayCreate) {
  auto fail = [&](int rc) {
    why = sqlite3_errmsg(db);
    // A file from a future format (or with a damaged schema format number) cannot be read by
    // this build at all: no store of ours.
    if (why.find("unsupported file format") != std::string::npos) return Check::Damaged;
    return IsDamageCode(rc) ? Check::Damaged : Check::Failed;
  };

  // 1. Integrity (also the first read: a file that is no database fails here). The full check,
  // not the quick one: that misses rows out of key order, after which a save adds a second row
  // for a key it cannot find and every load reads the stale one. The file is a few kilobytes.
  {
    Stmt stmt;
    int rc = stmt.Prepare(db, "PRAGMA integrity_check");
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    std::string first = ColumnText(stmt.get(), 0);
    if (first != "ok") {
      why = "integrity check failed: " + OneLine(first);
      return Check::Damaged;
    }
  }

  // 2. The table.
  int objects = 0;
  bool hasTable = false;
  {
    Stmt stmt;
    int rc = stmt.Prepare(db, "SELECT type, name FROM sqlite_master");
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      ++objects;
      if (ColumnText(stmt.get(), 0) == "table" && ColumnText(stmt.get(), 1) == "prefs") {
        hasTable = true;
      }
    }
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (!hasTable) {
    // A file with content but no table lost it (a new file is empty until the table is made).
    if (objects > 0 || !mayCreate) {
      why = "it has no prefs table";
      return Check::Damaged;
    }
    // An empty database (a new file): create the store.
    char* err = nullptr;
    std::string sql = std::string(kCreateTable) + "; PRAGMA user_version = " +
                      std::to_string(kSchemaVersion);
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      why = err ? err : sqlite3_errmsg(db);
      sqlite3_free(err);
      return IsDamageCode(rc) ? Check::Damaged : Check::Failed;
    }
  }

  // 3. Its columns: key (the primary key), type, ival, fval, sval.
  {
    Stmt stmt;
    int rc = stmt.Prepare(db, "SELECT name, pk FROM pragma_table_info('prefs')");
    if (rc != SQLITE_OK) return fail(rc);
    bool key = false, type = false, ival = false, fval = false, sval = false;
    int pkColumns = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      std::string name = ColumnText(stmt.get(), 0);
      int pk = sqlite3_column_int(stmt.get(), 1);
      if (pk > 0) ++pkColumns;
      if (name == "key") key = pk == 1;
      if (name == "type") type = true;
      if (name == "ival") ival = true;
      if (name == "fval") fval = true;
      if (name == "sval") sval = true;
    }
    if (rc != SQLITE_DONE) return fail(rc);
    if (!(key && type && ival && fval && sval && pkColumns == 1)) {
      why = "its prefs table is malformed";
      return Check::Damaged;
    }
  }

  // 4. Every row (before anything is written, e.g. the switch to WAL). Stray rows are Load's
  // business; a repeated key is damage.
  std::map<std::string, PrefValue, std::less<>> rows;
  return ReadRows(db, rows, why, nullptr);
}

std::uintmax_t SizeOf(const std::string& file) {
  std::error_code ec;
  std::uintmax_t n = fs::file_size(file, ec);
  return ec ? 0 : n;
}

// The last time a file's content changed (seconds), 0 when it does not exist.
std::time_t ChangedAt(const std::string& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return 0;
  return st.st_mtime;
}

// Flushes a file (or a folder, for the renames in it) to disk.
bool SyncPath(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

void SyncFolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  SyncPath(folder.empty() ? std::string(".") : folder.string());
}

void RemoveWithCompanions(const std::string& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* suffix : kCompanions) fs::remove(file + suffix, ec);
}

// Copies a file's bytes to `to` (replaced), flushed to disk.
bool CopyBytes(const std::string& from, const std::string& to, std::string& why) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    why = "cannot read " + from;
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "cannot read " + from;
    return false;
  }
  RemoveWithCompanions(to);
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot create " + to + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = "cannot write " + to + ": " + std::strerror(n < 0 ? errno : EIO);
      close(fd);
      fs::remove(to);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool ok = fsync(fd) == 0;
  close(fd);
  if (!ok) {
    why = "cannot flush " + to;
    fs::remove(to);
  }
  return ok;
}

// Gives a file the time its progress was saved.
void SetChangedAt(const std::string& file, std::time_t t) {
  struct timespec times[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Why a write failed, in the few words a player is shown.
SaveProblem ProblemOf(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const int err = db ? sqlite3_system_errno(db) : 0;
  if (primary == SQLITE_FULL || err == ENOSPC || err == EDQUOT) return SaveProblem::DiskFull;
  if (primary == SQLITE_READONLY || err == EROFS || err == EACCES || err == EPERM) return SaveProblem::ReadOnly;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return SaveProblem::InUse;
  return SaveProblem::Other;
}

SaveProblem ProblemOfErrno(int err) {
  if (err == ENOSPC || err == EDQUOT) return SaveProblem::DiskFull;
  if (err == EROFS || err == EACCES || err == EPERM) return SaveProblem::ReadOnly;
  return SaveProblem::Other;
}

// A file SQLite would call "not a database": non-empty and without the SQLite header. Checked
// before SQLite opens it, so that not even a stray -shm next to it is touched.
bool LacksSqliteHeader(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;  // missing or empty: a new store
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;  // unreadable: let SQLite report it
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[16] = {};
  in.read(head, sizeof head);
  return in.gcount() < 16 || std::memcmp(head, kMagic, sizeof head) != 0;
}

}  // namespace

void SqlitePrefsStorage::Close() {
  if (!db_) return;
  if (walReady_) Checkpoint();
  walReady_ = false;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// The main file changes only in a checkpoint, which this storage runs itself (SQLite's own are
// off): first a mark beside the file, flushed, then the log copied in and emptied, then the
// mark goes. So a -wal with frames next to a main file that is newer than it, and no mark, was
// left by another file: one copied over this one while its log stayed (a checkpoint cut short
// leaves the mark, and its log is needed to finish it).
bool SqlitePrefsStorage::Checkpoint() {
  const std::string mark = path_ + kCheckpointMark;
  int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  fsync(fd);
  close(fd);
  SyncFolderOf(path_);
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK || SizeOf(path_ + "-wal") != 0) return false;  // the mark stays: the log is still needed
  unlink(mark.c_str());
  return true;
}

void SqlitePrefsStorage::SetAsideForeignLog() {
  const std::string wal = path_ + "-wal";
  if (SizeOf(wal) <= 32 || Exists(path_ + kCheckpointMark)) return;  // no frames, or a checkpoint to finish
  struct stat m {}, w {};
  if (stat(path_.c_str(), &m) != 0 || stat(wal.c_str(), &w) != 0) return;
  const bool mainNewer = m.st_mtim.tv_sec > w.st_mtim.tv_sec ||
                         (m.st_mtim.tv_sec == w.st_mtim.tv_sec && m.st_mtim.tv_nsec > w.st_mtim.tv_nsec);
  if (!mainNewer) return;
  std::string target = wal + ".stale-" + Timestamp();
  for (int n = 1; Exists(target) && n < 10000; ++n) target = wal + ".stale-" + Timestamp() + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(wal, target, ec);
  if (ec) return;  // left as it is: SQLite reads it, as before
  fs::remove(path_ + "-shm", ec);
  Log::Error("preferences file " + path_ + " had a -wal that does not belong to it (the file is newer than the log); " +
             "set it aside as " + target);
}

bool SqlitePrefsStorage::Open() {
  if (db_) return true;
  for (int attempt = 0; attempt < 2; ++attempt) {
    fs::path file(path_);
    if (file.has_parent_path()) {
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      if (ec) {
        problem_ = ProblemOfErrno(ec.value());
        Log::Error("cannot create the folder for the preferences file " + path_ + ": " +
                   ec.message());
        return false;
      }
    }

    {
      std::error_code sec;
      const fs::file_status st = fs::status(path_, sec);
      if (fs::exists(st) && !fs::is_regular_file(st)) {
        problem_ = SaveProblem::Other;
        Log::Error("cannot open the preferences file " + path_ + ": it is not a file");
        return false;
      }
    }
    if (attempt == 0) SetAsideForeignLog();
    if (attempt == 0 && LacksSqliteHeader(path_)) {
      if (!MoveAside("file is not a database")) return false;
      continue;
    }
    // An empty file is a new store only when it was just made so; otherwise it lost its bytes
    // (a full disk, a copy that failed).
    const bool exists = Exists(path_);
    const bool emptyFile = exists && SizeOf(path_) == 0 && SizeOf(path_ + "-wal") == 0;
    if (attempt == 0 && emptyFile && !emptyFileIsNew && !expectEmpty_) {
      if (!MoveAside("the file is empty")) return false;
      continue;
    }
    const bool mayCreate = !exists || emptyFile;

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      Close();
      if (IsDamageCode(rc) && attempt == 0) {
        if (!MoveAside(why)) return false;
        continue;
      }
      problem_ = ProblemOfErrno(errno);
      Log::Error("cannot open the preferences file " + path_ + ": " + why);
      return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);

    std::string why;
    Check check = Inspect(db_, why, mayCreate);
    if (check == Check::Damaged && attempt == 0) {
      if (!MoveAside(why)) return false;
      continue;
    }
    if (check != Check::Ok) {
      Log::Error("cannot read the preferences file " + path_ + ": " + why);
      Close();
      return false;
    }

    // Good file: WAL, so that another instance reading or writing does not block or damage it.
    // The browser's files live in memory and are copied to IndexedDB whole after each save:
    // WAL's shared-memory index has no place there, a rollback journal does (one tab owns
    // the save, so nothing reads beside it).
#if defined(__EMSCRIPTEN__)
    const std::string journal = "delete";
#else
    const std::string journal = "wal";
#endif
    std::string mode;
    rc = QueryFirst(db_, ("PRAGMA journal_mode = " + journal).c_str(), &mode);
    if (rc != SQLITE_OK) {
      Log::Error("cannot switch the preferences file " + path_ + " to " + journal + ": " +
                 sqlite3_errmsg(db_));
      Close();
      return false;
    }
    if (mode != journal) {
      Log::Debug("preferences file " + path_ + " uses journal mode " + mode + " (" + journal + " refused)");
    }
    rc = QueryFirst(db_, "PRAGMA synchronous = NORMAL", nullptr);
    if (rc != SQLITE_OK) {
      Log::Error("cannot set up the preferences file " + path_ + ": " + sqlite3_errmsg(db_));
      Close();
      return false;
    }
    emptyFileIsNew = expectEmpty_ = false;  // it holds the table now
    sqlite3_wal_autocheckpoint(db_, 0);    // checkpoints are this storage's own (see Checkpoint)
    walReady_ = mode == "wal";
    return true;
  }
  Close();
  return false;
}

bool SqlitePrefsStorage::MoveAside(const std::string& reason) {
  const std::string why = OneLine(reason);
  if (db_) {
    // Closing the last connection would checkpoint a WAL into the damaged file; keep its bytes.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    walReady_ = false;
    Close();
  }

  std::string base = path_ + ".corrupt-" + Timestamp();
  auto taken = [](const std::string& target) {
    if (Exists(target)) return true;
    for (const char* suffix : kCompanions) {
      if (Exists(target + suffix)) return true;
    }
    return false;
  };
  std::string target = base;
  for (int n = 1; taken(target) && n < 10000; ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) {
    Log::Error("preferences file " + path_ + " is unreadable (" + why +
               ") and could not be moved to " + target + " (" + ec.message() +
               "); preferences will not be saved");
    return false;
  }
  // Companions. A -wal or -journal with content belongs to the damaged file and moves with it
  // (the -wal together with its -shm index). Empty ones, and a -shm without a -wal, hold no data
  // (SQLite creates them itself when it reads a WAL-mode file, as the check above did); those
  // are removed so that the fresh store starts clean. Nothing with content is ever removed.
  auto sizeOf = [](const std::string& file) -> std::uintmax_t {
    std::error_code sec;
    std::uintmax_t n = fs::file_size(file, sec);
    return sec ? 0 : n;
  };
  const bool walHasData = sizeOf(path_ + "-wal") > 0;
  std::string companions;
  for (const char* suffix : kCompanions) {
    const std::string from = path_ + suffix;
    if (!Exists(from)) continue;
    const std::string s(suffix);
    const bool hasData = (s == "-wal" || s == "-shm") ? walHasData : sizeOf(from) > 0;
    std::error_code cec;
    if (!hasData) {
      fs::remove(from, cec);  // empty or derived only; failure is harmless
      continue;
    }
    fs::rename(from, target + suffix, cec);
    if (!companions.empty()) companions += ", ";
    if (cec) {
      // Leave it where it is and say so in the same line. (Renaming inside one folder right
      // after the main file was renamed practically never fails.)
      companions += "could not move its " + s + " file: " + cec.message();
    } else {
      companions += "with its " + s + " file";
    }
  }
  ++freshStarts_;
  const std::string next = restoreOnDamage ? RestoreNewest() : "left the place empty";
  Log::Error("preferences file " + path_ + " is unreadable (" + why + "); moved it to " +
             target + (companions.empty() ? "" : " (" + companions + ")") + " and " + next);
  return true;
}

namespace {

// A store file checked as a loaded store is, through a copy at `scratch` (left in place when
// `keep`, for the caller to use), so that the file itself is never changed.
StoreReport CheckCopy(const std::string& file, const std::string& scratch, const StoreCheck& check,
                      bool keep, bool* empty) {
  StoreReport damaged{StoreVerdict::Damaged, {}, {}};
  *empty = false;
  std::string why;
  if (SizeOf(file) == 0) {
    damaged.why = "it is empty";
    return damaged;
  }
  if (LacksSqliteHeader(file)) {
    damaged.why = "it is not a database";
    return damaged;
  }
  if (!CopyBytes(file, scratch, why)) {
    damaged.why = why;
    return damaged;
  }
  PrefMap values;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Check result = Check::Failed;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    result = Inspect(db, why, /*mayCreate=*/false);
    if (result == Check::Ok) result = ReadRows(db, values, why, nullptr);
    // A copy in WAL mode leaves nothing beside it once closed.
    if (result == Check::Ok) QueryFirst(db, "PRAGMA journal_mode = DELETE", nullptr);
  } else {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
  sqlite3_close_v2(db);
  if (!keep || result != Check::Ok) RemoveWithCompanions(scratch);
  if (result != Check::Ok) {
    damaged.why = OneLine(why);
    if (!keep) return damaged;
    return damaged;
  }
  *empty = values.empty();
  if (!check) return {};
  return check(values);
}

}  // namespace

std::vector<SqlitePrefsStorage::BackupInfo> SqlitePrefsStorage::ListBackups(const std::string& path,
                                                                           const StoreCheck& check) {
  std::vector<BackupInfo> out;
  for (int n = 1; n <= kBackups; ++n) {
    BackupInfo info;
    info.number = n;
    info.path = BackupPath(path, n);
    if (!Exists(info.path)) continue;
    info.savedAt = ChangedAt(info.path);
    info.report = CheckCopy(info.path, path + ".backup-check", check, false, &info.empty);
    out.push_back(std::move(info));
  }
  return out;
}

bool SqlitePrefsStorage::PutInPlace(const std::string& copy, std::string& why) {
  if (beforeReplace && !beforeReplace(copy)) {
    why = "the store's lock could not follow " + copy;
    RemoveWithCompanions(copy);
    return false;
  }
  // Whatever -wal or -shm is left belongs to the file being replaced, never to this one (nor
  // does the mark of a checkpoint that was cut short in it).
  std::error_code ec;
  for (const char* suffix : kCompanions) fs::remove(path_ + suffix, ec);
  fs::remove(path_ + kCheckpointMark, ec);
  fs::rename(copy, path_, ec);
  if (ec) {
    why = "cannot rename " + copy + " to " + path_ + ": " + ec.message();
    RemoveWithCompanions(copy);
    return false;
  }
  SyncFolderOf(path_);
  return true;
}

std::string SqlitePrefsStorage::RestoreNewest() {
  restored_.reset();
  struct Candidate {
    int n;
    std::string copy;
    std::time_t savedAt;
    bool race;
  };
  std::vector<Candidate> good;
  std::string refused;
  for (int n = 1; n <= kBackups; ++n) {
    const std::string backup = BackupPath(path_, n);
    if (!Exists(backup)) continue;
    const std::string copy = path_ + ".restore-" + std::to_string(n);
    bool empty = false;
    StoreReport r = CheckCopy(backup, copy, check, true, &empty);
    if (r.verdict == StoreVerdict::Damaged || empty) {
      RemoveWithCompanions(copy);
      refused += (refused.empty() ? "" : ", ") + fs::path(backup).filename().string() + " " +
                 (empty ? std::string("holds nothing") : "is damaged too (" + r.why + ")");
      continue;
    }
    good.push_back({n, copy, ChangedAt(backup), r.verdict == StoreVerdict::Race});
  }
  // The newest copy with a race; without one, the newest that holds anything.
  const Candidate* best = nullptr;
  for (const Candidate& c : good)
    if (!best || (c.race && !best->race) || (c.race == best->race && c.savedAt > best->savedAt)) best = &c;
  for (const Candidate& c : good)
    if (&c != best) RemoveWithCompanions(c.copy);
  const std::string skipped = refused.empty() ? "" : " (" + refused + ")";
  std::string why;
  if (best) {
    const std::string backup = BackupPath(path_, best->n);
    if (PutInPlace(best->copy, why)) {
      restored_ = RestoredBackup{backup, best->savedAt};
      return "restored " + backup + ", saved " + LocalTimeText(best->savedAt) + skipped;
    }
    return "could not restore " + backup + " (" + why + "); started fresh" + skipped;
  }
  // A new empty store in its place, under the same lock.
  const std::string fresh = path_ + ".restore-new";
  RemoveWithCompanions(fresh);
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    close(fd);
    if (PutInPlace(fresh, why)) expectEmpty_ = true;
  }
  return "started fresh" + skipped;
}

bool SqlitePrefsStorage::Load(std::map<std::string, PrefValue, std::less<>>& out) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Open()) return false;  // Open has checked every row already
    std::map<std::string, PrefValue, std::less<>> loaded;
    std::string why;
    std::vector<StrayRow> stray;
    Check check = ReadRows(db_, loaded, why, &stray);
    if (check == Check::Ok && this->check) {
      // Values that cannot make a game are damage like a broken page.
      StoreReport report = this->check(loaded);
      if (report.verdict == StoreVerdict::Damaged) {
        check = Check::Damaged;
        why = report.why;
      }
    }
    if (check == Check::Ok) {
      DropStrayRows(stray);
      out = std::move(loaded);
      Log::Debug("loaded " + std::to_string(out.size()) + " preferences from " + path_);
      return true;
    }
    FreeStray(stray);
    // Damaged since Open (another writer?): move it aside once and start fresh.
    if (check == Check::Damaged && attempt == 0) {
      if (!MoveAside(why)) return false;
      continue;
    }
    Log::Error("cannot read the preferences file " + path_ + ": " + why);
    Close();
    return false;
  }
  return false;
}

void SqlitePrefsStorage::DropStrayRows(std::vector<StrayRow>& stray) {
  if (stray.empty()) return;
  // Each stray row is logged and deleted; the rest of the file stays as it is. A delete that
  // cannot run now (a lock) is tried again at the next launch.
  Stmt del;
  bool ok = del.Prepare(db_, "DELETE FROM prefs WHERE key = ?1") == SQLITE_OK &&
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (StrayRow& row : stray) {
    Log::Error("preferences file " + path_ + ": dropped a stray row (" + row.why + ")");
    if (!ok) continue;
    ok = sqlite3_bind_value(del.get(), 1, row.key) == SQLITE_OK &&
         sqlite3_step(del.get()) == SQLITE_DONE;
    sqlite3_reset(del.get());
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    Log::Error("could not delete the stray rows from " + path_ + ": " + sqlite3_errmsg(db_));
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  FreeStray(stray);
}

bool SqlitePrefsStorage::SnapshotTo(const std::string& file, std::string& why) {
  RemoveWithCompanions(file);  // a copy left by a crash is incomplete
  Stmt stmt;
  int rc = stmt.Prepare(db_, "VACUUM INTO ?1");
  if (rc == SQLITE_OK) rc = BindText(stmt.get(), 1, file);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
  std::error_code ec;
  if (rc != SQLITE_DONE) {
    why = "cannot copy " + path_ + " to " + file + ": " + sqlite3_errmsg(db_);
    fs::remove(file, ec);
    return false;
  }
  if (!SyncPath(file)) {
    why = "cannot flush " + file;
    fs::remove(file, ec);
    return false;
  }
  return true;
}

std::string SqlitePrefsStorage::KeepCopy(std::string* why) {
  std::string reason = "cannot open " + path_;
  const std::string file = path_ + ".replaced-" + Timestamp();
  if (Open() && SnapshotTo(file, reason)) {
    SetChangedAt(file, std::max(ChangedAt(path_), ChangedAt(path_ + "-wal")));
    SyncFolderOf(path_);
    return file;
  }
  if (why) *why = reason;
  return {};
}

SqlitePrefsStorage::BackupResult SqlitePrefsStorage::BackUp(std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return BackupResult::Failed;
  };
  if (!Open()) return fail("cannot open " + path_);
  {
    PrefMap rows;
    std::string reason;
    if (ReadRows(db_, rows, reason, nullptr) != Check::Ok) return fail("cannot read " + path_ + ": " + reason);
    const StoreReport report = check ? check(rows) : StoreReport{};
    if (report.verdict != StoreVerdict::Race) return BackupResult::Skipped;
  }
  const std::time_t savedAt = std::max(ChangedAt(path_), ChangedAt(path_ + "-wal"));
  const std::string tmp = path_ + ".backup-new";
  std::error_code ec;
  std::string reason;
  if (!SnapshotTo(tmp, reason)) return fail(reason);
  SetChangedAt(tmp, savedAt);

  // Which copy makes room: a free place, else the first that is worth least.
  const std::vector<BackupInfo> old = ListBackups(path_, check);
  int victim = 0;
  for (int n = 1; n <= kBackups && victim == 0; ++n)
    if (std::none_of(old.begin(), old.end(), [&](const BackupInfo& b) { return b.number == n; })) victim = n;
  if (victim == 0) {
    auto day = [](std::time_t t) {
      std::tm local{};
      localtime_r(&t, &local);
      return (local.tm_year + 1900) * 1000 + local.tm_yday;
    };
    // The newest race from an earlier day stays.
    const BackupInfo* earlier = nullptr;
    for (const BackupInfo& b : old)
      if (b.report.verdict == StoreVerdict::Race && !b.empty && day(b.savedAt) < day(savedAt) &&
          (!earlier || b.savedAt > earlier->savedAt))
        earlier = &b;
    auto worth = [&](const BackupInfo& b) {
      if (b.report.verdict == StoreVerdict::Damaged || b.empty) return 0;
      return b.report.verdict == StoreVerdict::Race ? 2 : 1;
    };
    const BackupInfo* drop = nullptr;
    for (const BackupInfo& b : old) {
      if (&b == earlier) continue;
      // Ties in time (copies made within a second) go by place: the higher number is older.
      if (!drop || worth(b) < worth(*drop) ||
          (worth(b) == worth(*drop) && (b.savedAt < drop->savedAt || (b.savedAt == drop->savedAt && b.number > drop->number))))
        drop = &b;
    }
    victim = drop->number;
  }
  // Each rename replaces one whole file by another: the copy at `victim` is the one that goes.
  for (int n = victim - 1; n >= 1; --n) {
    const std::string from = BackupPath(path_, n);
    if (!Exists(from)) continue;
    fs::rename(from, BackupPath(path_, n + 1), ec);
    if (ec) return fail("cannot rotate " + from + ": " + ec.message());
  }
  fs::rename(tmp, BackupPath(path_, 1), ec);
  if (ec) return fail("cannot rename " + tmp + ": " + ec.message());
  SyncFolderOf(path_);
  return BackupResult::Made;
}

bool SqlitePrefsStorage::RestoreBackup(int n, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const std::string backup = BackupPath(path_, n);
  if (n < 1 || n > kBackups || !Exists(backup)) return fail("there is no backup " + std::to_string(n));
  const std::string copy = path_ + ".restore-new";
  bool empty = false;
  const StoreReport r = CheckCopy(backup, copy, check, true, &empty);
  if (r.verdict == StoreVerdict::Damaged) return fail(backup + " is damaged (" + r.why + ")");
  if (empty) {
    RemoveWithCompanions(copy);
    return fail(backup + " holds nothing");
  }
  const std::time_t savedAt = ChangedAt(backup);
  // The store being replaced: a race becomes the newest backup, anything else is kept beside.
  if (Exists(path_)) {
    restoreOnDamage = false;
    const int before = freshStarts_;
    bool opened = Open();
    restoreOnDamage = true;
    PrefMap rows;
    std::string reason;
    if (opened && freshStarts_ == before && ReadRows(db_, rows, reason, nullptr) != Check::Ok) opened = false;
    if (opened && freshStarts_ == before) {
      BackupResult made = BackUp(&reason);
      if (made == BackupResult::Failed) {
        RemoveWithCompanions(copy);
        return fail("the current save cannot be backed up (" + reason + ")");
      }
      Close();
      if (made == BackupResult::Skipped && !rows.empty()) {
        std::string target = path_ + ".replaced-" + Timestamp();
        std::error_code ec;
        fs::rename(path_, target, ec);
        if (ec) {
          RemoveWithCompanions(copy);
          return fail("cannot move " + path_ + " aside: " + ec.message());
        }
      }
    } else if (!opened && freshStarts_ == before) {
      RemoveWithCompanions(copy);
      return fail("the current save cannot be read");
    }
    Close();  // a damaged one was moved aside
  }
  std::string reason;
  if (!PutInPlace(copy, reason)) return fail(reason);
  ++freshStarts_;
  restored_ = RestoredBackup{backup, savedAt};
  return true;
}

bool SqlitePrefsStorage::Commit(bool deleteAll, const std::vector<std::string>& removed,
                                const std::map<std::string, PrefValue, std::less<>>& changed) {
  if (!Open()) {
    if (problem_ == SaveProblem::None) problem_ = SaveProblem::Other;
    return false;
  }

  int rc = SQLITE_OK;
  auto step = [&](Stmt& stmt) {
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    return rc == SQLITE_OK;
  };
  auto run = [&]() -> bool {
    // BEGIN IMMEDIATE takes the write lock now (waiting up to the busy timeout), so a locked
    // file fails here before anything is written.
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return false;
    if (deleteAll) {
      rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return false;
    }
    if (!removed.empty()) {
      Stmt del;
      if ((rc = del.Prepare(db_, "DELETE FROM prefs WHERE key = ?1")) != SQLITE_OK) return false;
      for (const std::string& key : removed) {
        rc = BindText(del.get(), 1, key);
        if (rc != SQLITE_OK || !step(del)) return false;
      }
    }
    if (!changed.empty()) {
      Stmt put;
      rc = put.Prepare(db_,
                       "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) "
                       "VALUES(?1, ?2, ?3, ?4, ?5)");
      if (rc != SQLITE_OK) return false;
      sqlite3_stmt* s = put.get();
      for (const auto& [key, value] : changed) {
        rc = BindText(s, 1, key);
        if (rc != SQLITE_OK) return false;
        if (const int* i = std::get_if<int>(&value)) {
          rc = sqlite3_bind_int(s, 2, kTypeInt);
          if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
          rc = sqlite3_bind_int(s, 2, kTypeFloat);
          if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, BitCast<uint32_t>(*f));
          if (rc == SQLITE_OK) rc = sqlite3_bind_double(s, 4, static_cast<double>(*f));
        } else {
          const std::string& text = std::get<std::string>(value);
          rc = sqlite3_bind_int(s, 2, kTypeText);
          if (rc == SQLITE_OK) rc = BindText(s, 5, text);
        }
        if (rc != SQLITE_OK || !step(put)) return false;
      }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
  };

  if (run()) {
    problem_ = SaveProblem::None;
    if (SizeOf(path_ + "-wal") > kCheckpointBytes) Checkpoint();
    return true;
  }

  problem_ = ProblemOf(db_, rc);
  std::string why = sqlite3_errmsg(db_);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  Log::Error("cannot write the preferences file " + path_ + ": " + why);
  // A file that went bad under us: reopen next time, which checks it and moves it aside.
  if (IsDamageCode(rc)) {
    walReady_ = false;  // nothing is copied into a damaged file
    Close();
  }
  return false;
}

}  // namespace engine
