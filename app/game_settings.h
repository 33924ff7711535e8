#pragma once
// Loading the deployment settings: a JSON file (--settings FILE, else
// $XDG_CONFIG_HOME/fivefactor/settings.json, else ~/.config/fivefactor/settings.json). Missing
// fields keep their built-in defaults; a field with a wrong type or an unusable address is
// reported once in the log and its default is used; unknown fields are left for later readers.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/settings/settings.h"

namespace ff {

// The file to read: given, else the configuration directory's settings.json.
std::string SettingsFilePath(const std::string& given);
// Reads the file (an absent default file is no problem; an absent given one is logged).
GameSettings LoadGameSettings(const std::string& given);
// The settings a parsed file gives, on top of the defaults.
GameSettings SettingsFromJson(const nlohmann::json& j, const std::string& source);

}  // namespace ff
