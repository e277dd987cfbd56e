// The more-games button's names and host protocol.
#include "adkit/more_game_manager.h"

#include "engine/core/game_object.h"

namespace adkit {

// Gives the shared ServiceButton its texts and links it to the host in both directions. Enabling
// sends the object's name and a reply method, and the answer passes from setMoreGame to Answer. A
// press, or a call through the receivers table, ends in MoreGame.
const ServiceButton::Names& MoreGameManager::names() const {
  static const Names n{"QX_MoreGameManager", "更多精彩检测器已就绪", "更多精彩管理器名字已重置",
                       "更多精彩", "更多精彩按钮文案已重置为“更多精彩”"};
  return n;
}

void MoreGameManager::MoreGame() { ShowAD("MoreGame"); }

void MoreGameManager::SetMoreGame(const std::string& MoreGameManagerName,
                                  const std::string& SetMethod, const std::string& testValue) {
  ShowAD("SetMoreGame", MoreGameManagerName, SetMethod, testValue);
}

void MoreGameManager::setMoreGame(const std::string& value) { Answer(value); }

// The first two texts form the return address: the name is read at each enable, and "setMoreGame"
// must equal the key in hostReplies.
void MoreGameManager::OnEnable() { SetMoreGame(gameObject().name(), "setMoreGame", TestValue); }

const engine::ReceiverTable& MoreGameManager::receivers() const {
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<MoreGameManager>({{"MoreGame", &MoreGameManager::MoreGame}});
  return table;
}

const engine::ReceiverTable& MoreGameManager::hostReplies() const {
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<MoreGameManager>({{"setMoreGame", &MoreGameManager::setMoreGame}});
  return table;
}

}  // namespace adkit
