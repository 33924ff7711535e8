#pragma once
// A character controller: an upright capsule collider that moves only when told, sliding along
// the solid colliders it runs into instead of passing through them.
#include "platform/physics/collider.h"

namespace ff {

class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;         // end to end
  float slopeLimit = 45;    // degrees: steeper ground does not count as ground
  float skinWidth = 0.02f;  // gap kept to the surfaces it touches
  Vec3 velocity{0};         // of the last move: distance moved over the frame (or step) duration
  bool isGrounded = false;  // the last move ended standing on ground

  ShapeKind Kind() const override { return ShapeKind::Capsule; }
  // Moves by motion, sliding along what it meets; returns whether it ended on ground.
  bool Move(Vec3 motion);
  // Moves at speed (units per second) on the ground plane with gravity added.
  bool SimpleMove(Vec3 speed);
  void Describe(Inspector& out) const override;

 protected:
  void FillShape(WorldShape& shape, Vec3 scale) const override;
  ShapeFields Fields() const override { return {radius, height, 0, 0}; }

 private:
  float fallSpeed_ = 0;
};

}  // namespace ff
