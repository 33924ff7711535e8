#pragma once
// Log lines at information, warning and error level. The engine keeps every line (tests and the
// driver read them back); echoing to standard error is a switch of the running program.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace ff {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  size_t index;
  LogLevel level;
  std::string text;
};

class LogBook {
 public:
  void Add(LogLevel level, std::string text);
  // Lines with index >= since (older lines beyond the capacity are dropped).
  std::deque<LogLine>::const_iterator From(size_t since) const;
  const std::deque<LogLine>& Lines() const { return lines_; }
  size_t Next() const { return next_; }
  bool Contains(std::string_view text) const;  // some line equals text exactly
  void Clear();
  bool echo = false;  // also write each line to standard error

 private:
  static constexpr size_t kCapacity = 100000;
  std::deque<LogLine> lines_;
  size_t next_ = 0;
};

const char* LogLevelName(LogLevel level);

// Facade over the current engine's log book.
namespace Log {
void Info(std::string text);
void Warning(std::string text);
void Error(std::string text);
LogBook& Book();
}  // namespace Log

}  // namespace ff
