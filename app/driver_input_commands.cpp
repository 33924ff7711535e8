// Driver commands that press keys and touch the screen: key, touch.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/driver.h"
#include "platform/input/input.h"

namespace ff {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestTouch = 600;  // seconds; a longer gesture is a mistake in the script
constexpr int kFirstDriverFinger = 100;  // apart from the ids a real screen hands out

Vec2 PointArg(const Json& c, const char* key) {
  const Json& v = Driver::Arg(c, key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw DriverError(std::string("argument \"") + key + "\" must be [x, y] in pixels");
  const double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) throw DriverError(std::string("argument \"") + key + "\" must be finite");
  return Vec2{static_cast<float>(x), static_cast<float>(y)};
}

Json KeyCommand(const Json& c) {
  const std::string key = Driver::StringArg(c, "key");
  if (!IsKnownKeyName(key)) throw DriverError("unknown key '" + key + "' (names as the game reads them, e.g. \"escape\")");
  InputService& input = Input::Service();
  input.KeyEvent(key, true);
  input.KeyEvent(key, false, 1);
  return Json::object();
}

// One finger from `from` to `to` over `seconds`: down in the next frame, moving a step each frame
// after, lifted in the frame after it arrives.
Json TouchCommand(const Json& c, int& nextFinger) {
  const Vec2 from = PointArg(c, "from");
  const Vec2 to = PointArg(c, "to");
  const double seconds = Driver::NumberArg(c, "seconds");
  if (seconds < 0 || seconds > kLongestTouch)
    throw DriverError("argument \"seconds\" must be from 0 to " + std::to_string(static_cast<int>(kLongestTouch)));
  const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrameSeconds)));
  const int finger = nextFinger;
  nextFinger = nextFinger >= kFirstDriverFinger + 1000 ? kFirstDriverFinger : nextFinger + 1;
  InputService& input = Input::Service();
  input.TouchEvent(finger, TouchPhase::Began, from);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    input.TouchEvent(finger, TouchPhase::Moved, from + (to - from) * t, i);
  }
  input.TouchEvent(finger, TouchPhase::Ended, to, steps + 1);
  return Json{{"frames", steps + 2}};
}

}  // namespace

void RegisterInputCommands(Driver& driver) {
  driver.Register("key", KeyCommand);
  auto nextFinger = std::make_shared<int>(kFirstDriverFinger);
  driver.Register("touch", [nextFinger](const Json& c) { return TouchCommand(c, *nextFinger); });
}

}  // namespace ff
