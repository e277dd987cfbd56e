// PNG files: 24-bit RGB round trips, the bottom-up to top-down conversion, damaged bytes.
#include "engine/render/png_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace {

TEST(PngIo, RgbRoundTripKeepsSizeAndEveryPixel) {
  engine::PngImage img{7, 3, 3, {}};
  for (int i = 0; i < 7 * 3 * 3; ++i) img.pixels.push_back(static_cast<uint8_t>(i * 11));
  auto bytes = engine::EncodePng(img);
  ASSERT_FALSE(bytes.empty());
  // The colour type byte of the header chunk says RGB (2), 8 bits per channel.
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 2);
  engine::PngImage back = engine::DecodePng(bytes);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.channels, 3);
  EXPECT_EQ(back.pixels, img.pixels);
}

TEST(PngIo, BottomUpRgbaBecomesTopDownRgb) {
  // Two rows: the bottom one red, the top one blue, as the drawing side stores them.
  const uint8_t rgba[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 9, 0, 0, 255, 9};
  engine::PngImage img = engine::RgbFromBottomUpRgba(rgba, 2, 2);
  ASSERT_EQ(img.pixels.size(), 12u);
  EXPECT_EQ(img.pixels[0], 0);  // top left is blue
  EXPECT_EQ(img.pixels[2], 255);
  EXPECT_EQ(img.pixels[6], 255);  // bottom left is red
  EXPECT_EQ(img.pixels[8], 0);
}

TEST(PngIo, WritingMakesMissingFoldersAndReplacesAWholeFile) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("png-io-" + std::to_string(::getpid())) / "not" / "there";
  std::filesystem::remove_all(dir.parent_path().parent_path());
  const engine::PngImage red{2, 2, 3, std::vector<uint8_t>(12, 200)};
  ASSERT_TRUE(engine::WritePngFile(dir / "a.png", red));
  EXPECT_EQ(engine::ReadPngFile(dir / "a.png").pixels, red.pixels);
  // A second write replaces the picture; no temporary file is left beside it.
  const engine::PngImage wide{3, 1, 3, std::vector<uint8_t>(9, 7)};
  ASSERT_TRUE(engine::WritePngFile(dir / "a.png", wide));
  EXPECT_EQ(engine::ReadPngFile(dir / "a.png").width, 3);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  // A malformed image writes nothing and keeps the old file.
  EXPECT_FALSE(engine::WritePngFile(dir / "a.png", {4, 4, 3, std::vector<uint8_t>(10)}));
  EXPECT_EQ(engine::ReadPngFile(dir / "a.png").width, 3);
  std::filesystem::remove_all(dir.parent_path().parent_path());
}

TEST(PngIo, DamagedOrMalformedInputGivesEmptyResultsWithALogLine) {
  engine::LogCapture log;
  EXPECT_TRUE(engine::DecodePng({1, 2, 3, 4, 5}).empty());
  EXPECT_TRUE(engine::DecodePng({}).empty());
  engine::PngImage tooShort{4, 4, 3, std::vector<uint8_t>(10)};
  EXPECT_TRUE(engine::EncodePng(tooShort).empty());
  EXPECT_TRUE(engine::ReadPngFile("/nonexistent/folder/x.png").empty());
  // A folder cannot be made where a plain file stands.
  const auto blocker =
      std::filesystem::temp_directory_path() / ("png-io-blocker-" + std::to_string(::getpid()));
  std::ofstream(blocker) << "not a folder";
  EXPECT_FALSE(engine::WritePngFile(blocker / "x.png", {1, 1, 3, {1, 2, 3}}));
  std::filesystem::remove(blocker);
  EXPECT_EQ(log.Count("PNG: "), 5);
}

}  // namespace
