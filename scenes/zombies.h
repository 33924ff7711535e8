#pragma once
// The zombie templates of the play scene ("Zombie1" to "Zombie3"): humanoids tagged "Enemy" with
// the walk and attack clips and a walker.
#include <vector>

#include "platform/core/engine.h"

namespace ff {

std::vector<Template> ZombieTemplates();

}  // namespace ff
