// The column: level building from the count lists, the endless generator, the revive block, and
// the drag rotation with its flick spin.
#include "game/column.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/ui/ui_system.h"
#include "game/ball.h"
#include "game/game_types.h"
#include "game/stored_keys.h"
#include "game/tower_platform.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Random;
using engine::Vec3;

constexpr const char* kPoolNames[4] = {"begin", "easy", "mid", "hard"};

// +1 or -1 with equal chances, from one draw in [-5, 5).
float RandomSign() { return Random::Range(-5, 5) >= 0 ? 1.f : -1.f; }

// A random sign times a random turn in [lo, hi), drawn in that order. The two draws are made in
// separate statements: the operands of one `*` may be evaluated in either order, and compilers
// differ, so the same seed would build another column.
float SignedTurn(int lo, int hi) {
  const float sign = RandomSign();
  return sign * static_cast<float>(Random::Range(lo, hi));
}
float SignedTurn(float lo, float hi) {
  const float sign = RandomSign();
  return sign * Random::Range(lo, hi);
}

engine::Quat TurnY(float degrees) { return engine::EulerToQuat({0.f, degrees, 0.f}); }

}  // namespace

void Base::Awake() {
  engine::Time::SetTargetFrameRate(60);
  speedHistory.clear();
  speedHistory.reserve(5);
  CreateLevel();
}

int32_t Base::CountAt(const std::vector<int32_t>& counts, int level) {
  if (level < 0 || level >= static_cast<int>(counts.size())) return 0;
  return std::max<int32_t>(0, counts[static_cast<size_t>(level)]);
}

GameObject* Base::PickFrom(const std::vector<engine::Ref<GameObject>>& pool, int poolIndex) {
  if (pool.empty()) {
    if (!rt_.emptyPoolReported[poolIndex]) {
      rt_.emptyPoolReported[poolIndex] = true;
      engine::Log::Error(std::string("Base: the platform pool \"") + kPoolNames[poolIndex] +
                         "\" is empty; its platforms are skipped");
    }
    return nullptr;
  }
  const int pick = Random::Range(0, static_cast<int>(pool.size()));
  return pool[static_cast<size_t>(pick)].get();
}

void Base::Place(GameObject* tpl) {
  if (!tpl) {
    engine::Log::Error("Base: a platform template is missing; nothing placed");
    return;
  }
  GameObject* copy =
      engine::Instantiate(tpl, Vec3(0.f, currentYOffset, 0.f), TurnY(constructAngle), &transform());
  if (!copy) return;
  TowerPlatform::Track(*copy);
  platforms.emplace_back(copy);
}

