// The preferences file: one SQLite table, WAL mode, each write its own transaction.
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace ff {
namespace {

enum Type { kInt = 0, kFloat = 1, kString = 2 };

namespace fs = std::filesystem;

bool IsDamage(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// file:-URI form of a path, for the query options SQLite reads from it.
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

class SqlitePrefs : public PrefsStore {
 public:
  ~SqlitePrefs() override { Close(); }

  // Opens the file for reading and writing (made when missing) and loads it.
  Result<> OpenForWriting(const std::string& path) {
    path_ = path;
    Result<> s = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (s && sqlite3_db_readonly(db_, "main") == 1) {
      code_ = SQLITE_READONLY;
      s = Fail("the file is read-only");
    }
    // NORMAL in WAL mode: a committed write survives the process being killed; FULL would add an
    // fsync per write for power loss as well.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
        " ival INTEGER, fval REAL, sval TEXT);";
    // A file with nothing in it yet is set up without syncs and without a rollback journal file
    // (the switch to WAL writes its first page through one, with four syncs). Interrupted, that
    // leaves an empty, a table-less or a damaged file, which opening handles; every write after
    // the setup is made as on any other file.
    const char* setupEmpty =
        "PRAGMA synchronous=OFF;"
        "PRAGMA journal_mode=MEMORY;"
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
        " ival INTEGER, fval REAL, sval TEXT);"
        "PRAGMA synchronous=NORMAL;";
    if (s) {
      Result<bool> empty = Empty();
      s = !empty ? Result<>(empty) : Exec(*empty ? setupEmpty : setup);
      // Where WAL can't be had (no shared memory there), the journal is a file again, as it would
      // have stayed.
      if (s && *empty && !InWal()) s = Exec("PRAGMA journal_mode=DELETE;");
    }
    if (s) s = Check();
    if (s) s = Load();
    if (s) s = Prepare();
    if (!s) Close();
    return s;
  }

  // Opens the file without ever writing to it and loads it; every write then fails with unsaved.
  Result<> OpenForReading(const std::string& path, Result<> unsaved) {
    path_ = path;
    saving_ = std::move(unsaved);
    // Without a -wal (closed cleanly) the file alone is the whole store: read as unchanging, it
    // needs no -shm beside it (a read-only folder can't take one) and leaves nothing behind.
    std::error_code ec;
    const bool wal = fs::exists(path + "-wal", ec) || ec;
    Result<> s =
        wal ? ReadOnly(SQLITE_OPEN_READONLY, path)
            : ReadOnly(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, FileUri(path) + "?immutable=1");
    if (!s) Close();
    return s;
  }

  // SQLite's primary result code of the last failure.
  int Code() const { return code_; }

 protected:
  Result<> Persist(const std::string& key, const PrefValue* value) override {
    if (!upsert_) return saving_;  // opened for reading only
    sqlite3_stmt* st = value ? upsert_ : delete_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
      sqlite3_bind_null(st, 3);
      sqlite3_bind_null(st, 4);
      sqlite3_bind_null(st, 5);
      if (auto* i = std::get_if<int32_t>(value)) {
        sqlite3_bind_int(st, 2, kInt);
        sqlite3_bind_int(st, 3, *i);
      } else if (auto* f = std::get_if<float>(value)) {
        sqlite3_bind_int(st, 2, kFloat);
        sqlite3_bind_double(st, 4, *f);
      } else {
        const auto& s = std::get<std::string>(*value);
        sqlite3_bind_int(st, 2, kString);
        sqlite3_bind_text(st, 5, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    Result<> done;
    if (sqlite3_step(st) != SQLITE_DONE) done = WriteFailed("'" + key + "' couldn't be saved");
    sqlite3_reset(st);
    return done;
  }

  Result<> PersistDeleteAll() override {
    if (!upsert_) return saving_;  // opened for reading only
    if (Result<> s = Exec("DELETE FROM prefs;"); !s)
      return WriteFailed("the preferences couldn't be erased");
    return {};
  }

 private:
  Result<> OpenDb(const std::string& name, int flags) {
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Failed();
    sqlite3_busy_timeout(db_, 2000);
    return {};
  }

  Result<> ReadOnly(int flags, const std::string& name) {
    Result<> s = OpenDb(name, flags);
    if (s) s = Check();
    if (s) s = Load();
    return s;
  }

  // The last failure of db_ (or of opening it) as a reason, with the system's word when it has one.
  Failure Failed() {
    if (!db_) {
      code_ = SQLITE_NOMEM;
      return Fail("out of memory");
    }
    code_ = sqlite3_errcode(db_) & 0xff;
    std::string why = sqlite3_errmsg(db_);
    if (int e = sqlite3_system_errno(db_);
        e != 0 && (code_ == SQLITE_CANTOPEN || code_ == SQLITE_IOERR || code_ == SQLITE_READONLY ||
                   code_ == SQLITE_PERM))
      why += std::string(" (") + std::strerror(e) + ")";
    return Fail(why);
  }

  // A write that failed: it and every later one report it; logged once so a full disk doesn't
  // flood the log.
  Failure WriteFailed(const std::string& what) {
    const std::string why = what + " in " + path_ + ": " + Failed().error;
    if (saving_) {
      Log::Error("Preference " + why);
      Unsaved(why);
    }
    return Fail(why);
  }

  Result<> Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      Failure f = Failed();
      if (err) f.error = err;
      sqlite3_free(err);
      return f;
    }
    return {};
  }

  // Whether the database has no page yet (a file just made, or left empty).
  Result<bool> Empty() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_count;", -1, &st, nullptr) != SQLITE_OK)
      return Failed();
    const bool row = sqlite3_step(st) == SQLITE_ROW;
    Result<bool> empty = row ? Result<bool>(sqlite3_column_int64(st, 0) == 0) : Failed();
    sqlite3_finalize(st);
    return empty;
  }

  bool InWal() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode;", -1, &st, nullptr) != SQLITE_OK)
      return false;
    const bool wal =
        sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
  }

  Result<> Check() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &st, nullptr) != SQLITE_OK)
      return Failed();
    Result<> s;
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
      s = Failed();
    } else if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok") {
      code_ = SQLITE_CORRUPT;
      s = Fail("integrity check failed");
    }
    sqlite3_finalize(st);
    return s;
  }

  Result<> Load() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, ival, fval, sval FROM prefs;", -1, &st,
                           nullptr) != SQLITE_OK) {
      // A file that was never written to (opened read-only) has no table yet: no preferences.
      if (sqlite3_db_readonly(db_, "main") == 1 && !HasTable()) return {};
      return Failed();
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      switch (sqlite3_column_int(st, 1)) {
        case kInt:
          values_[key] = static_cast<int32_t>(sqlite3_column_int(st, 2));
          break;
        case kFloat:
          values_[key] = static_cast<float>(sqlite3_column_double(st, 3));
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
          values_[key] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 4)))
                              : std::string();
        }
      }
    }
    Result<> s;
    if (rc != SQLITE_DONE) s = Failed();
    sqlite3_finalize(st);
    if (!s) values_.clear();
    return s;
  }

  bool HasTable() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='prefs';",
                           -1, &st, nullptr) != SQLITE_OK)
      return true;  // can't tell: let the caller report the failure
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  }

  Result<> Prepare() {
    if (sqlite3_prepare_v2(
            db_,
            "INSERT INTO prefs (key, type, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key) DO UPDATE SET type=?2, ival=?3, fval=?4, sval=?5;",
            -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key=?1;", -1, &delete_, nullptr) !=
            SQLITE_OK)
      return Failed();
    return {};
  }

  void Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (delete_) sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  int code_ = SQLITE_OK;
};

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file and its WAL companions aside; the new name of the main file.
Result<std::string> MoveAside(const std::string& path) {
  std::string base = path + ".damaged-" + Stamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || ec; ++n) {
    if (ec) return Fail("can't look at " + target + ": " + ec.message());
    target = base + "-" + std::to_string(n);
  }
  fs::rename(path, target, ec);
  if (ec) return Fail("can't rename it: " + ec.message());
  for (const char* suffix : {"-wal", "-shm"})
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  return target;
}

