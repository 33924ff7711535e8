#pragma once
// Pets and the force field.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class ForceFieldArea : public Component {
 public:
  static int32_t AnimalKillZombies;
  void Describe(Inspector& out) const override;
};

}  // namespace ff
