#include "scenes/kit/shapes.h"
#include "scenes/kit/assets.h"

#include <charconv>

#include <glm/gtc/matrix_transform.hpp>

namespace ff::kit {

SceneObject& Node(const std::string& name, SceneObject* parent, Vec3 localPosition,
                  Vec3 localEuler) {
  return Node(name, parent, localPosition, math::Euler(localEuler));
}

SceneObject& Node(const std::string& name, SceneObject* parent, Vec3 localPosition,
                  Quat localRotation) {
  SceneObject& o = SceneObject::Create(name, parent);
  o.GetTransform().SetLocalPosition(localPosition);
  o.GetTransform().SetLocalRotation(localRotation);
  return o;
}

SceneObject& Shape(const std::string& name, SceneObject* parent, const Mesh& mesh, Color color,
                   Vec3 localPosition, Vec3 localEuler, TextureKind texture) {
  SceneObject& o = Node(name, parent, localPosition, localEuler);
  o.Add<MeshRenderer>(mesh, color, texture);
  return o;
}

Mesh HangingBox(Vec3 size) {
  // Shared by size, like the primitives, so equal limbs draw together.
  // The key is what std::to_string writes ("%f"), made without printf: limbs are built at every
  // zombie's spawn.
  char buf[160] = "HangingBox";
  char* at = buf + 10;
  for (float v : {size.x, size.y, size.z}) {
    *at++ = ' ';
    at = std::to_chars(at, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6)
             .ptr;
  }
  const std::string key(buf, at);
  return Cached<Mesh>(key, [size] {
    return Mesh::Combine(
        {MeshPart{Mesh::Box(size), glm::translate(Mat4(1.0f), Vec3{0, -size.y / 2, 0})}});
  });
}

}  // namespace ff::kit
