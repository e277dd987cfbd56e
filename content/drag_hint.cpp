// The first-run drag hint (see drag_hint.h).
#include "content/drag_hint.h"

#include <cmath>
#include <numbers>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content {

// Runs the first-run hint from one persistent record of whether the column has been dragged. Start
// fetches the record through Get, and Update watches presses until MarkDone sets the flag and
// writes the file; after that Update only keeps the hint hidden.
DragHintMemory& DragHintMemory::Get() {
  if (auto* found = engine::FindObjectOfType<DragHintMemory>(true)) return *found;
  engine::GameObject* o = engine::GameObject::Create("DragHintMemory");
  engine::DontDestroyOnLoad(o);
  auto* memory = o->AddComponent<DragHintMemory>();
  if (engine::Engine::HasCurrent()) {
    const std::filesystem::path folder = engine::Engine::Current().dataFolder();
    if (!folder.empty()) {
      memory->file_ = folder / kFileName;
      std::error_code ec;
      // Only the file's existence counts, not its content. With the error code a failed check
      // gives false instead of throwing, so the hint shows again.
      memory->done_ = std::filesystem::exists(memory->file_, ec);
    }
  }
  return *memory;
}

void DragHintMemory::MarkDone() {
  if (done_) return;
  done_ = true;
  if (!file_.empty() && !engine::WriteFileAtomically(file_, "1\n"))
    engine::Log::Warning("drag hint: could not write " + file_.string());
}

void DragHint::Start() {
  if (auto* rt = hand ? hand->GetComponent<engine::ui::RectTransform>() : nullptr)
    handRest_ = rt->anchoredPosition();
  memory_ = &DragHintMemory::Get();
  Show(!memory_->done());
}

void DragHint::Show(bool show) {
  if (shown_ == show) return;
  shown_ = show;
  // The children are switched rather than this object, so Update keeps running and can bring the
  // hint back after a menu closes.
  for (auto& child : gameObject().children()) child->SetActive(show);
}

void DragHint::Update() {
  if (!memory_) memory_ = &DragHintMemory::Get();
  DragHintMemory& memory = *memory_;
  if (memory.done()) {
    Show(false);
    return;
  }
  game::mc* ball = game::mc::Instance();
  game::UI* ui = game::UI::Instance();
  const bool playing = ball && ball->isGameStarted && ball->isActive;
  // The same presses that turn the column: after the start, not begun over a button.
  if (playing && engine::Input::GetMouseButtonDown(0) && !engine::ui::PressStartedOnUI()) {
    pressOnColumn_ = true;
    pressX_ = engine::Input::mousePosition().x;
  } else if (!engine::Input::GetMouseButton(0) && !engine::Input::GetMouseButtonUp(0)) {
    // The release frame is left out, so a quick swipe that covers its distance only in that frame
    // still counts.
    pressOnColumn_ = false;
  }
  const float travel = std::fabs(engine::Input::mousePosition().x - pressX_);
  // Travel is the distance from the press point, in either direction: at 0.02 and a 1080-pixel
  // width it takes 21.6 pixels.
  if (pressOnColumn_ && playing &&
      travel >= dragFraction * static_cast<float>(engine::Screen::width())) {
    memory.MarkDone();
    Show(false);
    return;
  }
  auto active = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
  const bool menu = (ball && (active(ball->restartMenu) || active(ball->winMenu))) ||
                    (ui && (active(ui->reviveBlock) || active(ui->SpinWheel)));
  Show(!menu);
  if (!shown_) return;
  // The hand swings on real time, so the hint moves while the game waits.
  time_ += engine::Time::unscaledDeltaTime();
  if (auto* rt = hand ? hand->GetComponent<engine::ui::RectTransform>() : nullptr) {
    // With a period of 1.6 and a swing of 200, the hand is 200 right of rest at 0.4 s and 200 left
    // at 1.2 s.
    const float phase = 2.f * std::numbers::pi_v<float> * time_ / period;
    rt->SetAnchoredPosition(handRest_ + engine::Vec2(swing * std::sin(phase), 0.f));
  }
}

}  // namespace content
