#pragma once
// The automation driver: one JSON command a line in, one JSON answer a line out (docs/driver.md).
// Commands are registered by name; each module of the game adds its own.
#include <functional>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/inspector.h"

namespace ff {

using Json = nlohmann::json;

// Thrown by a command handler: the answer becomes {"ok": false, "error": what()}.
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  using Handler = std::function<Json(const Json& command)>;

  // step advances the game by one frame of 1/60 s (and renders, when windowed).
  explicit Driver(std::function<void()> step);

  void Register(const std::string& name, Handler handler);
  // Answers one line; never throws.
  std::string Handle(const std::string& line);
  // Reads lines until the end of input or quit; returns the exit code.
  int Run(std::istream& in, std::ostream& out);
  bool QuitRequested() const { return quit_; }
  void Step(int frames);

  // --- helpers for handlers
  // The object named by "name" (active, first in scene order), "path" or "component".
  static SceneObject& ResolveObject(const Json& command);
  static const Json& Arg(const Json& command, const char* key);  // required
  static std::string StringArg(const Json& command, const char* key);
  static int64_t IntArg(const Json& command, const char* key, int64_t lo, int64_t hi);
  static double NumberArg(const Json& command, const char* key);
  static bool BoolArg(const Json& command, const char* key);
  static Json Vec(Vec3 v);
  static Json ObjectSummary(const SceneObject& o);
  static Json FieldToJson(const FieldValue& v);
  static Json ClockJson();

 private:
  std::function<void()> step_;
  std::map<std::string, Handler> handlers_;
  bool quit_ = false;
};

// The engine-level commands: load, frames, seconds, clock, scene, objects, get, prefs, set_pref,
// delete_prefs, log, seed, quit.
void RegisterCoreCommands(Driver& driver);

// Every command module of the game.
void RegisterAllCommands(Driver& driver);

// Extra fields of a widget's or other object's get answer (text, value, on, visible...), added
// by modules that know the object's kind.
using ObjectDescriber = std::function<void(const SceneObject&, Json& object)>;
void AddObjectDescriber(ObjectDescriber describer);

}  // namespace ff
