#include "scenes/scene_registry.h"

#include "platform/core/engine.h"
#include "scenes/game_scene.h"
#include "scenes/splash_scene.h"
#include "scenes/render_test_scene.h"
#include "scenes/test_scene.h"

namespace ff {
namespace {
std::string gStartScene;
}

void RegisterAllScenes() {
  Scenes::Register("TestScene", BuildTestScene);
  Scenes::Register("SplashScene", BuildSplashScene);
  Scenes::Register("RenderTestScene", BuildRenderTestScene);
  Scenes::Register("GameScene", BuildGameScene);
}

// The play scene until the login scene exists.
std::string DefaultStartScene() { return "GameScene"; }

void SetStartScene(std::string name) { gStartScene = std::move(name); }
const std::string& StartScene() { return gStartScene; }

}  // namespace ff
