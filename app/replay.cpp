// Recording, playing and verifying replays.
#include "app/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/run_setup.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/file_write.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// 64-bit FNV-1a: the same on every processor, since it reads bytes.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
// Takes the running hash, so calls chain: hashing "ab" and then "c" gives the same value as
// hashing "abc" at once. With n of 0, h comes back unchanged.
uint64_t Hash(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// Feeds values into a digest as little-endian bytes, whatever the processor.
struct Digest {
  uint64_t h = kHashStart;
  // Every number enters as exactly eight bytes, lowest first: 0x0102 goes in as 02, 01 and six
  // zeros. Changing the width or order changes every digest, so older recordings would no longer
  // match.
  void U64(uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    h = Hash(h, b, 8);
  }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  // Mixes the bit pattern, not the numeric value, so the comparison is exact: 0.0 and -0.0 digest
  // differently, and so does a difference in the last bit.
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U64(u);
  }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U64(u);
  }
  void Text(const std::string& s) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" digests
    // differently from "a" then "bc".
    U64(s.size());
    h = Hash(h, s.data(), s.size());
  }
  void V3(const engine::Vec3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
};

// What a frame took in, mixed into a running digest the same way by the recorder and the player.
void MixFrameStart(uint64_t& intake, float dt, int width, int height) {
  // Starts from the running digest instead of kHashStart, so each frame's values are chained onto
  // those before it and their order counts.
  Digest d{intake};
  d.F32(dt);
  // Width takes the upper 32 bits and height the lower: 1080 by 1920 becomes 0x0000043800000780.
  // The height passes through uint32_t so that its sign could not spread into the width.
  d.U64(static_cast<uint64_t>(width) << 32 | static_cast<uint32_t>(height));
  intake = d.h;
}
void MixCovers(uint64_t& intake, const engine::HostCover::Arrivals& a) {
  // A frame without arrivals leaves the digest untouched. Recorder and player both come through
  // here, so they skip the same frames.
  if (a.requests.empty() && a.closes.empty()) return;
  Digest d{intake};
  for (auto& c : a.requests) {
    d.I64(c.id);
    d.Text(c.title);
    d.F64(c.seconds);
  }
  // Closes enter negated, which tells a close of cover 5 (-5) from a request's id 5. Widening to
  // 64 bits before negating keeps even the smallest int from overflowing.
  for (int id : a.closes) d.I64(-static_cast<int64_t>(id));
  intake = d.h;
}
void MixMessages(uint64_t& intake, const std::vector<engine::HostMessage>& due) {
  if (due.empty()) return;
  Digest d{intake};
  for (auto& m : due) {
    d.Text(m.object);
    d.Text(m.operation);
    d.Text(m.value);
  }
  intake = d.h;
}
void MixInput(uint64_t& intake, const std::vector<engine::InputEvent>& events) {
  if (events.empty()) return;
  Digest d{intake};
  for (auto& e : events) {
    // Packs kind from bit 0, key from bit 8 and finger from bit 32. A finger of -1 goes through
    // uint32_t first; widened directly, its sign bits would stay within the upper half only by
    // virtue of the shift.
    d.U64(static_cast<uint64_t>(e.kind) | static_cast<uint64_t>(e.key) << 8 |
          static_cast<uint64_t>(static_cast<uint32_t>(e.finger)) << 32);
    d.F32(e.position.x);
    d.F32(e.position.y);
  }
  intake = d.h;
}
// One byte for the four flags, used both to notice a change and to feed the digest. Paused
// together with cameBack gives 1 | 4 = 5.
uint8_t LifecycleBits(const engine::HostLifecycle::State& l) {
  return static_cast<uint8_t>((l.paused ? 1 : 0) | (l.audioHeld ? 2 : 0) | (l.cameBack ? 4 : 0) |
                              (l.ending ? 8 : 0));
}
// Mixes on every call, even with no flag set, unlike the covers, messages and input, which skip
// empty frames. The player must therefore call it once a frame, as the recorder does.
void MixLifecycle(uint64_t& intake, const engine::HostLifecycle::State& l) {
  Digest d{intake};
  d.U64(LifecycleBits(l));
  intake = d.h;
}
// Failures count as well as results: the error's kind and text are mixed, so a replayed call has
// to fail in the same way for the digests to agree.
void MixAnswer(uint64_t& intake, const BridgeAnswer& a) {
  Digest d{intake};
  d.U64(static_cast<uint64_t>(a.kind) | static_cast<uint64_t>(a.errorKind) << 8);
  d.I64(a.handle);
  d.Text(a.error);
  intake = d.h;
}

