/*
 * Counts, cuts and measures UTF-8 text by code points instead of bytes. It all rests on one test:
 * a byte of the form 10xxxxxx continues a character and any other byte starts one, so nothing is
 * decoded.
 */
#include "platform/ui/text_metrics.h"

#include <algorithm>

namespace ff {
namespace {
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}
}  // namespace

size_t CodePointCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

std::string CodePointPrefix(std::string_view s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
      // Cuts just before the start byte of the next code point, so no character is split; a text
      // with n or fewer comes back whole.
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

std::string DropLastCodePoint(std::string_view s) {
  if (s.empty()) return {};
  size_t i = s.size() - 1;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
  return std::string(s.substr(0, i));
}

// Lines of 3 and 2 characters at size 10 measure 15 by 24. Empty text still has the height of one
// line.
Vec2 MeasureText(std::string_view s, float fontSize) {
  size_t lines = 1;
  size_t longest = 0;
  size_t current = 0;
  for (unsigned char c : s) {
    if (c == '\n') {
      ++lines;
      longest = std::max(longest, current);
      current = 0;
    } else if (!IsContinuation(c)) {
      ++current;
    }
  }
  longest = std::max(longest, current);
  return {static_cast<float>(longest) * fontSize * kCharWidthPerSize,
          static_cast<float>(lines) * fontSize * kLineHeightPerSize};
}

}  // namespace ff
