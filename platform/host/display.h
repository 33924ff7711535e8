#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, the renderer and Dear ImGui.
// As an engine service it reads the window's events at the start of each frame, opens the
// interface frame in the interface phase and draws the world and the interface in the render
// phase. Events it does not keep for itself (closing, F11) go to the listeners as plain
// WindowEvents, so input handling needs no SDL type. The window itself lives in the window module
// (window_module.h), loaded when the window first opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/service.h"
#include "platform/math/math.h"
#include "platform/render/gl_renderer.h"

namespace ff {

struct DisplayOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string title = "fivefactor";
};

struct WindowEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    Text,
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,
    TouchDown,
    TouchMove,
    TouchUp,
    FocusLost,
    FocusGained
  };
  Kind kind = Kind::MouseMove;
  std::string key;      // key name in lower case ("escape", "m", "left shift"); typed text for Text
  int button = 0;       // 0 left, 1 right, 2 middle
  Vec2 position{0};     // window pixels from the top left
  Vec2 delta{0};        // motion in pixels (mouse move, touch move) or wheel steps
  int64_t finger = 0;   // touch id
  bool repeat = false;  // a held key's repeat
  bool interfaceWantsMouse = false;     // the pointer is over an interface window
  bool interfaceWantsKeyboard = false;  // a text field has the keyboard
};

// Draws interface content (widgets, immediate-mode screens) inside the open interface frame.
using InterfaceDrawer = std::function<void(Vec2 windowSize)>;

class Display : public EngineService {
 public:
  Display();
  ~Display() override;

  // Opens the window, or says why it can't (no display, no GL 3.3).
  Result<> Open(const DisplayOptions& options);
  bool IsOpen() const;
  void Close();

  Vec2 Size() const;  // in window pixels
  bool Fullscreen() const;
  void SetFullscreen(bool on);
  // The window's size in windowed mode (ignored while full screen).
  void SetWindowSize(int width, int height);
  // Relative mouse mode: the pointer is hidden and motion keeps coming at the window's edge.
  void SetMouseCaptured(bool on);

  // Reads the window's events and hands them to the desktop controls and the listeners; the
  // frame loop calls it just before each frame, so the frame's input phase sees them.
  void PollEvents();
  void AddListener(std::function<void(const WindowEvent&)> listener);
  void AddInterfaceDrawer(InterfaceDrawer drawer);

  // Saves what the last frame showed as a PNG (drawn again from the current state).
  Result<> SaveScreenshot(const std::string& file);

  const RenderStats& Stats() const;
  double LastRenderSeconds() const;  // wall time of the last render phase (drawing and swap)

  void Interface() override;
  void Render() override;
  int Order() const override { return 1000; }  // after every other service in each phase

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ff
