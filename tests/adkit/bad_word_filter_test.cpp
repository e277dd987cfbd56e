// The sensitive-word filter: the word file format, the queries' answers, the log lines of the first
// and of later queries, a missing word file retried, scene-placed filters and the shipped list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "adkit/bad_word_test.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/test_folder.h"

using adkit::BadWordTest;
using adkit::ParseBadWordText;
using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

// A resource folder of its own holding (or not) a BadWord.txt.
class WordFolder {
 public:
  WordFolder() { folder_ = test_support::FreshTestFolder("ringfall-badword-"); }
  ~WordFolder() { fs::remove_all(folder_); }
  void Write(const std::string& text) const {
    std::ofstream(folder_ / "BadWord.txt", std::ios::binary) << text;
  }
  const fs::path& path() const { return folder_; }

 private:
  fs::path folder_;
};

// An engine whose resources come from `folder`, with an empty launcher scene loaded.
struct FilterWorld {
  explicit FilterWorld(const fs::path& folder) : engine(Config(folder)) {
    engine.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine.scenes().LoadNow(0);
  }
  static engine::EngineConfig Config(const fs::path& folder) {
    engine::EngineConfig c = engine::EngineConfig::InMemory();
    c.resourceDir = folder;
    return c;
  }
  engine::Engine engine;
};