// Walks the tree depth first, a parent before its children. Sibling order and component order both
// affect the result, so reordering either one changes the digest even if nothing visible moves.
void DigestObject(Digest& d, const engine::GameObject& o) {
  d.Text(o.name());
  // Bit 0 holds the object's own active flag and the layer starts at bit 1: an active object on
  // layer 5 gives 1 | 10 = 11.
  d.U64((o.activeSelf() ? 1u : 0u) | (static_cast<uint64_t>(o.layer()) << 1));
  const engine::Transform& t = o.transform();
  d.V3(t.localPosition());
  const engine::Quat q = t.localRotation();
  d.F32(q.w);
  d.F32(q.x);
  d.F32(q.y);
  d.F32(q.z);
  d.V3(t.localScale());
  // The component count, like the child count below, marks where one list ends, so objects of
  // different shape do not yield the same byte sequence by shifting values along.
  d.U64(o.components().size());
  for (auto& c : o.components()) {
    d.U64(c->enabled() ? 1 : 0);
    // Of a component's own data only a label's text and a body's velocity count. Other components
    // add just their enabled flag.
    if (auto* text = dynamic_cast<const engine::ui::Text*>(c.get())) d.Text(text->text);
    if (auto* body = dynamic_cast<const engine::Rigidbody*>(c.get())) d.V3(body->velocity());
  }
  d.U64(o.children().size());
  for (auto& child : o.children()) DigestObject(d, *child);
}

// Which way the ball's run stands: its restart menu shows after a fail, its win menu after a win.
ReplayOutcome OutcomeOf(const game::mc* ball) {
  if (!ball) return ReplayOutcome::None;
  // The win menu is asked first, so a ball with both menus active counts as a win.
  if (ball->winMenu && ball->winMenu->activeSelf()) return ReplayOutcome::Win;
  if (ball->restartMenu && ball->restartMenu->activeSelf()) return ReplayOutcome::Fail;
  return ReplayOutcome::None;
}

// Passes every call on and writes its answer down.
class RecordingBridge final : public engine::AndroidBridge {
 public:
  // Owns the inner bridge but only refers to the recorder, which must outlive this object.
  RecordingBridge(std::unique_ptr<engine::AndroidBridge> inner, ReplayRecorder& recorder)
      : inner_(std::move(inner)), recorder_(recorder) {}
  // The host's replies go to the engine's queue as without the wrapper: they are written down
  // where the frame delivers them.
  void ConnectReplies(engine::HostReplySink* replies) override { inner_->ConnectReplies(replies); }
  bool IsDevice() const override { return inner_->IsDevice(); }
  engine::JavaHandle OpenClass(const std::string& name) override {
    return Handle([&] { return inner_->OpenClass(name); });
  }
  engine::JavaHandle GetStaticObjectField(engine::JavaHandle c, const std::string& f) override {
    return Handle([&] { return inner_->GetStaticObjectField(c, f); });
  }
  void Call(engine::JavaHandle o, const std::string& m,
            const std::vector<engine::JavaArg>& args) override {
    Done([&] { inner_->Call(o, m, args); });
  }
  void CallStatic(engine::JavaHandle c, const std::string& m,
                  const std::vector<engine::JavaArg>& args) override {
    Done([&] { inner_->CallStatic(c, m, args); });
  }
  void Release(engine::JavaHandle h) override {
    Done([&] { inner_->Release(h); });
  }

