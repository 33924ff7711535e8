#include "play/health.h"

#include <algorithm>

#include "platform/animation/clip_player.h"
#include "platform/audio/sound_source.h"
#include "platform/core/finders.h"
#include "platform/core/inspector.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "play/action_camera.h"
#include "play/game_main.h"
#include "play/hud.h"
#include "play/persons.h"
#include "play/wave_generator.h"
#include "player_state/keys.h"

namespace ff {

namespace ps = player_state;

namespace {
constexpr float kDeadBodySeconds = 5;
bool SoundOn() {
  return ps::sound.Get(1) == ps::kSwitchOn;
}
template <class T>
const T& Pick(const std::vector<T>& list) {
  return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}
}  // namespace

// ---------------------------------------------------------------- AS_RagdollReplace

void AS_RagdollReplace::OnCreate() {
  if (!LookAtObject) LookAtObject = GetTransform().Root().Object();
  if (!SoundOn() || Sounds.empty()) return;
  if (SoundSource* source = Object().Get<SoundSource>()) source->PlayOneShot(Pick(Sounds));
}

void AS_RagdollReplace::Describe(Inspector& out) const {
  out.Field("LookAtObject", LookAtObject);
  out.Field("Sounds", static_cast<int>(Sounds.size()));
}

// ---------------------------------------------------------------- Status

Ref<Status> Status::inst;
int32_t Status::CounterDeadEnemy = 1;

void Status::OnCreate() {
  inst = this;
  CounterDeadEnemy = 1;
  WaveGenerator::NumberOfInstantiatedZombies = 1;
}

void Status::ApplyDamage(int32_t damage, Vec3 velosity, bool headshot, bool hand) {
  if (hp <= 0) return;
  hp -= damage;
  velositydamage = velosity;
  if (hp <= 0) {
    Dead(0);
    PlayFeedback::NoteKill(headshot);
    if (GameMain* game = GameMain::Find()) game->DecreaseEnemies(headshot);
    return;
  }
  if (SoundOn() && !hitsound.empty())
    if (SoundSource* source = Object().Get<SoundSource>()) source->PlayOneShot(Pick(hitsound));
  if (ClipPlayer* anim = Object().Get<ClipPlayer>()) anim->Play(hand ? "hit2" : "hit1");
}

void Status::Dead(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= deadbody.size() ||
      !deadbody[static_cast<size_t>(index)])
    return;
  SceneObject& zombie = Object();
  SceneObject& body =
      Copy(deadbody[static_cast<size_t>(index)], GetTransform().Position(), Quat{1, 0, 0, 0});
  ragdollReplace = body.GetInChildren<AS_RagdollReplace>(true);
  // The corpse wears the zombie's skin.
  if (AS_RagdollReplace* ragdoll = ragdollReplace.Get(); ragdoll && !bodyRenderers.empty())
    if (MeshRenderer* skin = bodyRenderers.front().Get())
      for (const auto& r : ragdoll->bodyRenderers)
        if (MeshRenderer* m = r.Get()) {
          m->texture = skin->texture;
          m->color = skin->color;
        }
  actioncam = AS_ActionCamera::Find();
  CopyTransformsRecurse(zombie.GetTransform(), body.GetTransform());
  ++CounterDeadEnemy;
  ++GameMain::TotalScoreAllTimes;
  ps::KilledZombbieScore.Set(GameMain::TotalScoreAllTimes);
  Remove(body, kDeadBodySeconds);
  Remove(zombie);
  Log::Info("CounterDeadEnemy" + std::to_string(CounterDeadEnemy));
}

