// The log-out button and its host request.
#include "adkit/clean_package_data.h"

#include "adkit/host_call.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/lookup.h"
#include "engine/ui/text.h"

namespace adkit {

// Sets up the log-out button's object and carries its exchange with the host: the request goes out
// by method name, and the answer comes back through the hostReplies table.
void CleanPackageData::Reset() {
  if (gameObject().name() != LogOutButton_Name) gameObject().SetName(LogOutButton_Name);
  if (engine::ui::Text* label = engine::ui::FirstText(&gameObject())) label->text = "注销账号";
}

void CleanPackageData::CleanAndroidPackageData() {
  // The hint below is logged only when the call reports false.
  if (CallHostMethod("CleanPackageData", {})) return;
  engine::Log::Info(
      "CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调(\"QX_LogOutButton\","
      "\"CleanPackageCallBack\",\"\")");
}

const engine::ReceiverTable& CleanPackageData::hostReplies() const {
  // Built on the first call and then shared by all instances.
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<CleanPackageData>(
      {{"CleanPackageCallBack", &CleanPackageData::CleanPackageCallBack}});
  return table;
}

}  // namespace adkit