 private:
  template <class F>
  engine::JavaHandle Handle(F f) {
    // Runs the real call first and records what came of it. The caller gets the same handle or the
    // same exception as without the wrapper.
    try {
      const engine::JavaHandle h = f();
      recorder_.Answer({BridgeAnswer::Kind::Handle, h, {}, engine::BridgeError::Kind::Other});
      return h;
    } catch (...) {
      RecordFailure();
      throw;
    }
  }
  template <class F>
  void Done(F f) {
    try {
      f();
      // A call without a result is still written down, with handle 0, because playback matches
      // answers to calls purely by their order.
      recorder_.Answer({BridgeAnswer::Kind::Done, 0, {}, engine::BridgeError::Kind::Other});
    } catch (...) {
      RecordFailure();
      throw;
    }
  }
  // Inside a catch: writes down the failure being handled, with the bridge's own kind when it is
  // a bridge error. Anything that is no std::exception goes on unrecorded.
  void RecordFailure() {
    try {
      // Rethrows the exception in flight to learn its type, so this may run only inside a handler;
      // with none in flight a bare throw ends the process. An exception that matches neither
      // handler leaves from here, and the caller's own rethrow is then not reached.
      throw;
    } catch (const engine::BridgeError& e) {
      recorder_.Answer({BridgeAnswer::Kind::Error, 0, e.what(), e.kind()});
    } catch (const std::exception& e) {
      recorder_.Answer({BridgeAnswer::Kind::Error, 0, e.what(), engine::BridgeError::Kind::Other});
    }
  }
  std::unique_ptr<engine::AndroidBridge> inner_;
  ReplayRecorder& recorder_;
};

// Answers every call as the recorded bridge did, in the same order.
class ReplayBridge final : public engine::AndroidBridge {
 public:
  // Refers to the player for every answer, so the player must outlive the engine that owns this
  // bridge. The arguments of the calls are ignored; only their order and the kind of answer
  // matter.
  ReplayBridge(ReplayPlayer& player, bool device) : player_(player), device_(device) {}
  bool IsDevice() const override { return device_; }
  engine::JavaHandle OpenClass(const std::string&) override { return Handle(); }
  engine::JavaHandle GetStaticObjectField(engine::JavaHandle, const std::string&) override {
    return Handle();
  }
  void Call(engine::JavaHandle, const std::string&, const std::vector<engine::JavaArg>&) override {
    Done();
  }
  void CallStatic(engine::JavaHandle, const std::string&,
                  const std::vector<engine::JavaArg>&) override {
    Done();
  }
  void Release(engine::JavaHandle) override { Done(); }

 private:
  BridgeAnswer Next(BridgeAnswer::Kind want) {
    // Consumes an answer even when it then turns out to be of the wrong kind, so the calls after a
    // mismatch go on with the following answers.
    std::optional<BridgeAnswer> a = player_.NextAnswer();
    if (!a) throw engine::BridgeError("the replay holds no further answer in this frame");
    // Comes before the check of the kind, since a recorded failure may belong to either sort of
    // call. It is thrown with the recorded text and kind, so the game takes the same error path
    // again.
    if (a->kind == BridgeAnswer::Kind::Error) throw engine::BridgeError(a->error, a->errorKind);
    if (a->kind != want) throw engine::BridgeError("the replay's answer is for another call");
    return *a;
  }
  engine::JavaHandle Handle() { return Next(BridgeAnswer::Kind::Handle).handle; }
  void Done() { Next(BridgeAnswer::Kind::Done); }
  ReplayPlayer& player_;
  bool device_;
};

