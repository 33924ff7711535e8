// The outbox with a fake transport: queued while the server is away, delivered once when it is
// back, retried with a growing wait, resumed by the next run, bounded; and a process killed while
// delivering neither loses an entry nor sends one again after its 2xx was recorded.
#include "platform/outbox/outbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/core/engine_with.h"
#include "platform/core/log.h"
#include "platform/prefs/file_access_test_support.h"
#include "platform/web/web_service.h"
#include "platform/web/web_test_support.h"

namespace ff {
namespace {
namespace fs = std::filesystem;
using ff::testing::FakeWebTransport;

constexpr const char* kUrl = "https://collector.test/forms/d/e/test/formResponse";
constexpr const char* kType = "application/x-www-form-urlencoded";

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ffoutbox-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string File() const { return dir_ + "/outbox.sqlite"; }

 private:
  std::string dir_;
};

using OutboxEngine = EngineWith<WebService, OutboxService>;

class OutboxTest : public ::testing::Test {
 protected:
  OutboxTest() { outbox.Use(OpenOutboxFile(folder.File())); }
  // Answers every request with a network error while the server is down, 200 while it is up.
  void ServerUp(bool up) {
    web.answer = [up](const WebJob&) {
      return std::optional<FakeWebTransport::Reply>({up ? 200L : 0L, "ok"});
    };
  }
  void Seconds(double s) {
    for (double t = 0; t < s - 1e-9; t += 0.5) engine.Frame(0.5);
  }
  TempFolder folder;
  OutboxEngine engine;
  FakeWebTransport& web = ff::testing::UseFakeWebTransport(engine);
  OutboxService& outbox = engine.Service<OutboxService>();
};

TEST_F(OutboxTest, ServerDownQueuesAndServerUpDeliversOnceByteForByte) {
  const std::string body = "entry.1=%C3%A9+%26&entry.2=&entry.1=3";
  ServerUp(false);
  size_t keptWhenSent = 0;
  web.answer = [&](const WebJob&) {
    keptWhenSent = OpenOutboxFile(folder.File())->Count();  // written before the attempt
    return std::optional<FakeWebTransport::Reply>({0, ""});
  };
  WebRequest first = outbox.Post(kUrl, body, kType);
  engine.Frames(2);
  EXPECT_TRUE(first.Done() && first.NetworkError());  // the caller hears of the first attempt
  EXPECT_EQ(keptWhenSent, 1u);
  EXPECT_EQ(outbox.Pending(), 1u);
  ServerUp(true);
  Seconds(29);
  EXPECT_EQ(web.sent.size(), 1u) << "retried before the 30 s wait";
  Seconds(2);
  ASSERT_EQ(web.sent.size(), 2u);
  Seconds(120);
  EXPECT_EQ(web.sent.size(), 2u) << "a delivered entry is not sent again";
  EXPECT_EQ(outbox.Pending(), 0u);
  EXPECT_EQ(OpenOutboxFile(folder.File())->Count(), 0u);
  for (const WebJob& job : web.sent) {
    EXPECT_EQ(job.body, body);
    EXPECT_EQ(job.url, kUrl);
    EXPECT_EQ(job.contentType, kType);
  }
}

TEST_F(OutboxTest, WaitDoublesFromThirtySecondsToAnHourAndASuccessResetsIt) {
  ServerUp(false);
  static_cast<void>(outbox.Post(kUrl, "a=1", kType));
  engine.Frame(Clock::kFrameSeconds);  // the first attempt fails
  std::vector<double> delays{outbox.RetryDelay()};
  for (int i = 0; i < 8; ++i) {
    const size_t sent = web.sent.size();
    while (web.sent.size() == sent) engine.Frame(1.0);
    engine.Frame(Clock::kFrameSeconds);  // the failure comes back
    delays.push_back(outbox.RetryDelay());
  }
  EXPECT_EQ(delays, (std::vector<double>{30, 60, 120, 240, 480, 960, 1920, 3600, 3600}));
  // Answers other than 2xx are failures too; a 2xx clears the wait.
  web.answer = [](const WebJob&) { return std::optional<FakeWebTransport::Reply>({503, "busy"}); };
  Seconds(3601);
  EXPECT_EQ(outbox.Pending(), 1u);
  ServerUp(true);
  Seconds(3601);
  EXPECT_EQ(outbox.Pending(), 0u);
  EXPECT_EQ(outbox.RetryDelay(), 0);
}

TEST_F(OutboxTest, ADeviceBackOnlineSendsWithoutWaitingOutTheDelay) {
  ServerUp(true);
  Web::SetNetworkSwitch(false);  // refused before sending: nothing reaches the transport
  static_cast<void>(outbox.Post(kUrl, "a=1", kType));
  Seconds(100);
  EXPECT_TRUE(web.sent.empty());
  EXPECT_GE(outbox.RetryDelay(), 60);
  Web::SetNetworkSwitch(true);
  engine.Frames(3);
  EXPECT_EQ(web.sent.size(), 1u);
  EXPECT_EQ(outbox.Pending(), 0u);
}

TEST_F(OutboxTest, NextRunSendsWhatIsLeftOldestFirstAtOnce) {
  ServerUp(false);
  for (const char* body : {"n=1", "n=2", "n=3"}) static_cast<void>(outbox.Post(kUrl, body, kType));
  engine.Frames(3);
  EXPECT_EQ(outbox.Pending(), 3u);
  OutboxEngine next;  // a new run on the same file
  FakeWebTransport& nextWeb = ff::testing::UseFakeWebTransport(next);
  next.Service<OutboxService>().Use(OpenOutboxFile(folder.File()));
  next.Frames(10);
  std::vector<std::string> bodies;
  for (const WebJob& job : nextWeb.sent) bodies.push_back(job.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{"n=1", "n=2", "n=3"}));
  EXPECT_EQ(next.Service<OutboxService>().Pending(), 0u);
}

