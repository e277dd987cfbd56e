// The button ad router: listeners on every control after each scene change, the classification
// of a pressed control's name, the key-pair list edits and the late-control refresh.
#include "adkit/show_ad_manager.h"

#include "adkit/qx_ad_manager.h"
#include "adkit/qx_kuo_zhan.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"

namespace adkit {
namespace {

using engine::Key;

std::string CategoryText(ADType type) { return std::string(ADTypeName(type)); }

// The route of each category, in category order: the letter pair held during a press that adds
// the pressed name to the category's list, what a press of a listed control requests, and
// whether classification ends there.
struct Route {
  ADType type;
  Key first, second;
  void (*request)();  // null: no request
  bool ends;
};
const Route kRoutes[] = {
    {ADType::OV都弹广告按钮, Key::A, Key::N, static_cast<void (*)()>(&QXADManager::ShowOV), false},
    {ADType::OPPO广告的按钮, Key::A, Key::O, &QXADManager::ShowOPPO, false},
    {ADType::VIVO广告的按钮, Key::A, Key::V, &QXADManager::ShowVIVO, false},
    {ADType::测试原生的按钮, Key::T, Key::N, &QXADManager::ShowTestNative, false},
    {ADType::测试插屏的按钮, Key::T, Key::I, &QXADManager::ShowTestTable, false},
    {ADType::游戏操作的按钮, Key::T, Key::P, &QXADManager::ShowADOnPlay, true},
    // Rewarded videos are started by the game itself, never by a press.
    {ADType::激励广告的按钮, Key::T, Key::V, nullptr, true},
    {ADType::不接广告的按钮, Key::H, Key::D, nullptr, true},
    {ADType::更新列表的按钮, Key::T, Key::C, &ShowADManager::RefreshBtnList, false},
};

}  // namespace

// ----- Classification -----

void ShowADManager::ClickEvent(const std::string& btn_name) {
  for (const Route& r : kRoutes) AdAddBtn(r.first, r.second, r.type, btn_name);
  AdRemoveBtn(Key::T, Key::D, btn_name);

  // Each listed category that does not end the classification acts, in category order; then the
  // first listed one that ends it (play, rewarded, no ad) acts and ends it.
  for (const Route& r : kRoutes)
    if (!r.ends) checkButton(r.type, btn_name, r.request);
  for (const Route& r : kRoutes)
    if (r.ends && checkButton(r.type, btn_name, r.request)) return;

  ShowClickTipe(btn_name + "是点哪都弹的按钮");
  QXADManager::ShowADOnAnyWhere();
}

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name) {
  return checkButton(ad_type, btn_name, nullptr);
}

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name, void (*ADMethpd)()) {
  if (!_ADList || !_ADList->List(ad_type).Contains(btn_name)) return false;
  ShowClickTipe(btn_name + "是" + CategoryText(ad_type));
  if (ADMethpd) ADMethpd();
  return true;
}

void ShowADManager::AdAddBtn(Key key_1, Key key_2, ADType adType, const std::string& btn_name) {
  if (!_ADList || !engine::Input::GetKey(key_1) || !engine::Input::GetKey(key_2)) return;
  BtnList& list = _ADList->List(adType);
  if (list.Contains(btn_name)) return;
  ShowClickTipe(btn_name + "已加入" + CategoryText(adType));
  list.Add(btn_name);
}

void ShowADManager::AdRemoveBtn(Key key_1, Key key_2, const std::string& btn_name) {
  if (!_ADList || !engine::Input::GetKey(key_1) || !engine::Input::GetKey(key_2)) return;
  for (BtnList& list : _ADList->按钮列表) {
    if (!list.Contains(btn_name)) continue;
    ShowClickTipe(btn_name + "已移出" + CategoryText(list.adType()));
    list.Remove(btn_name);
  }
}

void ShowADManager::ShowClickTipe(const std::string&) {}
void ShowADManager::doNothing() {}

// ----- Listeners -----

namespace {
// The router's listener on a control's press or change event: classifies the control's object
// name, read at the press, so a renamed control classifies under its new name. A toggle's every
// change counts, on and off alike (the new value is ignored).
template <class Event>
void ListenTo(Event& event, engine::GameObject& control) {
  engine::Ref<engine::GameObject> ref(&control);
  event.AddListener([ref](auto&&...) {
    if (engine::GameObject* o = ref.get()) ShowADManager::ClickEvent(o->name());
  });
}

// Puts the listener on `control` and records it, unless it is recorded already.
template <class Control, class Event>
void PickUp(Control* control, Event Control::*event, std::vector<engine::Ref<Control>>& known) {
  if (!control) return;
  for (auto& k : known)
    if (k.get() == control) return;
  ListenTo(control->*event, control->gameObject());
  known.emplace_back(control);
}
}  // namespace

void ShowADManager::PickUpControls() {
  // Every object of the loaded scenes, inactive ones and the persistent set included: its button,
  // then its toggle (an object with both lands in both lists).
  for (engine::GameObject* o : engine::AllSceneObjects()) {
    PickUp(o->GetComponent<engine::ui::Button>(), &engine::ui::Button::onClick, _allButton);
    PickUp(o->GetComponent<engine::ui::Toggle>(), &engine::ui::Toggle::onValueChanged, _allToggle);
  }
}

void ShowADManager::isNewScene() {
  engine::Log::Info("检测场景加载是否完成");
  const engine::Scene& active = engine::SceneManager::GetActiveScene();
  if (_thisScene == active.id) return;
  if (active.isLoaded) {
    CreateListener();
  } else {
    Invoke("isNewScene", 0.5f);
  }
}

void ShowADManager::CreateListener() {
  // Listeners attached earlier stay on their controls; only the bookkeeping starts over.
  _allButton.clear();
  _allToggle.clear();
  const engine::Scene& active = engine::SceneManager::GetActiveScene();
  _thisScene = active.id;
  engine::Log::Info("新场景已加载，场景名字" + active.name);
  PickUpControls();
}

void ShowADManager::RefreshBtnList() {
  engine::Log::Info("更新列表");
  if (ShowADManager* router = _instance.get()) router->Invoke("RefreshBtnList_Con", 1.f);
}

void ShowADManager::RefreshBtnList_Con() { PickUpControls(); }

// ----- Lifecycle -----

void ShowADManager::Awake() {
  if (_instance && _instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
  _ADList = ADList::LoadShared();
  engine::DontDestroyOnLoad(&gameObject());
  engine::Ref<ShowADManager> self(this);
  loadedListener_ = engine::SceneManager::AddSceneLoadedListener([self](const engine::Scene&) {
    if (ShowADManager* router = self.get()) router->isNewScene();
  });
  isNewScene();
}

void ShowADManager::OnDestroy() {
  if (loadedListener_) engine::SceneManager::RemoveSceneLoadedListener(loadedListener_);
  loadedListener_ = 0;
  if (_instance.get() == this) _ADList.reset();
}

void ShowADManager::Reset() {
  QX_KuoZhan::Zero(transform());
  engine::Log::Info("按钮检测器已就绪");
  if (!gameObject().GetComponent<QXADManager>()) gameObject().AddComponent<QXADManager>()->Reset();
  if (gameObject().name() != "QX_ADManager") gameObject().SetName("QX_ADManager");
}

const engine::ReceiverTable& ShowADManager::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<ShowADManager>(
      {{"isNewScene", &ShowADManager::isNewScene},
       {"RefreshBtnList_Con", &ShowADManager::RefreshBtnList_Con}});
  return table;
}

}  // namespace adkit
