// Widgets that take the pointer: buttons, toggles and sliders. A widget takes presses only while it
// is interactable, its component is enabled and its object is active.
#pragma once

#include "engine/core/component.h"
#include "engine/core/receivers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {
struct PointerEventData;
}

namespace engine::ui {

/// Base of the widgets that the pointer can press.
class Selectable : public Component {
 public:
  Selectable() = default;
  Selectable(const Selectable& other)
      : Component(other), interactable(other.interactable), targetGraphic(other.targetGraphic) {}

  bool interactable = true;
  /// The graphic that shows the widget's state (the renderer tints it while pressed or disabled).
  Ref<Graphic> targetGraphic;

  /// Interactable, enabled and active in the hierarchy.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  /// Whether a press on it is held right now.
  bool isPressed() const { return pressed_; }

  void Awake() override { EnsureRect(&gameObject()); }
  void Reset() override { EnsureRect(&gameObject()); }
  void OnDisable() override { pressed_ = false; }

 protected:
  friend class UISystem;
  /// Routing calls these on an interactable widget.
  virtual void PointerPressed(const PointerEventData&) {}
  virtual void PointerDragged(const PointerEventData&) {}
  virtual void PointerClicked(const PointerEventData&) {}

 private:
  bool pressed_ = false;
};

/// A push button.
class Button : public Selectable {
 public:
  Button() = default;
  Button(const Button&) = default;

  /// Called on every click (press and release over the button while it takes presses).
  UIEvent<> onClick;

  /// Clicks the button from code as a press would; does nothing (and returns false) when the button
  /// does not take presses. Callable by name as "Click".
  bool Click();
  void ClickByName() { Click(); }

  const ReceiverTable& receivers() const override;

 protected:
  void PointerClicked(const PointerEventData&) override { onClick.Invoke(); }
};

/// An on/off switch.
class Toggle : public Selectable {
 public:
  Toggle() = default;
  Toggle(const Toggle&) = default;

  /// Called with the new value whenever the value changes, by a click or from code.
  UIEvent<bool> onValueChanged;
  /// The check mark: enabled while the toggle is on.
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  /// Sets the value; the listeners run when it changed.
  void SetIsOn(bool on);
  /// Sets the value without running the listeners.
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override { ShowState(); }

 protected:
  void PointerClicked(const PointerEventData&) override { SetIsOn(!isOn_); }

 private:
  void ShowState();
  bool isOn_ = true;
};

/// A value between a minimum and a maximum, set by pressing or dragging along it.
class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Slider() = default;
  Slider(const Slider&) = default;

  /// Called with the new value whenever the value changes, by the pointer or from code.
  UIEvent<float> onValueChanged;
  /// The fill rectangle, stretched from the start to the value; the handle, placed at the value.
  Ref<RectTransform> fillRect, handleRect;
  Direction direction = Direction::LeftToRight;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  float value() const { return value_; }
  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;

  /// Setting the range or whole numbers clamps the value again, with listeners on a change.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);
  /// Clamps to the range (and rounds with whole numbers); the listeners run when it changed. A
  /// value that is not a number is ignored.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  void OnEnable() override { UpdateVisuals(); }

 protected:
  void PointerPressed(const PointerEventData& e) override;
  void PointerDragged(const PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  void FollowPointer(Vec2 screenPoint);
  void UpdateVisuals();
  float min_ = 0.f, max_ = 1.f, value_ = 0.f;
  bool whole_ = false;
};

}  // namespace engine::ui
