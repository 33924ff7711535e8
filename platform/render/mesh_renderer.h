#pragma once
// Shows a mesh at its object's transform, in a colour and optionally a procedural texture.
#include <string>

#include "platform/core/component.h"
#include "platform/render/mesh.h"

namespace ff {

// Textures made in code, each a coloured pattern multiplied with the colour (white shows it as it
// is); they repeat once per texture-coordinate unit, which primitives lay out in metres.
enum class TextureKind { None, Checker, Brick, Grass, Asphalt, Noise, Wood, Metal, Skin };
const char* TextureKindName(TextureKind kind);

class MeshRenderer : public Component {
  friend class RenderWorld;
  // Its place in the render world's list. First, beside the mesh: a renderer that ends is read
  // there from memory gone cold, and the fewer lines the better.
  size_t renderSlot_ = static_cast<size_t>(-1);

 public:
  MeshRenderer() = default;
  explicit MeshRenderer(Mesh m, Color c = {}, TextureKind t = TextureKind::None)
      : mesh(std::move(m)), color(c), texture(t) {}

  Mesh mesh;
  Color color{};  // alpha below 1 draws it see-through, after the solid ones
  TextureKind texture = TextureKind::None;
  float textureScale = 1;  // texture repeats per texture-coordinate unit
  bool visible = true;     // hidden without disabling the component
  bool unlit = false;      // ignores the light (glowing things, markers)

  void OnEnable() override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;
};

}  // namespace ff
