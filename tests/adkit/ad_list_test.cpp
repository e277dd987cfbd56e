// The "btnManager" asset: damaged or incomplete assets are reported one line per problem and the
// router runs with what could be read; the running kit never rewrites the file; saving on request
// keeps what the kit could not read.
#include "adkit/ad_list.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "content/content.h"
#include "kit_test_support.h"

using namespace engine;
using adkit::ADList;
using adkit::ADType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

// An asset whose list i (of `count`) holds the name "B<i>".
std::string AssetWithLists(int count) {
  std::string lists;
  for (int i = 0; i < count; ++i)
    lists += std::string(i ? "," : "") + R"({"name": "L", "按钮列表": ["B)" + std::to_string(i) +
             R"("]})";
  return R"({"关闭Log": true, "按钮列表": [)" + lists + "]}";
}

std::vector<std::string> Names(const ADList& list) {
  std::vector<std::string> out;
  for (auto& l : list.按钮列表)
    for (auto& b : l.buttons()) out.push_back(b);
  return out;
}

TEST(ADListTest, EachDamagedAssetIsOneErrorLineAndTheRestIsRead) {
  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
    std::string line;  // the one error line (a part of it)
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"missing file", "", "btnManager: the asset is missing", {}},
      {"damaged JSON", R"({"按钮列表": [)", "btnManager: damaged JSON (", {}},
      {"not an object", "[1, 2]", "btnManager: the asset is not a JSON object", {}},
      // Numbers that are not finite have no JSON form; one past double range is refused too, so
      // no such number can reach what the kit reads or writes back.
      {"a number past double range", R"({"版本": 1e999, "按钮列表": []})",
       "btnManager: damaged JSON (", {}},
      {"NaN", R"({"版本": NaN, "按钮列表": []})", "btnManager: damaged JSON (", {}},
      {"Infinity", R"({"版本": -Infinity, "按钮列表": []})", "btnManager: damaged JSON (", {}},
      {"no lists", R"({"关闭Log": false})", "btnManager: \"按钮列表\" is missing", {}},
      {"nested past the limit (a parser or a copy would recurse once per level)",
       R"({"按钮列表": )" + std::string(20000, '[') + std::string(20000, ']') + "}",
       "btnManager.json): the asset nests lists and objects more than 64 deep", {}},
      {"larger than an asset may be",
       R"({"按钮列表": [], "pad": ")" + std::string(ResourceStore::kMaxAssetBytes, 'x') + "\"}",
       "btnManager.json is larger than the 1 MiB it may be", {}},
      {"lists of the wrong type",
       R"({"按钮列表": {"a": 1}})",
       "btnManager: \"按钮列表\" is not a list",
       {}},
      {"fewer than nine",
       AssetWithLists(7),
       "btnManager: \"按钮列表\" holds 7 lists, nine expected; the missing ones are empty",
       {"B0", "B1", "B2", "B3", "B4", "B5", "B6"}},
      {"more than nine",
       AssetWithLists(11),
       "btnManager: \"按钮列表\" holds 11 lists, nine expected; the lists after the ninth are not "
       "used",
       {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}},
      {"a list of the wrong type",
       R"({"按钮列表": [{"按钮列表": ["A"]}, {"按钮列表": "B"}, {"按钮列表": ["C"]}, {}, {}, {},
       {}, {}, {}]})",
       "btnManager: list 1 (OPPO广告的按钮) holds no list of names",
       {"A", "C"}},
      {"a non-text entry",
       R"({"按钮列表": [{"按钮列表": []}, {"按钮列表": ["A", 7, "B"]}, {}, {}, {}, {}, {}, {},
       {}]})",
       "btnManager: list 1 (OPPO广告的按钮) entry 1 is not a text; it is skipped",
       {"A", "B"}},
      {"a switch of the wrong type",
       R"({"打印按钮名字": "yes", "按钮列表": [)" + std::string(R"({"按钮列表": ["A"]})") +
           R"(, {}, {}, {}, {}, {}, {}, {}, {}]})",
       "btnManager: \"打印按钮名字\" is not true or false; the default is used",
       {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kittest::ResourceFolder folder;
    if (!c.text.empty()) folder.WriteAsset(c.text);
    EngineConfig config;
    config.inMemoryPrefs = true;
    config.resourceDir = folder.path();
    Engine engine(config);
    LogCapture log;
    ADList list = ADList::Load();
    ASSERT_GE(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], StartsWith("E "));
    EXPECT_THAT(log.lines[0], HasSubstr(c.line));
    // A file refused before it is read has a second line: the router runs with empty lists.
    if (log.lines.size() > 1) {
      EXPECT_THAT(log.lines[1], HasSubstr("the asset is missing or was refused"));
    }
    EXPECT_LE(log.lines.size(), 2u);
    ASSERT_EQ(list.按钮列表.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list.按钮列表[i].adType(), static_cast<ADType>(i));
    EXPECT_EQ(list.按钮列表[5].name, "游戏操作的按钮") << "names come from the category";
    EXPECT_EQ(Names(list), c.names);
    if (c.text.empty()) {
      EXPECT_FALSE(fs::exists(folder.asset()));
    } else {
      EXPECT_EQ(folder.ReadAsset(), c.text) << "the file is left as it was";
    }
  }
}

