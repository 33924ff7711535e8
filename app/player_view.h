#pragma once
// The player's view in the play scene, turned and fired by the driver and the benchmark: aim it
// at a point or at a part of an object, and fire one bullet of the bullet kit along it.
#include <optional>
#include <string>

#include "platform/math/math.h"

namespace ff {

class Camera;
class SceneObject;
class TagLookup;

// The player's camera ("MainCamera"), or none outside the play scene.
Camera* PlayerView();
// The same for a caller asking every frame: its lookup keeps the camera object found last.
Camera* PlayerView(TagLookup& mainCamera);
inline constexpr const char* kPlayerViewTag = "MainCamera";
// The point to aim at on an object: part "head" or "body" of a zombie (its receivers' colliders),
// else the middle of the object's first collider, else its position. Empty for an unknown part.
std::optional<Vec3> AimPoint(const SceneObject& target, const std::string& part);
// Turns the view to look at the point; returns the view's new direction (zero when it cannot turn).
Vec3 AimViewAt(Camera& view, Vec3 point);
// Fires one bullet from the view along its direction; the bullet leaves at the next frame.
SceneObject& ShootFromView(Camera& view);

}  // namespace ff
