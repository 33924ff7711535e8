#pragma once
// Where submissions wait until a server has taken them: an ordered queue of (address, body,
// content type), oldest first. The file form is an SQLite file beside the preferences; an entry is
// durable when Add returns (it survives the process being killed, and power loss) and gone for
// good when Remove returns.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace ff {

struct OutboxEntry {
  int64_t id = 0;  // grows with every entry: the oldest has the smallest
  std::string url;
  std::string body;  // kept byte for byte
  std::string contentType;
};

class OutboxStore {
 public:
  static constexpr size_t kMaxEntries = 1000;  // more: the oldest are dropped, with a warning line

  virtual ~OutboxStore() = default;
  // Keeps the entry; fails (and keeps nothing) when it can't be made durable.
  virtual Result<int64_t> Add(const std::string& url, const std::string& body,
                              const std::string& contentType) = 0;
  virtual std::optional<OutboxEntry> Oldest() const = 0;
  virtual Result<> Remove(int64_t id) = 0;
  virtual size_t Count() const = 0;
};

// Kept in memory: for tests, and for a run whose file can't be used.
std::unique_ptr<OutboxStore> MemoryOutbox();
// The outbox file. A missing file is made by the first entry, so a run that posts nothing writes
// nothing; one that can't be made there (the folder isn't writable) is reported now. A file that
// can't be opened or is damaged gives an outbox in memory, with an error line; a damaged file is
// moved aside first.
std::unique_ptr<OutboxStore> OpenOutboxFile(const std::string& path);
// The outbox file beside the preferences file at prefsPath.
std::string OutboxFilePath(const std::string& prefsPath);

}  // namespace ff
