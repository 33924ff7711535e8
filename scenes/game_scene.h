#pragma once
// The play scene "GameScene": environments, zombie paths and templates, the persons' line, the
// player's rig behind it, weather, rain and fire, shields, the interface panels and the sounds.
namespace ff {

void BuildGameScene();

}  // namespace ff