namespace {
// The first child of parent named like child (a pose copies between two bodies by bone name).
SceneObject* SameNamedChild(const Transform& parent, const SceneObject& child) {
  for (SceneObject* from : parent.Children())
    if (from->Name() == child.Name()) return from;
  return nullptr;
}

// Lays the world pose of src's children onto dst's children of the same names, below them too, as
// SetPosition and SetRotation would node by node; dst's own pose is set. Each parent's inverse
// matrix and rotation are worked out once for all its children (SetPosition and SetRotation
// compute the same values for each child), and each world matrix as WorldMatrix() would, from the
// parent's one just worked out (srcParentWorld and dstParentWorld; null at the top of the walk).
void CopyChildPoses(const Transform& src, Transform& dst, const Mat4* srcParentWorld,
                    const Mat4* dstParentWorld) {
  bool ready = false;
  Mat4 srcWorld(1.0f), dstWorld(1.0f), toLocal(1.0f);
  Quat unrotate{1, 0, 0, 0};
  for (SceneObject* child : dst.Children()) {
    SceneObject* from = SameNamedChild(src, *child);
    if (!from) continue;
    if (!ready) {
      srcWorld = srcParentWorld ? *srcParentWorld * src.LocalMatrix() : src.WorldMatrix();
      dstWorld = dstParentWorld ? *dstParentWorld * dst.LocalMatrix() : dst.WorldMatrix();
      toLocal = glm::inverse(dstWorld);
      unrotate = glm::inverse(dst.Rotation());
      ready = true;
    }
    const Transform& s = from->GetTransform();
    Transform& d = child->GetTransform();
    // Position() and SetPosition(), SetRotation() of a child, with the parent's parts shared.
    const Vec3 position(srcWorld * Vec4(s.LocalPosition(), 1.0f));
    d.SetLocalPosition(Vec3(toLocal * Vec4(position, 1.0f)));
    d.SetLocalRotation(unrotate * s.Rotation());
    CopyChildPoses(s, d, &srcWorld, &dstWorld);
  }
}
}  // namespace

void Status::CopyTransformsRecurse(Transform& src, Transform& dst) {
  dst.SetPositionAndRotation(src.Position(), src.Rotation());
  AS_ActionCamera* cam = actioncam.Get();
  AS_RagdollReplace* ragdoll = ragdollReplace.Get();
  SceneObject* look = ragdoll ? ragdoll->LookAtObject.Get() : nullptr;
  if (!cam || !look || cam->lookAtTarget.Get() != &Object()) {
    // No camera follows this zombie, and nothing in the copy changes that: the plain walk.
    CopyChildPoses(src, dst, nullptr, nullptr);
    return;
  }
  cam->LookAt(*look);
  // A camera's LookAt may move objects while the tree is walked: the children as they were.
  for (SceneObject* child : std::vector<SceneObject*>(dst.Children()))
    if (SceneObject* from = SameNamedChild(src, *child))
      CopyTransformsRecurse(from->GetTransform(), child->GetTransform());
}

void Status::Describe(Inspector& out) const {
  out.Field("hp", hp);
  out.Field("deadbody", deadbody);
  out.Field("hitsound", static_cast<int>(hitsound.size()));
  out.Field("velositydamage", velositydamage);
  out.Field("ragdollReplace", ragdollReplace);
  out.Field("actioncam", actioncam);
  out.Field("inst", inst);
  out.Field("CounterDeadEnemy", CounterDeadEnemy);
}

// ---------------------------------------------------------------- receivers

void Hit_Body::OnHit(const RayCastHit& hit, AS_Bullet& bullet) {
  if (SceneObject* root = RootObject.Get())
    if (Status* health = root->Get<Status>()) {
      if (health->hp > 0) PlayFeedback::NoteHit(bullet.Object(), headshot);
      health->ApplyDamage(damage,
                          bullet.GetTransform().Forward() * static_cast<float>(bullet.HitForce),
                          headshot, hand);
    }
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

void Hit_Body::Describe(Inspector& out) const {
  AS_BulletHiter::Describe(out);
  out.Field("damage", damage);
  out.Field("headshot", headshot);
  out.Field("hand", hand);
}

void Hit_Head::OnHit(const RayCastHit& hit, AS_Bullet& bullet) {
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

// ---------------------------------------------------------------- the game's ray rules

void BulletRayRules::PersonCheck(const Collider& collider) {
  SceneObject& o = collider.Object();
  const std::string& name = o.Name();
  Log::Info("all cast " + name);
  if (name.find("person") != std::string::npos) {
    ++PlayFeedback::personsHit;
    PersonCollisionBullit::collisionWithBullet(name);
  } else if (name.find("Prefap_don-flip") != std::string::npos ||
             name.find("OldMan") != std::string::npos) {
    ++PlayFeedback::personsHit;
    AgentMovementController::InnocentPersonShot(o);
  }
}

void BulletRayRules::CountKill(const Collider& collider) {
  const Hit_Body* receiver = collider.Object().Get<Hit_Body>();
  if (!receiver) return;
  Status* health = collider.Object().GetInParent<Status>();
  if (!health || health->hp - receiver->damage >= 1) return;
  if (std::find(killed_.begin(), killed_.end(), health) != killed_.end()) return;
  killed_.emplace_back(health);
}

void BulletRayRules::Finish(bool firstRay) {
  if (!firstRay || Kills() < 2) return;
  if (GameMain* game = GameMain::Find()) game->ShowBonusNotification(Kills());
}

}  // namespace ff