// Why a file that opens can't be written, in the player's words.
std::string ReadOnlyReason(const std::string& path, const Result<>& writing) {
  const std::string dir = fs::path(path).parent_path().string();
  // AT_EACCESS: the rights this process writes with, not its real user's.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return path + " is read-only";
  if (!dir.empty() && faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0)
    return "the folder " + dir + " is read-only";
  return path + " can't be written (" + writing.Error() + ")";
}

std::unique_ptr<PrefsStore> InMemory(const std::string& path, const std::string& why) {
  Log::Error("Preferences file " + path + " can't be used (" + why +
             "); preferences are kept in memory for this run only");
  return std::make_unique<MemoryPrefs>(Fail(why));
}

}  // namespace

std::unique_ptr<PrefsStore> OpenPrefsFile(const std::string& path) {
  std::error_code ec;
  const fs::path dir = fs::path(path).parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec)
    return InMemory(path,
                    "the folder " + dir.string() + " can't be made or entered: " + ec.message());

  auto store = std::make_unique<SqlitePrefs>();
  const Result<> writable = store->OpenForWriting(path);
  if (writable) return store;

  if (IsDamage(store->Code())) {
    Result<std::string> aside = MoveAside(path);
    if (!aside)
      return InMemory(path, "it is damaged (" + writable.Error() + ") and " + aside.Error());
    Log::Error("Preferences file " + path + " is damaged (" + writable.Error() + "); kept it as " +
               *aside + " and started with empty preferences");
    store = std::make_unique<SqlitePrefs>();
    if (Result<> fresh = store->OpenForWriting(path); !fresh) return InMemory(path, fresh.Error());
    return store;
  }

  // Not damaged: a file that is there but can't be written is read and kept as it is.
  const bool exists = fs::exists(path, ec);
  if (ec) return InMemory(path, "can't reach it: " + ec.message());
  if (!exists) return InMemory(path, "can't create it: " + writable.Error());
  const std::string why = ReadOnlyReason(path, writable);
  store = std::make_unique<SqlitePrefs>();
  if (Result<> read = store->OpenForReading(path, Fail(why)); !read)
    return InMemory(path, IsDamage(store->Code())
                              ? "it is damaged (" + read.Error() + ") and " + why
                              : "can't read it: " + read.Error());
  Log::Error("Preferences file " + path + " can't be written (" + why +
             "); its preferences are read, changes hold for this run only");
  return store;
}

}  // namespace ff