// The small files beside the preference file, by name: the state a run reads from the data
// folder outside the store.
std::vector<std::pair<std::string, std::string>> DataFiles(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The rfind test means "starts with", so it leaves out the preference file and any file whose
    // name begins with that name. If file_size fails it returns the largest value, so such a file
    // is skipped too.
    if (!entry.is_regular_file(ec) || !IsReplayDataFileName(name) ||
        name.rfind(engine::PrefStore::kFileName, 0) == 0 ||
        entry.file_size(ec) > kMaxReplayDataFileBytes)
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is checked again on what was read, as the file may have grown since the check
    // above.
    if (in.bad() || content.size() > kMaxReplayDataFileBytes) continue;
    files.emplace_back(name, std::move(content));
  }
  // Directory order is unspecified. Sorting first makes both the list and the cut below
  // repeatable: past the limit, the first names in order are kept.
  std::sort(files.begin(), files.end());
  if (files.size() > kMaxReplayDataFiles) files.resize(kMaxReplayDataFiles);
  return files;
}

}  // namespace

// Reads the clock, the store, the object tree and the game's counters in a fixed order. Recorder
// and player share it, so adding, dropping or moving a value here makes existing recordings
// differ.
uint64_t StateDigest(engine::Engine& e) {
  Digest d;
  const engine::Clock& c = e.clock();
  d.I64(c.frameCount);
  d.F64(c.time);
  d.F64(c.realtime);
  d.F32(c.timeScale);
  d.U64(e.prefs().values().size());
  for (auto& [key, value] : e.prefs().values()) {
    d.Text(key);
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Each stored type takes its own path: text with its length, a float by its bits, and
          // whatever is left as a 64-bit integer.
          if constexpr (std::is_same_v<T, std::string>)
            d.Text(v);
          else if constexpr (std::is_same_v<T, float>)
            d.F32(v);
          else
            d.I64(v);
        },
        value);
  }
  for (auto& root : e.roots())
    if (!root->isTemplate()) DigestObject(d, *root);
  d.I64(game::mc::score);
  d.I64(game::Base::currentLevel);
  // Without a ball or a base nothing is mixed for it, while the score and level above are static
  // and always count.
  if (game::mc* ball = game::mc::Instance()) {
    d.I64(ball->scoreInRow);
    d.I64(ball->currentPlayformId);
    d.I64(ball->currency);
    d.U64((ball->isActive ? 1u : 0u) | (ball->isGameStarted ? 2u : 0u) |
          (ball->reviveShown ? 4u : 0u));
  }
  if (game::Base* base = game::Base::Instance()) d.F32(base->currentAngle);
  return d.h;
}

uint64_t RunDigest(engine::Engine& e, uint64_t intake) {
  // Chains the intake onto the state, so two runs that end in the same state after different input
  // or frame times still get different digests.
  Digest d{StateDigest(e)};
  d.U64(intake);
  return d.h;
}

ReplayOutcome CurrentOutcome() { return OutcomeOf(game::mc::Instance()); }

std::string DigestText(uint64_t digest) {
  // Sixteen hex digits and the terminator. Leading zeros are kept: 255 prints as 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, digest);
  return text;
}

// ----- Recording -----

ReplayRecorder::~ReplayRecorder() {
  // After Finish engine_ is null, so an engine already destroyed is not touched here. The tap is
  // taken out only if it is still this recorder.
  if (engine_ && engine_->frameTap() == this) engine_->SetFrameTap(nullptr);
  // The source set in Start captures this object, so it must not stay registered once the recorder
  // is gone.
  engine::Leaderboard::SetReplayDigestSource(nullptr);
  if (fd_ >= 0) ::close(fd_);
}

bool ReplayRecorder::Create(const std::string& path, std::string& error) {
  // An existing file at the path is emptied at once, before anything is recorded. O_CLOEXEC keeps
  // the descriptor out of programs this process starts.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = "--record " + path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  path_ = path;
  return true;
}

std::unique_ptr<engine::AndroidBridge> ReplayRecorder::Wrap(
    std::unique_ptr<engine::AndroidBridge> inner) {
  // A missing bridge is replaced by a NullBridge, so the wrapper can pass calls on without testing
  // for null.
  if (!inner) inner = std::make_unique<engine::NullBridge>();
  return std::make_unique<RecordingBridge>(std::move(inner), *this);
}