TEST(ADListTest, TheShippedAssetReadsCleanlyWithNineNamedLists) {
  EngineConfig config = EngineConfig::InMemory();
  config.resourceDir = content::ResourceFolder();
  Engine engine(config);
  LogCapture log;
  ADList list = ADList::Load();
  EXPECT_THAT(log.lines, IsEmpty());
  ASSERT_EQ(list.按钮列表.size(), 9u);
  EXPECT_FALSE(list.关闭Log);
  EXPECT_TRUE(list.打印按钮名字);
  EXPECT_FALSE(list.接口Log);
  EXPECT_TRUE(list.List(ADType::激励广告的按钮).Contains("ReviveButton"));
  EXPECT_TRUE(list.List(ADType::游戏操作的按钮).Contains("PlayButton"));
}

TEST(ADListTest, BtnListAddsRemovesTheFirstMatchAndComparesExactly) {
  adkit::BtnList list(ADType::VIVO广告的按钮);
  EXPECT_EQ(list.name, "VIVO广告的按钮");
  list.Add("Play");
  list.Add("Play");
  list.Add("Shop");
  EXPECT_FALSE(list.Contains("play"));
  list.Remove("Play");
  EXPECT_THAT(list.buttons(), ElementsAre("Play", "Shop"));
  list.Remove("Missing");
  EXPECT_THAT(list.buttons(), ElementsAre("Play", "Shop"));
}

TEST(ADListTest, SavingWritesTheListsAndKeepsWhatTheKitDidNotUse) {
  kittest::ResourceFolder folder;
  const std::string text = R"({"版本": 3, "按钮列表": [{"name": "x", "按钮列表": ["A", 5]},
    {}, {}, {}, {}, {}, {}, {}, {}, {"name": "extra", "按钮列表": ["E"]}], "接口Log": true})";
  folder.WriteAsset(text);
  std::vector<std::string> problems;
  ADList list = ADList::Parse(text, problems);
  EXPECT_EQ(problems.size(), 2u);
  list.List(ADType::不接广告的按钮).Add("Quit");
  ASSERT_TRUE(list.Save(folder.asset()));
  // The file that had problems is kept aside as it was.
  std::ifstream aside(folder.path() / "btnManager.json.damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text);

  auto saved = nlohmann::ordered_json::parse(folder.ReadAsset());
  EXPECT_EQ(saved["版本"], 3);
  EXPECT_EQ(saved["接口Log"], true);
  EXPECT_EQ(saved["关闭Log"], false);
  ASSERT_EQ(saved["按钮列表"].size(), 10u);
  EXPECT_EQ(saved["按钮列表"][0], nlohmann::ordered_json::parse(R"({"name": "OV都弹广告按钮",
      "按钮列表": ["A"]})"));
  EXPECT_EQ(saved["按钮列表"][7]["按钮列表"], nlohmann::ordered_json::array({"Quit"}));
  EXPECT_EQ(saved["按钮列表"][9]["name"], "extra");

  std::vector<std::string> again;
  ADList reread = ADList::Parse(folder.ReadAsset(), again);
  EXPECT_EQ(again.size(), 1u) << "only the extra list is left to report";
  EXPECT_TRUE(reread.List(ADType::不接广告的按钮).Contains("Quit"));
}

