// The window module's one entry point (the module's side of window_module.h).
#include "platform/host/window_module.h"

namespace ff {
std::unique_ptr<DisplayBackend> MakeSdlDisplay();  // sdl_display.cpp
std::unique_ptr<AudioBackend> MakeSdlAudio();      // sdl_audio_device.cpp
}  // namespace ff

extern "C" const ff::WindowModule* ff_window_module() {
  static const ff::WindowModule module{ff::MakeSdlDisplay, ff::MakeSdlAudio};
  return &module;
}
