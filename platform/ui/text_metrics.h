#pragma once
// Text measurement shared by the widgets and the immediate-mode interface. The headless engine
// uses fixed metrics (each character half the font size wide, lines 1.2 font sizes apart), so
// layouts are the same on every machine; the frontend draws within the sizes these give.
#include <string>
#include <string_view>

#include "platform/math/math.h"

namespace ff {

inline constexpr float kCharWidthPerSize = 0.5f;
inline constexpr float kLineHeightPerSize = 1.2f;

size_t CodePointCount(std::string_view utf8);
// The first n code points of a UTF-8 text.
std::string CodePointPrefix(std::string_view utf8, size_t n);
// The text without its last code point.
std::string DropLastCodePoint(std::string_view utf8);
// Width of the longest line and height of all lines.
Vec2 MeasureText(std::string_view utf8, float fontSize);

}  // namespace ff
