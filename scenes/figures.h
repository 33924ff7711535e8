#pragma once
// Figures built from primitives: a humanoid with named bones (child objects a pose can be copied
// across by name), crates and barrels. Each returns its root object.
#include <string>

#include "platform/core/scene_object.h"

namespace ff {

struct HumanoidLook {
  Color skin{0.85f, 0.68f, 0.55f, 1};
  Color shirt{0.2f, 0.35f, 0.7f, 1};
  Color trousers{0.2f, 0.2f, 0.25f, 1};
  Color shoes{0.12f, 0.1f, 0.08f, 1};
  Color hair{0.2f, 0.13f, 0.07f, 1};
  float height = 1.8f;     // metres, feet to crown
  bool armsForward = false;  // reaching out (zombies)
};

// Bones: "Hips" > "Spine" > "Neck" > "Head"; "Spine" > "LeftArm"/"RightArm" > "LeftForeArm"/
// "RightForeArm"; "Hips" > "LeftUpLeg"/"RightUpLeg" > "LeftLeg"/"RightLeg". The root stands on
// its origin, facing +Z.
SceneObject& BuildHumanoid(const std::string& name, const HumanoidLook& look, SceneObject* parent = nullptr);
HumanoidLook ZombieLook();

SceneObject& BuildCrate(const std::string& name, Vec3 position, float size, SceneObject* parent = nullptr);

}  // namespace ff
