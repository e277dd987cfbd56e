// The desktop loop's order of work: which frame's picture each present shows, and whether the
// next frame's input and logic run before it. A window that wraps the SDL one writes down its
// event pumps and presents; a component and a system write down each frame's logic and drawing.
// Needs a display.
#include "engine/desktop/desktop_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/render/camera.h"

namespace {

using Log = std::vector<std::string>;

// The SDL window, with its event pumps and presents written down.
class RecordingWindow final : public engine::Window {
 public:
  RecordingWindow(Log& log, std::unique_ptr<engine::Window> inner)
      : log_(log), inner_(std::move(inner)) {}
  bool Open(const engine::WindowConfig& config) override { return inner_->Open(config); }
  bool PumpEvents() override {
    log_.push_back("pump");
    return inner_->PumpEvents();
  }
  void Poll(std::vector<engine::InputEvent>& out) override { inner_->Poll(out); }
  void Present() override {
    log_.push_back("present");
    inner_->Present();
  }
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  bool hasContext() const override { return inner_->hasContext(); }
  bool RenewContext() override { return inner_->RenewContext(); }
  bool RunWithOwnContext(const std::function<void()>& work) override {
    return inner_->RunWithOwnContext(work);
  }
  bool vsync() const override { return inner_->vsync(); }
  double Now() const override { return inner_->Now(); }
  void Sleep(double seconds) override { inner_->Sleep(seconds); }

  // Lets the context move between threads when `movable`; the main thread's takes are written
  // down ("take"), a worker's counted.
  bool movable = false;
  std::atomic<int> workerTakes{0};
  bool ReleaseContext() override { return movable && inner_->ReleaseContext(); }
  bool TakeContext() override {
    if (!movable) return false;
    if (std::this_thread::get_id() == main_)
      log_.push_back("take");
    else
      ++workerTakes;
    return inner_->TakeContext();
  }

