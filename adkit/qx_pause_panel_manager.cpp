// The notice overlay: editor-time build of its two panels, the timed health notice, tips with a
// delayed button, and the call-back to the object that asked for a tip.
#include "adkit/qx_pause_panel_manager.h"

#include "adkit/analytics_events.h"
#include "adkit/host_call.h"
#include "adkit/qx_pause_panel_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace adkit {
namespace ui = engine::ui;
using Axis = ui::RectTransform::Axis;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& o, bool active) {
  if (engine::GameObject* p = o.get()) p->SetActive(active);
}
void SetSize(ui::RectTransform* r, engine::Vec2 size) {
  r->SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
  r->SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}
}  // namespace

// ----- Editor-time build -----

void QX_PausePanelManager::Reset() {
  if (gameObject().name() != "QX_PausePanelManager") gameObject().SetName("QX_PausePanelManager");
  if (auto* canvas = GetComponent<ui::Canvas>()) canvas->sortingOrder = 32767;
  if (auto* scaler = GetComponent<ui::CanvasScaler>()) {
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1280.f, 720.f});
  }
  // Each panel is built only when its reference is empty, so repeating the step keeps panels that
  // were already made and adjusted.
  if (!TipPanel) {
    TipPanel = CreatePanel("TipPanel");
    if (!TipPanelText) {
      ui::Text* text = CreateText(TipPanel.get());
      TipPanelText = text;
      text->verticalOverflow = ui::VerticalWrapMode::Overflow;
      text->horizontalOverflow = ui::HorizontalWrapMode::Wrap;
      ui::RectTransform* r = text->rectTransform();
      r->SetAnchoredPosition({0.f, 50.f});
      SetSize(r, {600.f, 300.f});
      text->text = "记得修改一下这个的尺寸";
    }
    CreateButton(TipPanel.get(), "好的");
  }
  if (!PausePanel) {
    engine::GameObject* panel = CreatePanel("PausePanel");
    PausePanel = panel;
    CreateButton(panel, "继续游戏");
    // The controller's Reset renames the panel from "PausePanel" to "QX_PausePanel", which is the
    // name Start searches for.
    panel->AddComponent<QX_PausePanelController>()->Reset();
    // Stretched over the manager's own rectangle, so it keeps the full size when the screen
    // changes shape.
    ui::RectTransform* r = ui::EnsureRect(panel);
    // Anchors in opposite corners with a zero size difference make the panel exactly as large as
    // its parent, replacing the 800 by 600 set in CreatePanel.
    r->SetAnchors({0.f, 0.f}, {1.f, 1.f});
    r->SetSizeDelta({0.f, 0.f});
    r->SetAnchoredPosition({0.f, 0.f});
    if (ui::Button* button = ui::FirstButton(panel))
      ui::EnsureRect(&button->gameObject())->SetAnchoredPosition({0.f, 350.f});
    // The panel stays hidden until TipButtonPressed shows it, because showing it runs the
    // controller's OnEnable, which stops game time.
    panel->SetActive(false);
  }
}

engine::GameObject* QX_PausePanelManager::CreatePanel(const std::string& PanelName) {
  engine::GameObject* panel = engine::GameObject::Create(PanelName);
  panel->transform().SetParent(&transform(), true);
  panel->SetLayer(gameObject().layer());
  ui::RectTransform* r = ui::EnsureRect(panel);
  panel->AddComponent<ui::Image>();
  // Scale and position are set after the parenting, which was told to keep the world placement and
  // so may have changed the local values.
  panel->transform().SetLocalScale({1.f, 1.f, 1.f});
  r->SetAnchoredPosition({0.f, 0.f});
  SetSize(r, {800.f, 600.f});
  return panel;
}

ui::Text* QX_PausePanelManager::CreateText(engine::GameObject* Panel) {
  engine::GameObject* o = engine::GameObject::Create("Text", &Panel->transform());
  o->SetLayer(Panel->layer());
  ui::Text* text = o->AddComponent<ui::Text>();
  ui::RectTransform* r = ui::EnsureRect(o);
  o->transform().SetLocalScale({1.f, 1.f, 1.f});
  text->fontSize = 45;
  text->color = {0.f, 0.f, 0.f, 1.f};
  text->alignment = ui::TextAnchor::MiddleCenter;
  // The label must not catch presses, or it would cover the button image it lies on.
  text->raycastTarget = false;
  r->SetAnchoredPosition({0.f, 0.f});
  // The text takes its parent's size as it is at this moment and does not follow later changes, so
  // the parent has to be sized first.
  SetSize(r, ui::EnsureRect(Panel)->rect().size());
  return text;
}

