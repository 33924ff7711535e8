#pragma once
// A small scene for the engine and the driver: a few tagged objects, one inactive, and a
// component that counts its frames and physics steps.
#include "platform/core/component.h"

namespace ff {

class FrameCounter : public Component {
 public:
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
  void Describe(Inspector& out) const override;
  int frames = 0;
  int steps = 0;
};

void BuildTestScene();

}  // namespace ff
