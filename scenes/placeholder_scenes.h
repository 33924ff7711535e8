#pragma once
// Scenes the play scene leaves for that are not built yet ("MenuScene", "ResultScene"): each says
// so and offers the way back into a game, so a player who leaves a game is never stranded.
namespace ff {

void BuildMenuPlaceholderScene();
void BuildResultPlaceholderScene();

}  // namespace ff