void ReplayRecorder::Start(engine::Engine& e, uint64_t seed, const std::string& scene, bool kitTest,
                           std::vector<std::pair<std::string, std::string>> notes) {
  engine_ = &e;
  ReplayHeader h;
  h.gameVersion = kGameVersion;
  h.seed = seed;
  h.scene = scene;
  // The size is remembered as well as written, since FrameStart records a size only when it
  // differs from the last one.
  h.screenWidth = width_ = engine::Screen::width();
  h.screenHeight = height_ = engine::Screen::height();
  h.androidHost = e.bridge().IsDevice();
  h.kitTest = kitTest;
  for (auto& [key, value] : e.prefs().values())
    std::visit([&h, &key = key](auto& v) { h.store.emplace_back(key, v); }, value);
  h.notes = std::move(notes);
  h.files = DataFiles(e.dataFolder());
  // The header must be the first thing written, and it has to capture the store and data files
  // before the run changes them.
  Write(ReplayEncoder::Header(h));
  e.SetFrameTap(this);
  // Arms recording ahead of the first FrameStart, so what the start scene's load asks of the
  // bridge lands in frame 1.
  armed_ = true;
  engine::Leaderboard::SetReplayDigestSource([this] { return ReplayDigest(); });
}

void ReplayRecorder::Answer(BridgeAnswer answer) {
  if (!armed_) return;
  // Mixed before the move below, which may leave the answer's text empty.
  MixAnswer(intake_, answer);
  pending_.answers.push_back(std::move(answer));
}

void ReplayRecorder::FrameStart(float& realDeltaTime) {
  // FrameEnd disarms the recorder, so bridge calls made between two frames are neither written nor
  // mixed until this point.
  armed_ = true;
  pending_.frameTime = realDeltaTime;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (w != width_ || h != height_) {
    pending_.screen = std::make_pair(w, h);
    width_ = w;
    height_ = h;
  }
  MixFrameStart(intake_, realDeltaTime, width_, height_);
}

void ReplayRecorder::Lifecycle(engine::HostLifecycle::State& state) {
  // Only a change is written, and the player keeps the last state until the next one. The digest
  // still takes the state every frame on both sides.
  if (LifecycleBits(state) != LifecycleBits(lifecycle_)) {
    pending_.lifecycle = state;
    lifecycle_ = state;
  }
  MixLifecycle(intake_, state);
}

void ReplayRecorder::CoverArrivals(engine::HostCover::Arrivals& a) {
  MixCovers(intake_, a);
  if (!a.requests.empty() || !a.closes.empty()) pending_.covers = a;
}
void ReplayRecorder::HostMessages(std::vector<engine::HostMessage>& due) {
  MixMessages(intake_, due);
  if (!due.empty()) pending_.messages = due;
}
void ReplayRecorder::InputEvents(std::vector<engine::InputEvent>& events) {
  MixInput(intake_, events);
  if (!events.empty()) pending_.input = events;
}

void ReplayRecorder::FrameEnd() {
  armed_ = false;
  // Counted before the checkpoint test, so frames number from 1 and the first checkpoint falls on
  // frame kCheckpointFrames.
  ++frames_;
  // Keeps the last outcome seen: when a menu closes and the result is None again, the earlier win
  // or fail stays.
  if (ReplayOutcome o = CurrentOutcome(); o != ReplayOutcome::None) outcome_ = o;
  if (frames_ % kCheckpointFrames == 0 && engine_)
    pending_.checkpoint = RunDigest(*engine_, intake_);
  buffer_.clear();
  encoder_.Frame(pending_, buffer_);
  Write(buffer_);
  // Clears every optional and list so that nothing is written twice. The frame time needs no
  // reset, because FrameStart overwrites it.
  pending_.timeScale.reset();
  pending_.loads.clear();
  pending_.screen.reset();
  pending_.lifecycle.reset();
  pending_.covers.requests.clear();
  pending_.covers.closes.clear();
  pending_.messages.clear();
  pending_.input.clear();
  pending_.answers.clear();
  pending_.checkpoint.reset();
}

