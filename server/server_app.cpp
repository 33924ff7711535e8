#include "server/server_app.h"

#include "server/survey_collector.h"

namespace ffserver {
namespace {
constexpr size_t kMaxBody = 1u << 20;
}

ServerApp::ServerApp(ServerSettings settings, std::function<void(const std::string&)> log)
    : settings_(std::move(settings)), log_(log ? std::move(log) : [](const std::string&) {}) {
  PrepareServerSettings(settings_);
  db_ = std::make_unique<Database>(settings_.dataDir + "/server.sqlite");
  ServerContext context{*db_, settings_, log_};
  modules_.push_back(std::make_unique<SurveyCollector>(context));
  http_.set_payload_max_length(kMaxBody);
  http_.set_exception_handler([this](const httplib::Request&, httplib::Response& r, std::exception_ptr e) {
    std::string what = "unknown error";
    try {
      if (e) std::rethrow_exception(e);
    } catch (const std::exception& x) {
      what = x.what();
    } catch (...) {
    }
    log_("internal error: " + what);
    r.status = 500;
    r.set_content("internal error\n", "text/plain");
  });
  for (auto& m : modules_) m->Mount(http_);
}

ServerApp::~ServerApp() { Stop(); }

int ServerApp::Bind() {
  if (settings_.port == 0) return http_.bind_to_any_port(settings_.host);
  return http_.bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
}

bool ServerApp::Serve() { return http_.listen_after_bind(); }
void ServerApp::Stop() { http_.stop(); }

}  // namespace ffserver
