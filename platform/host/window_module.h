#pragma once
// The window (SDL2, OpenGL, the renderer and Dear ImGui) and the sound device are built as a
// module of their own, libff_window.so, that the program loads when a window or a sound device
// first opens: a headless run then maps none of SDL, GL, X11, Wayland or the sound libraries
// (about 7 MB). Display and AudioDevice are the program's side; these backends the module's.
// The module takes the engine's functions from the program that loads it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/audio_device.h"
#include "platform/host/display.h"

namespace ff {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual Result<> Open(const DisplayOptions& options) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual Vec2 Size() const = 0;
  virtual bool Fullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual void SetWindowSize(int width, int height) = 0;
  virtual void SetMouseCaptured(bool on) = 0;
  virtual void PollEvents() = 0;
  virtual void AddListener(std::function<void(const WindowEvent&)> listener) = 0;
  virtual void AddInterfaceDrawer(InterfaceDrawer drawer) = 0;
  virtual Result<> SaveScreenshot(const std::string& file) = 0;
  virtual const RenderStats& Stats() const = 0;
  virtual double LastRenderSeconds() const = 0;
  virtual void Interface() = 0;
  virtual void Render() = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool Open(AudioDevice::Mixer mixer) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual int SampleRate() const = 0;
  virtual void Pump(double aheadSeconds) = 0;
};

// What the module offers, from its one entry point (kWindowModuleEntry).
struct WindowModule {
  std::unique_ptr<DisplayBackend> (*makeDisplay)();
  std::unique_ptr<AudioBackend> (*makeAudio)();
};
inline constexpr const char* kWindowModuleEntry = "ff_window_module";
using WindowModuleEntry = const WindowModule* (*)();

// The module, loaded by the first call; nullptr when it can't be, with the reason in *why.
const WindowModule* LoadWindowModule(std::string* why = nullptr);

// Writes RGBA rows (top row first) as a PNG (in the module: screenshots).
Result<> WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ff