void ReplayRecorder::Finish(engine::Engine& e) {
  if (finished_) return;
  finished_ = true;
  ReplayEnd end;
  end.frames = frames_;
  end.score = game::mc::score;
  end.level = game::Base::currentLevel;
  end.outcome = outcome_;
  // Taken while the engine still holds the final state and after the last frame's intake, the same
  // point at which VerifyReplay takes its own.
  end.digest = RunDigest(e, intake_);
  Write(ReplayEncoder::End(end));
  if (e.frameTap() == this) e.SetFrameTap(nullptr);
  engine_ = nullptr;  // the engine may go before the recorder
  engine::Leaderboard::SetReplayDigestSource(nullptr);
  // The close comes before the test of failed_, so the descriptor is closed even after a failed
  // write; only the second message is held back.
  if (fd_ >= 0 && ::close(fd_) != 0 && !failed_) {
    failed_ = true;
    engine::Log::Error("replay " + path_ + ": the file could not be closed");
  }
  // From here on Write does nothing and the destructor does not close the descriptor again.
  fd_ = -1;
}

std::string ReplayRecorder::ReplayDigest() const {
  // Joins the frame count and the hash of the file's bytes so far, for example "120:" followed by
  // sixteen hex digits. This is not the state digest.
  return std::to_string(frames_) + ":" + DigestText(hash_);
}

void ReplayRecorder::Write(const std::string& bytes) {
  if (fd_ < 0 || failed_) return;
  // One write a frame: a run killed between two leaves whole frames behind.
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done: if 40 of 100 are
    // taken, the next call offers the remaining 60.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Stays set, so later frames are dropped rather than appended after a torn one.
      failed_ = true;
      engine::Log::Error("replay " + path_ + ": writing failed (" + std::strerror(errno) +
                         "); the recording stops at frame " + std::to_string(frames_));
      return;
    }
    done += static_cast<size_t>(n);
  }
  // Reached only when the whole block is out, so the count and the hash cover complete blocks.
  written_ += bytes.size();
  hash_ = Hash(hash_, bytes.data(), bytes.size());
}

// ----- Playing -----

bool ReplayPlayer::Open(ReplayError& error) {
  // Checks the whole file before anything is run. The reader is then started afresh, and reading
  // the header a second time only moves it on to the first frame.
  auto summary = CheckReplay(bytes_, error);
  if (!summary) return false;
  summary_ = std::move(*summary);
  reader_ = ReplayReader(bytes_);
  ReplayHeader again;
  return reader_.ReadHeader(again, error);
}

ReplayPlayer::~ReplayPlayer() {
  std::error_code ec;
  if (!scratch_.empty()) fs::remove_all(scratch_, ec);
}

std::unique_ptr<engine::Engine> ReplayPlayer::SetUp(std::string& error,
                                                    const std::string& folderName) {
  const ReplayHeader& h = summary_.header;
  // The replay's own data folder, made fresh: the run finds there what the recorded one found
  // beside its store, and what it writes (its store, event files) touches nothing of the user's.
  static int serial = 0;
  std::error_code ec;
  scratch_ = fs::temp_directory_path(ec) /
             ("ringfall-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  // Clears what an earlier process with the same id may have left. create_directories also returns
  // false for a folder that already exists, which would look like a failure below.
  fs::remove_all(scratch_, ec);
  if (!fs::create_directories(scratch_, ec)) {
    error = "no folder for its data can be made in " + scratch_.parent_path().string();
    // Forgetting the path keeps the destructor from removing a folder that was not made. The later
    // failures leave it set, so the folder is cleaned up then.
    scratch_.clear();
    return nullptr;
  }
  for (auto& [name, content] : h.files)
    if (!engine::WriteFileAtomically(scratch_ / name, content)) {
      error = "its data file " + name + " cannot be written";
      return nullptr;
    }
  engine::EngineConfig config = engine::EngineConfig::InFolder(scratch_);
  config.resourceDir = content::ResourceFolder();
  config.folderName = folderName;
  auto e = std::make_unique<engine::Engine>(config);
  content::Register(*e);
  // The scene is looked up by name because its index may differ between builds; -1 stands for not
  // found.
  int scene = -1;
  const auto& list = e->scenes().buildList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == h.scene) scene = static_cast<int>(i);
  if (scene < 0) {
    error = "its scene \"" + h.scene + "\" is not in this build";
    return nullptr;
  }
  // A plain pointer for the checkpoints; the caller owns the engine and must keep the player alive
  // longer, since the bridge and the tap refer to it.
  engine_ = e.get();
  startScene_ = scene;
  width_ = h.screenWidth;
  height_ = h.screenHeight;
  engine::Screen::SetSize(width_, height_);
  engine::Random::Seed(h.seed);
  ResetProcessState();
  content::SetKitTestSwitch(h.kitTest);
  for (auto& [key, value] : h.store) {
    // Restores each value under its recorded type, as the digest treats integers, floats and texts
    // differently.
    if (auto* i = std::get_if<int32_t>(&value))
      e->prefs().SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&value))
      e->prefs().SetFloat(key, *f);
    else
      e->prefs().SetString(key, std::get<std::string>(value));
  }
  e->SetBridge(std::make_unique<ReplayBridge>(*this, h.androidHost));
  e->SetFrameTap(this);
  return e;
}

