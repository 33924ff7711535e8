// The windowed game: the window, the renderer, sound and desktop controls around the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/bench_mode.h"
#include "app/game.h"
#include "app/runner.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/audio_device.h"
#include "platform/host/display.h"
#include "platform/input/input.h"
#include "platform/settings/player_settings.h"

namespace ff {
namespace {
bool SaveShot(Display& display, const std::string& file) {
  Result<> saved = display.SaveScreenshot(file);
  if (saved) return true;
  std::cerr << "fivefactor: screenshot: " << saved.Error() << "\n";
  return false;
}

// What the window said it draws with ("llvmpipe (LLVM 15.0.6, 256 bits)"), from its opening line.
std::string RendererName() {
  for (const LogLine& l : Log::Book().Lines())
    if (l.text.starts_with("Window ")) {
      if (const size_t on = l.text.find(" on "); on != std::string::npos)
        return l.text.substr(on + 4);
    }
  return "unknown";
}

// CPU time of the calling thread: the main thread's share of the frame (the rasterizer's own
// threads work beside it), steadier than wall time on a shared machine.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<long>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// The windowed benchmark (--window with --bench-zombies): the headless benchmark's field and fixed
// frames, each drawn as soon as the last is done (no pacing, no vertical sync). Every frame's wall
// time is split into the render phase (interface drawing, the scene, the swap) and the rest, the
// simulation; the first frames warm caches and the rasterizer's shader cache and are left out.
int RunWindowBench(Runner& runner, Display& display, const Options& options,
                   std::function<void()> pump) {
  using WallClock = std::chrono::steady_clock;
  const int64_t frames = options.frames.value_or(3600);
  const int64_t warmUp = std::min<int64_t>(300, frames / 2);
  std::vector<double> frameSeconds, renderSeconds, mainCpuSeconds;
  for (auto* v : {&frameSeconds, &renderSeconds, &mainCpuSeconds})
    v->reserve(static_cast<size_t>(frames));
  WallClock::time_point start;
  double cpuStart = 0;
  runner.SetFrameHooks(
      [&] {
        start = WallClock::now();
        cpuStart = ThreadCpuSeconds();
        display.PollEvents();
      },
      [&] {
        pump();
        frameSeconds.push_back(std::chrono::duration<double>(WallClock::now() - start).count());
        renderSeconds.push_back(display.LastRenderSeconds());
        mainCpuSeconds.push_back(ThreadCpuSeconds() - cpuStart);
      });
  runner.Step();  // the splash
  for (auto* v : {&frameSeconds, &renderSeconds, &mainCpuSeconds}) v->clear();
  const BenchReport report = RunZombieBench(runner, options.benchZombies.value_or(100), frames,
                                            options.benchBullets.value_or(0));
  runner.SetFrameHooks(nullptr, nullptr);
  std::cout << report.Line() << std::endl;

  const auto skip =
      static_cast<long>(std::min<size_t>(static_cast<size_t>(warmUp), frameSeconds.size()));
  std::vector<double> frame(frameSeconds.begin() + skip, frameSeconds.end());
  std::vector<double> render(renderSeconds.begin() + skip, renderSeconds.end());
  std::vector<double> mainCpu(mainCpuSeconds.begin() + skip, mainCpuSeconds.end());
  std::vector<double> sim(frame.size());
  double frameSum = 0, simSum = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    sim[i] = std::max(0.0, frame[i] - render[i]);
    frameSum += frame[i];
    simSum += sim[i];
  }
  const double medianFrame = Median(frame);
  const Vec2 size = display.Size();
  const RenderStats& stats = display.Stats();
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "bench-window size=%dx%d measured_frames=%zu warm_up=%lld fps=%.1f frame_ms=%.3f "
                "sim_ms=%.3f render_ms=%.3f sim_share=%.1f%% main_cpu_ms=%.3f draws=%d "
                "triangles=%lld renderer=\"%s\"",
                static_cast<int>(size.x), static_cast<int>(size.y), frame.size(),
                static_cast<long long>(skip), medianFrame > 0 ? 1 / medianFrame : 0.0,
                medianFrame * 1000, Median(sim) * 1000, Median(render) * 1000,
                frameSum > 0 ? 100 * simSum / frameSum : 0.0, Median(mainCpu) * 1000,
                stats.drawCalls, static_cast<long long>(stats.triangles), RendererName().c_str());
  std::cout << buf << std::endl;
  return 0;
}
}  // namespace

int RunWindowed(Runner& runner, const Options& options) {
  Engine& engine = Engine::Current();
  Display& display = engine.SetService(std::make_unique<Display>());
  const PlayerSettings& player = PlayerOptions::Get();
  DisplayOptions displayOptions;
  displayOptions.width = options.sizeGiven ? options.width : player.windowWidth;
  displayOptions.height = options.sizeGiven ? options.height : player.windowHeight;
  displayOptions.fullscreen = player.fullscreen && !options.sizeGiven;
  if (Result<> opened = display.Open(displayOptions); !opened) {
    std::cerr << "fivefactor: " << opened.Error() << " (use --headless to run without a window)\n";
    return 1;
  }
  // The settings panel's window choices take effect at once.
  PlayerOptions::Service().AddListener([&display](const PlayerSettings& s) {
    if (s.fullscreen != display.Fullscreen()) display.SetFullscreen(s.fullscreen);
    if (!s.fullscreen) display.SetWindowSize(s.windowWidth, s.windowHeight);
  });
  // A mouse is the pointer: the touch controls wait for a touch. A driven window plays by the
  // on-screen controls, as the driver's commands do.
  Input::Service().SetDesktopPointer(options.drive.empty());
  AudioDevice audio;
  AudioService& mixer = engine.Service<AudioService>();
  if (options.mute) {
    mixer.SetMuted(true);
  } else if (audio.Open(
                 [&mixer](float* out, int frames, int rate) { mixer.Mix(out, frames, rate); })) {
    mixer.SetDeviceDriven(true);  // the device's pull now moves playback on
  }

  int code = 0;
  if (options.benchZombies) {
    code = RunWindowBench(runner, display, options, [&audio] { audio.Pump(); });
  } else {
    runner.SetFrameHooks([&display] { display.PollEvents(); }, [&audio] { audio.Pump(); });
    // Driven and counted runs take fixed frames, as headless, so a screenshot of frame N is the
    // same on every run; play takes frames as long as the wall clock says.
    code = RunSession(runner, options, true);
    runner.SetFrameHooks(nullptr, nullptr);
  }
  if (!options.screenshot.empty() && !SaveShot(display, options.screenshot)) code = code ? code : 1;
  engine.RequestQuit();
  audio.Close();
  display.Close();
  return code;
}

}  // namespace ff
