// The service buttons' shared editor step, answer and host requests.
#include "adkit/service_button.h"

#include "adkit/host_call.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/lookup.h"
#include "engine/ui/text.h"

namespace adkit {

void ServiceButton::SetUp() {
  const Names& n = names();
  engine::Log::Info(n.readyLine);
  // Running the step again on an object that already has the fixed name skips the rename and its
  // log line, while the label below is written on every run.
  if (gameObject().name() != n.objectName) {
    engine::Log::Info(n.renamedLine);
    gameObject().SetName(n.objectName);
  }
  // An object for which no text is found keeps its new name and simply gets no label or label
  // line.
  if (engine::ui::Text* label = engine::ui::FirstText(&gameObject())) {
    engine::Log::Info(n.labelLine);
    label->text = n.labelText;
  }
}

void ServiceButton::Answer(const std::string& value) {
  // The whole string is compared, not a number: "-1" hides the object, while "-10", " -1" or an
  // empty answer leaves it as it is.
  if (value != "-1") return;
  engine::Log::Info("隐藏" + gameObject().name());
  gameObject().SetActive(false);
}

void ServiceButton::ShowAD(const std::string& ADName) {
  if (!CallHostMethod(ADName, {})) engine::Log::Info("接口：" + ADName + "()没有实现");
}

void ServiceButton::ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                           const std::string& Method, const std::string& Value) {
  // The three strings are passed by position, in the order the failure line spells out, so the two
  // must change together.
  if (!CallHostMethod(ADName, {SceneNodeName, Method, Value}))
    engine::Log::Info("接口：" + ADName +
                      "(String SceneNodeName,String Method,String CallbackValue)没有实现");
}

}  // namespace adkit