 private:
  Log& log_;
  std::unique_ptr<engine::Window> inner_;
  const std::thread::id main_ = std::this_thread::get_id();
};

Log* gLog = nullptr;

// Writes down each frame's logic (its late hook) with the frame's number.
struct LogicMark : engine::Component {
  void LateUpdate() override {
    gLog->push_back("logic " + std::to_string(engine::Engine::Current().clock().frameCount));
  }
};

// Writes down each frame's drawing, after the renderer's.
struct DrawMark : engine::System {
  void Draw() override {
    gLog->push_back("draw " + std::to_string(engine::Engine::Current().clock().frameCount));
  }
  int order() const override { return 2000; }
};

// An engine whose one scene holds a camera and a component that logs each frame's logic, with a
// system that logs each frame's draw.
std::unique_ptr<engine::Engine> MarkedEngine(const std::filesystem::path& cacheDir) {
  engine::EngineConfig config;
  config.inMemoryPrefs = true;
  config.cacheDir = cacheDir;
  auto e = std::make_unique<engine::Engine>(config);
  e->scenes().SetBuildList({{"test", [] {
                               auto* cam = engine::GameObject::Create("Main Camera");
                               cam->AddComponent<engine::Camera>();
                               engine::GameObject::Create("mark")->AddComponent<LogicMark>();
                             }}});
  e->scenes().LoadNow(0);
  e->system<DrawMark>();
  return e;
}

bool NeedDisplay() {
  if (std::getenv("DISPLAY")) return true;
  if (std::getenv("RINGFALL_REQUIRE_DISPLAY"))
    ADD_FAILURE() << "no DISPLAY under the virtual display";
  return false;
}

// Frames that run back to back present each picture once, in order, after the next frame read
// its input and ran its logic and before it draws; the first and the last frame present at once;
// paced frames (the target frame rate honoured) present at once, before the next frame's input.
TEST(DisplayLoop, EachPictureIsPresentedOnceInOrderAndBackToBackFramesOverlapTheNextFramesLogic) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ringfall_loop_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    bool uncapped;
    int targetFrameRate;
    Log expected;
  };
  const Case cases[] = {
      {"uncapped",
       true,
       60,
       {"pump", "logic 1", "draw 1", "present",  // the first frame follows none
        "pump", "logic 2", "draw 2",             // handed to the driver, not presented yet
        "pump", "logic 3", "present", "draw 3",  // frame 2's picture
        "pump", "logic 4", "present", "draw 4",  // frame 3's
        "present"}},                             // the last frame's at once
      {"no target frame rate", false, -1,
       {"pump", "logic 1", "draw 1", "present", "pump", "logic 2", "draw 2", "pump", "logic 3",
        "present", "draw 3", "pump", "logic 4", "present", "draw 4", "present"}},
      {"paced at 30 frames a second", false, 30,
       {"pump", "logic 1", "draw 1", "present", "pump", "logic 2", "draw 2", "present", "pump",
        "logic 3", "draw 3", "present", "pump", "logic 4", "draw 4", "present"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    gLog = &log;
    const std::unique_ptr<engine::Engine> e = MarkedEngine(dir);
    engine::DesktopLoop loop(*e);
    engine::WindowConfig window;
    window.vsync = false;
    ASSERT_TRUE(loop.Open(std::make_unique<RecordingWindow>(log, engine::MakeSdlWindow()), window));
    engine::Time::SetTargetFrameRate(c.targetFrameRate);
    log.clear();
    engine::DesktopRunOptions run;
    run.frames = 4;
    run.uncapped = c.uncapped;
    run.fixedFrameTime = 1.f / 60.f;
    EXPECT_EQ(loop.Run(run), 0);
    EXPECT_EQ(log, c.expected);
    gLog = nullptr;
  }
  std::filesystem::remove_all(dir);
}

// Where the window's context can move threads, a worker holds it while the first frame's logic
// runs; the main thread takes it back once, before the first frame draws, and the frames run in
// the same order as without the worker. A loop closed before its first frame leaves the context
// free for the main thread to take.
TEST(DisplayLoop, TheMainThreadTakesTheContextBackFromTheFirstFramesWorkerBeforeItDraws) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ringfall_loop_ctx_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const bool run : {true, false}) {
    SCOPED_TRACE(run ? "two frames" : "closed before its first frame");
    Log log;
    gLog = &log;
    const std::unique_ptr<engine::Engine> e = MarkedEngine(dir);
    auto window = std::make_unique<RecordingWindow>(log, engine::MakeSdlWindow());
    window->movable = true;
    RecordingWindow& w = *window;
    {
      engine::DesktopLoop loop(*e);
      engine::WindowConfig config;
      config.vsync = false;
      ASSERT_TRUE(loop.Open(std::move(window), config, 0));
      if (run) {
        engine::DesktopRunOptions options;
        options.frames = 2;
        options.uncapped = true;
        options.fixedFrameTime = 1.f / 60.f;
        EXPECT_EQ(loop.Run(options), 0);
        EXPECT_EQ(log, (Log{"pump", "logic 1", "take", "draw 1", "present", "pump", "logic 2",
                            "draw 2", "present"}));
      }
    }
    // The worker took it once and is joined, the context given up.
    EXPECT_EQ(w.workerTakes.load(), 1);
    if (!run) {
      EXPECT_EQ(log, Log{});
      EXPECT_TRUE(w.TakeContext());
    }
    gLog = nullptr;
  }
  std::filesystem::remove_all(dir);
}

// The choice itself, for each kind of frame.
TEST(DesktopLoopOrder, APictureWaitsForTheNextFramesLogicOnlyWhenFramesRunBackToBack) {
  struct Case {
    bool vsync, waitedLastFrame, lastFrame, presentAfterNextLogic;
  };
  const Case cases[] = {
      {false, false, false, true},   // back to back: the driver finishes it meanwhile
      {false, true, false, false},   // the last frame had time to spare: shown at once
      {false, false, true, false},   // the run's last frame: read and shown before the end
      {true, false, false, false},   // vsync: the present waits for the display, not the drawing
      {true, true, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::DesktopLoop::PresentAfterNextLogic(c.vsync, c.waitedLastFrame, c.lastFrame),
              c.presentAfterNextLogic)
        << c.vsync << c.waitedLastFrame << c.lastFrame;
}

}  // namespace
