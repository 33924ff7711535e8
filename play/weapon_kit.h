#pragma once
// The weapon kit: guns and their handler.
// So far the gun carries the flags the play controller sets; firing comes with the kit.
#include "platform/core/component.h"

namespace ff {

class Gun : public Component {
 public:
  bool Active = true;     // while clear the gun does not fire
  bool SemiAuto = false;  // fires without a bolt action between shots
  void Describe(Inspector& out) const override;
};

}  // namespace ff
