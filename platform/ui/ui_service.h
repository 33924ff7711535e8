#pragma once
// The interface service: the screen size the canvases are laid out for, the actions a player
// takes on widgets (each checked first: only a widget a player could reach takes it), pointer
// input turned into those actions by hit testing, and the queue through which the frontend hands
// its events over; the interface phase of the frame delivers the queue.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/core/service.h"
#include "platform/math/math.h"

namespace ff {

class Button;
class Canvas;
class DropDown;
class InputField;
class Joystick;
class SceneObject;
class Slider;
class Toggle;

class UiService : public EngineService {
 public:
  static UiService& Current();  // of the current engine, made on first use

  Vec2 ScreenSize() const { return screen_; }
  void SetScreenSize(Vec2 pixels);  // sizes below 1 pixel are taken as 1

  // --- actions of a player. Each is taken or says why not; a refused action changes nothing.
  Result<> Click(Button& button);
  Result<> Type(InputField& field, const std::string& text);  // the edit ends with it
  Result<> Choose(DropDown& dropDown, int index);
  Result<> SetToggle(Toggle& toggle, bool on);
  Result<> Slide(Slider& slider, float value);
  Result<> HoldJoystick(Joystick& joystick, Vec2 offset);
  // A drag of an object that carries drag receivers, by screen pixels; pointer tells drags apart.
  Result<> BeginDrag(SceneObject& target, Vec2 screenPoint, int pointer = 0);
  void DragTo(Vec2 screenPoint, int pointer = 0);
  void EndDrag(Vec2 screenPoint, int pointer = 0);
  bool DragActive(int pointer = 0) const { return drags_.count(pointer) != 0; }

  // --- pointer input (screen pixels of the current screen size): press, move and release are
  // hit-tested against the widgets and become clicks, slides, toggles and drags.
  void PointerDown(Vec2 screenPoint, int pointer = 0);
  void PointerMove(Vec2 screenPoint, int pointer = 0);
  void PointerUp(Vec2 screenPoint, int pointer = 0);

  // --- hit testing and drawing order
  // Objects under canvases in drawing order: canvases by sorting order, each depth-first.
  std::vector<SceneObject*> DrawOrder() const;
  // The top-level canvases in drawing order (by sorting order, then scene order).
  std::vector<Canvas*> Canvases() const;
  // The object whose widget takes a press at the point: the topmost widget or picture that
  // catches presses decides (a panel with input off lets them through); null when that is a
  // plain picture or a widget a player could not use now.
  SceneObject* HitTest(Vec2 screenPoint) const;
  // The same two under canvases already found (Canvases() walks the whole scene, and a painter
  // needs both in one frame).
  std::vector<SceneObject*> DrawOrder(const std::vector<Canvas*>& canvases) const;
  SceneObject* HitTest(Vec2 screenPoint, const std::vector<Canvas*>& canvases) const;
  InputField* Focused() const;  // the input field that takes typed text
  // Typed text from the window for the focused field: characters, a backspace, the end of an edit.
  void TypeCharacters(const std::string& characters);
  void Backspace();
  void EndEditing();

  // --- the frontend's queue: each action runs in the next interface phase.
  void Queue(std::function<void(UiService&)> action) { queue_.push_back(std::move(action)); }

  void Interface() override;
  void SceneLoaded() override;

 private:
  struct Drag {
    Ref<SceneObject> target;
    Vec2 press{0, 0};  // canvas units
    Vec2 last{0, 0};
  };
  struct Press {
    Ref<SceneObject> target;
    bool slider = false;
  };
  Vec2 ToCanvas(const SceneObject& o, Vec2 screenPoint) const;
  void SlideAt(Slider& slider, Vec2 screenPoint);

  Vec2 screen_{1280, 720};
  std::map<int, Drag> drags_;
  std::map<int, Press> presses_;
  Ref<InputField> focused_;
  std::vector<std::function<void(UiService&)>> queue_;
};

// The screen size in pixels (the window's, or the headless default of 1280 x 720).
namespace Screen {
int Width();
int Height();
}  // namespace Screen

}  // namespace ff
