// The outbox file: one SQLite table, WAL mode with full syncs (an entry is a player's game; it
// must outlive a power cut as well as a killed process).
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/outbox_store.h"

namespace ff {
namespace {

void WarnDropped(size_t n) {
  Log::Warning("Outbox full (" + std::to_string(OutboxStore::kMaxEntries) +
               " entries): dropped the " + std::to_string(n) + " oldest unsent");
}

class MemoryOutboxStore : public OutboxStore {
 public:
  Result<int64_t> Add(const std::string& url, const std::string& body,
                      const std::string& contentType) override {
    entries_.push_back({nextId_++, url, body, contentType});
    size_t dropped = 0;
    while (entries_.size() > kMaxEntries) {
      entries_.pop_front();
      ++dropped;
    }
    if (dropped) WarnDropped(dropped);
    return entries_.back().id;
  }
  std::optional<OutboxEntry> Oldest() const override {
    if (entries_.empty()) return std::nullopt;
    return entries_.front();
  }
  Result<> Remove(int64_t id) override {
    std::erase_if(entries_, [id](const OutboxEntry& e) { return e.id == id; });
    return {};
  }
  size_t Count() const override { return entries_.size(); }

 private:
  std::deque<OutboxEntry> entries_;
  int64_t nextId_ = 1;
};

// A prepared statement, finalized with its owner.
struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

class SqliteOutbox : public OutboxStore {
 public:
  ~SqliteOutbox() override {
    for (Statement* s : {&add_, &oldest_, &remove_, &count_, &trim_}) {
      sqlite3_finalize(s->st);
      s->st = nullptr;
    }
    sqlite3_close(db_);
  }

  Result<> Open(const std::string& path) {
    path_ = path;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      return Failed();
    sqlite3_busy_timeout(db_, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT "
        "NULL,"
        " body BLOB NOT NULL, content_type TEXT NOT NULL);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return Failed();
    if (!Prepare(add_, "INSERT INTO outbox (url, body, content_type) VALUES (?, ?, ?);") ||
        !Prepare(oldest_, "SELECT id, url, body, content_type FROM outbox ORDER BY id LIMIT 1;") ||
        !Prepare(remove_, "DELETE FROM outbox WHERE id = ?;") ||
        !Prepare(count_, "SELECT COUNT(*) FROM outbox;") ||
        !Prepare(trim_,
                 "DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id DESC LIMIT -1 "
                 "OFFSET ?);"))
      return Failed();
    return {};
  }

  Result<int64_t> Add(const std::string& url, const std::string& body,
                      const std::string& contentType) override {
    knownEmpty_ = false;
    sqlite3_stmt* st = add_.st;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, contentType.data(), static_cast<int>(contentType.size()),
                      SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    if (!ok)
      return Fail("the outbox entry couldn't be saved in " + path_ + ": " + sqlite3_errmsg(db_));
    const int64_t id = sqlite3_last_insert_rowid(db_);
    const size_t before = Count();
    if (before > kMaxEntries) {
      sqlite3_reset(trim_.st);
      sqlite3_bind_int64(trim_.st, 1, static_cast<sqlite3_int64>(kMaxEntries));
      if (sqlite3_step(trim_.st) == SQLITE_DONE) WarnDropped(before - Count());
      sqlite3_reset(trim_.st);
    }
    return id;
  }

  std::optional<OutboxEntry> Oldest() const override {
    // Asked every frame while nothing is on its way: an outbox found empty stays empty until this
    // store adds to it (the file's only writer), without a query per frame.
    if (knownEmpty_) return std::nullopt;
    sqlite3_stmt* st = oldest_.st;
    sqlite3_reset(st);
    std::optional<OutboxEntry> e;
    const int rc = sqlite3_step(st);
    knownEmpty_ = rc == SQLITE_DONE;  // a failed query proves nothing: asked again next time
    if (rc == SQLITE_ROW) {
      e.emplace();
      e->id = sqlite3_column_int64(st, 0);
      e->url = Text(st, 1);
      const void* blob = sqlite3_column_blob(st, 2);
      e->body.assign(static_cast<const char*>(blob),
                     blob ? static_cast<size_t>(sqlite3_column_bytes(st, 2)) : 0);
      e->contentType = Text(st, 3);
    }
    sqlite3_reset(st);
    return e;
  }

  Result<> Remove(int64_t id) override {
    sqlite3_stmt* st = remove_.st;
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, id);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    if (!ok)
      return Fail("the outbox entry couldn't be removed from " + path_ + ": " +
                  sqlite3_errmsg(db_));
    return {};
  }

