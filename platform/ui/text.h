#pragma once
// A text widget: plain or rich text in a colour. Rich text understands <b>, <i>, <size=N> and
// <color=#RRGGBB[AA]> or <color=name>; a tag it does not understand stays in the text as written.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace ff {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A stretch of text with one look.
struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 14;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

class Text : public Component {
 public:
  std::string text;
  Color color{0.2f, 0.2f, 0.2f, 1};
  int fontSize = 14;
  bool supportRichText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;

  // The text as drawn: runs of one look (one run for plain text).
  std::vector<TextRun> Runs() const;
  // The drawn characters without markup.
  std::string PlainText() const;
  // The size the text needs at its font size, in canvas units.
  Vec2 PreferredSize() const;

  void Describe(Inspector& out) const override;
};

// Parses rich text; base gives the look outside any tag.
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base);

}  // namespace ff
