#pragma once
// The animation engine service: once a frame, after OnFrame, it lets every enabled Animator pick
// its clip and then advances and samples every enabled ClipPlayer by the frame's game time.
#include <cstddef>
#include <vector>

#include "platform/core/service.h"

namespace ff {

class ClipPlayer;
class Animator;

class AnimationService : public EngineService {
 public:
  void Add(ClipPlayer& player);
  void Remove(ClipPlayer& player);
  void Add(Animator& animator);
  void Remove(Animator& animator);
  size_t PlayerCount() const { return players_.size(); }

  void Frame() override;

 private:
  // Enabled components only, in the order they were enabled: each joins in OnEnable and leaves
  // in OnDisable, which the engine calls before it ends one, so no entry outlives its component.
  std::vector<ClipPlayer*> players_;
  std::vector<Animator*> animators_;
};

}  // namespace ff
