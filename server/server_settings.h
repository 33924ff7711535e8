#pragma once
// The server's own settings: where it listens, where its data lives, and the administrator's
// token that guards the exports. There is no built-in token: it comes from the settings file
// or from a token file that the server makes once (readable by its owner only).
#include <string>
#include <string_view>

namespace ffserver {

inline constexpr int kDefaultPort = 8642;  // the game's defaults point here

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;  // 0: any free port
  std::string dataDir;
  std::string settingsFile;  // JSON with "adminToken"; empty: <dataDir>/server-settings.json
  std::string adminToken;
  std::string adminTokenFile;  // where a made token was written; empty when from the settings
};

// Fills dataDir's default, reads the settings file and finds or makes the admin token. Throws
// std::runtime_error with a message for the operator when it can't.
void PrepareServerSettings(ServerSettings& settings);

// Equal texts, compared in a time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// The token from an "Authorization: Bearer <token>" header value; empty when not of that form.
std::string BearerToken(std::string_view authorization);

}  // namespace ffserver
