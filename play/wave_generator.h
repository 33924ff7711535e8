#pragma once
// Zombie waves and walkers: waypoint paths, the generator that places zombies in waves and on a
// timer, and the walker that follows its path and attacks at its end.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/render/mesh_renderer.h"

namespace ff {

class ClipPlayer;
class ClipState;

class EnemyWay : public Component {
 public:
  std::vector<Ref<SceneObject>> points;  // point 0 spawns; the last is where the zombie attacks
  Vec3 getPoint(int index) const;
  int Length() const { return static_cast<int>(points.size()); }
  void Describe(Inspector& out) const override;

 private:
  // Every walker asks for its point every frame: a point's world position is kept with the
  // object and transform version it was computed for.
  struct Known {
    Handle object;
    uint64_t version = 0;
    Vec3 position{0};
  };
  mutable std::vector<Known> known_;
};

class WaveGenerator : public Component {
 public:
  std::vector<Template> enemyPrefabs;
  std::vector<Ref<EnemyWay>> ways;
  static Ref<WaveGenerator> inst;
  static int32_t NumberOfInstantiatedZombies;
  static int32_t NumberOfInstantiatedZombies2;

  // Begins a wave routine placing count zombies one after another; returns at once.
  void CreateWave(int32_t count, float avgSpeed);
  void GenerateZombies();  // one timer zombie

  void OnCreate() override;
  void Describe(Inspector& out) const override;

 private:
  Routine WaveRoutine(int32_t count, float avgSpeed);
  void PlaceZombie(int32_t indexInWave, float speed);
};

// A skin a zombie may wear: texture and tint of its body material.
struct Skin {
  TextureKind texture = TextureKind::Skin;
  Color color{};
};

class Enemy : public Component {
 public:
  Enemy();
  ~Enemy() override;
  Enemy(const Enemy&) = delete;
  Enemy& operator=(const Enemy&) = delete;
  // The enemies FindObjectsOfType<Enemy>() lists, in its order, from the live ones rather than a
  // walk over every object of the scene; into found, which a steady caller keeps and reuses.
  static void FindAll(std::vector<Enemy*>& found);

  std::string walkAnim;
  std::string attackAnim = "Attack_1";
  float Speed = 3;
  std::vector<Skin> skins;
  std::vector<Ref<MeshRenderer>> bodyRenderers;  // the body material the skin goes on
  Ref<EnemyWay> way;
  int32_t currentPoint = 1;
  bool inited = false;
  bool canWalk = true;
  bool canHurt = false;

  void Init(float speed, EnemyWay& enemyWay);
  void SetSpeed(float speed);

  void OnCreate() override;
  void OnFrame() override;
  void Describe(Inspector& out) const override;

 private:
  Ref<ClipPlayer> anim_;  // the zombie's own clip player, looked up once
  // The walk's state on anim_, found by name and kept while anim_ lists it at walkIndex_: the
  // walk is asked for every frame.
  ClipState* WalkState(ClipPlayer& anim);
  ClipState* walk_ = nullptr;
  size_t walkIndex_ = 0;
  void Turn(Transform& t, Vec3 direction, float dt);  // towards direction, from the rotation now
  // The last direction turned towards and its look rotation (no direction is all zero bits).
  Vec3 lookDirection_{0};
  Quat look_{1, 0, 0, 0};
  static std::vector<Enemy*>& Live();  // every constructed, not yet destroyed one
};

}  // namespace ff
