#pragma once
// Asynchronous web requests. A request runs on the web service's worker thread; its result is
// handed to the main thread at the start of a later frame, so a routine that awaits it
//
//   WebRequest request = Web::Post(url, form);
//   co_await request;
//   if (request.NetworkError()) ...
//
// resumes on the frame loop. Nothing here blocks a frame, and nothing here writes log lines:
// the caller decides what a failure means.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/routine.h"

namespace ff {

class WebForm;

struct WebRequestOptions {
  double connectTimeout = 10;  // seconds until the connection must stand
  double totalTimeout = 30;    // seconds for the whole request
  std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
};

// What a finished request reports. Written on the main thread only.
struct WebResult {
  bool done = false;
  bool networkError = false;  // not sent, no connection, time-out, TLS failure, refused address
  bool httpError = false;     // an answer with status 400 or more
  long responseCode = 0;      // 0 without an answer
  std::string error;          // empty on success
  std::string text;           // the reply body
};

// A handle to one request; copies share the request. Default-made: an empty, finished request.
class WebRequest {
 public:
  WebRequest();
  explicit WebRequest(std::shared_ptr<WebResult> result) : result_(std::move(result)) {}

  bool Done() const { return result_->done; }
  bool NetworkError() const { return result_->networkError; }
  bool HttpError() const { return result_->httpError; }
  long ResponseCode() const { return result_->responseCode; }
  const std::string& Error() const { return result_->error; }
  const std::string& Text() const { return result_->text; }

  // Awaiting a request waits until it is done.
  friend WaitAwaiter operator co_await(const WebRequest& r) {
    auto result = r.result_;
    return WaitUntil([result] { return result->done; });
  }

 private:
  std::shared_ptr<WebResult> result_;
};

namespace Web {
inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// POSTs the form, encoded as application/x-www-form-urlencoded.
WebRequest Post(const std::string& url, const WebForm& form, const WebRequestOptions& options = {});
// POSTs a body that is already encoded.
WebRequest PostBody(const std::string& url, std::string body, std::string contentType,
                    const WebRequestOptions& options = {});
WebRequest Get(const std::string& url, const WebRequestOptions& options = {});

// Whether the device has a network (a carrier data network or a local network), unless the
// switch below overrides it. While the switch says off, requests fail with a network error.
bool NetworkReachable();
void SetNetworkSwitch(bool reachable);
void ClearNetworkSwitch();  // back to the real check

// Opens an http or https address in the browser; false (and nothing opened) for any other.
bool OpenUrl(const std::string& url);
}  // namespace Web

}  // namespace ff
