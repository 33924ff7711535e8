#include "play/touch_controls.h"

#include "platform/input/input.h"

#include "platform/core/clock.h"
#include "platform/core/inspector.h"
#include "platform/core/scene_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/touch_area.h"
#include "play/medical_gun.h"
#include "play/weapon_kit.h"

namespace ff {

bool FPSInputController::isMedicalGun = false;

namespace {
constexpr int kTargetFrameRate = 60;
}

void FPSInputController::OnCreate() {
  FPSmotor = Object().Get<FPSController>();
  gunHanddle = Object().Get<GunHanddle>();
}

void FPSInputController::OnStart() { Clock::SetTargetFrameRate(kTargetFrameRate); }

void FPSInputController::OnFrame() {
  if (TouchArea* area = touchAim.Get()) area->UpdateDrag();
  if (FPSController* motor = FPSmotor.Get()) {
    const Joystick* stick = joystick.Get();
    motor->mouseDirection = stick ? stick->Offset() * TouchSensMult : Vec2{0, 0};
    // On a desktop the mouse looks too. Fingers are left out: a touch also moves the emulated
    // mouse, and the joystick already turns it into look input.
    if (Input::TouchCount() == 0)
      motor->mouseDirection += Vec2{Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")} * MouseSensMult;
  }
}

void FPSInputController::ShootButtonClick() {
  if (GunHanddle* handler = gunHanddle.Get()) handler->Shoot();
}

void FPSInputController::AimButtonClick() {
  MedicalGunHandler* medical = MGH.Get();
  if (medical && medical->Object().ActiveInHierarchy()) {
    medical->Zoom();
  } else if (GunHanddle* handler = gunHanddle.Get()) {
    handler->Zoom();
  }
}

void FPSInputController::Describe(Inspector& out) const {
  out.Field("MouseSensMult", MouseSensMult);
  out.Field("FPSmotor", FPSmotor);
  out.Field("gunHanddle", gunHanddle);
  out.Field("joystick", joystick);
  out.Field("touchAim", touchAim);
  out.Field("TouchSensMult", TouchSensMult);
  out.Field("MGH", MGH);
  out.Field("isMedicalGun", isMedicalGun);
}

}  // namespace ff
