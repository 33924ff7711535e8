/*
 * Paints the scene's widgets and the immediate-mode screens through ImGui draw lists, with
 * pictures uploaded as OpenGL textures on first use. UiPainter only forwards to Impl, which keeps
 * the fonts, the texture cache and the lists found open. One Paint draws the widgets, then the
 * immediate-mode commands on top of them, and last the open drop-down lists collected on the way,
 * whose placement goes back to the caller. LoadFonts belongs before the first Paint, and painting
 * needs a running ImGui frame and a current GL context.
 */
#include "platform/render/ui_painter.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/gui/gui_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/panel.h"
#include "platform/ui/reach.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_service.h"

namespace ff {
namespace {

constexpr float kFontBase = 32;  // atlas size; drawn sizes scale from it
const char* const kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kBoldFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// Opacity scales only alpha. Adding 0.5 before the cast rounds to nearest, so 0.5 becomes 128; the
// clamp keeps tints above 1 from spilling into the neighbouring channel.
ImU32 ToU32(Color c, float opacity = 1) {
  auto b = [](float f) { return static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * opacity));
}

Color Shade(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

ImVec2 V(Vec2 v) {
  return {v.x, v.y};
}

// Rectangles that don't meet give a size of 0, never a negative one: spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0. PaintWidgets relies on this to skip objects that are scrolled
// out of view.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A piece of text of one look placed on a line.
struct Piece {
  std::string text;
  Color color;
  float size;
  bool bold;
  // Measured from the start of the line, not of the screen: DrawText adds the line's own start,
  // which depends on the alignment.
  float x;
  float width;
};
struct Line {
  std::vector<Piece> pieces;
  float width = 0;
  // Stays 0 until something is placed, which is how Layout recognises a blank line.
  float height = 0;
};

}  // namespace

struct UiPainter::Impl {
  // Both fonts belong to ImGui's atlas and are null until LoadFonts has run.
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  // Entries stay until the painter is destroyed, so a picture that is no longer drawn still holds
  // its texture.
  std::unordered_map<uint64_t, GLuint> pictures;  // uploaded once per picture id
  // Borrowed pointers, gathered by PaintWidgets and used up in the same Paint; the next one clears
  // them first.
  std::vector<const DropDown*> openLists;
  OpenListPlacement shownList;  // the open list drawn last frame, for the controls

  // Deleting textures needs the GL context they were made in, so the painter has to go before the
  // context does.
  ~Impl() {
    for (auto& [id, tex] : pictures) glDeleteTextures(1, &tex);
  }

  // Falls back from bold to regular to ImGui's current font. When bold is missing the caller gets
  // regular, and DrawText notices that and thickens the text itself.
  ImFont* Font(bool isBold) const {
    ImFont* f = isBold && bold ? bold : regular;
    return f ? f : ImGui::GetFont();
  }

  GLuint Texture(const Picture& p) {
    auto it = pictures.find(p.Id());
    if (it != pictures.end()) return it->second;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.Width(), p.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 p.Pixels().data());
    // Only one level is uploaded. OpenGL's default minifying filter expects mipmaps and would
    // treat the texture as incomplete, so a filter without them must be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With the default repeat mode, linear filtering would blend the opposite edge of the picture
    // into its border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pictures.emplace(p.Id(), tex);
    return tex;
  }

  // An object outside any canvas is drawn unscaled.
  static float ScaleOf(const SceneObject& o, Vec2 window) {
    const UiRect* r = o.Get<UiRect>();
    const Canvas* c = r ? r->GetCanvas() : nullptr;
    return c ? c->ScaleFactor(window) : 1.0f;
  }

  // The area an object may draw in: its scroll views' visible areas.
  static Rect ClipOf(const SceneObject& o, Vec2 window) {
    // The walk starts at the parent, so a scroll view doesn't clip itself, and nested views narrow
    // the area step by step.
    Rect clip{0, 0, window.x, window.y};
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
      if (const ScrollView* s = p->Get<ScrollView>(); s && s->IsActiveAndEnabled())
        if (const UiRect* view = s->ViewRect()) clip = Intersect(clip, view->ScreenRect(window));
    return clip;
  }

