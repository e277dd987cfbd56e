// Any text as the "btnManager" asset. Reading it must never fault and always give the nine lists;
// what the kit would save from it must read back without a problem to the same lists and switches.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adkit/ad_list.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "btnManager: %s\n", what);
  std::abort();
}

bool SameLists(const adkit::ADList& a, const adkit::ADList& b) {
  if (a.按钮列表.size() != b.按钮列表.size()) return false;
  for (size_t i = 0; i < a.按钮列表.size(); ++i)
    if (a.按钮列表[i].buttons() != b.按钮列表[i].buttons()) return false;
  return a.关闭Log == b.关闭Log && a.打印按钮名字 == b.打印按钮名字 && a.接口Log == b.接口Log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  adkit::ADList list = adkit::ADList::Parse(text, problems);
  if (list.按钮列表.size() != static_cast<size_t>(adkit::kADTypeCount))
    Finding("the asset did not give nine lists");

  const std::string saved = list.SavedText();
  std::vector<std::string> again;
  adkit::ADList reread = adkit::ADList::Parse(saved, again);
  // Lists after the ninth are kept as they were read, and reported again; nothing else may be.
  for (const std::string& p : again)
    if (p.find("lists after the ninth") == std::string::npos)
      Finding(("what the kit saves reads back with a problem: " + p).c_str());
  if (!SameLists(list, reread)) Finding("what the kit saves reads back to other lists");
  return 0;
}
