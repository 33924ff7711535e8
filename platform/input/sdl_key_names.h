#pragma once
// The game's names for the window system's keys and buttons, for the window frontend that turns
// SDL events into InputService events. Codes are SDL's, passed as plain integers.
#include <cstdint>
#include <string_view>

namespace ff {

// The key name of an SDL keycode ("a", "left shift", "escape", "f2", "[5]"); empty when the game
// has no name for it. The Android back key is "escape", as the game reads it.
std::string_view KeyNameForSdlKeycode(int32_t keycode);
// "joystick button N" of an SDL game-controller button (A 0, B 1, X 2, Y 3, shoulders 4 and 5,
// back 6, start 7, sticks 8 and 9); empty for others.
std::string_view KeyNameForControllerButton(int button);
// The game's mouse button (0 left, 1 right, 2 middle, 3 and 4 the side buttons) of an SDL mouse
// button; -1 for others.
int MouseButtonForSdlButton(int sdlButton);

}  // namespace ff
