#include "app/game.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "app/bench_mode.h"
#include "app/driver.h"
#include "app/game_settings.h"
#include "app/player_settings_file.h"
#include "app/runner.h"
#include "app/save_notice.h"
#include "menus/main_menu.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/navigation/navigation.h"
#include "platform/outbox/outbox.h"
#include "platform/prefs/outbox_store.h"
#include "platform/prefs/prefs.h"
#include "platform/settings/settings.h"
#include "platform/startup/platform_services.h"
#include "platform/ui/ui_service.h"
#include "platform/web/web_service.h"
#include "scenes/scene_registry.h"

namespace ff {

namespace {
// Where baked navigation meshes are kept between runs: the user's cache folder; a driven run's
// own data folder (automation leaves the user's folders alone), or none without one.
std::string NavBakeCacheFolder(const Options& options, bool driven) {
  if (driven) return options.dataDir.empty() ? std::string() : options.dataDir + "/cache";
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/fivefactor";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/fivefactor";
  return {};
}
}  // namespace

int RunSession(Runner& runner, const Options& options, bool wallClockFrames) {
  if (!options.drive.empty()) {
    runner.Step();  // the first scene is loaded at the end of the first frame
    // The splash moves on to the start scene in the next frame; commands begin once that scene's
    // components have started (the menu's first start must not overwrite a first set_pref).
    if (Scenes::Current() == "SplashScene" && StartScene() != "SplashScene") runner.Step();
    runner.Step();
    Driver driver(runner);
    RegisterAllCommands(driver);
    if (options.drive == "-") return runner.Drive(driver, STDIN_FILENO, std::cout);
    const int fd = ::open(options.drive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::cerr << "fivefactor: can't read driver commands from '" << options.drive << "'\n";
      return 2;
    }
    const int code = runner.Drive(driver, fd, std::cout);
    ::close(fd);
    return code;
  }
  if (options.frames) {
    runner.Frames(*options.frames);
  } else {
    runner.Play(wallClockFrames);
  }
  return 0;
}

std::string DriverHelpMarkdown() {
  Engine engine;
  Runner runner(engine);
  Driver driver(runner);
  RegisterAllCommands(driver);
  return driver.HelpMarkdown();
}

int RunGame(const Options& options) {
  CatchStopSignals();  // before the window opens: its library then leaves the signals to us
  Engine engine;
  Runner runner(engine);
  const bool driven = !options.drive.empty();
  engine.GetLog().echo = !driven;
  if (options.seed) Random::Seed(*options.seed);
  InstallPlatformServices(engine);
  engine.Service<NavigationWorld>().SetBakeCache(NavBakeCacheFolder(options, driven));
  const std::string prefsPath = PrefsFilePath(options.dataDir);
  engine.Service<PrefsService>().Use(OpenPrefsFile(prefsPath));
  // Submissions a run before this one could not deliver are tried again from the first frame.
  engine.Service<OutboxService>().Use(OpenOutboxFile(OutboxFilePath(prefsPath)));
  Prefs::Store().WhenUnsaved(ShowSaveNotice);
  engine.Service<UiService>().SetScreenSize(
      {options.width, options.height});  // the window sets its own
  Settings::Use(LoadGameSettings(options.settings));
  // The player's own settings: their file in a played run; a driven run keeps them in its own
  // data folder when it has one, else only in memory, so automation never changes the player's.
  if (!driven) {
    UsePlayerSettingsFile(PlayerSettingsPath());
  } else if (!options.dataDir.empty()) {
    UsePlayerSettingsFile(options.dataDir + "/player.json");
  }
  AudioService& mixer = engine.Service<AudioService>();
  auto volumes = [&mixer](const PlayerSettings& s) {
    mixer.SetMasterVolume(s.masterVolume);
    mixer.SetCategoryVolumes(s.effectsVolume, s.musicVolume);
  };
  volumes(PlayerOptions::Get());
  PlayerOptions::Service().AddListener(volumes);
  if (driven || options.headless) {
    // Without a screen nobody could see a browser: addresses are logged instead of opened.
    engine.Service<WebService>().SetBrowserLauncher([](const std::string& url) {
      Log::Info("Open in the browser: " + url);
      return true;
    });
  }

  if (!options.benchScene.empty()) {
    engine.GetLog().echo = false;
    std::cout << RunPeerBench(runner, options.benchZombies.value_or(30),
                              options.frames.value_or(3600), options.benchBullets.value_or(10))
                     .Line()
              << std::endl;
    return 0;
  }

  RegisterAllScenes();
  std::string start = options.scene.empty() ? DefaultStartScene() : options.scene;
  if (!Scenes::Exists(start)) {
    std::cerr << "fivefactor: no scene named '" << start << "'\n";
    return 2;
  }
  SetStartScene(start);
  // The main menu prepares a new player (guest name, the free gun) on its first start. A run told
  // to open past it (--scene) would play a new player's first game with no gun, so the program
  // takes the menu's first-start step for it; the login scene leads to the menu and leaves it.
  if (!options.benchZombies && start != "MenuScene" && start != "LoginScene")
    MainMenu::RunFirstStart();
  Scenes::Load(Scenes::Exists("SplashScene") ? "SplashScene" : start);

  if (options.benchZombies) {
    if (!Scenes::Exists("GameScene")) {
      std::cerr << "fivefactor: the benchmark needs the scene GameScene\n";
      return 2;
    }
    engine.GetLog().echo = false;
    // With --window the field is drawn as well, and each frame's split timed.
    if (options.window) return RunWindowed(runner, options);
    runner.Step();  // the splash
    std::cout << RunZombieBench(runner, *options.benchZombies, options.frames.value_or(3600),
                                options.benchBullets.value_or(0))
                     .Line()
              << std::endl;
    return 0;
  }

  // Automation stays headless unless the window is asked for.
  const int code = options.window || (!options.headless && !driven)
                       ? RunWindowed(runner, options)
                       : RunSession(runner, options, false);
  engine.RequestQuit();
  return code;
}

}  // namespace ff
