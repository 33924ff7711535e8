#pragma once
// Navigation: a navigation mesh baked from the scene's colliders, and the engine service that
// moves NavAgents over it with a crowd every frame. Ground is every solid collider on an object
// marked walkable by a NavSurface (or under one); every other solid collider is an obstacle
// (agents and moving rigid bodies aside). The Recast/Detour types stay in the source files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/service.h"
#include "platform/math/math.h"

namespace ff {

class NavAgent;

// Marks its object and the objects under it as walkable ground.
class NavSurface : public Component {};

struct NavBakeSettings {
  float cellSize = 0.25f;      // horizontal resolution
  float cellHeight = 0.1f;     // vertical resolution
  float agentRadius = 0.4f;    // ground this close to an obstacle or an edge is left out
  float agentHeight = 1.8f;    // clearance an agent needs
  float agentMaxClimb = 0.4f;  // step height an agent walks up
  float agentMaxSlope = 45;    // degrees
};

class NavigationWorld : public EngineService {
 public:
  // Agents on a mesh at once; one more is refused with an error line. Every crowd update scans
  // all its slots several times, used or not, so they are kept few (the scenes walk two).
  static constexpr int kMaxAgents = 16;

  NavigationWorld();
  ~NavigationWorld() override;

  // Bakes the mesh from the colliders of the active objects now in the scene; false (with an
  // error line) when there is no walkable ground. Agents already enabled are placed on it.
  bool Bake(const NavBakeSettings& settings = {});
  void Clear();
  bool Baked() const;
  // Where baked meshes are kept for the next bake of the same input (nav_bake_cache.h); empty
  // (the default) keeps none. The mesh is the same bit for bit either way.
  void SetBakeCache(std::string folder);
  bool BakedFromCache() const;  // the current mesh came from the cache
  uint64_t MeshHash() const;    // of the current mesh's bytes; 0 without one
  // The point of the mesh nearest to position within maxDistance, if any.
  bool SamplePosition(Vec3 position, float maxDistance, Vec3& onMesh) const;

  void Frame() override;
  void SceneLoaded() override;  // a scene that did not bake drops the previous scene's mesh
  int Order() const override { return -50; }

  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  bool SetDestination(NavAgent& agent, Vec3 destination);
  void ResetPath(NavAgent& agent);
  size_t AgentCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace Navigation {
bool Bake(const NavBakeSettings& settings = {});
bool IsBaked();
}  // namespace Navigation

}  // namespace ff