void ReplayPlayer::Begin(engine::Engine& e) {
  engine::Screen::SetSize(width_, height_);
  // The start scene's load asks the bridge before the first frame: its answers are in frame 1.
  std::optional<ReplayEnd> end;
  std::optional<ReplayError> bad;
  // If there is no frame to read, preloaded_ stays false and the first Advance asks the reader
  // itself.
  preloaded_ = reader_.Next(frame_, end, bad);
  e.scenes().LoadNow(startScene_);
}

bool ReplayPlayer::Advance(engine::Engine& e, float& frameTime) {
  if (preloaded_) {
    // Frame 1 is already loaded, and nextAnswer_ is deliberately not reset: if the scene load used
    // three answers, the frame goes on with the fourth.
    preloaded_ = false;
  } else {
    std::optional<ReplayEnd> end;
    std::optional<ReplayError> bad;
    // False ends the playback, whether the recording ran out or could not be read further.
    if (!reader_.Next(frame_, end, bad)) return false;
    nextAnswer_ = 0;
  }
  // The recorded time scale and scene loads are applied before the caller runs the frame, so the
  // frame already sees them.
  if (frame_.timeScale) engine::Time::SetTimeScale(*frame_.timeScale);
  for (int index : frame_.loads) e.scenes().Load(index);
  frameTime = frame_.frameTime;
  return true;
}

std::optional<BridgeAnswer> ReplayPlayer::NextAnswer() {
  if (nextAnswer_ >= frame_.answers.size()) return std::nullopt;
  // Mixed when it is handed out, matching the point where the recorder mixed it. An answer that
  // the replayed run does not ask for never enters the intake, so the digests then differ.
  MixAnswer(intake_, frame_.answers[nextAnswer_]);
  return frame_.answers[nextAnswer_++];
}

void ReplayPlayer::FrameStart(float& realDeltaTime) {
  // Overrides whatever time the caller passed to the engine, so playback speed cannot change the
  // simulation.
  realDeltaTime = frame_.frameTime;
  // The recorded screen holds whatever the watching window's size: layout and pointer routing
  // must see what the recorded run saw.
  if (frame_.screen) {
    width_ = frame_.screen->first;
    height_ = frame_.screen->second;
  }
  if (engine::Screen::width() != width_ || engine::Screen::height() != height_)
    engine::Screen::SetSize(width_, height_);
  MixFrameStart(intake_, realDeltaTime, width_, height_);
}
void ReplayPlayer::Lifecycle(engine::HostLifecycle::State& state) {
  if (frame_.lifecycle) lifecycle_ = *frame_.lifecycle;
  state = lifecycle_;
  MixLifecycle(intake_, state);
}

