// A generic pop-out panel: a UI panel that slides out along one axis and back, driven by a toggle
// button whose label shows the panel's state. Any number may stand in a scene; each lives and dies
// with its scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace adkit {

/// The pop-out panel component, on the panel's own object.
///
/// It animates like the simulated native-ad panel, with these differences: its rectangle is its
/// own object's, its closed size is the rectangle's width at start, its text is the button label
/// (`_closeStr` while closed, `_openStr` once open), and every open or close request starts a
/// whole animation, stopping a running opposite one first.
class PopOutController : public engine::Component {
 public:
  /// The pop-out axis.
  enum class popDir : int32_t { Horizontal = 0, Vertical = 1 };

  /// The size along the pop-out axis when closed; replaced by the rectangle's width at start.
  float initSize = 5.f;
  /// What opening adds to that size.
  float popSize = 87.5f;
  /// The width kept while the panel pops out vertically.
  float PanelWidth = 300.f;
  /// The height kept while the panel pops out horizontally.
  float PanelHeight = 300.f;
  /// The panel's own rectangle, taken from the component's object before the first frame.
  engine::Ref<engine::ui::RectTransform> _rect;
  /// The label of the toggle button; scene data.
  engine::Ref<engine::ui::Text> Btn_text;
  /// The pop-out axis; scene data.
  popDir _popOutDirection = popDir::Horizontal;
  /// The panel has finished opening and has not finished closing since.
  bool _openPanel = false;
  /// The label while the panel is open, and while it is closed.
  std::string _openStr = ">";
  std::string _closeStr = "<";
  /// Maps the opening's normalised time (0 to 1) to the open fraction (0 closed, 1 open).
  engine::AnimationCurve OpenCurve;
  /// The duration of each animation in seconds of scaled time.
  float AnimaTime = 1.f;
  /// Scene data; no operation uses it.
  engine::Ref<engine::ui::Image> _image;
  /// Set while the opening task runs (and left set when it is stopped).
  bool PanelInOpenAnimal = false;
  /// Set while the closing task runs (and left set when it is stopped).
  bool PanelInCloseAnimal = false;
  bool PanelInAnimal() const { return PanelInOpenAnimal || PanelInCloseAnimal; }

  PopOutController() = default;
  PopOutController(const PopOutController&) = default;

  /// The toggle for the button: ignored while a flag is set, else closes an open panel and
  /// opens a closed one.
  void ChangePanelState();
  /// Starts a whole opening (the text is ignored), stopping a running closing first.
  void OpenPanel(const std::string& info);
  void OpenPanel();
  /// Starts a whole closing, stopping a running opening first.
  void ClosePanel();
  void SetSize(float value);
  void SetWidth(float width);
  void SetHeight(float height);
  engine::Task OpenAnimal();
  engine::Task CloseAnimal();

  /// Finds the rectangle, takes its width as the closed size and shows the closed label.
  void Start() override;
  const engine::ReceiverTable& receivers() const override;

 private:
  void SetLabel(const std::string& text);
};

}  // namespace adkit