// The oldest entry follows every change, also right after the outbox was found empty (the file
// store then stops asking the file until it adds).
TEST(OutboxStore, OldestFollowsAddsAndRemovesAfterBeingFoundEmpty) {
  TempFolder folder;
  Engine engine;  // for the log
  for (bool file : {true, false}) {
    std::unique_ptr<OutboxStore> store = file ? OpenOutboxFile(folder.File()) : MemoryOutbox();
    EXPECT_FALSE(store->Oldest().has_value()) << file;
    EXPECT_FALSE(store->Oldest().has_value()) << file;
    const Result<int64_t> first = store->Add(kUrl, "n=1", kType);
    ASSERT_TRUE(first.Ok()) << file;
    ASSERT_TRUE(store->Oldest().has_value()) << file;
    EXPECT_EQ(store->Oldest()->body, "n=1") << file;
    ASSERT_TRUE(store->Remove(*first).Ok()) << file;
    EXPECT_FALSE(store->Oldest().has_value()) << file;
    const Result<int64_t> second = store->Add(kUrl, "n=2", kType);
    ASSERT_TRUE(second.Ok()) << file;
    ASSERT_TRUE(store->Add(kUrl, "n=3", kType).Ok()) << file;
    ASSERT_TRUE(store->Oldest().has_value()) << file;
    EXPECT_EQ(store->Oldest()->body, "n=2") << file;
    ASSERT_TRUE(store->Remove(*second).Ok()) << file;
    ASSERT_TRUE(store->Oldest().has_value()) << file;
    EXPECT_EQ(store->Oldest()->body, "n=3") << file;
    EXPECT_EQ(store->Count(), 1u) << file;
  }
}

// A run that posts nothing leaves no file behind; the first post makes it, before it is sent.
TEST_F(OutboxTest, NoFileUntilTheFirstPost) {
  ServerUp(false);
  engine.Frames(3);
  EXPECT_EQ(outbox.Pending(), 0u);
  EXPECT_TRUE(fs::is_empty(fs::path(folder.File()).parent_path()));
  size_t keptWhenSent = 0;
  web.answer = [&](const WebJob&) {
    keptWhenSent = OpenOutboxFile(folder.File())->Count();
    return std::optional<FakeWebTransport::Reply>({0, ""});
  };
  static_cast<void>(outbox.Post(kUrl, "n=1", kType));
  EXPECT_TRUE(fs::exists(folder.File()));
  engine.Frames(2);
  EXPECT_EQ(keptWhenSent, 1u);
  EXPECT_EQ(OpenOutboxFile(folder.File())->Oldest()->body, "n=1");
}

// A folder the file can't be made in is reported when the outbox is opened, not at the first post;
// the run's entries are then kept in memory.
TEST(OutboxStore, AFolderThatCantTakeTheFileIsReportedAtOnce) {
  TempFolder folder;
  Engine engine;  // for the log
  const fs::path dir = fs::path(folder.File()).parent_path();
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  std::unique_ptr<OutboxStore> store;
  size_t linesBefore = 0;
  {
    ff::testing::FileModesApply modes;
    if (!modes.Holds()) {
      fs::permissions(dir, fs::perms::owner_all);
      GTEST_SKIP() << "file modes can't be made to hold for this test";
    }
    linesBefore = Log::Book().Lines().size();
    store = OpenOutboxFile(folder.File());
  }
  fs::permissions(dir, fs::perms::owner_all);
  ASSERT_EQ(Log::Book().Lines().size(), linesBefore + 1);
  EXPECT_EQ(Log::Book().Lines().back().level, LogLevel::Error);
  EXPECT_NE(Log::Book().Lines().back().text.find("can't be used"), std::string::npos);
  ASSERT_TRUE(store->Add(kUrl, "n=1", kType).Ok());
  EXPECT_EQ(store->Count(), 1u);
  EXPECT_FALSE(fs::exists(folder.File()));  // in memory: the folder is writable again by now
}

