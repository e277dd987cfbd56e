// Facade set-up on the engine: console callbacks, the mirroring switch and the event file.
#include "game/analytics_manager_impl.h"

#include "analytics/analytic_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/store.h"
#include "game/event_file_analytics.h"

namespace Brindlewood::Analytics {

AnalyticsManagerImpl::AnalyticsManagerImpl(const AnalyticsManagerImpl& other)
    : engine::Component(other),
      _EnableConsole(other._EnableConsole),
      eventFileFolder(other.eventFileFolder) {}

AnalyticsManagerImpl::AnalyticsManagerImpl() = default;
AnalyticsManagerImpl::~AnalyticsManagerImpl() { StopEventFile(); }

std::filesystem::path AnalyticsManagerImpl::DefaultEventFileFolder() {
  if (!engine::Engine::HasCurrent()) return {};
  // No data folder at all (preferences in memory, no folder name): no event file either.
  std::filesystem::path data = engine::Engine::Current().dataFolder();
  return data.empty() ? data : data / "analytics";
}

void AnalyticsManagerImpl::Awake() {
  if (instance_ && instance_.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());

  AnalyticManager::Init();
  AnalyticManager& facade = *AnalyticManager::pInstance();
  facade.SetLogCallbacks([](const std::string& s) { engine::Log::Info(s); },
                         [](const std::string& s) { engine::Log::Warning(s); },
                         [](const std::string& s) { engine::Log::Error(s); });
  facade.EnableConsoleLog(_EnableConsole);

  if (eventFile_ || engine::Prefs::GetInt(kAnalyticsFileKey, 0) == 0) return;
  auto file = std::make_unique<EventFileAnalytics>(
      eventFileFolder.empty() ? DefaultEventFileFolder() : eventFileFolder);
  try {
    facade.AddAnalyticsSystem(kEventFileSystemName, file.get());
    eventFile_ = std::move(file);
    engine::Log::Info("AnalyticsManagerImpl: events go to " + eventFile_->file().string());
  } catch (const AnalyticsRegistrationError& e) {
    engine::Log::Error(e.what());
  }
}

void AnalyticsManagerImpl::LateUpdate() {
  if (eventFile_) eventFile_->Flush();
}

void AnalyticsManagerImpl::OnDestroy() {
  StopEventFile();
  // The instance connected the shared facade to this engine's console; with the engine going
  // (or the manager removed) that connection goes too, so the facade writes nowhere and mirrors
  // nothing until a new manager connects it again. Systems others registered stay registered.
  if (instance_.get() != this) return;
  if (AnalyticManager* facade = AnalyticManager::pInstance()) {
    facade->SetLogCallbacks({}, {}, {});
    facade->EnableConsoleLog(false);
  }
}

void AnalyticsManagerImpl::StopEventFile() {
  if (!eventFile_) return;
  if (AnalyticManager* facade = AnalyticManager::pInstance())
    facade->RemoveAnalyticsSystem(kEventFileSystemName, eventFile_.get());
  eventFile_.reset();
}

}  // namespace Brindlewood::Analytics
