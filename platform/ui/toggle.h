#pragma once
// An on/off switch; a change calls its listeners. The check mark object is shown while it is on.
#include "platform/core/ref.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/selectable.h"

namespace ff {

class SceneObject;

class Toggle : public Selectable {
 public:
  Callbacks<bool> onValueChanged;
  Ref<SceneObject> checkmark;

  bool IsOn() const { return on_; }
  void SetIsOn(bool on);  // listeners run only on a change
  void SetIsOnWithoutNotify(bool on);

  void OnCreate() override;
  void Describe(Inspector& out) const override;

 private:
  void ShowCheckmark();
  bool on_ = true;
};

}  // namespace ff
