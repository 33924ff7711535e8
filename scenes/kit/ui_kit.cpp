#include "scenes/kit/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/clip_player.h"

namespace ff::kit {
namespace {

ClipRef ShowPanelClip() {
  static ClipRef clip = [] {
    Clip c("showpanel", 0.35f, WrapMode::Once);
    c.AddProperty("", "opacity", {{0, 0.0f}, {0.35f, 1.0f}});
    c.AddProperty("", "scale", {{0, 0.85f}, {0.25f, 1.04f}, {0.35f, 1.0f}});
    return std::make_shared<const Clip>(std::move(c));
  }();
  return clip;
}

ClipRef HidePanelClip() {
  static ClipRef clip = [] {
    Clip c("hidepanel", 0.3f, WrapMode::Once);
    c.AddProperty("", "opacity", {{0, 1.0f}, {0.3f, 0.0f}});
    return std::make_shared<const Clip>(std::move(c));
  }();
  return clip;
}

}  // namespace

SceneObject& MakeCanvas(const std::string& name, int sortingOrder) {
  SceneObject& o = SceneObject::Create(name);
  o.Add<Canvas>().sortingOrder = sortingOrder;
  RectOf(o).Stretch();
  return o;
}

Panel& MakePanel(const std::string& name, SceneObject& parent, Color background, Vec2 pos, Vec2 size) {
  SceneObject& o = SceneObject::Create(name, &parent);
  if (size.x > 0 && size.y > 0) {
    RectOf(o).Place(pos, size);
  } else {
    RectOf(o).Stretch();
  }
  if (background.a > 0) o.Add<Image>().color = background;
  Panel& p = o.Add<Panel>();
  ClipPlayer& anim = o.Add<ClipPlayer>();
  anim.playAutomatically = false;
  anim.AddClip(ShowPanelClip());
  anim.AddClip(HidePanelClip());
  return p;
}

Text& MakeText(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, const std::string& text,
               int fontSize, Color color, TextAnchor alignment) {
  SceneObject& o = SceneObject::Create(name, &parent);
  RectOf(o).Place(pos, size);
  Text& t = o.Add<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = alignment;
  return t;
}

Button& MakeButton(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, const std::string& caption,
                   std::function<void()> onClick, Color background) {
  SceneObject& o = SceneObject::Create(name, &parent);
  RectOf(o).Place(pos, size);
  o.Add<Image>().color = background;
  Button& b = o.Add<Button>();
  b.onClick.AddListener(std::move(onClick));
  MakeText("Text", o, {0, 0}, size, caption, static_cast<int>(size.y * 0.42f));
  return b;
}

PictureHandle DiscPicture(const std::string& name, int size) {
  const float r = size * 0.5f;
  return Picture::Make(name, size, size, [r](int x, int y) {
    const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;  // 0 centre, 1 edge
    const float alpha = d > 1 ? 0 : (d > 0.86f ? 1 : 0.55f + 0.3f * d) * std::min(1.0f, (1 - d) * 12);
    return Color{1, 1, 1, alpha};
  });
}

Image& MakeBox(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, Color color) {
  SceneObject& o = SceneObject::Create(name, &parent);
  RectOf(o).Place(pos, size);
  Image& i = o.Add<Image>();
  i.color = color;
  return i;
}

}  // namespace ff::kit
