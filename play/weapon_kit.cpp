#include "play/weapon_kit.h"

#include "platform/core/inspector.h"

namespace ff {

void Gun::Describe(Inspector& out) const {
  out.Field("Active", Active);
  out.Field("SemiAuto", SemiAuto);
}

}  // namespace ff
