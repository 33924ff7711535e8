/*
 * Turns marked-up text into runs of one look and derives the plain text and its size from those
 * runs. The parser walks from one '<' to the next '>' with a stack of looks: an opening tag copies
 * the current look, changes one property and pushes the copy, and a closing tag returns to the
 * look before it. Text with markup switched off becomes a single run, so the callers treat both
 * kinds alike.
 */
#include "platform/ui/text.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/core/inspector.h"
#include "platform/ui/text_metrics.h"

namespace ff {
namespace {

// Takes a lower-case colour name or '#' with six or eight hex digits. Anything else gives no
// colour, and the parser then leaves the whole tag in the text.
std::optional<Color> ParseColor(std::string_view v) {
  static const std::map<std::string_view, Color> kNamed = {
      {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},       {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
  };
  if (auto it = kNamed.find(v); it != kNamed.end()) return it->second;
  if (v.size() != 7 && v.size() != 9) return std::nullopt;
  if (v[0] != '#') return std::nullopt;
  // Alpha starts at 1, so six digits give an opaque colour: #FF8000 becomes 1, 128/255 and 0.
  float parts[4] = {0, 0, 0, 1};
  for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      char c = v[j];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    parts[k] = static_cast<float>(value) / 255.0f;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<int> ParseSize(std::string_view v) {
  // Four digits at most keep the number at 9999 or below, far from overflow; signs, spaces and a
  // plain 0 are refused too.
  if (v.empty() || v.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

// The look stack: each open tag pushes the look it makes; a closing tag pops the innermost
// look opened by a tag of its name.
struct Open {
  std::string name;
  TextRun look;
};

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base) {
  std::vector<TextRun> runs;
  std::vector<Open> stack;
  // The reference may point into the stack, where a push can move the elements, so its users copy
  // the look before they change anything.
  auto look = [&]() -> const TextRun& { return stack.empty() ? base : stack.back().look; };
  auto append = [&](std::string_view s) {
    if (s.empty()) return;
    TextRun l = look();
    l.text.clear();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Text in the same look as the last run joins it, so a tag kept as written, or one that
      // changes nothing, does not split a run.
      if (last.color == l.color && last.bold == l.bold && last.italic == l.italic &&
          last.size == l.size) {
        last.text += s;
        return;
      }
    }
    l.text = std::string(s);
    runs.push_back(std::move(l));
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string::npos) {
      append(std::string_view(text).substr(i));
      break;
    }
    append(std::string_view(text).substr(i, lt - i));
    size_t gt = text.find('>', lt);
    if (gt == std::string::npos) {
      // A '<' with no '>' after it is ordinary text up to the end.
      append(std::string_view(text).substr(lt));
      break;
    }
    std::string_view tag = std::string_view(text).substr(lt + 1, gt - lt - 1);
    bool understood = false;
    if (!tag.empty() && tag[0] == '/') {
      std::string_view name = tag.substr(1);
      // Searches from the innermost look outwards. The test comes before the decrement, so the
      // unsigned index stops after 0 instead of wrapping round.
      for (size_t k = stack.size(); k-- > 0;)
        if (stack[k].name == name) {
          // Looks opened inside the matching one go with it: closing a bold tag also ends an
          // italic one opened within it. A closing tag that matches nothing is kept as text.
          stack.erase(stack.begin() + static_cast<long>(k), stack.end());
          understood = true;
          break;
        }
    } else {
      TextRun l = look();
      std::string_view name = tag.substr(0, tag.find('='));
      std::string_view value =
          tag.find('=') == std::string_view::npos ? "" : tag.substr(tag.find('=') + 1);
      // Quotes round a value are optional, and only a complete pair is removed; the length test
      // keeps a lone quote from counting as both ends.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (tag == "b") {
        l.bold = understood = true;
      } else if (tag == "i") {
        l.italic = understood = true;
      } else if (name == "color") {
        if (auto c = ParseColor(value)) {
          l.color = *c;
          understood = true;
        }
      } else if (name == "size") {
        if (auto s = ParseSize(value)) {
          l.size = *s;
          understood = true;
        }
      }
      // Stores the name without '=' and the value, as a closing tag carries the bare name.
      if (understood) stack.push_back({std::string(name), l});
    }
    if (!understood) append(std::string_view(text).substr(lt, gt - lt + 1));
    i = gt + 1;
  }
  return runs;
}

std::vector<TextRun> Text::Runs() const {
  TextRun base{"", color, false, false, fontSize};
  if (!supportRichText) {
    // Empty text gives no runs here, just as the rich text parser does.
    if (text.empty()) return {};
    base.text = text;
    return {base};
  }
  return ParseRichText(text, base);
}

std::string Text::PlainText() const {
  std::string out;
  for (const auto& r : Runs()) out += r.text;
  return out;
}

Vec2 Text::PreferredSize() const {
  // Uses the widget's one font size for the whole text; size tags do not enter into the result.
  return MeasureText(PlainText(), static_cast<float>(fontSize));
}

void Text::Describe(Inspector& out) const {
  out.Field("text", text);
  out.Field("color", std::vector<float>{color.r, color.g, color.b, color.a});
  out.Field("fontSize", fontSize);
  out.Field("supportRichText", supportRichText);
}

}  // namespace ff
