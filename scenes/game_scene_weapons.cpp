// The player's weapons in the play scene.
#include "scenes/game_scene.h"

namespace ff {

void BuildGameSceneWeapons(GameSceneParts&) {}

}  // namespace ff