void QX_PausePanelManager::CreateButton(engine::GameObject* Panel, const std::string& BtnText) {
  engine::GameObject* o = engine::GameObject::Create("Button", &Panel->transform());
  o->SetLayer(Panel->layer());
  ui::RectTransform* r = ui::EnsureRect(o);
  ui::Image* image = o->AddComponent<ui::Image>();
  o->AddComponent<ui::Button>([&](ui::Button& b) { b.targetGraphic = image; });
  o->transform().SetLocalScale({1.f, 1.f, 1.f});
  r->SetAnchoredPosition({0.f, 0.f});
  // The button is 75 high and starts 63 above the panel's bottom edge, so it covers 63 to 138.
  r->SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Bottom, 63.f, 75.f);
  r->SetSizeWithCurrentAnchors(Axis::Horizontal, 225.f);
  // This comes last because CreateText copies the button's size, by now 225 by 75.
  CreateText(o)->text = BtnText;
}

// ----- Life -----

void QX_PausePanelManager::Awake() {
  if (!instance) {
    instance = this;
    if (跨场景展示) engine::DontDestroyOnLoad(&gameObject());
  } else if (instance.get() != this) {
    engine::Destroy(&gameObject());
  }
}

void QX_PausePanelManager::Start() {
  if (ui::Button* tip = ui::FirstButton(TipPanel.get()))
    tip->onClick.AddListener(this, &QX_PausePanelManager::TipButtonPressed);
  // Without a reference the panel is looked up among the children by the name its controller gave
  // it, and the first match is taken.
  if (!PausePanel)
    for (auto& child : gameObject().children())
      if (child->name() == "QX_PausePanel") {
        PausePanel = child.get();
        break;
      }
  if (ui::Button* pause = ui::FirstButton(PausePanel.get()))
    pause->onClick.AddListener(this, &QX_PausePanelManager::PauseButtonPressed);
  SetActive(TipPanel, false);
  SetActive(PausePanel, false);
  // The first notice waits one and a half times the interval, and ShowTip then reschedules itself
  // with the plain one: a TipDelay of 60 gives 90, then 60 each time.
  if (定时提示) Invoke("ShowTip", static_cast<float>(TipDelay) * 1.5f);
}

void QX_PausePanelManager::OnDestroy() {
  // The role is given back here, so a later manager can take it. A duplicate that never held it
  // must leave it alone.
  if (instance.get() == this) instance = nullptr;
}

// Closing a tip leads on to the pause panel, whose own button ends the sequence in
// PauseButtonPressed.
void QX_PausePanelManager::TipButtonPressed() {
  SetActive(TipPanel, false);
  if (engine::GameObject* panel = PausePanel.get()) {
    // The picture is changed while the panel is still hidden. With no pictures to choose from,
    // RandomImage returns null and the sprite is cleared.
    if (ui::Image* image = panel->GetComponent<ui::Image>()) image->sprite = RandomImage();
    panel->SetActive(true);
  }
  ShowOV();
}

void QX_PausePanelManager::PauseButtonPressed() {
  // Only a tip that was asked for by an object has a reference here. The reply is delayed by 0.1
  // so that the panel is closed before the object's method runs.
  if (SceneNodeName) Invoke("CallBack", 0.1f);
  SetActive(PausePanel, false);
  // This must follow the hiding: the panel's OnDisable restores the scale it saved itself, and the
  // value recorded by ShowTip is meant to have the last word.
  engine::Time::SetTimeScale(m_TimeScale);
}

// ----- Tips -----

void QX_PausePanelManager::ShowTip() {
  m_TimeScale = engine::Time::timeScale();
  // A name in preSceneNodeName means a call-back tip is still waiting for its answer. Its text
  // must not be overwritten, so this round of the notice is skipped, while the rescheduling below
  // goes on.
  if (preSceneNodeName.empty()) {
    if (auto* text = TipPanelText.get()) text->text = 健康提示;
    SetActive(TipPanel, true);
  }
  Invoke("ShowTip", static_cast<float>(TipDelay));
}

void QX_PausePanelManager::ShowTip(const std::string& info) {
  m_TimeScale = engine::Time::timeScale();
  engine::Log::Info(preSceneNodeName.empty() ? std::string("Null") : preSceneNodeName);
  if (!preSceneNodeName.empty()) return;
  if (auto* text = TipPanelText.get()) text->text = info;
  SetActive(TipPanel, true);
}