  // Image: the picture (or plain colour) over the filled part of the rectangle.
  void DrawImage(ImDrawList& dl, const Image& img, const Rect& r, float opacity, float tint) {
    std::vector<Vec2> shape = img.FillShape();
    // Fewer than three corners enclose no area, and the triangle count n - 2 below would drop to
    // zero or less.
    if (shape.size() < 3) return;
    ImTextureID tex =
        img.sprite ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(Texture(*img.sprite)))
                   : ImGui::GetIO().Fonts->TexID;
    // A plain colour is drawn with the atlas's white pixel: multiplied by white, the vertex colour
    // comes out unchanged, and one path serves both cases.
    ImVec2 whiteUv = ImGui::GetIO().Fonts->TexUvWhitePixel;
    ImU32 col = ToU32(Shade(img.color, tint), opacity);
    dl.PushTextureID(tex);
    const int n = static_cast<int>(shape.size());
    // The shape is filled as a fan around its first point, which takes n - 2 triangles: 4 corners
    // need 6 indices. The numbers reserved must match exactly what is written below.
    dl.PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may start a new range of vertex indices, and before the
    // vertices are written, since each one moves the counter on.
    const auto base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
    for (const Vec2& s : shape) {
      // Unit square with y up onto the screen rectangle with y down.
      ImVec2 pos{r.x + s.x * r.width, r.y + (1 - s.y) * r.height};
      ImVec2 uv = img.sprite ? ImVec2{s.x, 1 - s.y} : whiteUv;
      dl.PrimWriteVtx(pos, uv, col);
    }
    // For four corners this gives the triangles 0-1-2 and 0-2-3. The corners have to run around
    // the shape in order.
    for (int i = 1; i + 1 < n; ++i) {
      dl.PrimWriteIdx(base);
      dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
      dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    dl.PopTextureID();
  }

  // Splits the runs into lines at line feeds and, where a word would pass wrapWidth, between
  // words. A run goes on in the line where the previous one stopped, so one line can hold several
  // sizes and colours.
  std::vector<Line> Layout(const Text& t, float scale, float wrapWidth) {
    std::vector<Line> lines(1);
    for (const TextRun& run : t.Runs()) {
      const float size = std::max(1.0f, static_cast<float>(run.size) * scale);
      ImFont* font = Font(run.bold);
      size_t i = 0;
      // The <= lets the loop run once more after a final line feed: for "a\n" the second round has
      // i = 2 and an empty segment, which gives the last blank line its height. An empty run gets
      // its one round the same way.
      while (i <= run.text.size()) {
        size_t nl = run.text.find('\n', i);
        std::string segment =
            run.text.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
        // Words with their trailing space, so a line breaks between words.
        size_t w = 0;
        while (w < segment.size()) {
          size_t sp = segment.find(' ', w);
          size_t end = sp == std::string::npos ? segment.size() : sp + 1;
          std::string word = segment.substr(w, end - w);
          float width = font->CalcTextSizeA(size, FLT_MAX, 0, word.c_str()).x;
          Line& line = lines.back();
          // Only a line that already holds something is broken, so a word wider than the area
          // stays whole and sticks out instead of wrapping for ever. The half pixel absorbs
          // rounding in the summed widths.
          if (line.width > 0 && line.width + width > wrapWidth + 0.5f) lines.emplace_back();
          // Looked up again because emplace_back may move the lines in memory and leave the
          // earlier reference dangling.
          Line& target = lines.back();
          target.pieces.push_back({word, run.color, size, run.bold, target.width, width});
          target.width += width;
          target.height = std::max(target.height, size * 1.15f);
          w = end;
        }
        // A line without words takes its height from the current run, so blank lines still take up
        // space.
        if (lines.back().height == 0) lines.back().height = size * 1.15f;
        if (nl == std::string::npos) break;
        lines.emplace_back();
        i = nl + 1;
      }
    }
    return lines;
  }

