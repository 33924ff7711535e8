/*
 * Keeps an on/off state and the activity of its check mark object in step, and calls the listeners
 * only after both have been updated.
 */
#include "platform/ui/toggle.h"

#include "platform/core/inspector.h"
#include "platform/core/scene_object.h"

namespace ff {

// Brings the check mark object into line with the starting state before any change.
void Toggle::OnCreate() {
  ShowCheckmark();
}

void Toggle::SetIsOn(bool on) {
  if (on == on_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  on_ = on;
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (SceneObject* c = checkmark.Get()) c->SetActive(on_);
}

void Toggle::Describe(Inspector& out) const {
  out.Field("isOn", on_);
  out.Field("checkmark", checkmark);
  out.Field("interactable", interactable);
}

}  // namespace ff
