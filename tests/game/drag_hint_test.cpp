// The first-run drag hint in the real game scene, driven through the player's pointer: shown on
// a first run until the first drag of the column, never again after it (the next run, the next
// start of the program), and hidden while a menu covers the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "content/content.h"
#include "content/drag_hint.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/ball.h"
#include "game/menu.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Kind = engine::InputEvent::Kind;

class DragHintTest : public ::testing::Test {
 protected:
  DragHintTest() : dir_(test_support::FreshTestFolder("ringfall_hint_")) {
    engine::Screen::SetSize(540, 960);
    Start();
  }
  ~DragHintTest() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A start of the program on the same data folder, straight into the game scene.
  void Start() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig::InFolder(dir_));
    content::Register(*engine_);
    engine_->scenes().LoadNow(1);
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.f / 60.f);
  }
  void Pointer(Kind kind, engine::Vec2 at) {
    engine_->QueueInput({kind, at});
    Frames(1);
  }
  static content::DragHint* Hint() { return engine::FindObjectOfType<content::DragHint>(); }
  // The hint shows: its component says so and its hand is drawn. Hidden, nothing of it is drawn.
  static bool Shown() {
    content::DragHint* hint = Hint();
    if (!hint) return false;
    int drawn = 0;
    for (auto* g : hint->gameObject().GetComponentsInChildren<engine::ui::Graphic>(false))
      drawn += g->enabled() && g->gameObject().activeInHierarchy();
    const bool shown = hint->shown() && hint->hand && hint->hand->activeInHierarchy();
    EXPECT_EQ(drawn > 0, shown) << "what is drawn of the hint follows whether it shows";
    return shown;
  }

  fs::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(DragHintTest, AFirstRunShowsItUntilTheFirstDragAndNeverAfter) {
  ASSERT_NE(Hint(), nullptr);
  EXPECT_TRUE(Shown()) << "a first run";
  // The hand swings from side to side.
  auto* hand = Hint()->hand->GetComponent<engine::ui::RectTransform>();
  const float x0 = hand->anchoredPosition().x;
  Frames(15);
  EXPECT_GT(std::abs(hand->anchoredPosition().x - x0), 50.f) << "the hand moves";

  // The tap that starts the run is the play control's, not a drag.
  Pointer(Kind::PointerDown, {270, 480});
  Pointer(Kind::PointerMove, {330, 480});
  Pointer(Kind::PointerUp, {330, 480});
  ASSERT_TRUE(game::mc::Instance()->isGameStarted);
  EXPECT_TRUE(Shown()) << "a press the UI took";
  // A press on the column that does not travel sideways is no drag either.
  Pointer(Kind::PointerDown, {270, 300});
  Pointer(Kind::PointerMove, {272, 310});
  Pointer(Kind::PointerUp, {272, 310});
  EXPECT_TRUE(Shown()) << "a tap";
  EXPECT_FALSE(fs::exists(dir_ / content::DragHintMemory::kFileName));

  // The first drag.
  Pointer(Kind::PointerDown, {270, 300});
  Pointer(Kind::PointerMove, {290, 300});
  Pointer(Kind::PointerMove, {340, 300});
  EXPECT_FALSE(Shown()) << "gone at the first drag";
  Pointer(Kind::PointerUp, {340, 300});
  Frames(30);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(fs::exists(dir_ / content::DragHintMemory::kFileName)) << "stored";

  // Never again: not on the next run, not after a restart of the program, not after the
  // preferences are wiped.
  engine_->scenes().LoadNow(1);
  Frames(2);
  ASSERT_NE(Hint(), nullptr);
  EXPECT_FALSE(Shown()) << "the next run";
  Start();
  EXPECT_FALSE(Shown()) << "the next start";
  engine_->prefs().DeleteAll();
  engine_->scenes().LoadNow(1);
  Frames(2);
  EXPECT_FALSE(Shown()) << "after a wipe of the preferences";
}

TEST_F(DragHintTest, AMenuHidesItAndARunEndedWithoutADragShowsItAgain) {
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  ASSERT_TRUE(ui && ball);
  ui->Play();
  ball->Fail();
  Frames(1);
  EXPECT_FALSE(Shown()) << "under the fail screen";
  ball->Restart();
  Frames(2);
  EXPECT_TRUE(Shown()) << "the next run, still no drag";
  EXPECT_FALSE(fs::exists(dir_ / content::DragHintMemory::kFileName));
}

}  // namespace
