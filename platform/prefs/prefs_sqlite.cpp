// The preferences file: one SQLite table, WAL mode, each write its own transaction.
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace ff {
namespace {

enum Type { kInt = 0, kFloat = 1, kString = 2 };

class SqlitePrefs : public PrefsStore {
 public:
  ~SqlitePrefs() override { Close(); }

  // Opens and loads the file; false (with why) when it can't be used.
  bool Open(const std::string& path, std::string& why) {
    path_ = path;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      Close();
      return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // NORMAL in WAL mode: a committed write survives the process being killed; FULL would add an
    // fsync per write for power loss as well.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
        " ival INTEGER, fval REAL, sval TEXT);";
    if (!Exec(setup, why) || !Check(why) || !Load(why) || !Prepare(why)) {
      Close();
      return false;
    }
    return true;
  }

 protected:
  void Persist(const std::string& key, const PrefValue* value) override {
    if (!db_) return;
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
    if (sqlite3_step(st) != SQLITE_DONE) ReportWriteFailure(key);
    sqlite3_reset(st);
  }

  void PersistDeleteAll() override {
    std::string why;
    if (db_ && !Exec("DELETE FROM prefs;", why))
      Log::Error("Preferences couldn't be erased in " + path_ + ": " + why);
  }

 private:
  bool Exec(const char* sql, std::string& why) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      why = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      return false;
    }
    return true;
  }

  bool Check(std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &st, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    bool ok = sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    if (!ok) why = "integrity check failed";
    sqlite3_finalize(st);
    return ok;
  }

  bool Load(std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, ival, fval, sval FROM prefs;", -1, &st, nullptr) !=
        SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      switch (sqlite3_column_int(st, 1)) {
        case kInt: values_[key] = static_cast<int32_t>(sqlite3_column_int(st, 2)); break;
        case kFloat: values_[key] = static_cast<float>(sqlite3_column_double(st, 3)); break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
          values_[key] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 4)))
                              : std::string();
        }
      }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

  bool Prepare(std::string& why) {
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, type, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5)"
                           " ON CONFLICT(key) DO UPDATE SET type=?2, ival=?3, fval=?4, sval=?5;",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key=?1;", -1, &delete_, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

  void ReportWriteFailure(const std::string& key) {
    // Logged once per run so a full disk doesn't flood the log.
    if (writeFailureReported_) return;
    writeFailureReported_ = true;
    Log::Error("Preference '" + key + "' couldn't be saved in " + path_ + ": " + sqlite3_errmsg(db_));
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
  bool writeFailureReported_ = false;
};

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file and its WAL companions aside; returns the new name of the main file.
std::string MoveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::string base = path + ".damaged-" + Stamp();
  std::string target = base;
  for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  for (const char* suffix : {"-wal", "-shm"})
    if (fs::exists(path + suffix)) fs::rename(path + suffix, target + suffix, ec);
  return target;
}

}  // namespace

std::unique_ptr<PrefsStore> OpenPrefsFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(path).parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);

  auto store = std::make_unique<SqlitePrefs>();
  std::string why;
  if (store->Open(path, why)) return store;

  if (fs::exists(path)) {
    std::string aside = MoveAside(path);
    Log::Error("Preferences file " + path + " is damaged (" + why + "); kept it as " + aside +
               " and started with empty preferences");
    store = std::make_unique<SqlitePrefs>();
    if (store->Open(path, why)) return store;
  }
  Log::Error("Preferences file " + path + " can't be opened (" + why +
             "); preferences are kept in memory for this run only");
  return std::make_unique<MemoryPrefs>();
}

}  // namespace ff
