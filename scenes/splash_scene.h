#pragma once
// The splash scene that every run opens first: it carries the run-long objects (the personality
// recorder) and moves on to the start scene in the next frame.
#include "platform/core/component.h"

namespace ff {

// The splash scene's component; it has no behaviour of its own.
class SplashManager : public Component {};

// Scene content: loads the run's start scene in the first frame after the splash opened.
class SplashSequence : public Component {
 public:
  void OnStart() override;
};

void BuildSplashScene();

}  // namespace ff
