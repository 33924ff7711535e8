// The persons of the play scene: who stands in the line and who walks by.
#include "scenes/game_scene.h"

namespace ff {

void BuildGameScenePersons(GameSceneParts&) {}

}  // namespace ff