void QX_PausePanelManager::ShowTip(const std::string& info, int Delay) {
  m_TimeScale = engine::Time::timeScale();
  StartTask(TipBtnDelay(Delay, ui::FirstButton(TipPanel.get())));
  ShowTip(info);
}

void QX_PausePanelManager::ShowTip(engine::GameObject* node, const std::string& _method,
                                   const std::string& _value, const std::string& info) {
  if (!node) {
    engine::Log::Warning("QX_PausePanelManager: a call-back tip needs an object; showing " + info);
    return;
  }
  // The name is copied before the object is renamed, since CallBack needs the original one to put
  // it back.
  const std::string name = node->name();
  engine::Log::Info(name + "(" + name + "_ZRQX)的 " + _method + " 方法调用了弹窗.\n值为：" +
                    _value + " ,提示信息为： " + info);
  preSceneNodeName = name;
  SceneNodeName = node;
  // The added suffix marks the object, and CallBack finds it by this longer name.
  node->SetName(name + QX_TYPE);
  MethodName = _method;
  CallBackValue = _value;
  if (auto* text = TipPanelText.get()) text->text = info;
  SetActive(TipPanel, true);
}

engine::Task QX_PausePanelManager::TipBtnDelay(int DelayTime, engine::Ref<ui::Button> btn) {
  ui::Button* button = btn.get();
  if (!button) co_return;
  // The label and button are held as references and checked again after every wait, because either
  // may be destroyed during the countdown.
  engine::Ref<ui::Text> label = ui::FirstText(&button->gameObject());
  const std::string before = label ? label->text : std::string();
  button->interactable = false;
  // A delay of 3 shows "(3)", "(2)" and "(1)" after the label, one second each, in real time so
  // that a stopped game does not hold it up. With 0 or less the loop is skipped and the button is
  // released at once.
  for (int n = DelayTime; n >= 1; --n) {
    if (auto* l = label.get()) l->text = before + "(" + std::to_string(n) + ")";
    co_await engine::WaitRealSeconds{1.0};
  }
  if (auto* l = label.get()) l->text = before;
  if (auto* b = btn.get()) b->interactable = true;
}

void QX_PausePanelManager::CallBack() {
  engine::Time::SetTimeScale(m_TimeScale);
  engine::Log::Info("CallBack");
  engine::GameObject* node = SceneNodeName.get();
  if (!node) return;
  // Copies are taken because the members are cleared before the last log line uses them, and the
  // called method could change them too.
  const std::string name = preSceneNodeName, method = MethodName, value = CallBackValue;
  if (engine::GameObject* tagged = engine::GameObject::Find(name + QX_TYPE))
    tagged->SendMessage(method, value);
  // The name goes back only after the message, since the search relies on the suffix. The
  // reference is read again because the receiver may have destroyed the object.
  if (engine::GameObject* recorded = SceneNodeName.get()) recorded->SetName(name);
  SceneNodeName = nullptr;
  MethodName.clear();
  CallBackValue.clear();
  // Emptying this name lets plain tips and the timed notice show again.
  preSceneNodeName.clear();
  engine::Log::Info("CallBack：" + method + value + name);
}

engine::ui::SpriteRef QX_PausePanelManager::RandomImage() const {
  if (宣传图.empty()) return nullptr;
  // The index relies on Range leaving out its upper bound: three pictures give 0, 1 or 2.
  return 宣传图[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(宣传图.size())))];
}

// ----- Host requests: failures are silent here -----

void QX_PausePanelManager::ShowOV() {
  ShowAD("ShowOPPO");
  ShowAD("ShowVIVO");
}

// Like every other advertisement request of the kit, it is reported as an "ad_request" event.
void QX_PausePanelManager::ShowAD(const std::string& ADName) {
  // The event is sent whether or not the host call then succeeds.
  AnalyticsEvents::Send(AnalyticsEvents::kAdRequest, {ADName});
  (void)CallHostMethod(ADName, {});
}

const engine::ReceiverTable& QX_PausePanelManager::receivers() const {
  using M = QX_PausePanelManager;
  // ShowTip is overloaded, so the cast picks the version without arguments. Both names must stay
  // the same as the strings passed to Invoke.
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<M>(
      {{"ShowTip", static_cast<void (M::*)()>(&M::ShowTip)}, {"CallBack", &M::CallBack}});
  return table;
}

}  // namespace adkit
