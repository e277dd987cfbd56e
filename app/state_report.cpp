// The game's and the kit's part of the headless `--state` report: the tower (level, platforms,
// column turn, camera, ball), the run (score, combo, flags, coins, labels), the button lists, the
// rewarded-video requests and the test panels.
#include "app/state_report.h"

#include <nlohmann/json.hpp>

#include "adkit/native_test_manager.h"
#include "adkit/pop_out_controller.h"
#include "adkit/qx_reward_manager.h"
#include "adkit/show_ad_manager.h"
#include "adkit/touch_detection.h"
#include "engine/core/game_object.h"
#include "engine/core/store.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/stored_keys.h"

namespace app {
namespace {
// Copies the current state of the game, the kit and the engine into one JSON object supplied by
// the caller. The three public functions write separate keys, so they can be called in any order
// on the same object. Values held statically are reported whether or not a scene object exists.
// Where an object is absent, its keys are either left out or given an empty value, depending on
// the field, so a reader must allow for both.
nlohmann::json Vec(const engine::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

void TowerState(nlohmann::json& state) {
  state["level"] = game::Base::currentLevel;
  if (game::Base* base = game::Base::Instance()) {
    state["platforms"] = base->platforms.size();
    nlohmann::json heights = nlohmann::json::array();
    for (const auto& p : base->platforms) {
      // An entry without an object becomes null instead of being skipped, so positions still match
      // `platforms`: three entries with the middle one gone might give [4, null, 0] and a count of
      // 3.
      if (const engine::GameObject* o = p.get())
        heights.push_back(o->transform().position().y);
      else
        heights.push_back(nullptr);
    }
    state["platformHeights"] = std::move(heights);
    state["columnAngle"] = base->currentAngle;
  }
  if (engine::Camera* camera = engine::Camera::main())
    state["camera"] = {{"position", Vec(camera->transform().position())}};
  if (game::mc* ball = game::mc::Instance()) {
    nlohmann::json b = {{"position", Vec(ball->transform().position())}};
    // A ball without a rigidbody still reports its position, just no velocity.
    if (auto* body = ball->gameObject().GetComponent<engine::Rigidbody>())
      b["velocity"] = Vec(body->velocity());
    state["ball"] = std::move(b);
  }
}

// The score and the stored best need no ball, so they are written before the early return; the
// keys after it exist only while there is one.
void RunState(nlohmann::json& state) {
  state["score"] = game::mc::score;
  state["bestScore"] = engine::Prefs::GetInt(game::StoredKeys::kBestScore);
  game::mc* ball = game::mc::Instance();
  if (!ball) return;  // not the game scene
  state["scoreInRow"] = ball->scoreInRow;
  state["currentPlayformId"] = ball->currentPlayformId;
  state["isActive"] = ball->isActive;
  state["isGameStarted"] = ball->isGameStarted;
  state["reviveShown"] = ball->reviveShown;
  state["currency"] = ball->currency;
  // A missing label gives "", which keeps the key a string but looks the same as a label with no
  // text.
  state["levelText"] = ball->levelText ? ball->levelText->text : std::string();
  state["restartPercentage"] =
      ball->restartPercentage ? ball->restartPercentage->text : std::string();
}

void KitState(nlohmann::json& state) {
  nlohmann::json lists = nlohmann::json::array();
  // Without an asset the loop is skipped and "btnLists" is still written, as an empty array.
  if (const adkit::ADList* asset = adkit::ShowADManager::lists())
    for (const adkit::BtnList& l : asset->按钮列表)
      lists.push_back({{"name", l.name}, {"buttons", l.buttons()}});
  state["btnLists"] = std::move(lists);
  const adkit::RewardTally& t = adkit::QXRewardManager::tally;
  state["rewards"] = {{"pending", adkit::QXRewardManager::pendingId},
                      {"requested", adkit::QXRewardManager::lastId},
                      {"paid", t.paid},
                      {"failed", t.failed},
                      {"refused", t.refused}};

  // The test panels as a player would see them: a panel counts as open while any of it shows.
  bool nativeOpen = false;
  // Every step must succeed for the card to count as open; a missing card, an inactive object or a
  // missing rect leaves false.
  if (const adkit::NativeTestManager* card = adkit::NativeTestManager::instance.get())
    if (card->gameObject().activeInHierarchy())
      if (const engine::ui::RectTransform* rect = card->_rect.get()) {
        const engine::Vec2 size = rect->sizeDelta();
        // The card grows along one axis only, height for Vertical and width otherwise, so only
        // that side is compared.
        const float along = card->_popOutDirection == adkit::NativeTestManager::popDir::Vertical
                                ? size.y
                                : size.x;
        // The half-unit margin keeps a card resting at `initSize` closed despite small float
        // differences: with 100, a size of 100.5 is closed and 101 is open.
        nativeOpen = along > card->initSize + 0.5f;
      }
  bool popOutOpen = false;
  // One drawer is enough. The second test catches a drawer that is moving while its open flag is
  // false.
  for (const adkit::PopOutController* drawer : engine::FindObjectsOfType<adkit::PopOutController>())
    popOutOpen = popOutOpen || drawer->_openPanel || drawer->PanelInAnimal();
  state["kitTest"] = {{"touchDiagnostics", adkit::TouchDetection::instance.get() != nullptr},
                      {"nativePanelOpen", nativeOpen},
                      {"popOutOpen", popOutOpen}};
}

}  // namespace app