  size_t Count() const override {
    sqlite3_stmt* st = count_.st;
    sqlite3_reset(st);
    size_t n =
        sqlite3_step(st) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(st, 0)) : 0;
    sqlite3_reset(st);
    return n;
  }

  int Code() const { return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM; }

 private:
  static std::string Text(sqlite3_stmt* st, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, column)))
             : std::string();
  }
  bool Prepare(Statement& s, const char* sql) {
    return sqlite3_prepare_v2(db_, sql, -1, &s.st, nullptr) == SQLITE_OK;
  }
  Failure Failed() { return Fail(db_ ? sqlite3_errmsg(db_) : "out of memory"); }

  sqlite3* db_ = nullptr;
  std::string path_;
  Statement add_, oldest_, remove_, count_, trim_;
  mutable bool knownEmpty_ = false;  // the last Oldest found no entry, and none was added since
};

// The outbox file, opened (made when missing) now.
std::unique_ptr<OutboxStore> OpenNow(const std::string& path) {
  std::error_code ec;
  auto store = std::make_unique<SqliteOutbox>();
  Result<> opened = store->Open(path);
  if (!opened && (store->Code() == SQLITE_CORRUPT || store->Code() == SQLITE_NOTADB)) {
    store.reset();
    const std::string aside = path + ".damaged";
    std::filesystem::rename(path, aside, ec);
    Log::Error("Outbox file " + path + " is damaged; moved aside to " + aside);
    store = std::make_unique<SqliteOutbox>();
    opened = store->Open(path);
  }
  if (!opened) {
    Log::Error("Outbox file " + path + " can't be used (" + opened.Error() +
               "); unsent submissions are kept for this run only");
    return MemoryOutbox();
  }
  return store;
}

// An outbox whose file isn't there yet: empty, and the file is made by the first entry. Most runs
// post nothing, and then nothing is written (making the file costs several syncs).
class DeferredOutbox : public OutboxStore {
 public:
  explicit DeferredOutbox(std::string path) : path_(std::move(path)) {}
  Result<int64_t> Add(const std::string& url, const std::string& body,
                      const std::string& contentType) override {
    if (!store_) store_ = OpenNow(path_);
    return store_->Add(url, body, contentType);
  }
  std::optional<OutboxEntry> Oldest() const override {
    return store_ ? store_->Oldest() : std::nullopt;
  }
  Result<> Remove(int64_t id) override { return store_ ? store_->Remove(id) : Result<>(); }
  size_t Count() const override { return store_ ? store_->Count() : 0; }

 private:
  std::string path_;
  std::unique_ptr<OutboxStore> store_;
};

}  // namespace

std::unique_ptr<OutboxStore> MemoryOutbox() {
  return std::make_unique<MemoryOutboxStore>();
}

std::unique_ptr<OutboxStore> OpenOutboxFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::path(path).parent_path();
  fs::create_directories(dir, ec);
  // Nothing to send from an earlier run, and a folder the file can be made in: it is made when
  // needed. Anything else (a file to read or check, a folder that can't take one) is opened now,
  // so that its entries go out and a problem with it is reported at the start as ever.
  const bool absent = !fs::exists(path, ec) && !ec && !fs::exists(path + "-wal", ec) && !ec;
  const std::string folder = dir.empty() ? "." : dir.string();
  if (absent && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
    return std::make_unique<DeferredOutbox>(path);
  return OpenNow(path);
}

std::string OutboxFilePath(const std::string& prefsPath) {
  return (std::filesystem::path(prefsPath).parent_path() / "outbox.sqlite").string();
}

}  // namespace ff
