// Shared fixtures for the engine core tests: an engine with an in-memory store and a component
// that records the hooks it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace enginetest {

/// Every hook appends "<object>.<Hook>" to one shared journal.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public engine::Component {
 public:
  std::string label;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) {
    Journal().push_back((label.empty() ? name() : label) + "." + hook);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine_(engine::EngineConfig::InMemory()) {
    Journal().clear();
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  engine::Engine engine_;
};

}  // namespace enginetest
