// The simulated native-ad panel: registration, the template, the open and close requests and the
// two animation tasks.
#include "adkit/native_test_manager.h"

#include "adkit/panel_slide.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace adkit {

// Keeps one registered message panel and animates its size. The first panel to wake takes the
// static instance role and survives scene loads. The static ShowTestNative calls first make sure
// that role is filled, from the template if need be, then pass the text on to OpenWith, which may
// start a slide. The slide sets _openPanel and the running flags, which later requests test before
// they stop or start a task.
void NativeTestManager::Awake() {
  if (instance) return;
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

void NativeTestManager::Start() { SetSize(initSize); }

void NativeTestManager::initNativeTestManager() {
  if (instance) return;
  engine::GameObject* tpl = engine::Resources::LoadTemplate("QXTestCanvas");
  if (!tpl) {
    engine::Log::Warning("NativeTestManager: the template QXTestCanvas is missing");
    return;
  }
  engine::GameObject* copy = engine::Instantiate(tpl);
  // The copy's panel registers itself when it is created; while a scene is being built creation
  // waits, so the panel of the copy takes the role here.
  if (!instance && copy)
    if (auto* panel = copy->GetComponentInChildren<NativeTestManager>(true)) instance = panel;
  if (!instance) {
    engine::Log::Warning("NativeTestManager: the template QXTestCanvas carries no panel");
    return;
  }
  // Taken before a message overwrites the label. A panel already registered returns at the top, so
  // it keeps the _defaultInfo it has.
  if (engine::ui::Text* text = instance->_infoText.get()) instance->_defaultInfo = text->text;
}

void NativeTestManager::ShowTestNative(const std::string& info) {
  initNativeTestManager();
  if (NativeTestManager* panel = instance.get()) panel->OpenPanel(info);
}

void NativeTestManager::ShowTestNative() {
  initNativeTestManager();
  if (NativeTestManager* panel = instance.get()) panel->OpenPanel();
}

void NativeTestManager::OpenPanel(const std::string& info) { OpenWith(info); }

void NativeTestManager::OpenPanel() { OpenWith(_defaultInfo); }

void NativeTestManager::OpenWith(const std::string& text) {
  if (PanelInCloseAnimal) StopAllTasks();
  // Set before the open check, so a request on an open panel still changes its message.
  if (engine::ui::Text* label = _infoText.get()) label->text = text;
  // _openPanel changes only when a slide ends, so it is still true after a closing was stopped
  // above, and then no opening starts.
  if (!_openPanel) StartTask(OpenAnimal());
}

void NativeTestManager::ClosePanel() {
  if (PanelInOpenAnimal) StopAllTasks();
  if (_openPanel) StartTask(CloseAnimal());
}

void NativeTestManager::ChangePanelState() {
  if (PanelInAnimal()) return;
  if (_openPanel)
    ClosePanel();
  else
    OpenPanel();
}

void NativeTestManager::SetSize(float value) {
  switch (_popOutDirection) {
    case popDir::Vertical:
      SetHeight(value);
      break;
    case popDir::Horizontal:
      SetWidth(value);
      break;
  }
}

void NativeTestManager::SetWidth(float width) {
  // With the default fields a horizontal panel goes from {5, 300} when closed to {5 + 87.5, 300} =
  // {92.5, 300} when open.
  if (engine::ui::RectTransform* r = _rect.get()) r->SetSizeDelta({width, PanelHeight});
}

void NativeTestManager::SetHeight(float height) {
  if (engine::ui::RectTransform* r = _rect.get()) r->SetSizeDelta({PanelWidth, height});
}

engine::Task NativeTestManager::OpenAnimal() { return SlidePanel(*this, SlideWay::Open); }

// Closing reads the curve backwards: at a quarter of AnimaTime it is evaluated at 0.75.
engine::Task NativeTestManager::CloseAnimal() { return SlidePanel(*this, SlideWay::Close); }

const engine::ReceiverTable& NativeTestManager::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<NativeTestManager>({
      {"ChangePanelState", &NativeTestManager::ChangePanelState},
      {"OpenPanel", static_cast<void (NativeTestManager::*)()>(&NativeTestManager::OpenPanel)},
      {"ClosePanel", &NativeTestManager::ClosePanel},
  });
  return table;
}

}  // namespace adkit
