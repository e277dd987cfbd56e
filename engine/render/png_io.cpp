// PNG encoding and decoding over libpng's simplified memory interface, and the engine's one PNG
// file writer (atomic, like the preference store).
#include "engine/render/png_io.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {

std::vector<uint8_t> EncodePng(const PngImage& image) {
  // The factors are widened to size_t before multiplying, so a large image cannot overflow int in
  // this check. A buffer longer than needed passes, and the surplus is ignored.
  if (image.empty() || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() < size_t(image.width) * size_t(image.height) * size_t(image.channels)) {
    Log::Error("PNG: cannot encode a malformed image");
    return {};
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The distance between rows: 100 RGB pixels give 300. A positive stride tells libpng that the
  // first row in memory is the top one.
  const auto stride = static_cast<png_int_32>(image.width * image.channels);
  // With a null buffer libpng writes nothing and only reports in `size` how many bytes the PNG
  // needs.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), stride, nullptr)) {
    Log::Error(std::string("PNG: encoding failed: ") + png.message);
    return {};
  }
  std::vector<uint8_t> out(size);
  // The second pass does the writing: `size` goes in as the room available and comes back as the
  // bytes written, which the resize below then trims to.
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), stride,
                                 nullptr)) {
    Log::Error(std::string("PNG: encoding failed: ") + png.message);
    return {};
  }
  out.resize(size);
  return out;
}

PngImage DecodePng(const std::vector<uint8_t>& bytes) {
  PngImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    Log::Warning("PNG: not a readable PNG image");
    return image;
  }
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Reading the header filled in the file's own format; overwriting it here asks libpng to
  // convert, so grey, palette and 16-bit files also come out as 8-bit RGB or RGBA.
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.channels = alpha ? 4 : 3;
  // PNG_IMAGE_SIZE works from the format, so this must follow the choice above: a 4 by 2 image
  // takes 24 bytes as RGB and 32 as RGBA.
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // A stride of 0 means tightly packed rows, top first. No background colour is needed because
  // alpha, where present, is kept.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    Log::Warning(std::string("PNG: damaged image: ") + png.message);
    png_image_free(&png);
    // Returns a fresh image, as `image` already has its size and perhaps some decoded rows and
    // would not count as empty.
    return PngImage{};
  }
  return image;
}

PngImage ReadPngFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Warning("PNG: cannot read " + file.string());
    return {};
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

bool WritePngFile(const std::filesystem::path& file, const PngImage& image) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  // EncodePng has already logged the reason, and stopping here leaves a file of that name
  // untouched.
  if (bytes.empty()) return false;
  // Written beside the file and renamed over it, making missing folders first: a reader never
  // sees half a picture, and a fresh data folder needs no one else to create it.
  if (!WriteFileAtomically(
          file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    Log::Error("PNG: cannot write " + file.string());
    return false;
  }
  return true;
}

// Alpha is dropped, not blended, so a transparent pixel keeps its stored colour. A null pointer or
// a size of zero or less gives an empty image.
PngImage RgbFromBottomUpRgba(const uint8_t* rgba, int width, int height) {
  PngImage image;
  if (!rgba || width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.channels = 3;
  image.pixels.resize(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // Flips the rows: with height 3, output row 0 reads source row 2 and output row 2 reads source
    // row 0.
    const uint8_t* src = rgba + size_t(height - 1 - y) * size_t(width) * 4;
    uint8_t* dst = image.pixels.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return image;
}

// A malformed image gives an empty result without a log line, so the caller has to check for it.
std::vector<uint8_t> BottomUpRgbaFromPng(const PngImage& image) {
  std::vector<uint8_t> out;
  if (image.empty() || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() < size_t(image.width) * size_t(image.height) * size_t(image.channels))
    return out;
  out.resize(size_t(image.width) * size_t(image.height) * 4);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* s = &image.pixels[(size_t(y) * image.width + x) * image.channels];
      // The row is mirrored while the column stays. In a 4 by 2 RGB image, the pixel at x 1 of the
      // top row is read from byte 3 and written to byte (1 * 4 + 1) * 4 = 20.
      uint8_t* d = &out[(size_t(image.height - 1 - y) * image.width + x) * 4];
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = image.channels == 4 ? s[3] : 255;
    }
  return out;
}

}  // namespace engine
