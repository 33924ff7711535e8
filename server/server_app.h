#pragma once
// The bundled server: its settings, its database and every module on one HTTP server.
#include <httplib.h>

#include <memory>
#include <vector>

#include "server/database.h"
#include "server/server_module.h"
#include "server/server_settings.h"

namespace ffserver {

class ServerApp {
 public:
  // Prepares the settings and opens <dataDir>/server.sqlite; throws std::runtime_error.
  explicit ServerApp(ServerSettings settings, std::function<void(const std::string&)> log = {});
  ~ServerApp();

  // Binds host:port (port 0: any free port); returns the port, or -1.
  int Bind();
  // Serves until Stop; returns false when it could not serve.
  bool Serve();
  void Stop();
  const ServerSettings& Settings() const { return settings_; }

 private:
  ServerSettings settings_;
  std::function<void(const std::string&)> log_;
  std::unique_ptr<Database> db_;
  httplib::Server http_;
  std::vector<std::unique_ptr<ServerModule>> modules_;
};

}  // namespace ffserver