void ReplayPlayer::CoverArrivals(engine::HostCover::Arrivals& a) {
  // Replaces anything that arrived live, also with nothing when the recorded frame had no
  // arrivals.
  a = frame_.covers;
  MixCovers(intake_, a);
}
void ReplayPlayer::HostMessages(std::vector<engine::HostMessage>& due) {
  due = frame_.messages;
  MixMessages(intake_, due);
}
void ReplayPlayer::InputEvents(std::vector<engine::InputEvent>& events) {
  // The live events are shown to the callback first, because the next line overwrites them with
  // the recorded ones.
  if (onLiveInput) onLiveInput(events);
  events = frame_.input;
  MixInput(intake_, events);
}

void ReplayPlayer::FrameEnd() {
  ++played_;
  if (!frame_.checkpoint || !engine_) return;
  if (RunDigest(*engine_, intake_) == *frame_.checkpoint)
    ++checkpoints_;
  else if (firstDifference_ == 0)
    firstDifference_ = played_;
}

// ----- Verifying -----

int VerifyReplay(const std::string& path, double* seconds) {
  const auto start = std::chrono::steady_clock::now();
  auto say = [&](const std::string& line) {
    std::printf("replay %s: %s\n", path.c_str(), line.c_str());
  };
  std::string problem;
  std::optional<std::string> bytes = ReadReplayFile(path, problem);
  // The result is 2 when the replay cannot be read or run, 1 when the re-simulation differs and 0
  // when no difference is found.
  if (!bytes) {
    say(problem);
    return 2;
  }
  // Declared before the engine so that it is destroyed after it on every return path.
  ReplayPlayer player(std::move(*bytes));
  ReplayError error;
  if (!player.Open(error)) {
    say("damaged at " + error.Describe());
    return 2;
  }
  const ReplaySummary& s = player.summary();
  // The re-simulation runs silent: the verdict is the one line.
  engine::Log::ClearSinks();
  std::unique_ptr<engine::Engine> engine = player.SetUp(problem);
  if (!engine) {
    say("cannot be run: " + problem);
    return 2;
  }
  player.Begin(*engine);
  float dt = 0.f;
  while (player.Advance(*engine, dt)) engine->Frame(dt);
  ReplayEnd now;
  now.score = game::mc::score;
  // Must be read before the engine is destroyed below, as the digest walks its live objects.
  now.digest = RunDigest(*engine, player.intake());
  // Detached first, so tearing the engine down cannot call back into the player.
  engine->SetFrameTap(nullptr);
  engine.reset();
  if (seconds)
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string version;
  if (s.header.gameVersion != kGameVersion)
    version =
        " (recorded by \"" + s.header.gameVersion + "\", re-simulated by \"" + kGameVersion + "\")";
  const std::string resim =
      "re-simulated score " + std::to_string(now.score) + " digest " + DigestText(now.digest);
  std::string checkpoints;
  if (player.firstDifference() > 0)
    checkpoints = "; the state first differs at the checkpoint of frame " +
                  std::to_string(player.firstDifference());
  if (s.end) {
    // All three must hold: the final digest, the score and every checkpoint on the way.
    const bool same =
        now.digest == s.end->digest && now.score == s.end->score && player.firstDifference() == 0;
    say("recorded score " + std::to_string(s.end->score) + " digest " + DigestText(s.end->digest) +
        ", " + resim + " (" + std::to_string(s.frames) +
        " frames): " + (same ? "the same" : "they differ") + checkpoints + version);
    return same ? 0 : 1;
  }
  // With no end record there is no recorded score or digest to compare, so the checkpoints alone
  // decide. A run too short to hold one also returns 0, and the message says so.
  const bool same = player.firstDifference() == 0;
  const uint64_t matched = player.checkpointsMatched();
  const std::string agree =
      !same          ? checkpoints
      : matched == 0 ? "; it stopped before its first checkpoint (frame " +
                           std::to_string(kCheckpointFrames) + "), so only its reading is checked"
                     : "; all " + std::to_string(matched) + " checkpoints agree";
  say("no end (the run stopped after frame " + std::to_string(s.frames) +
      "); verified up to its last frame: " + resim + agree + version);
  return same ? 0 : 1;
}

}  // namespace app