TEST(OutboxStore, KeepsTheNewestThousandAndWarnsOfTheDropped) {
  TempFolder folder;
  Engine engine;  // for the log
  for (bool file : {true, false}) {
    std::unique_ptr<OutboxStore> store = file ? OpenOutboxFile(folder.File()) : MemoryOutbox();
    const size_t before = Log::Book().Lines().size();
    for (int i = 1; i <= 1001; ++i)
      ASSERT_TRUE(store->Add(kUrl, "n=" + std::to_string(i), kType).Ok());
    EXPECT_EQ(store->Count(), 1000u) << file;
    EXPECT_EQ(store->Oldest()->body, "n=2") << file;
    ASSERT_EQ(Log::Book().Lines().size(), before + 1) << file;
    EXPECT_EQ(Log::Book().Lines().back().level, LogLevel::Warning);
    EXPECT_NE(Log::Book().Lines().back().text.find("dropped the 1 oldest"), std::string::npos);
  }
}

// ---------------------------------------------------------------- killed while delivering

// The child: a run that queues `count` entries and delivers them (every send answered 200 a frame
// later), telling the parent through fd what it added, what was sent and what it recorded as
// delivered. It runs until it is killed.
[[noreturn]] void DeliveringRun(const std::string& file, int count, int fd) {
  auto say = [fd](const std::string& line) {
    const std::string l = line + "\n";
    [[maybe_unused]] ssize_t n = write(fd, l.data(), l.size());
  };
  {
    OutboxEngine engine;
    FakeWebTransport& web = ff::testing::UseFakeWebTransport(engine);
    web.answer = [&](const WebJob& job) {
      say("sent " + job.body);
      return std::optional<FakeWebTransport::Reply>({200, "ok"});
    };
    OutboxService& outbox = engine.Service<OutboxService>();
    outbox.Use(OpenOutboxFile(file));
    size_t recorded = 0;
    for (int i = 0;; ++i) {
      if (i < count) {
        static_cast<void>(outbox.Post(kUrl, "n=" + std::to_string(i), kType));
        say("added n=" + std::to_string(i));
      }
      engine.Frame(Clock::kFrameSeconds);
      // Entries leave oldest first: whatever is no longer pending was delivered and recorded.
      const size_t added = static_cast<size_t>(std::min(i + 1, count));
      for (; recorded + outbox.Pending() < added; ++recorded)
        say("recorded n=" + std::to_string(recorded));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
}

TEST(OutboxKilled, LosesNothingAndSendsNothingTwiceAfterItsTwoHundredWasRecorded) {
  constexpr int kEntries = 12;
  for (int killAfterMicros : {0, 500, 1500, 3000, 5000, 8000, 12000}) {
    TempFolder folder;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      DeliveringRun(folder.File(), kEntries, pipeFds[1]);
    }
    close(pipeFds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    std::set<std::string> added, sentFirstRun, recorded;
    std::istringstream lines(said);
    for (std::string word, body; lines >> word >> body;)
      (word == "added" ? added : word == "sent" ? sentFirstRun : recorded).insert(body);

    // The next run delivers whatever is left.
    OutboxEngine next;
    FakeWebTransport& web = ff::testing::UseFakeWebTransport(next);
    next.Service<OutboxService>().Use(OpenOutboxFile(folder.File()));
    for (int i = 0; i < 3 * kEntries; ++i) next.Frame(Clock::kFrameSeconds);
    std::map<std::string, int> sentNextRun;
    for (const WebJob& job : web.sent) ++sentNextRun[job.body];
    for (const std::string& body : added)
      EXPECT_TRUE(sentFirstRun.count(body) || sentNextRun.count(body))
          << body << " lost; killed after " << killAfterMicros;
    for (const auto& [body, times] : sentNextRun) {
      EXPECT_EQ(times, 1) << body;
      EXPECT_FALSE(recorded.count(body)) << body << " sent again after its 200 was recorded";
    }
    EXPECT_EQ(next.Service<OutboxService>().Pending(), 0u);
  }
}

}  // namespace
}  // namespace ff
