#include "play/pets.h"

#include "platform/core/inspector.h"

namespace ff {

int32_t ForceFieldArea::AnimalKillZombies = 0;

void ForceFieldArea::Describe(Inspector& out) const { out.Field("AnimalKillZombies", AnimalKillZombies); }

}  // namespace ff