  void DrawText(ImDrawList& dl, const Text& t, const Rect& r, float scale, float opacity) {
    if (t.text.empty()) return;
    std::vector<Line> lines = Layout(t, scale, r.width);
    float total = 0;
    for (const Line& l : lines) total += l.height;
    const int a = static_cast<int>(t.alignment);
    // Relies on the anchors being numbered row by row: 5 gives column 2 and row 1, the right end
    // of the middle row.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // Text taller than the rectangle makes the difference negative, so middle rows overflow at
    // both ends and lower rows at the top.
    float y = r.y + (row == 0 ? 0 : row == 1 ? (r.height - total) * 0.5f : r.height - total);
    for (const Line& l : lines) {
      float x = r.x + (column == 0   ? 0
                       : column == 1 ? (r.width - l.width) * 0.5f
                                     : r.width - l.width);
      for (const Piece& p : l.pieces) {
        ImFont* font = Font(p.bold);
        // Smaller pieces sit at the bottom of the line: beside a size of 20 the line is 23 high
        // and a piece of size 10 starts 11.5 lower. Rounding down to whole pixels keeps the glyphs
        // sharp.
        ImVec2 pos{std::floor(x + p.x), std::floor(y + (l.height - p.size * 1.15f))};
        dl.AddText(font, p.size, pos, ToU32(p.color, opacity), p.text.c_str());
        // No bold face was loaded, so a second copy one pixel to the right makes the strokes
        // thicker.
        if (p.bold && font == regular)
          dl.AddText(font, p.size, {pos.x + 1, pos.y}, ToU32(p.color, opacity), p.text.c_str());
      }
      y += l.height;
    }
  }

  void DrawSlider(ImDrawList& dl, const Slider& s, const Rect& r, float opacity) {
    float t = s.NormalizedValue();
    // The bar takes 30 percent of the height and the knob's radius 45 percent: at a height of 40
    // they are 12 and 18. The knob is centred on the end of the filled part, so at both ends of
    // the range half of it reaches past the rectangle.
    float h = std::max(4.0f, r.height * 0.3f);
    ImVec2 a{r.x, r.y + (r.height - h) * 0.5f}, b{r.x + r.width, a.y + h};
    dl.AddRectFilled(a, b, ToU32({0.15f, 0.15f, 0.18f, 0.85f}, opacity), h * 0.5f);
    dl.AddRectFilled(a, {r.x + r.width * t, b.y}, ToU32({0.3f, 0.6f, 0.95f, 1}, opacity), h * 0.5f);
    float knob = std::max(6.0f, r.height * 0.45f);
    dl.AddCircleFilled({r.x + r.width * t, r.y + r.height * 0.5f}, knob,
                       ToU32({0.95f, 0.95f, 0.97f, 1}, opacity), 20);
  }

  void DrawToggle(ImDrawList& dl, const Toggle& t, const Rect& r, float opacity) {
    float side = std::min(r.height, r.width);
    ImVec2 a{r.x, r.y + (r.height - side) * 0.5f}, b{a.x + side, a.y + side};
    dl.AddRectFilled(a, b, ToU32({0.95f, 0.95f, 0.95f, 1}, opacity), side * 0.15f);
    dl.AddRect(a, b, ToU32({0.3f, 0.3f, 0.35f, 1}, opacity), side * 0.15f, 0,
               std::max(1.0f, side * 0.06f));
    // The tick is drawn here only when the toggle has no checkmark of its own to show.
    if (t.IsOn() && !t.checkmark) {
      float k = side;
      ImVec2 p0{a.x + 0.2f * k, a.y + 0.55f * k}, p1{a.x + 0.42f * k, a.y + 0.78f * k},
          p2{a.x + 0.82f * k, a.y + 0.25f * k};
      dl.AddPolyline(std::vector<ImVec2>{p0, p1, p2}.data(), 3,
                     ToU32({0.15f, 0.5f, 0.2f, 1}, opacity), 0, std::max(2.0f, k * 0.12f));
    }
  }

  // Draws only the base of the stick, as the largest circle that fits the rectangle.
  void DrawJoystick(ImDrawList& dl, const Rect& r, float opacity) {
    ImVec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    float rad = std::min(r.width, r.height) * 0.5f;
    dl.AddCircleFilled(c, rad, ToU32({0.1f, 0.1f, 0.12f, 0.35f}, opacity), 40);
    dl.AddCircle(c, rad, ToU32({1, 1, 1, 0.5f}, opacity), 40, 2);
  }

