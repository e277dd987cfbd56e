// The first-run drag hint: a hand swiping sideways over the column, shown from the first start
// of the game until the player's first drag of the column, once per install.
#pragma once

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace content {

/// Whether the player has dragged the column yet. One per engine, on a persistent object, so it
/// holds across scene loads; with a data folder it is kept there in the file `kFileName` (beside
/// the preference file, and like the install itself untouched by a wipe of the preferences), so
/// it also holds across starts.
class DragHintMemory : public engine::Component {
 public:
  static constexpr const char* kFileName = "drag_hint_done";

  /// The engine's memory, made (and read from the data folder) on first use; finding it walks
  /// the scene, so callers keep what it returns.
  static DragHintMemory& Get();
  bool done() const { return done_; }
  /// Marks the drag as done and writes the file (one warning line when that fails; the hint
  /// then stays away for the rest of this run of the program).
  void MarkDone();

 private:
  bool done_ = false;
  std::filesystem::path file_;
};

/// On the hint's root (which draws nothing itself) under the run's canvas. While the player has
/// not dragged yet it shows its children and swings `hand` from side to side over `track`; it hides them while a menu
/// covers the run. The first press of the column that travels sideways (not one that a button
/// or other UI took) marks the drag as done and hides the hint for good.
class DragHint : public engine::Component {
 public:
  /// The moving hand and how far it swings either side of its rest place (canvas units).
  engine::Ref<engine::GameObject> hand;
  float swing = 200.f;
  /// Seconds for one swing there and back.
  float period = 1.6f;
  /// The sideways travel of a press, as a fraction of the screen width, that counts as a drag.
  float dragFraction = 0.02f;

  void Start() override;
  void Update() override;

  /// Whether the hint is showing now.
  bool shown() const { return shown_; }

 private:
  void Show(bool show);
  // Found once, at the start: the look-up walks every object.
  engine::Ref<DragHintMemory> memory_;
  bool shown_ = true;
  bool pressOnColumn_ = false;
  float pressX_ = 0.f;
  float time_ = 0.f;
  engine::Vec2 handRest_{0.f};
};

}  // namespace content
