#pragma once
// Small components that dress scenes: the chosen environment, a turning display model,
// self-removal after 7 s and keeping an object across scene loads.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class GetSelectedEnvironment : public Component {
 public:
  Ref<SceneObject> ruinEnv, natureEnv, normalEnv;
  int32_t EnvironmentImport = 0;
  void OnStart() override;
  void Describe(Inspector& out) const override;
};

class EnvironmentRotation : public Component {
 public:
  float speed = 2;  // degrees per second about the world's vertical axis
  void OnFrame() override;
  void Describe(Inspector& out) const override;
};

// Removes its object 7 seconds (game time) after it comes to life.
class destroy : public Component {
 public:
  void OnCreate() override;
};

// Keeps its object across scene loads.
class DDOL : public Component {
 public:
  void OnCreate() override;
};

}  // namespace ff
