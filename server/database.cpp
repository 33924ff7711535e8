#include "server/database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace ffserver {

struct Database::Impl {
  sqlite3* db = nullptr;
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
  }
};

Database::Database(const std::string& path) : impl_(std::make_unique<Impl>()) {
  if (sqlite3_open_v2(path.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = "can't open the database '" + path + "'";
    if (impl_->db) message += std::string(": ") + sqlite3_errmsg(impl_->db);
    sqlite3_close(impl_->db);
    impl_->db = nullptr;
    throw std::runtime_error(message);
  }
  sqlite3_busy_timeout(impl_->db, 5000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=FULL");
  Exec("PRAGMA foreign_keys=ON");
}

Database::~Database() { sqlite3_close(impl_->db); }

void Database::Exec(const std::string& sql) {
  std::lock_guard lock(mutex_);
  char* error = nullptr;
  if (sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("database: " + message);
  }
}

std::vector<DbRow> Database::Query(const std::string& sql, const std::vector<DbValue>& params) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(impl_->db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) impl_->Fail("database prepare");
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
  for (size_t i = 0; i < params.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    const DbValue& p = params[i];
    int rc;
    if (std::holds_alternative<std::nullptr_t>(p)) {
      rc = sqlite3_bind_null(st, n);
    } else if (auto* v = std::get_if<int64_t>(&p)) {
      rc = sqlite3_bind_int64(st, n, *v);
    } else {
      const std::string& s = std::get<std::string>(p);
      rc = sqlite3_bind_blob(st, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) impl_->Fail("database bind");
  }
  std::vector<DbRow> rows;
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) impl_->Fail("database step");
    DbRow row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL: row.emplace_back(nullptr); break;
        case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, c))); break;
        default: {
          const void* data = sqlite3_column_blob(st, c);
          int size = sqlite3_column_bytes(st, c);
          row.emplace_back(std::string(static_cast<const char*>(data ? data : ""), static_cast<size_t>(size)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int64_t Database::LastInsertId() {
  std::lock_guard lock(mutex_);
  return sqlite3_last_insert_rowid(impl_->db);
}

void Database::Transaction(const std::function<void()>& fn) {
  std::lock_guard lock(mutex_);
  Exec("BEGIN IMMEDIATE");
  try {
    fn();
    Exec("COMMIT");
  } catch (...) {
    Exec("ROLLBACK");
    throw;
  }
}

}  // namespace ffserver