TEST(ParseBadWordText, SeparatorsEmptyPiecesAndLineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"好、坏", {"好", "坏"}},
      {"a,b\nc", {"a", "b", "c"}},
      {"", {}},
      // Empty pieces are no words: a separator at either end, or two in a row.
      {"a\n", {"a"}},
      {",,a、、b,\n", {"a", "b"}},
      {"\n\n", {}},
      // A carriage return before a line feed is part of the line end...
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"\r\n", {}},
      // ...and nowhere else: it stays a character of the word.
      {"a\rb", {"a\rb"}},
      {"a\r", {"a\r"}},
      {"a\r,b", {"a\r", "b"}},
      // No trimming, no case folding; a leading byte order mark is no character of the text.
      {" a ", {" a "}},
      {"Abc,abc", {"Abc", "abc"}},
      {"\xEF\xBB\xBF好", {"好"}},
      // A lone or cut ideographic comma byte sequence is kept as it is.
      {"x\xE3\x80y", {"x\xE3\x80y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBadWordText(c.text), c.words) << c.text;
}

TEST(BadWordTest, QueriesAnswerByContainmentAndExactMatch) {
  struct Case {
    std::string file;
    std::string text;
    bool have, is;
  };
  const std::vector<Case> cases = {
      {"好、坏", "很坏的人", true, false},
      {"好、坏", "坏", true, true},
      {"好、坏", "一般", false, false},
      {"好、坏", "", false, false},
      // Upper and lower case are different characters.
      {"abc", "ABC", false, false},
      {"abc", "xabcx", true, false},
      // A file ending in a line feed, or with doubled separators, has no empty entry.
      {"好\n", "一般", false, false},
      {"好,,坏,\n", "", false, false},
      // Windows line ends: the words match without the carriage return.
      {"abc\r\ndef\r\n", "abc", true, true},
      {"abc\r\ndef\r\n", "def", true, true},
      {"abc\r\ndef\r\n", "abc\r", true, false},
  };
  WordFolder folder;
  for (const Case& c : cases) {
    folder.Write(c.file);
    FilterWorld world(folder.path());
    EXPECT_EQ(BadWordTest::HaveBadWord(c.text), c.have) << c.file << " / " << c.text;
    EXPECT_EQ(BadWordTest::IsBadWord(c.text), c.is) << c.file << " / " << c.text;
    EXPECT_EQ(BadWordTest::IsNotBadWord(c.text), !c.is) << c.file << " / " << c.text;
  }
}

TEST(BadWordTest, AnAbsentTextContainsAndEqualsNoWord) {
  WordFolder folder;
  folder.Write("好、坏");
  FilterWorld world(folder.path());
  const char* absent = nullptr;
  EXPECT_FALSE(BadWordTest::HaveBadWord(absent));
  EXPECT_FALSE(BadWordTest::IsBadWord(absent));
  EXPECT_TRUE(BadWordTest::IsNotBadWord(absent));
}

TEST(BadWordTest, FirstQueryLogsSixLinesAndLaterOnesThree) {
  WordFolder folder;
  folder.Write("好、坏");
  FilterWorld world(folder.path());
  engine::LogCapture log;
  EXPECT_TRUE(BadWordTest::HaveBadWord("很坏的人"));
  EXPECT_THAT(log.lines,
              ElementsAre("I 敏感词检测器不存在，创建敏感词检测器", "I 敏感词检测器已就绪",
                          "I 没有加载屏蔽词文件", "I 屏蔽词文件加载成功", "I 没有加载屏蔽词列表",
                          "I 屏蔽词列表加载成功"));
  log.lines.clear();
  EXPECT_FALSE(BadWordTest::IsBadWord("很坏的人"));
  EXPECT_THAT(log.lines,
              ElementsAre("I 敏感词检测器已创建", "I 已加载屏蔽词文件", "I 已加载屏蔽词列表"));
  ASSERT_TRUE(BadWordTest::instance);
  const engine::GameObject& holder = BadWordTest::instance->gameObject();
  EXPECT_EQ(holder.name(), "BadWordTestManager");
  EXPECT_EQ(holder.scene(), engine::kPersistentScene);
}

TEST(BadWordTest, AMissingWordFileIsRetriedByEveryQuery) {
  WordFolder folder;  // no BadWord.txt yet
  FilterWorld world(folder.path());
  engine::LogCapture log;
  EXPECT_FALSE(BadWordTest::HaveBadWord("坏"));
  EXPECT_FALSE(BadWordTest::IsBadWord("坏"));
  EXPECT_TRUE(BadWordTest::IsNotBadWord("坏"));
  EXPECT_EQ(log.Count("没有加载屏蔽词文件"), 3);
  EXPECT_EQ(log.Count("屏蔽词文件加载成功"), 3);
  EXPECT_EQ(log.Count("没有加载屏蔽词列表"), 3);
  EXPECT_TRUE(log.Has("W BadWordTest: the text resource BadWord is missing"));
  // Once the file is there, the next query loads it.
  folder.Write("坏");
  log.lines.clear();
  EXPECT_TRUE(BadWordTest::IsBadWord("坏"));
  EXPECT_THAT(log.lines,
              ElementsAre("I 敏感词检测器已创建", "I 没有加载屏蔽词文件", "I 屏蔽词文件加载成功",
                          "I 没有加载屏蔽词列表", "I 屏蔽词列表加载成功"));
}

TEST(BadWordTest, AScenePlacedFilterKeepsItsFileAndListAndOutlivesLoads) {
  WordFolder folder;
  folder.Write("坏");
  FilterWorld world(folder.path());
  engine::GameObject* placed = engine::GameObject::Create("Filter");
  auto* filter = placed->AddComponent<BadWordTest>([](BadWordTest& f) {
    f.BadWordList = {"placed"};
    f.badWordText = std::string("ignored");
  });
  filter->Reset();
  engine::LogCapture log;
  EXPECT_TRUE(BadWordTest::IsBadWord("placed"));
  EXPECT_FALSE(BadWordTest::HaveBadWord("坏")) << "the scene's list is never rebuilt";
  EXPECT_EQ(log.Count("已加载屏蔽词文件"), 2);
  EXPECT_EQ(log.Count("没有加载屏蔽词文件"), 0);

  // A second filter in a later scene destroys its own object; the first keeps the role.
  world.engine.scenes().LoadNow(1);
  engine::GameObject* second = engine::GameObject::Create("SecondFilter");
  second->AddComponent<BadWordTest>();
  world.engine.Run(1);
  EXPECT_EQ(BadWordTest::instance.get(), filter);
  EXPECT_EQ(engine::GameObject::Find("SecondFilter"), nullptr);
  EXPECT_TRUE(BadWordTest::IsBadWord("placed"));
}

TEST(BadWordTest, TheShippedListBlocksAbuseAndLetsEverydayTextThrough) {
  FilterWorld world(content::ResourceFolder());
  EXPECT_TRUE(BadWordTest::HaveBadWord("你是傻逼吗"));
  EXPECT_TRUE(BadWordTest::HaveBadWord("加我微信领皮肤"));
  EXPECT_TRUE(BadWordTest::HaveBadWord("what the FUCK"));
  EXPECT_TRUE(BadWordTest::IsBadWord("赌博"));
  for (const char* clean : {"今天天气很好", "生日快乐", "Hello, class! Pass the title.",
                            "Ball master 2000", "我爱玩这个游戏", "Scrap the grapes"})
    EXPECT_FALSE(BadWordTest::HaveBadWord(clean)) << clean;

  const std::vector<std::string>& words = BadWordTest::instance->BadWordList;
  EXPECT_GE(words.size(), 500u);
  for (const std::string& w : words) {
    EXPECT_FALSE(w.empty());
    EXPECT_EQ(w.find('\r'), std::string::npos) << w;
  }
}

}  // namespace
