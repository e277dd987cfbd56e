// The support mail label and its host protocol.
#include "adkit/email_manager.h"

#include "adkit/host_call.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace adkit {

// Runs a mail label by request and answer: enabling the object sends the host its name, a reply
// method and a test value, and the reply, found through the table in hostReplies, rewrites the
// label or hides the object. EmailNum is the shared state, filled by the editor step and read by
// each reply. That step styles a label only while EmailNum is empty, so one already assigned keeps
// its look.
void EmailManager::Reset() {
  engine::Log::Info("邮箱检测器已就绪");
  if (gameObject().name() != "QX_EmailManager") {
    engine::Log::Info("邮箱管理器名字已重置");
    gameObject().SetName("QX_EmailManager");
  }
  namespace ui = engine::ui;
  ui::RectTransform* rect = ui::EnsureRect(&gameObject());
  rect->SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Left, 5.f, 0.f);
  rect->SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Top, 5.f, 0.f);
  if (!EmailNum) {
    ui::Text* label = ui::FirstText(&gameObject());
    EmailNum = label;
    if (!label) return;
    label->color = {0.5f, 0.5f, 0.5f, 1.f};
    label->text = "客服邮箱：" + TestValue + SupportMailDomain;
    label->fontStyle = ui::FontStyle::Bold;
    label->alignment = ui::TextAnchor::UpperLeft;
    // The rectangle pinned above has zero width and height, so a label on this same object draws
    // its text only by overflowing.
    label->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    label->verticalOverflow = ui::VerticalWrapMode::Overflow;
    label->fontSize = 20;
    engine::GameObject& labelObject = label->gameObject();
    if (!labelObject.GetComponent<ui::Outline>())
      labelObject.AddComponent<ui::Outline>([](ui::Outline& o) {
        o.effectColor = {1.f, 1.f, 1.f, 1.f};
        o.effectDistance = {2.f, 2.f};
      });
  }
}

void EmailManager::OnEnable() {
  // The current name is sent instead of a fixed one, so a renamed object still gets its answer;
  // "setEmail" must match the key in hostReplies.
  SetEmail(gameObject().name(), "setEmail", TestValue);
  if (auto* button = GetComponent<engine::ui::Button>()) button->SetEnabled(false);
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                            const std::string& testValue) {
  ShowAD("SetEmail", EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(const std::string& value) {
  if (value == "-1") {
    engine::Log::Info("隐藏" + gameObject().name());
    gameObject().SetActive(false);
    return;
  }
  if (auto* label = EmailNum.get()) label->text = "客服邮箱：" + value + SupportMailDomain;
}

void EmailManager::ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                          const std::string& Method, const std::string& Value) {
  // False stands for any failed step, so the line is also logged when there is no Android host.
  if (!CallHostMethod(ADName, {SceneNodeName, Method, Value}))
    engine::Log::Info("接口：" + ADName + "()没有实现");
}

const engine::ReceiverTable& EmailManager::hostReplies() const {
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<EmailManager>({{"setEmail", &EmailManager::setEmail}});
  return table;
}

}  // namespace adkit
