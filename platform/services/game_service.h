#pragma once
// The game service behind the leaderboard: signs the local player in, takes score reports and
// gives a leaderboard's standing. The desktop service is the bundled server's leaderboard: the
// player is signed in while the account token the login gave is valid there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/service.h"
#include "platform/web/web_request.h"

namespace ff {

struct LeaderboardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
};

struct LeaderboardPage {
  std::vector<LeaderboardEntry> top;   // best first, at most ten
  std::optional<LeaderboardEntry> me;  // the local player, once signed in and reported
};

class GameService : public EngineService {
 public:
  // Starts the sign-in; done(success) runs on the main thread in a later frame.
  virtual void SignIn(const std::string& board, std::function<void(bool)> done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void ReportScore(const std::string& board, int64_t score,
                           std::function<void(bool)> done) = 0;
  virtual void LoadLeaderboard(const std::string& board,
                               std::function<void(Result<LeaderboardPage>)> done) = 0;
};

// The bundled server's leaderboard over the web layer. Requests are followed once a frame and
// their callbacks run on the main thread.
class ServerGameService : public GameService {
 public:
  // The server's root address (ending in '/') and the account token; an empty token is never
  // signed in.
  void Configure(std::string serverRoot, std::string token);
  const std::string& ServerRoot() const { return root_; }

  void SignIn(const std::string& board, std::function<void(bool)> done) override;
  bool IsSignedIn() const override { return signedIn_; }
  void ReportScore(const std::string& board, int64_t score,
                   std::function<void(bool)> done) override;
  void LoadLeaderboard(const std::string& board,
                       std::function<void(Result<LeaderboardPage>)> done) override;

  void BeginFrame() override;
  int Order() const override { return -90; }  // after the web service hands finished requests over

 private:
  struct Pending {
    WebRequest request;
    std::function<void(const WebRequest&)> then;
    bool scoreReport = false;
  };
  // A board read asked for while a score report is in flight: sent once the reports are answered,
  // so a player who opens the board right after a game sees the score just reported.
  struct WaitingLoad {
    std::string board;
    std::function<void(Result<LeaderboardPage>)> done;
  };
  bool ReportInFlight() const;
  void SendLoad(const std::string& board, std::function<void(Result<LeaderboardPage>)> done);
  WebRequestOptions Authorized() const;
  std::string BoardUrl(const std::string& board) const;

  std::string root_, token_;
  bool signedIn_ = false;
  std::vector<Pending> pending_;
  std::vector<WaitingLoad> waitingLoads_;
};

// Reads a /top answer of the bundled server.
Result<LeaderboardPage> ParseLeaderboardPage(const std::string& json);

}  // namespace ff
