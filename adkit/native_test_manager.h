// The simulated native-ad panel: a message panel that the kit's test and diagnostic code opens in
// place of a native advertisement. It slides open along one axis, shows a text and slides shut.
// One panel is registered; it is made on first use from the template "QXTestCanvas" and then
// survives every scene load.
#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace adkit {

/// The panel component, on the template's panel object.
///
/// States: closed (size `initSize` along the pop-out axis), opening, open (`initSize` +
/// `popSize`), closing. An open request starts the opening only while the panel is not open; a
/// close request starts the closing only while it is open. A request during the opposite
/// animation stops it where it stands (its running flag stays set, so the toggle does nothing)
/// and starts nothing, until a later request of the same kind runs a whole animation.
class NativeTestManager : public engine::Component {
 public:
  /// The pop-out axis.
  enum class popDir : int32_t { Horizontal = 0, Vertical = 1 };

  /// The one registered panel; empty until a panel is created.
  static inline engine::Ref<NativeTestManager> instance;

  /// The size along the pop-out axis when closed.
  float initSize = 5.f;
  /// What opening adds to that size.
  float popSize = 87.5f;
  /// The width kept while the panel pops out vertically.
  float PanelWidth = 300.f;
  /// The height kept while the panel pops out horizontally.
  float PanelHeight = 300.f;
  /// The rectangle whose size delta is animated; scene data.
  engine::Ref<engine::ui::RectTransform> _rect;
  /// The message shown on the panel; scene data.
  engine::Ref<engine::ui::Text> _infoText;
  /// The message shown when none is given; taken from `_infoText` when made from the template.
  std::string _defaultInfo;
  /// The pop-out axis; scene data.
  popDir _popOutDirection = popDir::Horizontal;
  /// The panel has finished opening and has not finished closing since.
  bool _openPanel = false;
  /// Maps the opening's normalised time (0 to 1) to the open fraction (0 closed, 1 open).
  engine::AnimationCurve OpenCurve;
  /// The duration of each animation in seconds of scaled time.
  float AnimaTime = 1.f;
  /// Set while the opening task runs (and left set when it is stopped).
  bool PanelInOpenAnimal = false;
  /// Set while the closing task runs (and left set when it is stopped).
  bool PanelInCloseAnimal = false;
  bool PanelInAnimal() const { return PanelInOpenAnimal || PanelInCloseAnimal; }

  NativeTestManager() = default;
  NativeTestManager(const NativeTestManager&) = default;

  /// Makes sure the panel exists, then opens it with `info` (or the default text).
  static void ShowTestNative(const std::string& info);
  static void ShowTestNative();
  /// Makes the panel from the template "QXTestCanvas" when none is registered, and remembers the
  /// template's text as the default message.
  static void initNativeTestManager();

  /// Shows `info` (or the default text) and starts the opening unless the panel is open.
  void OpenPanel(const std::string& info);
  void OpenPanel();
  /// Starts the closing when the panel is open.
  void ClosePanel();
  /// The toggle for a button: closes an open panel, opens a closed one, ignored while animating.
  void ChangePanelState();
  /// Sets the size along the pop-out axis.
  void SetSize(float value);
  /// Sets the rectangle's size to (width, PanelHeight).
  void SetWidth(float width);
  /// Sets the rectangle's size to (PanelWidth, height).
  void SetHeight(float height);
  /// The opening and the closing task.
  engine::Task OpenAnimal();
  engine::Task CloseAnimal();

  /// Registers the first panel created and keeps it across scene loads; a later one is neither
  /// registered nor removed.
  void Awake() override;
  /// Puts the panel at its closed size.
  void Start() override;
  const engine::ReceiverTable& receivers() const override;

 private:
  void OpenWith(const std::string& text);
};

}  // namespace adkit
