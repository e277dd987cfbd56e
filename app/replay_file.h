// The replay file: a small versioned binary that holds what a run started from (the game's
// version, the seed, the scene, the screen and the stored values), then frame by frame what the
// frame took in from outside (the frame time bit for bit, input events, host messages, covers,
// the bridge's answers, the driver's time-scale changes and scene loads, state checkpoints), and
// at the end the run's outcome. The file is outside input: the reader is bounded, refuses any
// other format version and names the byte and frame of anything it cannot take.
//
// Layout (numbers little-endian; "varint" is LEB128, at most 10 bytes; "zigzag" a signed varint;
// "text" a varint length then that many bytes):
//   "RFRP" u16 version u32 header-length header
//   header: text game-version, u64 seed, text scene, varint screen width, varint screen height,
//           u8 flags (1: the run had an Android host, 2: the kit's test panels were switched on),
//           varint store count then per value text key, u8 type (0 int: zigzag, 1 float: f32, 2
//           text: text), varint note count then per note text key, text value
//   frames: records, each frame closed by a frame mark (0x01: the previous frame time again,
//           0x02 f32: a new one)
//   end:    0x7f varint frames, zigzag score, zigzag level, u8 outcome, u64 digest; nothing after
// A run killed mid-way has no end; what it has up to its last frame mark is a replay of those
// frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/frame_tap.h"
#include "engine/core/input.h"
#include "engine/platform/android_bridge.h"

namespace app {

inline constexpr char kReplayMagic[4] = {'R', 'F', 'R', 'P'};
inline constexpr uint16_t kReplayVersion = 1;
/// Bounds of what a replay may hold: a 10-minute run takes well under 1 MiB.
inline constexpr uint32_t kMaxReplayHeaderBytes = 2u << 20;
inline constexpr uint64_t kMaxReplayFileBytes = 64ull << 20;
inline constexpr uint64_t kMaxReplayText = 64u << 10;
inline constexpr size_t kMaxReplayRecordsPerFrame = 1u << 16;

/// What a run started from.
struct ReplayHeader {
  std::string gameVersion;
  uint64_t seed = 0;
  std::string scene;
  int screenWidth = 0, screenHeight = 0;
  bool androidHost = false;
  /// The process switch that puts the kit's test panels into play (`--kit-test`).
  bool kitTest = false;
  /// The preference store as the first frame found it.
  std::vector<std::pair<std::string, std::variant<int32_t, float, std::string>>> store;
  /// What the recording run was asked for (program, flags), for people reading the file.
  std::vector<std::pair<std::string, std::string>> notes;
  /// The small files the game keeps beside the preference file (name, content), as the run
  /// found them: state outside the store that a run reads (the drag hint's memory, say).
  std::vector<std::pair<std::string, std::string>> files;
};

/// Whether `name` may be a data file of a replay: a plain file name of letters, digits, '.',
/// '_' and '-', not starting with '.', at most 64 bytes (so it can only name a file in the
/// folder it is written to).
bool IsReplayDataFileName(std::string_view name);
inline constexpr size_t kMaxReplayDataFiles = 32;
inline constexpr size_t kMaxReplayDataFileBytes = 64u << 10;

/// How a run ended.
enum class ReplayOutcome : uint8_t { None = 0, Fail = 1, Win = 2 };
const char* ReplayOutcomeName(ReplayOutcome outcome);

struct ReplayEnd {
  uint64_t frames = 0;
  int64_t score = 0;
  int64_t level = 0;
  ReplayOutcome outcome = ReplayOutcome::None;
  uint64_t digest = 0;
};

/// One answer of the Android bridge to one call: a handle, done, or an error with its message.
struct BridgeAnswer {
  enum class Kind : uint8_t { Handle, Done, Error } kind = Kind::Done;
  int64_t handle = 0;
  std::string error;
  engine::BridgeError::Kind errorKind = engine::BridgeError::Kind::Other;
};

/// One frame as recorded: what the driver did before it, what it took in, and its frame time.
struct ReplayFrame {
  float frameTime = 0.f;
  /// Set before the frame by the driver (script lines), in this order.
  std::optional<float> timeScale;
  std::vector<int> loads;
  /// The screen size from this frame on, when it changed.
  std::optional<std::pair<int, int>> screen;
  /// The host lifecycle from this frame on, when it changed.
  std::optional<engine::HostLifecycle::State> lifecycle;
  engine::HostCover::Arrivals covers;
  std::vector<engine::HostMessage> messages;
  std::vector<engine::InputEvent> input;
  /// Answers to the bridge calls made since the last frame ended, in call order.
  std::vector<BridgeAnswer> answers;
  /// The state digest at the end of this frame, when the recorder took one.
  std::optional<uint64_t> checkpoint;
};

/// Writes a replay's bytes: the header, frames and the end.
class ReplayEncoder {
 public:
  /// The header's bytes (mark, version, length and header).
  static std::string Header(const ReplayHeader& header);
  /// Appends one frame's records and its frame mark to `out`.
  void Frame(const ReplayFrame& frame, std::string& out);
  static std::string End(const ReplayEnd& end);

 private:
  bool havePointer_ = false;
  engine::Vec2 pointer_{0.f};
  std::optional<float> frameTime_;
};

/// A place and reason in a replay that cannot be taken.
struct ReplayError {
  std::string what;
  uint64_t offset = 0;
  /// The frame (counted from 1) being read, 0 in the header.
  uint64_t frame = 0;
  /// "byte N" or "byte N (frame F)" followed by what.
  std::string Describe() const;
};

/// Reads a replay from its bytes, which stay owned by the caller for the reader's life.
class ReplayReader {
 public:
  explicit ReplayReader(std::string_view bytes) : bytes_(bytes) {}
  /// Reads the header; false (with `error`) when the file is not a replay of this version or
  /// its header is cut or damaged.
  bool ReadHeader(ReplayHeader& header, ReplayError& error);
  /// Reads the next frame. Returns false at the end of the frames: with `end` set when the file
  /// has its end, with neither set when it stops (a killed run; a frame cut off midway is
  /// dropped), with `error` set when something cannot be taken.
  bool Next(ReplayFrame& frame, std::optional<ReplayEnd>& end, std::optional<ReplayError>& error);
  uint64_t framesRead() const { return frames_; }

 private:
  enum class Step { Ok, Cut, Bad };
  Step Byte(uint8_t& v);
  Step Fixed(void* out, size_t n);
  Step Varint(uint64_t& v);
  Step Zigzag(int64_t& v);
  Step Text(std::string& s, uint64_t limit);
  Step Float(float& f);
  Step Double(double& d);
  Step Input(uint8_t op, ReplayFrame& frame);
  void Fail(std::string what);

  std::string_view bytes_;
  size_t at_ = 0, recordStart_ = 0;
  uint64_t frames_ = 0;
  std::string failure_;
  bool havePointer_ = false;
  engine::Vec2 pointer_{0.f};
  std::optional<float> frameTime_;
};

/// A replay file read and checked through: its header, how many frames it holds, and its end
/// when it has one.
struct ReplaySummary {
  ReplayHeader header;
  uint64_t frames = 0;
  std::optional<ReplayEnd> end;
};
/// Reads and checks every byte of a replay; nullopt with `error` when it cannot be taken
/// (including an end that counts another number of frames than the file holds).
std::optional<ReplaySummary> CheckReplay(std::string_view bytes, ReplayError& error);
/// A file's bytes; nullopt with `error` ("cannot be read (reason)", "larger than N bytes").
std::optional<std::string> ReadReplayFile(const std::string& path, std::string& error);

}  // namespace app
