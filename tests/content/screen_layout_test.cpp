// The layout table: every screen of the launcher, the kit and the run, brought up the way a
// player gets to it, at the phone sizes the game must suit (360 x 640, 540 x 960, the 3:4
// part a 1200 x 700 window shows between its bars, and shapes between those). For each screen the table names the
// elements a player tells apart; their drawn rectangles (the ink of a text, the fitted picture of
// an image, else the layout rectangle) must not overlap unless one lies inside the other's
// hierarchy or the row says they are meant to, each must stay on the screen, and every text at
// or below an element must keep its ink inside its own box at a readable size, clear of the
// edges of the picture it lies on (a card, a button). Modal screens must also dim what lies
// behind them.
//
// A row: the screen's name, the scene it lives in, how to bring it up, the root to search the
// element names under (names repeat across screens), the elements, the pairs meant to overlap,
// and whether the screen is modal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/menu.h"

using namespace engine;
namespace ui = engine::ui;

namespace {

// ----- The run of one screen -----

/// An engine showing the game's scenes at one screen size, with the player's taps.
class ScreenRun {
 public:
  ScreenRun(int width, int height) {
    SetBridge(nullptr);
    Screen::SetSize(width, height);
    adkit::QX_CanvasController::instance = nullptr;
    adkit::QX_CanvasController::ALL_QX_Panel_Close.Clear();
    adkit::QX_CanvasController::ShowPausePanel.Clear();
    adkit::QX_BgmManager::instance = nullptr;
    adkit::QX_BgmManager::BGM_ON.Clear();
    adkit::QX_BgmManager::BGM_OFF.Clear();
    adkit::QX_PausePanelManager::instance = nullptr;
    adkit::QX_PausePanelManager::SceneNodeName = nullptr;
    adkit::QX_PausePanelManager::preSceneNodeName.clear();
    game::mc::score = 0;
    content::Register(engine_);
  }
  ~ScreenRun() {
    SetBridge(nullptr);
    content::SetKitTestSwitch(false);
  }

