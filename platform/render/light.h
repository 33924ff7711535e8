#pragma once
// The directional light: it shines along its object's forward direction. The first enabled light
// is the scene's sun; without one the renderer uses a soft default from above.
#include "platform/core/component.h"
#include "platform/math/math.h"

namespace ff {

class Light : public Component {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  Color ambient{0.35f, 0.38f, 0.45f, 1};  // light every surface gets regardless of direction

  static Light* Main();
  Vec3 Direction() const;  // the way the light travels, unit length

  void OnEnable() override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;
};

}  // namespace ff
