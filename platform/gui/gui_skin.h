#pragma once
// Skins and styles of the immediate-mode interface: a style says how a control's text and
// background look (font, size, alignment, colour, padding, fixed size); a skin holds the styles
// "Box", "Button", "Label", "TextArea", "TextField" and any number of named custom ones.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.h"
#include "platform/ui/picture.h"
#include "platform/ui/text.h"

namespace ff {

struct Font {
  std::string name = "Default";
  int size = 14;
  friend bool operator==(const Font&, const Font&) = default;
};

struct Insets {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct GuiStyle {
  std::string name;
  Font font;
  int fontSize = 0;  // 0: the font's own size
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor{0.9f, 0.9f, 0.9f, 1};
  PictureHandle background;
  Insets padding;
  bool wordWrap = false;
  float fixedWidth = 0;  // 0: sized by content
  float fixedHeight = 0;
  bool stretchWidth = true;  // takes the width a layout gives it

  int FontSize() const { return fontSize > 0 ? fontSize : font.size; }
  // The size the text needs in this style, padding included (fixed sizes win).
  Vec2 CalcSize(std::string_view text) const;
};

class GuiSkin {
 public:
  GuiSkin();

  Font font;  // the skin's font; styles made from the skin start with it
  GuiStyle box;
  GuiStyle button;
  GuiStyle label;
  GuiStyle textArea;
  GuiStyle textField;
  std::vector<GuiStyle> customStyles;

  // A built-in or custom style by name; null when there is none.
  GuiStyle* FindStyle(std::string_view name);
  const GuiStyle* FindStyle(std::string_view name) const;
  // Like FindStyle, but a missing name logs a warning and gives the label style.
  const GuiStyle& GetStyle(std::string_view name) const;
};

using SkinHandle = std::shared_ptr<GuiSkin>;

}  // namespace ff
