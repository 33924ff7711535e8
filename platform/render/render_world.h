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

  void Enlist(MeshRenderer& r) { renderers_.push_back(&r); }
  void Enlist(Camera& c) { cameras_.push_back(&c); }
  void Enlist(Light& l) { lights_.push_back(&l); }
  void Enlist(ParticleEmitter& e) { emitters_.push_back(&e); }
  void Enlist(LineTrace& t) { traces_.push_back(&t); }
  void Leave(MeshRenderer& r) { Erase(renderers_, &r); }
  void Leave(Camera& c) { Erase(cameras_, &c); }
  void Leave(Light& l) { Erase(lights_, &l); }
  void Leave(ParticleEmitter& e) { Erase(emitters_, &e); }
  void Leave(LineTrace& t) { Erase(traces_, &t); }

 private:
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
