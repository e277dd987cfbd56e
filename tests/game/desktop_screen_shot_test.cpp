// The store screenshot tool, headless: numbered pairs from an empty store, picture sizes from the
// render targets whatever the screen's size, the camera pointed back at the screen, and a failed
// write that leaves the counter as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "game/screen_shot_maker.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

struct PngHeader {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int colourType = -1;
};

// Reads the size and colour type from a PNG file's header chunk.
PngHeader ReadHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b(26);
  PngHeader h;
  if (!in.read(reinterpret_cast<char*>(b.data()), 26)) return h;
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, b.begin())) return h;
  auto be = [&](int i) {
    return uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
  };
  h.width = be(16);
  h.height = be(20);
  h.colourType = b[25];
  h.ok = true;
  return h;
}

engine::EngineConfig InFolder(const fs::path& dir) {
  engine::EngineConfig c;
  c.dataDir = dir;
  return c;
}

class ScreenShotTest : public ::testing::Test {
 protected:
  ScreenShotTest() : dir(test_support::FreshTestFolder("ringfall_shots_")) {
    engine::Screen::SetSize(540, 960);
    Start(dir);
  }
  void Start(const fs::path& dataDir) {
    e.reset();
    e = std::make_unique<engine::Engine>(InFolder(dataDir));
    e->scenes().SetBuildList({{"game", [this] { Build(); }}});
    e->scenes().LoadNow(0);
  }
  ~ScreenShotTest() override {
    e.reset();
    engine::Screen::SetSize(540, 960);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Build() {
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camera = camObject->AddComponent<engine::Camera>();
    maker = engine::GameObject::Create("ScreenShotMaker")
                ->AddComponent<game::ScreenShotMaker>([&](game::ScreenShotMaker& m) {
                  m.camera = camera;
                  m.iPhonePlus = std::make_shared<engine::RenderTexture>(124, 220);
                  m.iPadPro = std::make_shared<engine::RenderTexture>(204, 153);
                });
  }
  void PressC() {
    e->QueueInput({engine::InputEvent::Kind::KeyDown, {0, 0}, engine::Key::C});
    e->Frame(1 / 60.f);
    e->QueueInput({engine::InputEvent::Kind::KeyUp, {0, 0}, engine::Key::C});
  }
  void Frames(int n) { e->Run(n, 1 / 60.f); }

  fs::path dir;
  std::unique_ptr<engine::Engine> e;
  engine::Camera* camera = nullptr;
  game::ScreenShotMaker* maker = nullptr;
};

TEST_F(ScreenShotTest, FirstCaptureWritesPairOneThenPairTwoEachAtItsTargetsSize) {
  engine::LogCapture log;
  ASSERT_FALSE(e->prefs().HasKey("ScreenShotNumber"));
  PressC();
  // The capture spans three frame ends: the phone picture at the first, then a frame drawn to the
  // screen, then a frame drawn into the tablet target, which is read at its end.
  EXPECT_EQ(camera->targetTexture, nullptr);
  EXPECT_TRUE(fs::exists(dir / "iPhonePlus_1.png"));
  EXPECT_FALSE(e->prefs().HasKey("ScreenShotNumber"));
  Frames(1);
  EXPECT_EQ(camera->targetTexture, maker->iPadPro);
  Frames(1);
  EXPECT_EQ(camera->targetTexture, nullptr);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 1);
  PngHeader phone = ReadHeader(dir / "iPhonePlus_1.png"), pad = ReadHeader(dir / "iPadPro_1.png");
  ASSERT_TRUE(phone.ok);
  ASSERT_TRUE(pad.ok);
  EXPECT_EQ(phone.width, 124u);
  EXPECT_EQ(phone.height, 220u);
  EXPECT_EQ(pad.width, 204u);
  EXPECT_EQ(pad.height, 153u);
  EXPECT_EQ(phone.colourType, 2);  // 8-bit RGB, no alpha
  EXPECT_EQ(pad.colourType, 2);
  EXPECT_TRUE(log.Has("I Screenshots saved to: " + (dir / "iPadPro_1.png").string()));

  PressC();
  Frames(3);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 2);
  EXPECT_TRUE(ReadHeader(dir / "iPhonePlus_2.png").ok);
  EXPECT_TRUE(ReadHeader(dir / "iPadPro_2.png").ok);
}

