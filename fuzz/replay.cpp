// Any bytes as a replay file. The reader must either refuse them with a place inside the file or
// give a header and frames whose numbers are all in range: positive finite frame times, finite
// positions and time scales, screen sizes and counts within the format's bounds. Reading the same
// bytes twice gives the same answer, and what it read writes back to bytes that read the same.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/replay_file.h"

namespace {

[[noreturn]] void Finding(const char* what, uint64_t frame) {
  std::fprintf(stderr, "replay: %s (frame %llu)\n", what, static_cast<unsigned long long>(frame));
  std::abort();
}

void CheckFrame(const app::ReplayFrame& f, uint64_t n) {
  if (!std::isfinite(f.frameTime) || !(f.frameTime > 0.f)) Finding("a frame time out of range", n);
  if (f.timeScale && (!std::isfinite(*f.timeScale) || *f.timeScale < 0.f))
    Finding("a time scale out of range", n);
  for (auto& e : f.input)
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y))
      Finding("an input position that is not finite", n);
  for (auto& c : f.covers.requests)
    if (!std::isfinite(c.seconds) || c.seconds < 0) Finding("a countdown out of range", n);
  if (f.screen && (f.screen->first < 1 || f.screen->second < 1))
    Finding("a screen without pixels", n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  app::ReplayError error;
  const std::optional<app::ReplaySummary> summary = app::CheckReplay(bytes, error);
  if (!summary) {
    if (error.what.empty() || error.offset > size)
      Finding("a refusal without its place", error.frame);
    return 0;
  }
  const app::ReplayHeader& h = summary->header;
  if (h.screenWidth < 1 || h.screenHeight < 1) Finding("a header screen without pixels", 0);

  // Read frame by frame, check each, and write what was read again.
  app::ReplayReader reader(bytes);
  app::ReplayHeader again;
  if (!reader.ReadHeader(again, error)) Finding("a header that read once but not twice", 0);
  std::string rewritten = app::ReplayEncoder::Header(again);
  app::ReplayEncoder encoder;
  app::ReplayFrame frame;
  std::optional<app::ReplayEnd> end;
  std::optional<app::ReplayError> bad;
  uint64_t n = 0;
  while (reader.Next(frame, end, bad)) {
    CheckFrame(frame, ++n);
    encoder.Frame(frame, rewritten);
  }
  if (bad) Finding("frames that read once but not twice", n);
  if (n != summary->frames) Finding("another number of frames the second time", n);
  if (end) rewritten += app::ReplayEncoder::End(*end);
  app::ReplayError rewrittenError;
  const auto back = app::CheckReplay(rewritten, rewrittenError);
  if (!back) {
    std::fprintf(stderr, "replay: written again, it reads as damaged: %s\n",
                 rewrittenError.Describe().c_str());
    std::abort();
  }
  if (back->frames != n || back->end.has_value() != end.has_value())
    Finding("written again, it holds other frames", n);
  return 0;
}
