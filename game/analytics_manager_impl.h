// The scene component that sets up the analytics facade: it creates the shared facade, connects it
// to the engine's console and, when the setting "analyticsFile" is on, registers the game's event
// file. One instance lives for the whole program.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Brindlewood::Analytics {

class EventFileAnalytics;

/// Sets up the facade when its object is created; kept across scene loads. A later duplicate
/// destroys its own object and leaves the facade as the first one set it.
class AnalyticsManagerImpl : public engine::Component {
 public:
  /// The preference key of the event-file setting: an integer, 1 (or any non-zero value) turns
  /// the event file on; absent or 0 leaves it off.
  static constexpr const char* kAnalyticsFileKey = "analyticsFile";
  /// The name the event file registers under.
  static constexpr const char* kEventFileSystemName = "EventFile";

  /// Whether events are mirrored to the console; scene data.
  bool _EnableConsole = false;
  /// Where the event file goes; scene data. Empty means the folder "analytics" in the game's
  /// persistent data folder.
  std::filesystem::path eventFileFolder;

  AnalyticsManagerImpl();
  /// Copies the scene data only; the event file stays with the original.
  AnalyticsManagerImpl(const AnalyticsManagerImpl& other);
  ~AnalyticsManagerImpl() override;

  /// The component that holds the single-instance role, or nullptr.
  static AnalyticsManagerImpl* instance() { return instance_.get(); }
  /// The registered event file, or nullptr when the setting is off.
  EventFileAnalytics* eventFile() const { return eventFile_.get(); }

  /// `Init`, the console's information, warning and error lines as the facade's callbacks, and
  /// the mirroring switch from `_EnableConsole`; then the event file when the setting is on.
  void Awake() override;
  /// Hands the frame's events to the event file's writer.
  void LateUpdate() override;
  /// Takes the event file out of the facade and lets it write what is left; the instance also
  /// disconnects the facade from the console (callbacks cleared, mirroring off).
  void OnDestroy() override;

  /// The folder "analytics" in the data folder of the running engine.
  static std::filesystem::path DefaultEventFileFolder();

 private:
  void StopEventFile();

  static inline engine::Ref<AnalyticsManagerImpl> instance_;
  std::unique_ptr<EventFileAnalytics> eventFile_;
};

}  // namespace Brindlewood::Analytics
