#pragma once
// The preferences store: typed values (32-bit int, 32-bit float, string) by exact key. Every
// write is durable when it returns. Reads pass their own default for an absent key; a value
// stored under another type also reads as the default.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/core/service.h"

namespace ff {

using PrefValue = std::variant<int32_t, float, std::string>;

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  int32_t GetInt(const std::string& key, int32_t def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void SetInt(const std::string& key, int32_t value) { Set(key, value); }
  void SetFloat(const std::string& key, float value) { Set(key, value); }
  void SetString(const std::string& key, const std::string& value) { Set(key, value); }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  const std::map<std::string, PrefValue>& All() const { return values_; }

 protected:
  void Set(const std::string& key, PrefValue value);
  // Persistence of one change; the in-memory map is already updated.
  virtual void Persist(const std::string& key, const PrefValue* value) = 0;  // null: deleted
  virtual void PersistDeleteAll() = 0;
  std::map<std::string, PrefValue> values_;
};

// Kept in memory only: for tests.
class MemoryPrefs : public PrefsStore {
 protected:
  void Persist(const std::string&, const PrefValue*) override {}
  void PersistDeleteAll() override {}
};

// An SQLite file in WAL mode; each write is its own transaction. A damaged file is moved aside
// (logged) and the store starts empty.
std::unique_ptr<PrefsStore> OpenPrefsFile(const std::string& path);
// Where the store lives: dataDir if given, else $XDG_DATA_HOME/fivefactor, else
// ~/.local/share/fivefactor.
std::string PrefsFilePath(const std::string& dataDir);

// The current engine's store (in memory until the program opens a file).
class PrefsService : public EngineService {
 public:
  PrefsService();
  PrefsStore& Store() { return *store_; }
  void Use(std::unique_ptr<PrefsStore> store) { store_ = std::move(store); }

 private:
  std::unique_ptr<PrefsStore> store_;
};

namespace Prefs {
PrefsStore& Store();
inline int32_t GetInt(const std::string& key, int32_t def = 0) { return Store().GetInt(key, def); }
inline float GetFloat(const std::string& key, float def = 0) { return Store().GetFloat(key, def); }
inline std::string GetString(const std::string& key, const std::string& def = "") {
  return Store().GetString(key, def);
}
inline void SetInt(const std::string& key, int32_t v) { Store().SetInt(key, v); }
inline void SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
inline void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
inline bool HasKey(const std::string& key) { return Store().HasKey(key); }
inline void DeleteAll() { Store().DeleteAll(); }
}  // namespace Prefs

}  // namespace ff
