#include "server/survey_collector.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace ffserver {
namespace {
constexpr const char* kFormPath = R"(/forms/d/e/([A-Za-z0-9_-]{1,128}))";

void Text(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text + "\n", "text/plain; charset=utf-8");
}

bool IsFormContentType(const std::string& value) {
  const std::string kType = "application/x-www-form-urlencoded";
  if (value.compare(0, kType.size(), kType) != 0) return false;
  return value.size() == kType.size() || value[kType.size()] == ';' || value[kType.size()] == ' ';
}
}  // namespace

bool RequireAdmin(const ServerContext& context, const httplib::Request& request, httplib::Response& response) {
  std::string token = BearerToken(request.get_header_value("Authorization"));
  if (!token.empty() && ConstantTimeEquals(token, context.settings.adminToken)) return true;
  response.set_header("WWW-Authenticate", "Bearer");
  Text(response, 401, "the admin token is missing or wrong");
  return false;
}

std::string UtcTimestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

SurveyCollector::SurveyCollector(ServerContext context) : context_(std::move(context)), store_(context_.db) {}

void SurveyCollector::Mount(httplib::Server& server) {
  const std::string form = kFormPath;
  server.Post(form + "/formResponse", [this](const httplib::Request& q, httplib::Response& r) { Receive(q, r); });
  server.Get(form + "/responses.csv", [this](const httplib::Request& q, httplib::Response& r) {
    if (!RequireAdmin(context_, q, r)) return;
    r.set_header("Content-Disposition", "attachment; filename=\"responses.csv\"");
    r.set_content(SurveyCsv(store_.List(q.matches[1])), "text/csv; charset=utf-8");
  });
  server.Get(form + "/responses.json", [this](const httplib::Request& q, httplib::Response& r) {
    if (!RequireAdmin(context_, q, r)) return;
    nlohmann::json all = nlohmann::json::array();
    for (const auto& s : store_.List(q.matches[1])) {
      nlohmann::json fields = nlohmann::json::array();
      for (const auto& [key, value] : s.fields) fields.push_back({key, value});
      all.push_back({{"id", s.id}, {"received", s.received}, {"raw", s.rawBody}, {"fields", fields}});
    }
    r.set_content(all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
  });
}

void SurveyCollector::Receive(const httplib::Request& q, httplib::Response& r) {
  if (!IsFormContentType(q.get_header_value("Content-Type")))
    return Text(r, 415, "the body must be application/x-www-form-urlencoded");
  std::string error;
  auto fields = ParseFormBody(q.body, error);
  if (!fields) return Text(r, 400, "malformed form: " + error);
  store_.Add(q.matches[1], UtcTimestamp(), q.body, *fields);
  Text(r, 200, "stored");
}

}  // namespace ffserver