  void DrawBox(ImDrawList& dl, const Rect& r, Color fill, float opacity, float rounding) {
    dl.AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, ToU32(fill, opacity), rounding);
  }

  void DrawOpenList(ImDrawList& dl, const DropDown& d, Vec2 window, Vec2 mouse) {
    Rect r = ScreenRectOf(d.Object(), window);
    float scale = ScaleOf(d.Object(), window);
    // Entries are as tall as the closed control, but at least 20 scaled units, so a flat control
    // still gets a list that can be hit.
    float entryH = std::max(r.height, 20.0f * scale);
    Vec2 origin{r.x, r.y + r.height};
    int n = static_cast<int>(d.options.size());
    // Open upwards when the list would leave the window.
    if (origin.y + entryH * n > window.y) origin.y = std::max(0.0f, r.y - entryH * n);
    for (int i = 0; i < n; ++i) {
      Rect e{origin.x, origin.y + entryH * i, r.width, entryH};
      bool hover = e.Contains(mouse);
      Color fill = i == d.Value() ? Color{0.82f, 0.88f, 1, 1} : Color{0.97f, 0.97f, 0.97f, 1};
      DrawBox(dl, e, hover ? Shade(fill, 0.88f) : fill, 1, 0);
      Text label;
      label.text = d.options[static_cast<size_t>(i)].text;
      // Options are shown literally, so markup in an option's text appears as typed.
      label.supportRichText = false;
      label.fontSize = 14;
      label.color = {0.1f, 0.1f, 0.12f, 1};
      label.alignment = TextAnchor::MiddleLeft;
      DrawText(dl, label, {e.x + 8 * scale, e.y, e.width - 16 * scale, e.height}, scale, 1);
    }
    dl.AddRect(V(origin), {origin.x + r.width, origin.y + entryH * n},
               ToU32({0.3f, 0.3f, 0.35f, 1}), 0, 0, 1);
    // Records the very origin and entry size just drawn, so the controls can match the mouse to
    // what is on screen. If several lists are open, the one drawn last is kept.
    shownList = {Ref<DropDown>(const_cast<DropDown*>(&d)), origin, {r.width, entryH}, n};
  }

  // A picture into a rectangle by the scale mode (crop: the middle part; fit: letterboxed).
  void DrawPicture(ImDrawList& dl, const Picture& p, Rect r, ScaleMode mode, Color tint) {
    // An empty picture has nothing to upload, and a height of 0 would break the aspect ratio
    // below.
    if (p.Width() <= 0 || p.Height() <= 0) return;
    ImVec2 uv0{0, 0}, uv1{1, 1};
    const float pa = p.Size().x / p.Size().y, ra = r.width / std::max(r.height, 1.0f);
    // Both modes compare the aspect ratios. A 2:1 picture in a 100 by 100 rectangle is fitted as
    // 100 by 50, moved down by 25; cropped, it fills the rectangle with its middle half, u from
    // 0.25 to 0.75. Any other mode keeps the whole picture and stretches it.
    if (mode == ScaleMode::ScaleToFit) {
      if (pa > ra) {
        float h = r.width / pa;
        r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
      } else {
        float w = r.height * pa;
        r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
      }
    } else if (mode == ScaleMode::ScaleAndCrop) {
      if (pa > ra) {
        float u = ra / pa;
        uv0.x = 0.5f - u * 0.5f, uv1.x = 0.5f + u * 0.5f;
      } else {
        float v = pa / ra;
        uv0.y = 0.5f - v * 0.5f, uv1.y = 0.5f + v * 0.5f;
      }
    }
    auto tex = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(Texture(p)));
    dl.AddImage(tex, {r.x, r.y}, {r.x + r.width, r.y + r.height}, uv0, uv1, ToU32(tint));
  }

  // The immediate-mode screens' draw commands of the last repaint pass.
  void PaintGui(ImDrawList& dl) {
    GuiService* gui = Engine::Current().FindService<GuiService>();
    if (!gui) return;
    for (const GuiDrawCommand& c : gui->DrawList()) {
      const Rect& r = c.rect;
      const bool framed = c.kind == GuiDrawKind::Button || c.kind == GuiDrawKind::Box ||
                          c.kind == GuiDrawKind::TextArea;
      if (c.kind == GuiDrawKind::Texture) {
        if (c.picture) DrawPicture(dl, *c.picture, r, c.scaleMode, c.color);
        continue;
      }
      // A picture takes the place of the default frame, but a framed kind keeps its text padding
      // either way.
      if (c.picture) {
        DrawPicture(dl, *c.picture, r, ScaleMode::StretchToFill, c.color);
      } else if (framed) {
        Color fill = c.kind == GuiDrawKind::TextArea ? Color{0.1f, 0.1f, 0.12f, 0.85f}
                     : c.kind == GuiDrawKind::Button ? Color{0.3f, 0.32f, 0.36f, 0.9f}
                                                     : Color{0.12f, 0.12f, 0.14f, 0.75f};
        // The command's colour multiplies the fill channel by channel, alpha included, so it can
        // both tint and fade the frame.
        fill = {fill.r * c.color.r, fill.g * c.color.g, fill.b * c.color.b, fill.a * c.color.a};
        DrawBox(dl, r, fill, 1, 4);
        if (c.kind == GuiDrawKind::Button &&
            r.Contains(Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y}))
          dl.AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height},
                     ToU32({1, 1, 1, 0.5f * c.color.a}), 4, 0, 1.5f);
      }
      if (c.focused)
        dl.AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, ToU32({0.3f, 0.6f, 0.95f, 1}), 4, 0,
                   2);
      if (c.text.empty()) continue;
      Text t;
      t.text = c.text;
      t.supportRichText = true;
      t.fontSize = c.fontSize > 0 ? c.fontSize : 14;
      t.color = {c.textColor.r * c.color.r, c.textColor.g * c.color.g, c.textColor.b * c.color.b,
                 c.textColor.a * c.color.a};
      t.alignment = c.alignment;
      const float pad = framed ? 4.0f : 0.0f;
      // The last argument intersects with the clip already in force. The text is clipped to the
      // whole rectangle although it is laid out in the padded one.
      dl.PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
      DrawText(dl, t, {r.x + pad, r.y + pad, r.width - 2 * pad, r.height - 2 * pad}, 1, 1);
      dl.PopClipRect();
    }
  }

  // Widgets and screens share the background draw list, so the order of the two calls decides
  // which is on top. The open lists use the foreground list and wait until all widgets are done,
  // or later widgets would cover them.
  void Paint(Vec2 window, Vec2 mouse, bool mouseDown) {
    PaintWidgets(window, mouse, mouseDown);
    PaintGui(*ImGui::GetBackgroundDrawList());
    // Open lists go over everything else.
    for (const DropDown* d : openLists)
      DrawOpenList(*ImGui::GetForegroundDrawList(), *d, window, mouse);
  }

  void PaintWidgets(Vec2 window, Vec2 mouse, bool mouseDown) {
    // Both are reset before the early return, so a frame without a UI service neither draws old
    // pointers nor reports a list that is no longer shown.
    openLists.clear();
    shownList = {};
    if (!Engine::Current().FindService<UiService>()) return;
    UiService& ui = UiService::Current();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    const std::vector<Canvas*> canvases = ui.Canvases();  // one walk of the scene for both
    SceneObject* hovered = ui.HitTest(mouse, canvases);
    for (SceneObject* o : ui.DrawOrder(canvases)) {
      if (!o->Get<UiRect>()) continue;
      Rect r = ScreenRectOf(*o, window);
      Rect clip = ClipOf(*o, window);
      if (clip.width <= 0 || clip.height <= 0) continue;
      const float opacity = EffectiveOpacity(*o);
      if (opacity <= 0.001f) continue;
      const float scale = ScaleOf(*o, window);
      // Every skip is above this line, so each push is matched by the pop at the end of the loop.
      // A continue added below would leave the clip in force for the objects after it.
      dl.PushClipRect({clip.x, clip.y}, {clip.x + clip.width, clip.y + clip.height}, true);
      const Selectable* widget = o->Get<Selectable>();
      // WhyUnreachable gives a reason in words, and an empty one means the widget can be reached.
      // An object without a Selectable counts as not reachable here.
      const bool reachable = widget && WhyUnreachable(*widget).empty();
      // Pressed and hovered widgets darken a little; unreachable ones fade.
      float tint = 1;
      // Tested before the hover, so a widget that can't be used looks the same with the mouse over
      // it.
      if (widget && !widget->interactable)
        tint = 0.7f;
      else if (hovered == o)
        tint = mouseDown ? 0.78f : 0.9f;
      const Image* img = o->Get<Image>();
      if (img && img->IsActiveAndEnabled()) DrawImage(dl, *img, r, opacity, tint);
      // The plain looks stand in for a missing Image. An Image that is merely disabled still
      // counts as present, so neither it nor the plain box is drawn.
      if (!img && o->Get<Button>())
        DrawBox(dl, r, Shade({0.85f, 0.85f, 0.88f, 1}, tint), opacity, 6 * scale);
      if (const auto* s = o->Get<Slider>(); s && s->IsActiveAndEnabled())
        DrawSlider(dl, *s, r, opacity * (reachable ? 1 : 0.6f));
      if (const auto* t = o->Get<Toggle>(); t && t->IsActiveAndEnabled() && !img)
        DrawToggle(dl, *t, r, opacity);
      if (const auto* j = o->Get<Joystick>(); j && j->IsActiveAndEnabled() && !img)
        DrawJoystick(dl, r, opacity);
      if (const auto* d = o->Get<DropDown>(); d && d->IsActiveAndEnabled()) {
        if (!img) DrawBox(dl, r, Shade({0.95f, 0.95f, 0.95f, 1}, tint), opacity, 4 * scale);
        float h = r.height * 0.25f;
        ImVec2 c{r.x + r.width - r.height * 0.5f, r.y + r.height * 0.5f};
        dl.AddTriangleFilled({c.x - h, c.y - h * 0.5f}, {c.x + h, c.y - h * 0.5f},
                             {c.x, c.y + h * 0.6f}, ToU32({0.25f, 0.25f, 0.3f, 1}, opacity));
        // Only noted here; the list itself is drawn after everything else. One that is expanded
        // but can't be reached stays hidden.
        if (d->expanded && reachable) openLists.push_back(d);
      }
      if (const auto* f = o->Get<InputField>(); f && f->IsActiveAndEnabled()) {
        if (!img) DrawBox(dl, r, {1, 1, 1, 0.95f}, opacity, 3 * scale);
        if (ui.Focused() == f) {
          dl.AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height},
                     ToU32({0.3f, 0.6f, 0.95f, 1}, opacity), 3 * scale, 0, 2);
          // A blinking caret after the text.
          if (static_cast<int>(ImGui::GetTime() * 2) % 2 == 0) {
            const Text* shown = f->textComponent.Get();
            float fs = (shown ? static_cast<float>(shown->fontSize) : 14.0f) * scale;
            float w = Font(false)->CalcTextSizeA(fs, FLT_MAX, 0, f->ShownText().c_str()).x;
            Rect tr = shown ? ScreenRectOf(shown->Object(), window) : r;
            // Text longer than the field would carry the caret outside, so it stops 4 pixels short
            // of the right edge.
            float x = std::min(tr.x + w + 2, r.x + r.width - 4);
            dl.AddLine({x, r.y + r.height * 0.2f}, {x, r.y + r.height * 0.8f},
                       ToU32({0.1f, 0.1f, 0.1f, 1}, opacity), 2);
          }
        }
      }
      // Drawn last, so a text on the same object as an image or a widget lies on top of it.
      if (const auto* t = o->Get<Text>(); t && t->IsActiveAndEnabled())
        DrawText(dl, *t, r, scale, opacity);
      dl.PopClipRect();
    }
  }
};

UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as destroying the owned Impl requires.
UiPainter::~UiPainter() = default;

void UiPainter::LoadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  // Also makes sure that Fonts[0] exists for the fallback at the end.
  io.Fonts->AddFontDefault();  // the first font is ImGui's default: the small one, for the overlay
  // Pairs of first and last code point, ended by 0. ImGui keeps the pointer and reads the ranges
  // when it builds the atlas, so the array must outlive this call; hence static.
  static const ImWchar kRanges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x2190,
                                    0x21FF, 0x25A0, 0x25FF, 0};
  // The first file that exists is used. Existence is checked beforehand because ImGui asserts when
  // a font file can't be opened.
  for (const char* f : kFontFiles)
    if (std::filesystem::exists(f)) {
      impl_->regular = io.Fonts->AddFontFromFileTTF(f, kFontBase, nullptr, kRanges);
      break;
    }
  for (const char* f : kBoldFontFiles)
    if (std::filesystem::exists(f)) {
      impl_->bold = io.Fonts->AddFontFromFileTTF(f, kFontBase, nullptr, kRanges);
      break;
    }
  if (!impl_->regular) impl_->regular = io.Fonts->Fonts[0];  // no DejaVu: the default, scaled
}

// Returns a copy of the placement, which is the default one when no list was drawn in this call.
OpenListPlacement UiPainter::Paint(Vec2 windowSize, Vec2 mouse, bool mouseDown) {
  impl_->Paint(windowSize, mouse, mouseDown);
  return impl_->shownList;
}

}  // namespace ff
