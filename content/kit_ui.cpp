// The kit's widgets as scene data.
#include "content/kit_ui.h"

#include "adkit/qx_music_setting.h"
#include "content/kit_art.h"
#include "content/kit_looks.h"
#include "engine/ui/rect_transform.h"

namespace content::kitui {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

ui::Text* AddLabel(GameObject* o, const std::string& text, int size, Color c, bool outline,
                   ui::TextAnchor align) {
  ui::Text* t = blocks::AddBoldText(o, text, size, c, align);
  // Only labels that lie over pictures need this; the pill buttons and the settings card below
  // pass false, as their plain ground already sets the words off.
  if (outline) blocks::AddOutline(o, Color{0.25f, 0.12f, 0.1f, 0.55f}, {2.f, -2.f});
  return t;
}

// The pill image is made first because the button needs it as the graphic it tints. The words go
// on a child that fills the button and is named after it, so "StartButton" gets "StartButtonText".
ui::Button* AddPillButton(GameObject* o, Color c, const std::string& label, int fontSize,
                          Color labelColor) {
  ui::Image* image = AddImage(o, c, KitPill(), true);
  ui::Button* b = o->AddComponent<ui::Button>([&](ui::Button& b) { b.targetGraphic = image; });
  // Only an empty string skips the child: the launcher's service entries pass a single space and
  // so do get a label object.
  if (!label.empty()) AddLabel(Fill(o->name() + "Text", o), label, fontSize, labelColor, false);
  return b;
}

ui::Toggle* AddSwitch(GameObject* o) {
  // Off: a grey track with the knob at its left end. On: the green layer shows over the track
  // and the knob slides to the right end.
  ui::Image* track = AddImage(o, Color::Hex(0xB2BEC3), KitPill(), true);
  // Anchors from corner to corner with no size of their own make this layer cover the whole track
  // at whatever size the switch has.
  GameObject* on = Node("On", o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ui::Image* onImage = AddImage(on, Color::Hex(0x00B894), KitPill());
  GameObject* knob = Node("Knob", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
  AddImage(knob, Color{1, 1, 1, 1}, KitDisc());
  ui::Toggle* toggle = o->AddComponent<ui::Toggle>([&](ui::Toggle& t) {
    t.targetGraphic = track;
    t.graphic = onImage;
  });
  // The toggle itself only shows or hides the green layer. The knob's node starts at the centre of
  // the track, and this component takes it to the end that matches the toggle.
  o->AddComponent<SwitchKnob>([&](SwitchKnob& k) {
    k.toggle = toggle;
    k.knob = knob;
  });
  return toggle;
}

ui::Slider* AddProgressBar(GameObject* o, Color fill) {
  AddImage(o, Color{1, 1, 1, 0.55f}, KitBar(), false);
  ui::Image* fillImage = AddImage(Fill("Fill", o), fill, KitBar());
  // The bar grows by revealing more of the picture from one side, not by resizing its rectangle,
  // and starts empty.
  fillImage->type = ui::Image::Type::Filled;
  fillImage->fillMethod = ui::Image::FillMethod::Horizontal;
  fillImage->SetFillAmount(0.f);
  // The returned slider has no fill rectangle, so setting its value moves nothing by itself; this
  // component is what drives the visible fill.
  o->AddComponent<LoadingBarFill>([&](LoadingBarFill& b) { b.fill = fillImage; });
  // The slider lies on a child without graphics: a widget that takes no presses greys out the
  // pictures at and below it, and this one is never pressed.
  return Fill("LoadingSlider", o)->AddComponent<ui::Slider>();
}

ui::Slider* AddSlider(GameObject* o, Color fill, bool handle) {
  ui::Image* track = AddImage(o, Color{1, 1, 1, 0.55f}, KitPill(), true);
  GameObject* area = Node("Fill Area", o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Both anchors sit on the left edge, so the fill has no width until the slider stretches it
  // across its parent area.
  GameObject* fillObject = Node("Fill", area, {0, 0}, {0, 1}, {0, 0}, {0, 0});
  AddImage(fillObject, fill, KitPill());
  GameObject* handleObject = nullptr;
  if (handle) {
    // The handle's area is 40 narrower than the track, 20 at each end: on the 680 wide volume
    // slider the handle's centre travels 640, so the 64 wide disc sticks out by only 12.
    GameObject* area = Node("Handle Slide Area", o, {0, 0}, {1, 1}, {0, 0}, {-40, 0});
    handleObject = Node("Handle", area, {0, 0.5f}, {0, 0.5f}, {0, 0}, {64, 64});
    AddImage(handleObject, Color{1, 1, 1, 1}, KitDisc());
  }
  return o->AddComponent<ui::Slider>([&](ui::Slider& s) {
    // A bar without a handle only shows progress: no pressed or disabled tint.
    if (handle) s.targetGraphic = track;
    s.fillRect = ui::EnsureRect(fillObject);
    if (handleObject) s.handleRect = ui::EnsureRect(handleObject);
  });
}

// The direction is fixed when the listener is added, so one button either opens or closes and
// never alternates; a panel needs a second button for the way back.
void OpensPanel(ui::Button* button, GameObject* panel, bool show) {
  // The listener holds a `Ref` and looks the panel up at each click, so a click after the panel is
  // destroyed does nothing.
  button->onClick.AddListener([target = engine::Ref<GameObject>(panel), show] {
    if (GameObject* p = target.get()) p->SetActive(show);
  });
}

GameObject* MusicSettingsPanel(GameObject* parent) {
  const Vec2 centre{0.5f, 0.5f};
  GameObject* panel = Fill("MusicSettingsPanel", parent);
  // The backdrop fills the parent and takes presses, which keeps them from the widgets behind
  // while the panel is open.
  AddImage(panel, Color{0.f, 0.f, 0.f, 0.5f}, nullptr, true);
  GameObject* card = Node("Card", panel, centre, centre, {0, 60}, {820, 760});
  AddImage(card, Color::Hex(0xFFF6E5), KitRounded(), true);
  GameObject* title = Node("Title", card, {0.5f, 1}, {0.5f, 1}, {0, -90}, {700, 100});
  AddLabel(title, "设置", 64, Color::Hex(0xE17055), false);

  GameObject* musicRow = Node("MusicRow", card, centre, centre, {0, 110}, {680, 110});
  AddLabel(Node("MusicLabel", musicRow, {0, 0}, {0.6f, 1}, {0, 0}, {0, 0}), "背景音乐", 50,
           Color::Hex(0x2D3436), false, ui::TextAnchor::MiddleLeft);
  // Half of the switch's 160 width is 80, so this offset sets it flush with the row's right edge;
  // the label keeps to the left 60 percent, 408 of 680.
  GameObject* toggleObject =
      Node("MusicToggle", musicRow, {1, 0.5f}, {1, 0.5f}, {-80, 0}, {160, 72});
  ui::Toggle* toggle = AddSwitch(toggleObject);

  GameObject* volumeLabelObject = Node("VolumeValue", card, centre, centre, {0, -20}, {680, 80});
  ui::Text* volumeLabel = AddLabel(volumeLabelObject, "音量：6", 46, Color::Hex(0x2D3436), false,
                                   ui::TextAnchor::MiddleLeft);
  GameObject* sliderObject = Node("VolumeSlider", card, centre, centre, {0, -120}, {680, 44});
  ui::Slider* slider = AddSlider(sliderObject, Color::Hex(0xFDCB6E));
  // The volume moves in whole steps, like the whole number in the label above.
  slider->SetWholeNumbers(true);

  GameObject* close = Node("CloseSettingsButton", card, {0.5f, 0}, {0.5f, 0}, {0, 110}, {420, 120});
  OpensPanel(AddPillButton(close, Color::Hex(0xFF7F50), "关闭", 52), panel, false);

  panel->AddComponent<adkit::QX_MusicSetting>([&](adkit::QX_MusicSetting& m) {
    m._BGMController = toggle;
    m._volumeValue = volumeLabel;
    m._volumeSlider = slider;
  });
  // Hidden last, once the widgets are built and handed to the settings component. The caller has
  // to provide the way in, as the launcher does with `OpensPanel` on its settings button.
  panel->SetActive(false);
  return panel;
}

}  // namespace content::kitui
