#pragma once
#include "app/driver.h"

namespace ff {
// The widget commands (click, type, choose, toggle, slide, drag, joystick) and the widget fields
// of get (text, value, on, visible, interactable).
void RegisterUiCommands(Driver& driver);
}  // namespace ff
