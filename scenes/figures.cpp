#include "scenes/figures.h"

#include "platform/render/mesh_renderer.h"

namespace ff {
namespace {

// A child bone at a local position, with a visible part offset inside it.
SceneObject& Bone(const std::string& name, SceneObject& parent, Vec3 at) {
  SceneObject& b = SceneObject::Create(name, &parent);
  b.GetTransform().SetLocalPosition(at);
  return b;
}

void Part(SceneObject& bone, const std::string& name, const Mesh& mesh, Color color, Vec3 offset, Vec3 scale,
          TextureKind texture = TextureKind::None) {
  SceneObject& p = SceneObject::Create(name, &bone);
  p.GetTransform().SetLocalPosition(offset);
  p.GetTransform().SetLocalScale(scale);
  auto& r = p.Add<MeshRenderer>(mesh, color, texture);
  r.textureScale = 2;
}

}  // namespace

HumanoidLook ZombieLook() {
  HumanoidLook z;
  z.skin = {0.45f, 0.62f, 0.38f, 1};
  z.shirt = {0.42f, 0.3f, 0.22f, 1};
  z.trousers = {0.25f, 0.28f, 0.3f, 1};
  z.hair = {0.15f, 0.15f, 0.12f, 1};
  z.armsForward = true;
  return z;
}

SceneObject& BuildHumanoid(const std::string& name, const HumanoidLook& look, SceneObject* parent) {
  const float k = look.height / 1.8f;
  // Few segments: a crowd of figures is drawn by a software rasterizer too.
  static const Mesh box = Mesh::Box(), capsule = Mesh::Capsule(0.5f, 2, 10), sphere = Mesh::Sphere(0.5f, 12, 8);
  SceneObject& root = SceneObject::Create(name, parent);
  SceneObject& hips = Bone("Hips", root, {0, 0.95f * k, 0});
  Part(hips, "Pelvis", box, look.trousers, {0, 0, 0}, Vec3{0.34f, 0.18f, 0.2f} * k);
  SceneObject& spine = Bone("Spine", hips, {0, 0.1f * k, 0});
  Part(spine, "Torso", box, look.shirt, {0, 0.27f * k, 0}, Vec3{0.4f, 0.52f, 0.22f} * k, TextureKind::Noise);
  SceneObject& neck = Bone("Neck", spine, {0, 0.55f * k, 0});
  Part(neck, "NeckPart", capsule, look.skin, {0, 0.04f * k, 0}, Vec3{0.1f, 0.05f, 0.1f} * k, TextureKind::Skin);
  SceneObject& head = Bone("Head", neck, {0, 0.1f * k, 0});
  Part(head, "Skull", sphere, look.skin, {0, 0.11f * k, 0}, Vec3{0.22f, 0.26f, 0.24f} * k, TextureKind::Skin);
  Part(head, "Hair", sphere, look.hair, {0, 0.17f * k, -0.02f * k}, Vec3{0.23f, 0.15f, 0.24f} * k);
  Part(head, "LeftEye", sphere, {0.05f, 0.05f, 0.05f, 1}, Vec3{-0.05f, 0.13f, 0.11f} * k, Vec3{0.04f} * k);
  Part(head, "RightEye", sphere, {0.05f, 0.05f, 0.05f, 1}, Vec3{0.05f, 0.13f, 0.11f} * k, Vec3{0.04f} * k);
  for (int side = -1; side <= 1; side += 2) {
    const std::string s = side < 0 ? "Left" : "Right";
    SceneObject& arm = Bone(s + "Arm", spine, {0.26f * side * k, 0.48f * k, 0});
    if (look.armsForward) arm.GetTransform().SetLocalEulerAngles({-80, 0, 0});
    Part(arm, s + "UpperArm", capsule, look.shirt, {0, -0.15f * k, 0}, Vec3{0.11f, 0.15f, 0.11f} * k);
    SceneObject& fore = Bone(s + "ForeArm", arm, {0, -0.3f * k, 0});
    Part(fore, s + "Lower", capsule, look.skin, {0, -0.13f * k, 0}, Vec3{0.09f, 0.13f, 0.09f} * k, TextureKind::Skin);
    Part(fore, s + "Hand", sphere, look.skin, {0, -0.29f * k, 0}, Vec3{0.09f, 0.11f, 0.07f} * k);
    SceneObject& up = Bone(s + "UpLeg", hips, {0.1f * side * k, -0.05f * k, 0});
    Part(up, s + "Thigh", capsule, look.trousers, {0, -0.2f * k, 0}, Vec3{0.15f, 0.21f, 0.15f} * k);
    SceneObject& leg = Bone(s + "Leg", up, {0, -0.42f * k, 0});
    Part(leg, s + "Shin", capsule, look.trousers, {0, -0.2f * k, 0}, Vec3{0.12f, 0.2f, 0.12f} * k);
    Part(leg, s + "Foot", box, look.shoes, {0, -0.44f * k, 0.05f * k}, Vec3{0.11f, 0.07f, 0.25f} * k);
  }
  return root;
}

SceneObject& BuildCrate(const std::string& name, Vec3 position, float size, SceneObject* parent) {
  SceneObject& crate = SceneObject::Create(name, parent);
  crate.GetTransform().SetPosition(position + Vec3{0, size * 0.5f, 0});
  crate.GetTransform().SetLocalScale(Vec3{size});
  crate.Add<MeshRenderer>(Mesh::Box(), Color{0.85f, 0.75f, 0.6f, 1}, TextureKind::Wood);
  return crate;
}

}  // namespace ff
