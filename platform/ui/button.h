#pragma once
// A button: its click listeners run when a player presses it (through the interface service,
// which first checks that the player could reach it) or when code calls Press.
#include "platform/ui/callbacks.h"
#include "platform/ui/selectable.h"

namespace ff {

class Button : public Selectable {
 public:
  Callbacks<> onClick;

  // Runs the click listeners without any check (code that presses on the player's behalf).
  void Press() { onClick.Invoke(); }

  void Describe(Inspector& out) const override;
};

}  // namespace ff
