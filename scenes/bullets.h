#pragma once
// The play scene's bullet and its effects. A shooter copies BulletTemplate() at its muzzle,
// rotated to look along the shot (see play/bullet_kit.h).
#include "platform/audio/sound.h"
#include "platform/core/engine.h"

namespace ff {

// A rigid body without gravity with a glowing streak, tagged "Bullet". It passes through the
// targets it hits (up to 10) and stops at scenery tagged "scene".
Template BulletTemplate();
Template SparksEffect();  // impact on scenery
Template BloodEffect();   // impact on a zombie
Template BloodDecay();    // left where a zombie was hit
SoundRef FleshHitSound(int variant);

}  // namespace ff