  Engine& engine() { return engine_; }
  void Load(int scene) {
    engine_.scenes().LoadNow(scene);
    Frames(1);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  /// A tap at the centre of the named UI object: press on one frame, release on the next.
  bool Tap(const char* name) {
    auto at = ui::TapPointOf(name);
    if (!at) return false;
    engine_.QueueInput({InputEvent::Kind::PointerMove, *at});
    engine_.QueueInput({InputEvent::Kind::PointerDown, *at});
    Frames(1);
    engine_.QueueInput({InputEvent::Kind::PointerUp, *at});
    Frames(1);
    return true;
  }
  /// Presses start on the launcher and waits until the game shows behind the pause panel.
  void StartFromLauncher() {
    Load(0);
    ASSERT_TRUE(Tap("StartButton"));
    Frames(150);
  }

 private:
  Engine engine_{EngineConfig::InMemory()};
};

/// One row of the table.
struct ScreenRow {
  const char* name;
  /// Brings the screen up in a fresh run (loads its scene, taps its way there).
  std::function<void(ScreenRun&)> open;
  /// The element names are looked up below the first active object of this name.
  const char* root;
  std::vector<const char*> elements;
  /// Element pairs meant to lie on each other though neither holds the other.
  std::vector<std::pair<const char*, const char*>> meantToOverlap = {};
  /// Whether the screen is modal: a dark, full-screen graphic must lie behind its root.
  bool modal = false;
};

void OpenGreeting(ScreenRun& run) {
  run.StartFromLauncher();
  ASSERT_TRUE(adkit::QX_CanvasController::instance->PausePanel->activeInHierarchy());
}

void OpenHealthNotice(ScreenRun& run) {
  run.Load(0);
  adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
  ASSERT_NE(notices, nullptr);
  notices->ShowTip();
  run.Frames(2);
}

void OpenPromoPause(ScreenRun& run) {
  OpenHealthNotice(run);
  ui::Button* ok = ui::FirstButton(adkit::QX_PausePanelManager::instance->TipPanel.get());
  ASSERT_NE(ok, nullptr);
  ok->Click();
  run.Frames(2);
}

// The rest notice is one of the kit's test panels, in play with its switch.
void OpenRestNotice(ScreenRun& run) {
  content::SetKitTestSwitch(true);
  run.Load(1);
  auto* timer = FindObjectOfType<adkit::TipTimer>();
  ASSERT_NE(timer, nullptr);
  timer->ShowTip();
  run.Frames(2);
}

// The run's screens, in the game scene loaded straight (a first run: the drag hint shows).
void OpenRun(ScreenRun& run) {
  run.Load(1);
  ASSERT_TRUE(run.Tap("PlayButton"));
  run.Frames(2);
}

void OpenStartMenu(ScreenRun& run) {
  // Coins enough for the next ornament: the level-up purchase shows.
  run.engine().prefs().SetInt("currency", 300);
  run.Load(1);
  ASSERT_TRUE(game::mc::Instance()->AnimatedButton->activeInHierarchy());
}

void OpenFail(ScreenRun& run) {
  OpenRun(run);
  game::mc::score = 30;  // a new record, so its two lines show too
  game::mc::Instance()->Fail();
  run.Frames(2);
}

// A second fail in the same run: the restart menu alone, with no second revive offer.
void OpenFailAgain(ScreenRun& run) {
  OpenFail(run);
  game::UI::Instance()->ReviveSuccessful(true);
  run.Frames(2);
  game::mc::Instance()->Fail();
  run.Frames(2);
  ASSERT_FALSE(game::UI::Instance()->reviveBlock->activeInHierarchy());
}

void OpenWin(ScreenRun& run) {
  OpenRun(run);
  game::mc::Instance()->Win();
  // The markers spring up for a second, then the win menu shows.
  run.Frames(70);
  ASSERT_TRUE(game::mc::Instance()->winMenu->activeInHierarchy());
}

void OpenWheel(ScreenRun& run) {
  run.Load(1);
  game::UI::Instance()->WheelofFortune();
  run.Frames(1);
}

void OpenWheelPrize(ScreenRun& run) {
  OpenWheel(run);
  ASSERT_TRUE(run.Tap("SpinButton"));
  run.Frames(60 * 3 + 30);  // the turn, the pause and the count
  ASSERT_TRUE(game::UI::Instance()->prizeBGRounded->activeInHierarchy());
}

const std::vector<ScreenRow>& Screens() {
  static const std::vector<ScreenRow> rows = {
      {"LauncherHome",
       [](ScreenRun& run) { run.Load(0); },
       "HomePanel",
       {"TitlePicture", "Title", "Subtitle", "StartButton", "SettingsButton", "QX_MoreGameManager",
        "QX_PolicyManager", "QX_LogOutButton", "EmailText", "HealthAdvice"}},
      {"LauncherSettings",
       [](ScreenRun& run) {
         run.Load(0);
         ASSERT_TRUE(run.Tap("SettingsButton"));
       },
       "MusicSettingsPanel",
       {"Card", "Title", "MusicLabel", "MusicToggle", "VolumeValue", "VolumeSlider",
        "CloseSettingsButton"},
       {},
       true},
      {"Loading",
       [](ScreenRun& run) {
         run.Load(0);
         ASSERT_TRUE(run.Tap("StartButton"));
         run.Frames(3);
       },
       "LoadingPanel",
       {"LoadingPicture", "LoadingText", "LoadingBar", "LoadingTip"}},
      {"Greeting", OpenGreeting, "PausePanel",
       {"Card", "Ball", "InfoText", "InfoHint", "ClosePauseButton"}, {}, true},
      {"HealthNotice", OpenHealthNotice, "TipPanel", {"Card", "Text", "Button"}, {}, true},
      {"PromoPause", OpenPromoPause, "QX_PausePanel", {"PromoPicture", "Button"}, {}, true},
      {"RestNotice", OpenRestNotice, "TipTimerPanel",
       {"TipTimerCard", "TipTimerTitle", "TipTimerText", "TipTimerConfirm"}, {}, true},
      {"RunStartMenu", OpenStartMenu, "Canvas",
       {"ScoreText", "BestUI", "BounceChip", "Coins", "ProgressBar", "SettingsButton",
        "ShopButton", "WheelButton", "DragHint", "LevelUpButton", "TapToPlay"}},
      {"Hud", OpenRun, "Canvas",
       {"ScoreText", "BestUI", "BounceChip", "Coins", "ProgressBar", "LevelFrom", "LevelTo",
        "DragHint"}},
      {"Fail", OpenFail, "Canvas",
       {"ScoreText", "BounceChip", "Coins", "ProgressBar", "RestartPercentage", "NewRecord",
        "ReviveRing", "ReviveButton", "VideoIcon", "ReviveLabel", "RestartButton"}},
      {"Revive", OpenFail, "ReviveBlock", {"ReviveRing", "ReviveButton"}, {}, true},
      {"FailAgain", OpenFailAgain, "RestartMenu",
       {"RestartPercentage", "NewRecord", "RestartButton"}, {}, true},
      {"Win", OpenWin, "Canvas", {"ScoreText", "BounceChip", "Coins", "ProgressBar", "LevelText"}},
      // The pointer's tip reaches over the wheel's rim, at the sector it points at.
      {"Wheel", OpenWheel, "SpinWheel", {"SpinWheelRounded", "WheelPointer", "SpinButton"},
       {{"SpinWheelRounded", "WheelPointer"}}, true},
      {"WheelPrize", OpenWheelPrize, "SpinWheel", {"SpinWheelRounded", "WheelPointer", "PrizeBG"},
       {{"SpinWheelRounded", "WheelPointer"}, {"SpinWheelRounded", "PrizeBG"}}, true},
  };
  return rows;
}

struct ScreenSize {
  int width, height;
};
// The tall phone shape at a small and a common size, 3:4 (a 1200 x 700 window between its
// bars), and two shapes between them (3:5 and 2:3).
const ScreenSize kSizes[] = {{360, 640}, {540, 960}, {525, 700}, {480, 800}, {600, 900}};

/// Texts smaller than this many pixels on the screen cannot be read on a phone.
constexpr float kMinTextPixels = 12.f;
/// Rounding of the layout and the glyphs' pixel grid.
constexpr float kTolerance = 1.f;
/// A text drawn on a picture (a card, a button, a disc) keeps this many pixels from its edges.
constexpr float kCardMargin = 2.f;

// ----- Drawn rectangles -----

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  float OverlapArea(const Box& o) const {
    const float w = std::min(x1, o.x1) - std::max(x0, o.x0);
    const float h = std::min(y1, o.y1) - std::max(y0, o.y0);
    return w > 0 && h > 0 ? w * h : 0.f;
  }
  bool Inside(const Box& o, float tol) const {
    return x0 >= o.x0 - tol && y0 >= o.y0 - tol && x1 <= o.x1 + tol && y1 <= o.y1 + tol;
  }
  void Add(const Box& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
  }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

Box FromRect(const ui::Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

Box LayoutBox(const GameObject* o) {
  auto r = ui::ScreenRectOf(o);
  return r ? FromRect(*r) : Box{};
}

/// Screen pixels per canvas unit of the text's size (the vertical scale of its rectangle).
float PixelsPerUnit(const ui::Text& t) {
  ui::RectTransform* r = t.rectTransform();
  return r ? r->screenScale().y : 1.f;
}

/// The ink of a text on the screen: the union of its drawn glyphs' bitmaps.
Box InkBox(const ui::Text& t) {
  Box ink;
  ui::RectTransform* rt = t.rectTransform();
  ui::Font* font = ui::Font::Default();
  if (!rt || !font) return ink;
  const ui::Rect r = rt->rect();
  for (const auto& line : t.Layout()) {
    float pen = line.x;
    for (char32_t c : line.chars) {
      ui::GlyphBitmap g;
      if (font->Rasterize(c, t.fontSize, t.bold(), g) && g.width > 0 && g.height > 0) {
        const Vec2 a = rt->LocalToScreen({r.x + pen + static_cast<float>(g.left),
                                          r.y + line.baseline + static_cast<float>(g.top - g.height)});
        const Vec2 b = rt->LocalToScreen({r.x + pen + static_cast<float>(g.left + g.width),
                                          r.y + line.baseline + static_cast<float>(g.top)});
        ink.Add({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
      }
      pen += font->Advance(c, t.fontSize, t.bold());
    }
  }
  return ink;
}

/// What the player sees of an element: a text's ink, an image's picture (fitted when it keeps
/// its aspect), else the layout rectangle.
Box DrawnBox(const GameObject* o) {
  if (auto* t = o->GetComponent<ui::Text>()) return InkBox(*t);
  Box box = LayoutBox(o);
  auto* image = o->GetComponent<ui::Image>();
  if (image && image->preserveAspect && image->sprite && image->sprite->width > 0 &&
      image->sprite->height > 0 && !box.empty()) {
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    const float aspect = static_cast<float>(image->sprite->width) / image->sprite->height;
    const float fw = std::min(w, h * aspect), fh = fw / aspect;
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    box = {cx - fw / 2, cy - fh / 2, cx + fw / 2, cy + fh / 2};
  }
  return box;
}

/// The first active object called `name` at or below `root`, depth first in child order.
GameObject* FindBelow(GameObject* root, const std::string& name) {
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root->name() == name) return root;
  for (auto& child : root->children())
    if (GameObject* found = FindBelow(child.get(), name)) return found;
  return nullptr;
}

bool IsAncestor(const GameObject* maybeAncestor, const GameObject* o) {
  for (const Transform* t = o->transform().parent(); t; t = t->parent())
    if (&t->gameObject() == maybeAncestor) return true;
  return false;
}

/// The nearest object above a text that draws a picture (a card, a button's pill, a disc),
/// which the text lies on; null when there is none up to the canvas.
GameObject* PictureBehind(const ui::Text& t) {
  for (Transform* p = t.gameObject().transform().parent(); p; p = p->parent()) {
    GameObject* o = &p->gameObject();
    auto* image = o->GetComponent<ui::Image>();
    if (image && image->enabled() && image->sprite && image->color.a > 0.1f) return o;
    if (o->GetComponent<ui::Canvas>()) break;
  }
  return nullptr;
}

void CollectTexts(GameObject* o, std::vector<ui::Text*>& out) {
  if (!o->activeInHierarchy()) return;
  if (auto* t = o->GetComponent<ui::Text>(); t && t->enabled() && !t->text.empty())
    out.push_back(t);
  for (auto& child : o->children()) CollectTexts(child.get(), out);
}

/// Whether `o` carries a dark image (a plain colour, or a picture tinted dark) of alpha 0.3 or
/// more that covers the whole screen.
bool IsDim(const GameObject* o, const Box& screen) {
  auto* image = o->GetComponent<ui::Image>();
  if (!image || !image->enabled()) return false;
  const Color c = image->color;
  return c.a >= 0.3f && c.r + c.g + c.b < 0.6f && screen.Inside(LayoutBox(o), kTolerance);
}

/// Whether such a dim is drawn under `root`'s content: on `root` itself, its first child or one
/// of its ancestors (drawn before their children), or on an active earlier sibling of either.
bool DimmedBehind(GameObject* root, const Box& screen) {
  if (!root->children().empty() && IsDim(root->children().front().get(), screen)) return true;
  for (GameObject* o = root; o;) {
    if (IsDim(o, screen)) return true;
    Transform* parent = o->transform().parent();
    if (!parent) break;
    for (auto& sibling : parent->gameObject().children()) {
      if (sibling.get() == o) break;
      if (sibling->activeInHierarchy() && IsDim(sibling.get(), screen)) return true;
    }
    o = &parent->gameObject();
  }
  return false;
}

// ----- The table's test -----

class ScreenLayout : public ::testing::TestWithParam<std::tuple<size_t, ScreenSize>> {};

TEST_P(ScreenLayout, NamedElementsStayApartOnScreenAndTheirTextsFitTheirBoxes) {
  const ScreenRow& row = Screens()[std::get<0>(GetParam())];
  const ScreenSize size = std::get<1>(GetParam());
  ScreenRun run(size.width, size.height);
  row.open(run);
  if (HasFatalFailure()) return;
  GameObject* root = ui::FindUIObject(row.root);
  ASSERT_NE(root, nullptr) << row.root << " is not shown";
  const Box screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};

  std::vector<GameObject*> elements;
  std::vector<Box> drawn;
  for (const char* name : row.elements) {
    GameObject* o = FindBelow(root, name);
    ASSERT_NE(o, nullptr) << name << " is not shown below " << row.root;
    elements.push_back(o);
    drawn.push_back(DrawnBox(o));
    EXPECT_FALSE(drawn.back().empty()) << name << " draws nothing";
    EXPECT_TRUE(drawn.back().Inside(screen, kTolerance))
        << name << " " << drawn.back() << " runs off the screen " << screen;
  }

  auto meant = [&](const char* a, const char* b) {
    for (auto& [x, y] : row.meantToOverlap)
      if ((std::string(x) == a && std::string(y) == b) || (std::string(x) == b && std::string(y) == a))
        return true;
    return false;
  };
  for (size_t i = 0; i < elements.size(); ++i)
    for (size_t j = i + 1; j < elements.size(); ++j) {
      if (IsAncestor(elements[i], elements[j]) || IsAncestor(elements[j], elements[i])) continue;
      if (meant(row.elements[i], row.elements[j])) continue;
      EXPECT_LE(drawn[i].OverlapArea(drawn[j]), kTolerance)
          << row.elements[i] << " " << drawn[i] << " overlaps " << row.elements[j] << " "
          << drawn[j];
    }

  for (size_t i = 0; i < elements.size(); ++i) {
    std::vector<ui::Text*> texts;
    CollectTexts(elements[i], texts);
    for (ui::Text* t : texts) {
      const std::string who = t->gameObject().name() + " (\"" + t->text + "\")";
      const Box ink = InkBox(*t);
      ASSERT_FALSE(ink.empty()) << who << " shows no line";
      EXPECT_TRUE(ink.Inside(LayoutBox(&t->gameObject()), kTolerance))
          << who << "'s ink " << ink << " leaves its box " << LayoutBox(&t->gameObject());
      EXPECT_TRUE(ink.Inside(LayoutBox(elements[i]), kTolerance))
          << who << "'s ink " << ink << " leaves " << row.elements[i] << " "
          << LayoutBox(elements[i]);
      EXPECT_GE(static_cast<float>(t->fontSize) * PixelsPerUnit(*t), kMinTextPixels)
          << who << " is too small to read";
      if (GameObject* card = PictureBehind(*t)) {
        Box inner = LayoutBox(card);
        inner = {inner.x0 + kCardMargin, inner.y0 + kCardMargin, inner.x1 - kCardMargin,
                 inner.y1 - kCardMargin};
        EXPECT_TRUE(ink.Inside(inner, 0.f))
            << who << "'s ink " << ink << " touches the edge of " << card->name() << " "
            << LayoutBox(card);
      }
    }
  }

  if (row.modal) {
    EXPECT_TRUE(DimmedBehind(root, screen)) << row.name << " does not dim the screen";
  }
}

std::string CaseName(const ::testing::TestParamInfo<ScreenLayout::ParamType>& info) {
  const ScreenSize s = std::get<1>(info.param);
  return std::string(Screens()[std::get<0>(info.param)].name) + "_" + std::to_string(s.width) +
         "x" + std::to_string(s.height);
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenLayout,
                         ::testing::Combine(::testing::Range<size_t>(0, Screens().size()),
                                            ::testing::ValuesIn(kSizes)),
                         CaseName);

}  // namespace
