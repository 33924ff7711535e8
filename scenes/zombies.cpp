#include "scenes/zombies.h"

#include "platform/animation/clip_player.h"
#include "play/wave_generator.h"
#include "scenes/kit/humanoid.h"
#include "scenes/kit/shapes.h"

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

SceneObject& BuildZombie(const ZombieKind& kind) {
  kit::Humanoid body = kit::BuildHumanoid(kind.name, kind.look);
  SceneObject& z = *body.root;
  z.SetTag("Enemy");
  ClipPlayer& anim = z.Add<ClipPlayer>();
  anim.playAutomatically = false;
  anim.AddClip(kit::ZombieWalkClip());
  anim.AddClip(kit::ZombieAttack1Clip());
  anim.AddClip(kit::ZombieAttack2Clip());
  anim.AddClip(kit::HurtClip());
  Enemy& e = z.Add<Enemy>();
  e.walkAnim = "walk";
  e.skins = kind.skins;
  e.bodyRenderers = body.skinRenderers;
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
