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

}  // namespace

// ----- Classification -----

void ShowADManager::ClickEvent(const std::string& btn_name) {
  AdAddBtn(Key::A, Key::N, ADType::OV都弹广告按钮, btn_name);
  AdAddBtn(Key::A, Key::O, ADType::OPPO广告的按钮, btn_name);
  AdAddBtn(Key::A, Key::V, ADType::VIVO广告的按钮, btn_name);
  AdAddBtn(Key::T, Key::N, ADType::测试原生的按钮, btn_name);
  AdAddBtn(Key::T, Key::I, ADType::测试插屏的按钮, btn_name);
  AdAddBtn(Key::T, Key::P, ADType::游戏操作的按钮, btn_name);
  AdAddBtn(Key::T, Key::V, ADType::激励广告的按钮, btn_name);
  AdAddBtn(Key::H, Key::D, ADType::不接广告的按钮, btn_name);
  AdAddBtn(Key::T, Key::C, ADType::更新列表的按钮, btn_name);
  AdRemoveBtn(Key::T, Key::D, btn_name);

  // Each listed category acts and the classification goes on.
  checkButton(ADType::OV都弹广告按钮, btn_name, static_cast<void (*)()>(&QXADManager::ShowOV));
  checkButton(ADType::OPPO广告的按钮, btn_name, &QXADManager::ShowOPPO);
  checkButton(ADType::VIVO广告的按钮, btn_name, &QXADManager::ShowVIVO);
  checkButton(ADType::测试原生的按钮, btn_name, &QXADManager::ShowTestNative);
  checkButton(ADType::测试插屏的按钮, btn_name, &QXADManager::ShowTestTable);
  checkButton(ADType::更新列表的按钮, btn_name, &RefreshBtnList);

  // The play, rewarded and no-ad categories end it; rewarded videos are started by the game.
  if (checkButton(ADType::游戏操作的按钮, btn_name, &QXADManager::ShowADOnPlay)) return;
  if (checkButton(ADType::激励广告的按钮, btn_name)) return;
  if (checkButton(ADType::不接广告的按钮, btn_name)) return;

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

void ShowADManager::Listen(engine::ui::Button& button) {
  // The name is read at the press, so a renamed control classifies under its new name.
  engine::Ref<engine::GameObject> control(&button.gameObject());
  button.onClick.AddListener([control] {
    if (engine::GameObject* o = control.get()) ClickEvent(o->name());
  });
}

void ShowADManager::Listen(engine::ui::Toggle& toggle) {
  // Every change counts, on and off alike.
  engine::Ref<engine::GameObject> control(&toggle.gameObject());
  toggle.onValueChanged.AddListener([control](bool) {
    if (engine::GameObject* o = control.get()) ClickEvent(o->name());
  });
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
  for (engine::GameObject* o : engine::AllSceneObjects()) {
    if (auto* button = o->GetComponent<engine::ui::Button>()) _allButton.emplace_back(button);
    if (auto* toggle = o->GetComponent<engine::ui::Toggle>()) _allToggle.emplace_back(toggle);
  }
  for (auto& button : _allButton) Listen(*button);
  for (auto& toggle : _allToggle) Listen(*toggle);
}

void ShowADManager::RefreshBtnList() {
  engine::Log::Info("更新列表");
  if (ShowADManager* router = _instance.get()) router->Invoke("RefreshBtnList_Con", 1.f);
}

void ShowADManager::RefreshBtnList_Con() {
  for (engine::GameObject* o : engine::AllSceneObjects()) {
    if (auto* button = o->GetComponent<engine::ui::Button>()) {
      bool known = false;
      for (auto& b : _allButton) known = known || b.get() == button;
      if (!known) {
        Listen(*button);
        _allButton.emplace_back(button);
      }
    }
    if (auto* toggle = o->GetComponent<engine::ui::Toggle>()) {
      bool known = false;
      for (auto& t : _allToggle) known = known || t.get() == toggle;
      if (!known) {
        Listen(*toggle);
        _allToggle.emplace_back(toggle);
      }
    }
  }
}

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
