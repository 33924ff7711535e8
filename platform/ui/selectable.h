#pragma once
// Base of the widgets a player presses, drags or changes: the interactable switch.
#include "platform/core/component.h"

namespace ff {

class Selectable : public Component {
 public:
  bool interactable = true;
};

}  // namespace ff