void Base::CreateLevel() {
  constructAngle = -20.f;
  int level = engine::Prefs::GetInt(StoredKeys::kCurrentLevel);
  currentLevel = level;
  if (level == kEndlessLevel) {
    StartTask(GenerateInfiniteLevel());
    return;
  }

  // Every list needs an entry at the level index; otherwise fall back to the last level that
  // has one in all four lists.
  const size_t counted =
      std::min({beginCount.size(), easyCount.size(), midCount.size(), hardCount.size()});
  bool noCounts = false;
  if (level < 0 || static_cast<size_t>(level) >= counted) {
    if (counted == 0) {
      noCounts = true;
      engine::Log::Error("Base: level index " + std::to_string(level) +
                         " has no platform counts and no level has any; only the finish is built");
    } else {
      const int fallback = static_cast<int>(counted) - 1;
      engine::Log::Error("Base: level index " + std::to_string(level) +
                         " has no platform counts; building level " + std::to_string(fallback));
      level = fallback;
      currentLevel = level;
    }
  }

  const mc* ball = mc::Instance();
  const int d = ball && ball->gameId == GameType::GAME_SHORT ? 3 : 1;
  const std::vector<engine::Ref<GameObject>>* pools[4] = {&begin, &easy, &mid, &hard};
  int32_t counts[4] = {0, 0, 0, 0};
  if (!noCounts) {
    counts[0] = CountAt(beginCount, level) / d;
    counts[1] = CountAt(easyCount, level) / d;
    counts[2] = CountAt(midCount, level) / d;
    counts[3] = CountAt(hardCount, level) / d;
  }
  for (int p = 0; p < 4; ++p) {
    if (counts[p] > 0 && pools[p]->empty()) {
      rt_.emptyPoolReported[p] = true;
      engine::Log::Error(std::string("Base: the platform pool \"") + kPoolNames[p] +
                         "\" is empty; its " + std::to_string(counts[p]) +
                         " platforms are skipped");
      counts[p] = 0;
    }
  }
  const int B = counts[0], E = counts[1], M = counts[2], H = counts[3];
  const int N = B + E + M + H;
  platforms.reserve(platforms.size() + static_cast<size_t>(N) + 1);

  for (int i = 0; i <= N; ++i) {
    if (i < B) {
      Place(PickFrom(begin, 0));
      constructAngle += SignedTurn(20, 60);
      currentYOffset -= 15.f;
    } else if (i < B + E) {
      Place(PickFrom(easy, 1));
      constructAngle += SignedTurn(60, 80);
      currentYOffset -= 15.f;
    } else if (i < B + E + M) {
      constructAngle += SignedTurn(80, 120);
      Place(PickFrom(mid, 2));
      currentYOffset -= 17.5f;
    } else if (i < N) {
      constructAngle += SignedTurn(90, 180);
      Place(PickFrom(hard, 3));
      currentYOffset -= 18.f;
    } else {
      constructAngle += SignedTurn(90, 180);
      Place(finish.get());
    }
  }

  if (GameObject* column = mainBranch.get()) {
    column->transform().SetPosition({0.f, currentYOffset * 0.5f + 45.f, 0.f});
    column->transform().SetLocalScale({9.9f, (90.f - currentYOffset) * 0.5f, 9.9f});
  }
}

engine::Task Base::GenerateInfiniteLevel() {
  for (;;) {
    GenerateStep();
    co_await engine::WaitSeconds{0.1};
  }
}

float Base::LowestPlatformY() const {
  float lowest = std::numeric_limits<float>::max();
  for (const auto& p : platforms)
    if (const GameObject* o = p.get()) lowest = std::min(lowest, o->transform().position().y);
  return lowest;
}

std::optional<float> Base::NewestPlatformY() const {
  if (platforms.empty()) return std::nullopt;
  const GameObject* last = platforms.back().get();
  if (!last) return std::nullopt;
  const float y = last->transform().position().y;
  if (!std::isfinite(y)) return std::nullopt;
  return y;
}

void Base::GenerateStep() {
  const GameObject* player = playerTransform.get();
  const float ballY = player ? player->transform().position().y : 0.f;
  // While the ball is far enough above the newest platform, it is far enough above all of them.
  if (const std::optional<float> newest = NewestPlatformY();
      newest && !(ballY - *newest < generateThreshold))
    return;
  if (!(ballY - LowestPlatformY() < generateThreshold)) return;

  struct PoolStep {
    const std::vector<engine::Ref<GameObject>>* pool;
    float largestTurn;
    float heightStep;
  };
  const PoolStep steps[4] = {
      {&begin, 40.f, 15.f}, {&easy, 60.f, 15.f}, {&mid, 90.f, 17.5f}, {&hard, 120.f, 18.f}};
  const int draw = Random::Range(0, 4);
  const PoolStep& step = steps[draw];
  GameObject* tpl = PickFrom(*step.pool, draw);
  if (!tpl) return;  // an empty pool places nothing; the next step draws again
  constructAngle += SignedTurn(step.largestTurn * 0.5f, step.largestTurn);
  Place(tpl);
  currentYOffset -= step.heightStep;

  if (platforms.size() > kMaxEndlessPlatforms) {
    if (GameObject* top = platforms.front().get()) TowerPlatform::DestroyWithPieces(*top);
    platforms.erase(platforms.begin());
    // The ball indexes this list with the next platform to pass; every entry just moved up by
    // one, so its index follows, or it would point one platform further down with each drop
    // and soon past the lowest platform, where no pass is ever detected again.
    if (mc* ball = mc::Instance(); ball && ball->currentPlayformId > 0) --ball->currentPlayformId;
  }
}

