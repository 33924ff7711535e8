#include "play/action_camera.h"

#include "platform/core/inspector.h"

namespace ff {

void AS_ActionCamera::Describe(Inspector& out) const {
  out.Field("preset", preset);
  out.Field("lookAtTarget", lookAtTarget);
}

}  // namespace ff
