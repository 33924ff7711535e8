#pragma once
// Touch weapon controls: the on-screen joystick turns the view, the shoot button fires the
// current gun and the aim button zooms it, or the medical gun's view while that is in hand.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class FPSController;
class GunHanddle;
class Joystick;
class TouchArea;
class MedicalGunHandler;

class FPSInputController : public Component {
 public:
  Ref<FPSController> FPSmotor;   // found on the same object
  Ref<GunHanddle> gunHanddle;    // found on the same object
  Ref<Joystick> joystick;        // aim control
  Ref<TouchArea> touchAim;       // its drag tracking is updated every frame
  float TouchSensMult = 0.05f;   // joystick offset to look input
  float MouseSensMult = 1.0f / 15;  // mouse axis to look input: a pixel turns about 0.1 degree
  Ref<MedicalGunHandler> MGH;    // the medical gun

  static bool isMedicalGun;  // flipped by the weapon / medical-gun switch; never reset

  void ShootButtonClick();
  void AimButtonClick();

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void Describe(Inspector& out) const override;
};

}  // namespace ff
