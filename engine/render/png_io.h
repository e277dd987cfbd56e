// PNG files in and out: 8-bit RGB or RGBA images held top row first, as the file format stores
// them. The one PNG codec and file writer of the engine: textures, window captures, store
// screenshots and tests that look at what was drawn all go through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

/// An 8-bit image, rows from the top down, `channels` bytes per pixel (3 = RGB, 4 = RGBA).
struct PngImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;
  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

/// Encodes an image as PNG bytes; empty (with an error line) when the image is malformed.
std::vector<uint8_t> EncodePng(const PngImage& image);
/// Decodes PNG bytes to 8-bit RGB (or RGBA when the file has alpha); an empty image (with a
/// warning line) when the bytes are not a readable PNG.
PngImage DecodePng(const std::vector<uint8_t>& bytes);
/// Reads and decodes a file; an empty image when it cannot be read.
PngImage ReadPngFile(const std::filesystem::path& file);
/// Encodes and writes atomically (engine::WriteFileAtomically: a crash leaves the old file or
/// the new one, never a mix); missing folders are made. False (with an error line) when the
/// image is malformed or the file cannot be written; an old file of that name then stays.
bool WritePngFile(const std::filesystem::path& file, const PngImage& image);
/// Turns RGBA pixels stored bottom row first (the drawing side's order) into a top-down RGB image.
PngImage RgbFromBottomUpRgba(const uint8_t* rgba, int width, int height);
/// The other way: an image's pixels as RGBA (opaque where it has no alpha), bottom row first, as
/// textures hold them.
std::vector<uint8_t> BottomUpRgbaFromPng(const PngImage& image);

}  // namespace engine
