// Driver commands of the play scene: aim (turn the player's view at an object or a point) and
// shoot (one bullet of the bullet kit from the view along it).
#include <cmath>

#include "app/driver.h"
#include "app/player_view.h"
#include "platform/render/camera.h"

namespace ff {
namespace {

Camera& RequireView() {
  Camera* view = PlayerView();
  if (!view || !view->IsActiveAndEnabled()) throw DriverError("no player view in this scene");
  return *view;
}

Vec3 PointArg(const Json& c) {
  const Json& v = Driver::Arg(c, "point");
  if (!v.is_array() || v.size() != 3) throw DriverError("argument \"point\" must be [x, y, z]");
  Vec3 p{0};
  for (int i = 0; i < 3; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) throw DriverError("argument \"point\" must be [x, y, z]");
    const double d = v[static_cast<size_t>(i)].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) throw DriverError("argument \"point\" must be finite and within 1e6");
    p[i] = static_cast<float>(d);
  }
  return p;
}

Json AimCommand(const Json& c) {
  Camera& view = RequireView();
  Vec3 point{0};
  if (c.contains("point")) {
    point = PointArg(c);
  } else {
    const SceneObject& target = Driver::ResolveObject(c);
    const std::string part = c.contains("part") ? Driver::StringArg(c, "part") : "";
    std::optional<Vec3> aim = AimPoint(target, part);
    if (!aim) throw DriverError("argument \"part\" must be \"head\" or \"body\"");
    point = *aim;
  }
  const Vec3 direction = AimViewAt(view, point);
  if (glm::dot(direction, direction) == 0) throw DriverError("the point is where the view stands");
  return {{"direction", Driver::Vec(direction)}};
}

Json ShootCommand(const Json&) {
  ShootFromView(RequireView());
  return Json::object();
}

}  // namespace

void RegisterPlayCommands(Driver& driver) {
  driver.Register("aim", AimCommand);
  driver.Register("shoot", ShootCommand);
}

}  // namespace ff
