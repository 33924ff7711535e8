#include "play/touch_controls.h"

#include "platform/core/inspector.h"

namespace ff {

bool FPSInputController::isMedicalGun = false;

void FPSInputController::Describe(Inspector& out) const { out.Field("isMedicalGun", isMedicalGun); }

}  // namespace ff
