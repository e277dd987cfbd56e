// The overlay canvas: panels, the single-instance role and the loading task with its minimum
// display time, during which the freshly loaded game stands still.
#include "adkit/qx_canvas_controller.h"

#include "adkit/qx_ad_manager.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace adkit {
namespace {
void SetActive(const engine::Ref<engine::GameObject>& panel, bool active) {
  if (engine::GameObject* o = panel.get()) o->SetActive(active);
}
}  // namespace

void QX_CanvasController::Reset() {
  if (gameObject().name() != "QX_Canvas") gameObject().SetName("QX_Canvas");
  if (auto* canvas = GetComponent<engine::ui::Canvas>()) canvas->sortingOrder = 32767;
}

void QX_CanvasController::Start() {
  ALL_QX_Panel_Close.Add(this, &QX_CanvasController::closeallPanel);
  ShowPausePanel.Add(this, &QX_CanvasController::ShowPauseInfo);
  if (!instance) {
    instance = this;
    engine::DontDestroyOnLoad(&gameObject());
  } else {
    // Gone at the end of this frame; the steps below still run, so raising the close event
    // hides the surviving canvas's panels too.
    engine::Destroy(&gameObject());
  }
  if (auto* slider = LoadingSlider.get()) slider->interactable = false;
  ALL_QX_Panel_Close.Raise();
  if (auto* button = StartButton.get())
    button->onClick.AddListener(this, &QX_CanvasController::StartGame);
  SetActive(HomePanel, true);
}

void QX_CanvasController::OnDestroy() {
  ALL_QX_Panel_Close.Remove(this, &QX_CanvasController::closeallPanel);
  ShowPausePanel.Remove(this, &QX_CanvasController::ShowPauseInfo);
}

void QX_CanvasController::ShowPauseInfo(const std::string& str) {
  QXADManager::ShowOPPO();
  QXADManager::ShowVIVO();
  SetActive(PausePanel, true);
  if (auto* text = _infoText.get()) text->text = str;
}

void QX_CanvasController::StartGame() {
  ALL_QX_Panel_Close.Raise();
  SetActive(LoadingPanel, true);
  StartTask(LoadFirstScene());
}

void QX_CanvasController::closeallPanel() {
  SetActive(HomePanel, false);
  SetActive(LoadingPanel, false);
  SetActive(PausePanel, false);
}

engine::Task QX_CanvasController::LoadFirstScene() {
  float loadTime = 0.f;
  async = engine::SceneManager::LoadSceneAsync(1);
  // A missing game scene leaves the loading panel up, as a load that never finishes would.
  if (!async) co_return;
  while (!async->isDone) {
    progressValue = async->progress < 0.9f ? async->progress : 1.f;
    if (auto* slider = LoadingSlider.get()) slider->SetValue(progressValue);
    co_await engine::NextFrame();
    loadTime += engine::Time::deltaTime();
  }
  if (loadTime < MINI_LOADING_TIME) {
    engine::Time::SetTimeScale(0.f);
    co_await engine::WaitRealSeconds{MINI_LOADING_TIME - loadTime};
  }
  engine::Time::SetTimeScale(1.f);
  ALL_QX_Panel_Close.Raise();
  ShowPausePanel.Raise("进入游戏");
}

const engine::ReceiverTable& QX_CanvasController::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<QX_CanvasController>(
      {{"StartGame", &QX_CanvasController::StartGame},
       {"closeallPanel", &QX_CanvasController::closeallPanel},
       {"ShowPauseInfo", &QX_CanvasController::ShowPauseInfo}});
  return table;
}

}  // namespace adkit