// An asset nested too deeply is refused as a whole: saving the lists keeps the whole file aside
// and writes the nine lists, instead of copying (and indenting) every level of it.
TEST(ADListTest, SavingAfterADeepAssetKeepsItAsideAndWritesTheLists) {
  kittest::ResourceFolder folder;
  const std::string deep =
      R"({"按钮列表": [], "x": )" + std::string(60000, '[') + std::string(60000, ']') + "}";
  folder.WriteAsset(deep);
  EngineConfig config = EngineConfig::InMemory();
  config.resourceDir = folder.path();
  Engine engine(config);
  ADList list = ADList::Load();
  list.List(ADType::不接广告的按钮).Add("Quit");
  ASSERT_TRUE(list.Save(folder.asset()));
  EXPECT_EQ(fs::file_size(folder.path() / "btnManager.json.damaged"), deep.size());
  EXPECT_LT(fs::file_size(folder.asset()), 4096u);
  std::vector<std::string> problems;
  ADList reread = ADList::Parse(folder.ReadAsset(), problems);
  EXPECT_THAT(problems, IsEmpty());
  EXPECT_TRUE(reread.List(ADType::不接广告的按钮).Contains("Quit"));
}

// Lists near the size limit, whose indented form would pass it, are saved on one line: the file
// written is always one the kit reads back.
TEST(ADListTest, ListsNearTheSizeLimitAreSavedOnOneLineAndReadBack) {
  kittest::ResourceFolder folder;
  std::string names;
  for (int i = 0; i < 80000; ++i) names += "\"ButtonName\",";
  const std::string text = R"({"按钮列表": [{"name": "L", "按钮列表": [)" + names + R"("Last"]}]})";
  ASSERT_LT(text.size(), ResourceStore::kMaxAssetBytes);
  std::vector<std::string> problems;
  ADList list = ADList::Parse(text, problems);
  ASSERT_TRUE(list.Save(folder.asset()));
  EXPECT_LE(fs::file_size(folder.asset()), ResourceStore::kMaxAssetBytes);
  std::vector<std::string> again;
  ADList reread = ADList::Parse(folder.ReadAsset(), again);
  EXPECT_THAT(again, IsEmpty());
  EXPECT_EQ(reread.按钮列表[0].buttons().size(), 80001u);
}

// What is no plain file at the asset's name is never read from or waited on.
TEST(ADListTest, APipeOrAFolderAsTheAssetIsRefusedWithALineNamingIt) {
  for (const char* what : {"pipe", "folder"}) {
    SCOPED_TRACE(what);
    kittest::ResourceFolder folder;
    if (std::string(what) == "pipe")
      ASSERT_EQ(::mkfifo(folder.asset().c_str(), 0644), 0);
    else
      fs::create_directories(folder.asset());
    EngineConfig config = EngineConfig::InMemory();
    config.resourceDir = folder.path();
    Engine engine(config);
    LogCapture log;
    ADList list = ADList::Load();
    EXPECT_EQ(log.Count("E asset " + folder.asset().string() + " is "), 1);
    EXPECT_EQ(log.Count("the button router runs with nine empty lists"), 1);
    EXPECT_EQ(list.按钮列表.size(), 9u);
    EXPECT_FALSE(engine.resources().LoadData("btnManager"));
  }
}

TEST(ADListTest, SavingTwiceFromDamagedAssetsKeepsEachDamagedCopy) {
  kittest::ResourceFolder folder;
  const std::string first = R"({"按钮列表": "first"})", second = R"({"按钮列表": "second"})";
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const std::string& text : {first, second}) {
    folder.WriteAsset(text);
    std::vector<std::string> problems;
    ASSERT_TRUE(ADList::Parse(text, problems).Save(folder.asset()));
  }
  EXPECT_EQ(read(folder.path() / "btnManager.json.damaged"), first);
  EXPECT_EQ(read(folder.path() / "btnManager.json.damaged.1"), second);
}

}  // namespace
