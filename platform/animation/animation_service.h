#pragma once
// The animation engine service: once a frame, after OnFrame, it lets every enabled Animator pick
// its clip and then advances and samples every enabled ClipPlayer by the frame's game time.
#include <cstddef>
#include <vector>

#include "platform/core/ref.h"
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
  std::vector<Ref<ClipPlayer>> players_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace ff