void Base::Revive(int index) {
  currentAngle = 0.f;
  if (platforms.empty()) {
    engine::Log::Error("Base: Revive with no platform; no revive block placed");
    return;
  }
  const int last = static_cast<int>(platforms.size()) - 1;
  if (index < 0 || index > last) {
    const int inside = std::clamp(index, 0, last);
    engine::Log::Error("Base: Revive index " + std::to_string(index) +
                       " is outside the platform list; using " + std::to_string(inside));
    index = inside;
  }
  const GameObject* at = platforms[static_cast<size_t>(index)].get();
  if (!at) {
    engine::Log::Error("Base: the platform at revive index " + std::to_string(index) +
                       " is gone; no revive block placed");
    return;
  }
  const float height = at->transform().position().y;
  GameObject* block =
      engine::Instantiate(reviveBlock.get(), Vec3(0.f, height, 0.f), TurnY(50.f), &transform());
  if (!block) return;
  TowerPlatform::Track(*block);
  platforms.insert(platforms.begin() + index, engine::Ref<GameObject>(block));
  // The block stands in for the platform level with it: that platform stays in the list (the ball
  // passes it right after the block) but is hidden, so its pieces cannot close the block's gap
  // and leave the revived ball bouncing on the two rings for ever.
  if (GameObject* replaced = platforms[static_cast<size_t>(index) + 1].get())
    replaced->SetActive(false);
}

void Base::Update() {
  const mc* ball = mc::Instance();
  if (!ball || !ball->isActive) return;
  UpdateInput();
  const float dt = engine::Time::deltaTime();
  const float k = engine::Clamp01(5.f * dt);
  currentAngleSpeed += (0.f - currentAngleSpeed) * k;
  currentAngle += dt * currentAngleSpeed;
  // Writing an unchanged turn would only mark every platform below as moved.
  const engine::Quat turn = glm::normalize(TurnY(currentAngle));
  if (transform().localRotation() != turn) transform().SetLocalRotation(turn);
}

void Base::UpdateInput() {
  const engine::Vec2 pointer = engine::Input::mousePosition();
  const float dx = pointer.x - startPos.x;
  const float d = std::min(std::fabs(dx), maxRotSpeed);
  const float w = static_cast<float>(engine::Screen::width());
  const float s = dx >= 0.f ? -1.f : 1.f;

  const mc* ball = mc::Instance();
  if (!ball || !ball->isGameStarted) return;
  // A press that the UI took (a button, a slider) is not a drag of the column.
  if (engine::ui::PressStartedOnUI()) return;

  if (engine::Input::GetMouseButtonDown(0)) {
    speedHistory.clear();
    currentAngleSpeed = 0.f;
  } else if (engine::Input::GetMouseButton(0)) {
    currentAngleSpeed = 0.f;
    const float r = d / w;
    const float t = rotateSpeed * r * s;
    speedHistory.push_back(r > minSwipeDistX ? t : 0.f);
    if (speedHistory.size() > 4) speedHistory.erase(speedHistory.begin());
    currentAngle += t;
  } else if (engine::Input::GetMouseButtonUp(0) && d > minSwipeDistX) {
    float sum = 0.f;
    for (float sample : speedHistory) sum += sample;
    currentAngleSpeed = 6.f * sum;
  } else {
    return;
  }
  startPos = pointer;
}

}  // namespace game
