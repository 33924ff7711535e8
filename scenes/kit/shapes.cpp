#include "scenes/kit/shapes.h"

#include <array>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

namespace ff::kit {

SceneObject& Node(const std::string& name, SceneObject* parent, Vec3 localPosition, Vec3 localEuler) {
  SceneObject& o = SceneObject::Create(name, parent);
  o.GetTransform().SetLocalPosition(localPosition);
  o.GetTransform().SetLocalRotation(math::Euler(localEuler));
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
  static std::map<std::array<float, 3>, Mesh> cache;
  std::array<float, 3> key{size.x, size.y, size.z};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Mesh m = Mesh::Combine({MeshPart{Mesh::Box(size), glm::translate(Mat4(1.0f), Vec3{0, -size.y / 2, 0})}});
  cache.emplace(key, m);
  return m;
}

}  // namespace ff::kit
