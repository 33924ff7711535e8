#pragma once
// The scene-side registry of what can be seen: renderers, cameras, lights, particle emitters and
// line traces enlist themselves while they are enabled. The windowed renderer reads it each
// frame; headless runs keep it too (it costs a vector push per enable), so cameras and emitters
// behave the same in both.
#include <vector>

#include "platform/core/service.h"

namespace ff {

class MeshRenderer;
class Camera;
class Light;
class ParticleEmitter;
class LineTrace;

class RenderWorld : public EngineService {
 public:
  const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Light*>& Lights() const { return lights_; }
  const std::vector<ParticleEmitter*>& Emitters() const { return emitters_; }
  const std::vector<LineTrace*>& Traces() const { return traces_; }

  void Enlist(MeshRenderer& r);
  void Enlist(Camera& c) { cameras_.push_back(&c); }
  void Enlist(Light& l) { lights_.push_back(&l); }
  void Enlist(ParticleEmitter& e);
  void Enlist(LineTrace& t) { traces_.push_back(&t); }
  void Leave(MeshRenderer& r);
  void Leave(Camera& c) { Erase(cameras_, &c); }
  void Leave(Light& l) { Erase(lights_, &l); }
  void Leave(ParticleEmitter& e);
  void Leave(LineTrace& t) { Erase(traces_, &t); }

 private:
  // Renderers and emitters come and go in numbers (every zombie has dozens): each keeps its slot
  // and leaves by swapping with the last, so removing one costs the same in any scene. Their
  // order carries no meaning; cameras and lights keep theirs (the first light is the sun).
  template <class T>
  static void EnlistSlotted(std::vector<T*>& v, T& item) {
    item.renderSlot_ = v.size();
    v.push_back(&item);
  }
  template <class T>
  static void LeaveSlotted(std::vector<T*>& v, T& item) {
    const size_t slot = item.renderSlot_;
    if (slot >= v.size() || v[slot] != &item) return;
    v[slot] = v.back();
    v[slot]->renderSlot_ = slot;
    v.pop_back();
    item.renderSlot_ = static_cast<size_t>(-1);
  }
  template <class T>
  static void Erase(std::vector<T*>& v, T* p) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == p) {
        v.erase(v.begin() + static_cast<long>(i));
        return;
      }
  }
  std::vector<MeshRenderer*> renderers_;  // enabled components only; they leave in OnDisable
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<LineTrace*> traces_;
};

}  // namespace ff
