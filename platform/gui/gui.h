#pragma once
// The immediate-mode interface. Components draw from code in their OnGui(Gui&) hook, which runs
// once for each input event and once more to repaint in every frame; each of those passes is
// preceded by a layout pass that measures the layout controls. In the repaint pass the controls
// record draw commands (the frontend draws them, tests read them); in a press pass a control hit
// by the press uses it up, so later controls and screens do not see it. Coordinates are screen
// pixels, origin at the top left.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui_skin.h"
#include "platform/math/math.h"
#include "platform/ui/picture.h"
#include "platform/ui/rect.h"

namespace ff {

enum class GuiEventType { Layout, Repaint, MouseDown, MouseUp, KeyDown, Used };

struct GuiEvent {
  GuiEventType type = GuiEventType::Repaint;
  Vec2 mousePosition{0, 0};
  int button = 0;          // mouse button
  std::string key;         // KeyDown: the key's name ("backspace", "return", "a")
  std::string characters;  // KeyDown: the text it types, if any
  void Use() { type = GuiEventType::Used; }
};

enum class GuiDrawKind { Texture, Label, Button, TextArea, Box };
enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GuiDrawCommand {
  GuiDrawKind kind = GuiDrawKind::Label;
  Rect rect;
  std::string text;
  PictureHandle picture;  // a texture, or the style's background
  std::string style;
  Font font;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor;
  Color color;  // the interface colour at the time (tint and fade)
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  bool focused = false;  // a text area that takes the keyboard
};

// Size wishes for a layout control; negative: sized by its content and style.
struct GuiLayoutOptions {
  float width = -1;
  float height = -1;
};

class Gui {
 public:
  Gui();

  const GuiEvent& Event() const { return event_; }
  GuiEvent& CurrentEvent() { return event_; }
  Vec2 ScreenSize() const { return screen_; }
  float ScreenWidth() const { return screen_.x; }
  float ScreenHeight() const { return screen_.y; }

  SkinHandle skin;          // reset to the default skin before each component's pass
  Color color{1, 1, 1, 1};  // reset to white before each component's pass
  const SkinHandle& DefaultSkin() const { return defaultSkin_; }

  // --- controls at fixed places
  bool Button(const Rect& r, std::string_view text, const GuiStyle* style = nullptr);
  void Label(const Rect& r, std::string_view text, const GuiStyle* style = nullptr);
  void Box(const Rect& r, std::string_view text, const GuiStyle* style = nullptr);
  std::string TextArea(const Rect& r, const std::string& text, const GuiStyle* style = nullptr);
  void DrawTexture(const Rect& r, const PictureHandle& picture,
                   ScaleMode mode = ScaleMode::StretchToFill);

  // --- layout: areas hold vertical groups; rows are horizontal groups
  void BeginArea(const Rect& r);
  void EndArea();
  void BeginHorizontal(GuiLayoutOptions options = {});
  void EndHorizontal();
  void BeginVertical(GuiLayoutOptions options = {});
  void EndVertical();
  void Space(float pixels);
  void FlexibleSpace();
  bool LayoutButton(std::string_view text, const GuiStyle* style = nullptr,
                    GuiLayoutOptions options = {});
  void LayoutLabel(std::string_view text, const GuiStyle* style = nullptr,
                   GuiLayoutOptions options = {});
  void LayoutTexture(const PictureHandle& picture, GuiLayoutOptions options = {});
  std::string LayoutTextArea(const std::string& text, const GuiStyle* style = nullptr,
                             GuiLayoutOptions options = {});

  // --- run by the gui service
  void BeginPass(const GuiEvent& event, Vec2 screenSize);
  void BeginComponent();  // resets the skin and the colour
  void EndPass();
  // The commands of the last repaint pass, in drawing order.
  const std::vector<GuiDrawCommand>& DrawList() const { return drawList_; }
  int KeyboardControl() const { return keyboardControl_; }

 private:
  enum class NodeKind { Area, Horizontal, Vertical, Control, Space, Flexible };
  struct Node {
    NodeKind kind;
    Rect rect;           // an area's own rectangle; after layout, every node's place
    Vec2 natural{0, 0};  // content size
    GuiLayoutOptions options;
    bool stretchWidth = false;
    int parent = -1;
    std::vector<int> children;
  };
  const GuiStyle& StyleOr(const GuiStyle* style, const GuiStyle GuiSkin::*fallback) const;
  void Record(GuiDrawKind kind, const Rect& r, std::string_view text, const GuiStyle* style);
  bool PressIn(const Rect& r);
  std::string EditText(const Rect& r, const std::string& text, int id);
  // Layout: the next node's place (measured in the layout pass, handed out in the others).
  Rect LayoutNode(NodeKind kind, Vec2 natural, GuiLayoutOptions options, bool stretchWidth);
  void OpenGroup(NodeKind kind, const Rect& area, GuiLayoutOptions options);
  void CloseGroup();
  Vec2 Measure(int node);
  void Arrange(int node, const Rect& r);
  Vec2 LeafSize(const Node& n) const;

  GuiEvent event_;
  Vec2 screen_{1280, 720};
  SkinHandle defaultSkin_;
  std::vector<GuiDrawCommand> drawList_;
  std::vector<GuiDrawCommand> building_;
  std::vector<Node> nodes_;  // the layout tree of the last layout pass, in call order
  std::vector<int> roots_;
  std::vector<int> open_;  // groups open in this pass
  size_t cursor_ = 0;      // next node handed out in a non-layout pass
  int nextControlId_ = 1;
  int keyboardControl_ = 0;  // the text area that takes typed keys (0: none)
};

}  // namespace ff
