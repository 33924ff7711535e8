#pragma once
// Small helpers for building scenery from primitives.
#include <string>

#include "platform/core/scene_object.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace ff::kit {

// An empty object at a local pose under parent (or at the root).
SceneObject& Node(const std::string& name, SceneObject* parent, Vec3 localPosition = Vec3{0},
                  Vec3 localEuler = Vec3{0});
// The same with the local rotation as it is (a rotation worked out once for many copies).
SceneObject& Node(const std::string& name, SceneObject* parent, Vec3 localPosition,
                  Quat localRotation);
// An object showing mesh in colour (and texture) at a local pose.
SceneObject& Shape(const std::string& name, SceneObject* parent, const Mesh& mesh, Color color,
                   Vec3 localPosition, Vec3 localEuler = Vec3{0},
                   TextureKind texture = TextureKind::None);
// A box whose pivot is the middle of its top face (limbs that turn at their joint).
Mesh HangingBox(Vec3 size);
// A colour from 0-255 components.
constexpr Color Rgb(int r, int g, int b, float a = 1) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

}  // namespace ff::kit
