#pragma once
// Touch weapon controls.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class FPSInputController : public Component {
 public:
  static bool isMedicalGun;  // flipped by the weapon / medical-gun switch; never reset
  void Describe(Inspector& out) const override;
};

}  // namespace ff
