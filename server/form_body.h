#pragma once
// Reading application/x-www-form-urlencoded bodies as the game sends them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ffserver {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The ordered fields of a body, repeats kept. A body is malformed (nullopt, with the reason in
// error) when it is empty, holds a byte that is not printable ASCII, a bad %-escape, a field
// without a name, or text that is not UTF-8 once decoded. Empty pieces between '&' are skipped
// and a piece without '=' is a name with an empty value, as the media type says.
std::optional<FormFields> ParseFormBody(std::string_view body, std::string& error);

bool IsUtf8(std::string_view text);

}  // namespace ffserver
