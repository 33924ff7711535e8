#pragma once
// Web addresses the game may send requests to or open in the browser.
#include <string>

namespace ff {

struct WebAddress {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // as written in the address, IPv6 without brackets
  bool loopback = false;  // localhost, 127.0.0.0/8 or ::1
};

// Parses an absolute http or https address. On failure returns false and says why in error.
bool ParseWebAddress(const std::string& url, WebAddress& out, std::string& error);

// Why a request to url must not be sent (not http/https, no host, or plain http to a host that
// is not a loopback address: the forms carry personal data); empty when it may be sent.
std::string RequestRefusal(const std::string& url);

bool IsLoopbackHost(const std::string& host);

}  // namespace ff
