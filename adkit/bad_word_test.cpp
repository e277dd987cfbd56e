// The sensitive-word filter: the three preparation steps every query runs, the word file parser
// and the containment and exact tests.
#include "adkit/bad_word_test.h"

#include "adkit/qx_kuo_zhan.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace adkit {
namespace {

// Checks texts against a blocked-word list built on first use. Each query first runs
// CreateBadWordTestManager, which provides the filter object, then the word text, then the parsed
// list; the order matters because each step reads what the one before it left. The private tests
// then scan the list through the shared instance, so they must not run before that preparation.
constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // U+3001 in UTF-8
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string> ParseBadWordText(std::string_view text) {
  std::vector<std::string> words;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  size_t start = 0;
  // Dropping empty pieces matters beyond tidiness: an empty word would be found in every text, so
  // HaveBadWord would always answer true. "a,,b" gives just "a" and "b".
  auto take = [&](size_t end) {
    if (end > start) words.emplace_back(text.substr(start, end - start));
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ',') {
      take(i);
      start = i = i + 1;
    } else if (text[i] == '\n') {
      // In "ab\r\n" the line feed is at 3 and the carriage return at 2, so the piece ends at 2 and
      // the word is "ab". Testing i > start keeps the look-back inside the current piece.
      take(i > start && text[i - 1] == '\r' ? i - 1 : i);
      start = i = i + 1;
    } else if (text.compare(i, kIdeographicComma.size(), kIdeographicComma) == 0) {
      take(i);
      start = i = i + kIdeographicComma.size();
    } else {
      ++i;
    }
  }
  // The last word has no separator after it, so the loop leaves it to be taken here.
  take(text.size());
  return words;
}

void BadWordTest::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine::Destroy(&gameObject());
  }
  engine::DontDestroyOnLoad(&gameObject());
}

void BadWordTest::Reset() {
  if (gameObject().name() != "BadWordTestManager") gameObject().SetName("BadWordTestManager");
  QX_KuoZhan::Zero(transform());
  engine::Log::Info("敏感词检测器已就绪");
}

void BadWordTest::CreateBadWordTestInstance() {
  if (instance) {
    engine::Log::Info("敏感词检测器已创建");
    return;
  }
  engine::Log::Info("敏感词检测器不存在，创建敏感词检测器");
  engine::GameObject* holder = engine::GameObject::Create("GameObject");
  BadWordTest* filter = holder->AddComponent<BadWordTest>();
  // The creation hook normally takes the role; while a scene is being built hooks wait, so the
  // new filter takes it here and its hook then finds itself in place.
  if (!instance) instance = filter;
  filter->Reset();
}

void BadWordTest::LoadBadWordText() {
  BadWordTest& filter = *instance;
  // The test is on the optional, not on its text, so an empty word file counts as loaded.
  if (filter.badWordText) {
    engine::Log::Info("已加载屏蔽词文件");
    return;
  }
  engine::Log::Info("没有加载屏蔽词文件");
  filter.badWordText = engine::Resources::LoadText("BadWord");
  if (!filter.badWordText)
    engine::Log::Warning("BadWordTest: the text resource BadWord is missing");
  engine::Log::Info("屏蔽词文件加载成功");
}

void BadWordTest::BuildBadWordList() {
  BadWordTest& filter = *instance;
  // Emptiness is the only sign of an unbuilt list, so a text without words is parsed again on each
  // query.
  if (!filter.BadWordList.empty()) {
    engine::Log::Info("已加载屏蔽词列表");
    return;
  }
  engine::Log::Info("没有加载屏蔽词列表");
  if (filter.badWordText) filter.BadWordList = ParseBadWordText(*filter.badWordText);
  engine::Log::Info("屏蔽词列表加载成功");
}

void BadWordTest::CreateBadWordTestManager() {
  CreateBadWordTestInstance();
  LoadBadWordText();
  BuildBadWordList();
}

bool BadWordTest::new_BadWordTest(const std::string_view* str) {
  if (!str) return false;
  // A match inside a longer word counts: a blocked "bad" is found in "badge", which the exact test
  // below would let pass.
  for (const std::string& word : instance->BadWordList)
    if (str->find(word) != std::string_view::npos) return true;
  return false;
}

bool BadWordTest::f_BadWordTest(const std::string_view* str) {
  if (!str) return false;
  for (const std::string& word : instance->BadWordList)
    if (*str == word) return true;
  return false;
}

bool BadWordTest::HaveBadWord(std::string_view str) {
  CreateBadWordTestManager();
  return new_BadWordTest(&str);
}

bool BadWordTest::HaveBadWord(const char* str) {
  if (str) return HaveBadWord(std::string_view(str));
  // A null text still runs the preparation, so the filter object exists after this query too.
  CreateBadWordTestManager();
  return new_BadWordTest(nullptr);
}

bool BadWordTest::IsBadWord(std::string_view str) {
  CreateBadWordTestManager();
  return f_BadWordTest(&str);
}

bool BadWordTest::IsBadWord(const char* str) {
  if (str) return IsBadWord(std::string_view(str));
  CreateBadWordTestManager();
  return f_BadWordTest(nullptr);
}

bool BadWordTest::IsNotBadWord(std::string_view str) { return !IsBadWord(str); }
// Null gives true here, since IsBadWord answers false for it.
bool BadWordTest::IsNotBadWord(const char* str) { return !IsBadWord(str); }

}  // namespace adkit