TEST_F(ScreenShotTest, PictureSizesDoNotDependOnTheScreen) {
  engine::Screen::SetSize(1920, 300);
  PressC();
  Frames(3);
  PngHeader phone = ReadHeader(dir / "iPhonePlus_1.png"), pad = ReadHeader(dir / "iPadPro_1.png");
  EXPECT_EQ(phone.width, 124u);
  EXPECT_EQ(phone.height, 220u);
  EXPECT_EQ(pad.width, 204u);
  EXPECT_EQ(pad.height, 153u);
}

TEST_F(ScreenShotTest, DeletingTheCounterOverwritesPairOne) {
  PressC();
  Frames(3);
  fs::remove(dir / "iPadPro_1.png");
  e->prefs().DeleteKey("ScreenShotNumber");
  PressC();
  Frames(3);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 1);
  EXPECT_TRUE(ReadHeader(dir / "iPadPro_1.png").ok);
  EXPECT_FALSE(fs::exists(dir / "iPhonePlus_2.png"));
}

TEST_F(ScreenShotTest, TheCounterAtTheTopOfItsRangeStaysThereInsteadOfWrapping) {
  e->prefs().SetInt("ScreenShotNumber", std::numeric_limits<int>::max());
  PressC();
  Frames(3);
  const std::string top = std::to_string(std::numeric_limits<int>::max());
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), std::numeric_limits<int>::max());
  EXPECT_TRUE(ReadHeader(dir / ("iPhonePlus_" + top + ".png")).ok);
  EXPECT_TRUE(ReadHeader(dir / ("iPadPro_" + top + ".png")).ok);
  EXPECT_FALSE(fs::exists(dir / "iPhonePlus_-2147483648.png"));
}

TEST_F(ScreenShotTest, AFileThatCannotBeWrittenLeavesTheCounterAsItWas) {
  e->prefs().SetInt("ScreenShotNumber", 4);
  // A folder where the second picture should go: the file cannot be opened for writing.
  fs::create_directories(dir / "iPadPro_5.png");
  engine::LogCapture log;
  PressC();
  Frames(3);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 4);
  EXPECT_TRUE(fs::exists(dir / "iPhonePlus_5.png"));
  EXPECT_EQ(log.Count("E ScreenShotMaker: could not write"), 1);
  EXPECT_EQ(log.Count("Screenshots saved to"), 0);
  EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST_F(ScreenShotTest, AnUnwritableFolderWritesNothingAndKeepsTheCounter) {
  // The data folder lies under a plain file, so nothing can be created in it.
  std::ofstream(dir / "plain").put('x');
  Start(dir / "plain" / "data");
  engine::LogCapture log;
  PressC();
  Frames(3);
  EXPECT_FALSE(e->prefs().HasKey("ScreenShotNumber"));
  EXPECT_EQ(log.Count("E ScreenShotMaker: could not write"), 1);
}

TEST_F(ScreenShotTest, AFreshDataFolderIsMadeByTheFirstCapture) {
  // A first start: nothing has created the data folder yet (the store writes at a frame's end
  // only after a change, and nothing has changed).
  const fs::path fresh = dir / "fresh" / "ringfall";
  Start(fresh);
  ASSERT_FALSE(fs::exists(fresh));
  engine::LogCapture log;
  PressC();
  Frames(3);
  EXPECT_TRUE(ReadHeader(fresh / "iPhonePlus_1.png").ok);
  EXPECT_TRUE(ReadHeader(fresh / "iPadPro_1.png").ok);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 1);
  EXPECT_EQ(log.Count("could not write"), 0);
  // Written through a temporary file that is renamed over the picture: none is left behind.
  for (const auto& entry : fs::directory_iterator(fresh))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(ScreenShotTest, TwoPressesInARowMakeTwoCaptures) {
  PressC();
  PressC();
  Frames(4);
  // Both tasks read the counter before either stored it, so both write pair one; the counter ends
  // at one, as two captures started in adjacent frames would.
  EXPECT_TRUE(ReadHeader(dir / "iPhonePlus_1.png").ok);
  EXPECT_EQ(e->prefs().GetInt("ScreenShotNumber"), 1);
}

}  // namespace
