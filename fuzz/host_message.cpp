// Any text as messages from the host, one per line: "<object> <operation> <value>". They reach a
// running game scene with the kit in it and a rewarded video waiting for its reply. Delivery must
// never fault, a host message must never reach the game's own wiring (the level, the score and
// the coins stay as they were), and the reward is paid at most once for its one request.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "adkit/qx_ad_manager.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/store.h"

namespace {

engine::Engine& Game() {
  static std::unique_ptr<engine::Engine> game = [] {
    engine::EngineConfig config = engine::EngineConfig::InMemory();
    config.resourceDir = content::ResourceFolder();
    auto e = std::make_unique<engine::Engine>(config);
    content::Register(*e);
    const auto& list = e->scenes().buildList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == "game") e->scenes().LoadNow(static_cast<int>(i));
    e->Run(2);
    adkit::QXADManager::ShowVideo = [] {};  // makes the reward's receiver
    e->Run(1);
    // Messages into an empty world would test nothing: the game and the kit must be there.
    for (const char* name : {"Ball", "Canvas", "QX_RewardManager"})
      if (!engine::GameObject::Find(name)) {
        std::fprintf(stderr, "host message: the game scene has no object %s\n", name);
        std::abort();
      }
    return e;
  }();
  return *game;
}

int Watched(engine::Engine& e, std::string& which) {
  static const char* const keys[] = {"currentLevel", "bestScore", "currency"};
  int sum = 0;
  for (const char* k : keys) {
    which += std::string(k) + "=" + std::to_string(e.prefs().GetInt(k)) + " ";
    sum += e.prefs().GetInt(k);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Engine& e = Game();
  static int paid;
  paid = 0;
  adkit::QXADManager::ShowVideo = [] { ++paid; };
  std::string before, after;
  Watched(e, before);
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  int count = 0;
  while (std::getline(lines, line) && count < 16) {
    std::istringstream in(line);
    std::string object, operation, value;
    in >> object >> operation;
    std::getline(in, value);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    e.PostHostMessage(object, operation, value, 1 + count % 3);
    ++count;
  }
  e.Run(4);
  Watched(e, after);
  if (before != after) {
    std::fprintf(stderr, "host message changed the game: %s-> %s\n", before.c_str(), after.c_str());
    std::abort();
  }
  if (paid > 1) {
    std::fprintf(stderr, "host message: one rewarded video paid %d times\n", paid);
    std::abort();
  }
  return 0;
}
