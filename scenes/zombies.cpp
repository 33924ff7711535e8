#include "scenes/zombies.h"
#include "scenes/kit/assets.h"

#include <type_traits>
#include <utility>

#include "platform/animation/clip_player.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "play/health.h"
#include "play/wave_generator.h"
#include "scenes/bullets.h"
#include "scenes/kit/humanoid.h"
#include "scenes/kit/shapes.h"
#include "scenes/kit/synth.h"

namespace ff {
namespace {

struct ZombieKind {
  const char* name;
  kit::HumanLook look;
  std::vector<Skin> skins;
};

const std::vector<ZombieKind>& Kinds() {
  using kit::Rgb;
  static const std::vector<ZombieKind> kinds = {
      {"Zombie1",
       {Rgb(120, 160, 95), Rgb(60, 80, 120), Rgb(50, 50, 60), Rgb(40, 30, 25), 1.0f, true},
       {{TextureKind::Skin, Rgb(120, 160, 95)}, {TextureKind::Skin, Rgb(105, 140, 90)}}},
      {"Zombie2",
       {Rgb(150, 150, 135), Rgb(140, 40, 35), Rgb(70, 60, 45), Rgb(20, 20, 20), 0.95f, true},
       {{TextureKind::Skin, Rgb(150, 150, 135)}, {TextureKind::Noise, Rgb(135, 140, 120)}}},
      {"Zombie3",
       {Rgb(165, 175, 110), Rgb(100, 80, 50), Rgb(60, 70, 40), Rgb(90, 70, 40), 1.12f, true},
       {{TextureKind::Skin, Rgb(165, 175, 110)}, {TextureKind::Skin, Rgb(140, 160, 100)}}},
  };
  return kinds;
}

// Hurt reactions over the bones, on a layer above walking and attacking so they show through.
ClipRef MakeHitClip(const char* name, bool hand) {
  Clip c(name, 0.45f, WrapMode::Once);
  if (hand) {
    c.AddEulerRotation("Hips/Spine/Chest/RightArm",
                       {{0, {-80, 0, 0}}, {0.1f, {-30, 0, 35}}, {0.45f, {-80, 0, 0}}});
    c.AddEulerRotation("Hips/Spine", {{0, {5, 0, 0}}, {0.1f, {0, -20, 0}}, {0.45f, {5, 0, 0}}});
  } else {
    c.AddEulerRotation("Hips/Spine", {{0, {5, 0, 0}}, {0.1f, {-28, 0, 0}}, {0.45f, {5, 0, 0}}});
    c.AddEulerRotation("Hips/Spine/Chest/Neck/Head",
                       {{0, {10, 0, 0}}, {0.1f, {-30, 0, 0}}, {0.45f, {10, 0, 0}}});
  }
  return std::make_shared<const Clip>(std::move(c));
}

ClipRef HitClip(bool hand) {
  return hand ? kit::Cached<ClipRef>("zombie.hit2", [] { return MakeHitClip("hit2", true); })
              : kit::Cached<ClipRef>("zombie.hit1", [] { return MakeHitClip("hit1", false); });
}

// The dead body falls backwards from where the zombie stood; the rest of the pose is the zombie's.
ClipRef MakeFallClip(float s) {
  Clip c("fall", 0.7f, WrapMode::ClampForever);
  c.AddEulerRotation(
      "Hips", {{0, {0, 0, 0}}, {0.5f, {-88, 0, 0}}, {0.6f, {-82, 0, 0}}, {0.7f, {-86, 0, 0}}});
  c.AddPosition("Hips", {{0, {0, 0.95f * s, 0}},
                         {0.5f, {0, 0.2f * s, -0.5f * s}},
                         {0.7f, {0, 0.16f * s, -0.55f * s}}});
  return std::make_shared<const Clip>(std::move(c));
}

// Sounds and clips made once per kind: zombies are copied all game long.
struct KindMedia {
  ClipRef fall;
  SoundRef death, hurt;
};
const KindMedia& Media(const ZombieKind& kind) {
  return kit::Cached<KindMedia>(std::string(kind.name) + ".media", [&kind] {
    return KindMedia{MakeFallClip(kind.look.scale),
                     kit::Groan(std::string(kind.name) + "death", 0.9f, 0.7f, 31),
                     kit::Groan(std::string(kind.name) + "hurt", 0.5f, 1.1f, 32)};
  });
}

// What every hit receiver of a zombie shows and plays.
struct HitAssets {
  Template blood = BloodEffect();
  Template decay = BloodDecay();
  SoundRef flesh0 = FleshHitSound(0);
  SoundRef flesh1 = FleshHitSound(1);
};

template <class T>
T& Receiver(SceneObject& o, const HitAssets& assets, int damage, bool headshot, bool hand) {
  T& r = o.Add<T>();
  r.ParticleHit = assets.blood;
  r.DecayFX = assets.decay;
  r.DecayDuration = 3;
  r.Sounds = {assets.flesh0, assets.flesh1};
  if constexpr (std::is_same_v<T, Hit_Body>) {
    r.damage = damage;
    r.headshot = headshot;
    r.hand = hand;
  }
  return r;
}

// The body and head receivers and the collider pets react to. Few colliders: every one that moves
// with a walking zombie costs a little each physics step.
void AddHitBoxes(kit::Humanoid& body, float s, const HitAssets& assets) {
  SceneObject& z = *body.root;
  CapsuleCollider& torso = z.Add<CapsuleCollider>();  // hips to shoulders; the "Enemy" persons feel
  torso.center = {0, 0.78f * s, 0};
  torso.radius = 0.27f * s;
  torso.height = 1.5f * s;
  Receiver<Hit_Body>(z, assets, 50, false, false);

  SphereCollider& head = body.head->Add<SphereCollider>();
  head.center = {0, 0.1f * s, 0};
  head.radius = 0.14f * s;
  Receiver<Hit_Body>(*body.head, assets, 100, true, false);
  SceneObject& sense = kit::Node("MainEnemy", &z);
  sense.SetTag("MainEnemy");
  sense.SetLayer(Layers::kIgnoreRaycast);  // bullets pass it; pets and the pet area feel it
  CapsuleCollider& senseShape = sense.Add<CapsuleCollider>();
  senseShape.center = {0, 0.9f * s, 0};
  senseShape.radius = 0.35f * s;
  senseShape.height = 1.8f * s;
}

Template DeadBodyTemplate(const ZombieKind& kind) {
  return Template(std::string(kind.name) + "Dead", [&kind]() -> SceneObject& {
    kit::Humanoid body = kit::BuildHumanoid(std::string(kind.name) + "Dead", kind.look);
    SceneObject& d = *body.root;
    const KindMedia& media = Media(kind);
    ClipPlayer& anim = d.Add<ClipPlayer>();
    anim.AddClip(media.fall);
    anim.clip = media.fall;
    d.Add<SoundSource>().playOnAwake = false;
    AS_RagdollReplace& ragdoll = d.Add<AS_RagdollReplace>();
    ragdoll.LookAtObject = *body.chest;
    ragdoll.bodyRenderers = std::move(body.skinRenderers);
    ragdoll.Sounds = {media.death};
    return d;
  });
}

// Everything a kind's zombie copies from the cache, looked up once per kind rather than asset by
// asset at every copy (members made in the order a copy used to ask for them).
struct ZombieParts {
  explicit ZombieParts(const ZombieKind& kind)
      : walk(kit::ZombieWalkClip()),
        attack1(kit::ZombieAttack1Clip()),
        attack2(kit::ZombieAttack2Clip()),
        hurt(kit::HurtClip()),
        hit1(HitClip(false)),
        hit2(HitClip(true)),
        deadBody(DeadBodyTemplate(kind)),
        hurtSound(Media(kind).hurt) {}
  ClipRef walk, attack1, attack2, hurt, hit1, hit2;
  Template deadBody;
  SoundRef hurtSound;
  HitAssets hits;
};
const ZombieParts& Parts(const ZombieKind& kind) {
  return kit::Cached<ZombieParts>(std::string(kind.name) + ".parts",
                                  [&kind] { return ZombieParts(kind); });
}

SceneObject& BuildZombie(const ZombieKind& kind) {
  kit::Humanoid body = kit::BuildHumanoid(kind.name, kind.look);
  const ZombieParts& parts = Parts(kind);
  SceneObject& z = *body.root;
  z.SetTag("Enemy");
  ClipPlayer& anim = z.Add<ClipPlayer>();
  anim.playAutomatically = false;
  anim.AddClip(parts.walk);
  anim.AddClip(parts.attack1);
  anim.AddClip(parts.attack2);
  anim.AddClip(parts.hurt);
  anim.AddClip(parts.hit1).SetLayer(1);
  anim.AddClip(parts.hit2).SetLayer(1);
  z.Add<SoundSource>().playOnAwake = false;
  Enemy& e = z.Add<Enemy>();
  e.walkAnim = "walk";
  e.skins = kind.skins;
  e.bodyRenderers = body.skinRenderers;
  Status& health = z.Add<Status>();
  health.deadbody = {parts.deadBody};
  health.hitsound = {parts.hurtSound};
  health.bodyRenderers = std::move(body.skinRenderers);  // its last use
  AddHitBoxes(body, kind.look.scale, parts.hits);
  return z;
}

}  // namespace

std::vector<Template> ZombieTemplates() {
  std::vector<Template> out;
  for (const ZombieKind& kind : Kinds())
    out.emplace_back(kind.name, [&kind]() -> SceneObject& { return BuildZombie(kind); });
  return out;
}

}  // namespace ff
