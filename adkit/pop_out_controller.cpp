// The pop-out panel: set-up, the open and close requests and the two animation tasks.
#include "adkit/pop_out_controller.h"

#include "adkit/panel_slide.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace adkit {

// Slides a panel between two sizes and shows the end it reached on a button label. Start must find
// _rect first, because both the width reading and SetSize go through it; without a rectangle
// initSize keeps its field value and sizing does nothing. After that, ChangePanelState picks a
// request from _openPanel, and the slide updates that field and then the label.
void PopOutController::Start() {
  _rect = GetComponent<engine::ui::RectTransform>();
  if (engine::ui::RectTransform* r = _rect.get()) initSize = r->sizeDelta().x;
  SetSize(initSize);
  SetLabel(_closeStr);
}

void PopOutController::SetLabel(const std::string& text) {
  if (engine::ui::Text* label = Btn_text.get()) label->text = text;
}

void PopOutController::ChangePanelState() {
  if (PanelInAnimal()) return;
  if (_openPanel)
    ClosePanel();
  else
    OpenPanel();
}

void PopOutController::OpenPanel(const std::string& info) {
  (void)info;
  OpenPanel();
}

void PopOutController::OpenPanel() {
  if (PanelInCloseAnimal) StopAllTasks();
  // Started without testing _openPanel, so a request on an open panel plays the opening again from
  // timer 0.
  StartTask(OpenAnimal());
}

void PopOutController::ClosePanel() {
  if (PanelInOpenAnimal) StopAllTasks();
  StartTask(CloseAnimal());
}

void PopOutController::SetSize(float value) {
  switch (_popOutDirection) {
    case popDir::Vertical:
      SetHeight(value);
      break;
    case popDir::Horizontal:
      SetWidth(value);
      break;
  }
}

void PopOutController::SetWidth(float width) {
  if (engine::ui::RectTransform* r = _rect.get()) r->SetSizeDelta({width, PanelHeight});
}

void PopOutController::SetHeight(float height) {
  if (engine::ui::RectTransform* r = _rect.get()) r->SetSizeDelta({PanelWidth, height});
}

// The label follows the end the slide reached.
engine::Task PopOutController::OpenAnimal() {
  // The label changes only in the slide's end step, so a slide stopped on the way leaves the old
  // text.
  return SlidePanel(*this, SlideWay::Open, [this] { SetLabel(_openStr); });
}

engine::Task PopOutController::CloseAnimal() {
  return SlidePanel(*this, SlideWay::Close, [this] { SetLabel(_closeStr); });
}

const engine::ReceiverTable& PopOutController::receivers() const {
  // OpenPanel is overloaded, so the cast is needed to select the version without arguments.
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<PopOutController>({
      {"ChangePanelState", &PopOutController::ChangePanelState},
      {"OpenPanel", static_cast<void (PopOutController::*)()>(&PopOutController::OpenPanel)},
      {"ClosePanel", &PopOutController::ClosePanel},
  });
  return table;
}

}  // namespace adkit
