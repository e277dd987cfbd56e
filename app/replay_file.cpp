// Writing and reading the replay file's bytes (layout in replay_file.h).
#include "app/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace app {
namespace {

// Turns a recorded run into compact bytes and back. The encoder writes one length-prefixed header,
// then a string of tagged records per frame, closed by a frame-time record, and at last one end
// record; the reader walks the same order, so `ReadHeader` must come before the first `Next`. Both
// sides carry the last pointer position and the last frame time from frame to frame, which lets
// repeats shrink to a flag or a single byte, and so frames can only be decoded in order from the
// start. `CheckReplay` runs the reader over the whole input, and `ReadReplayFile` fetches the
// bytes under a size limit.
enum Op : uint8_t {
  kSameFrameTime = 0x01,
  kNewFrameTime = 0x02,
  kInput = 0x10,  // + the event's kind, 0 to 7
  kHostMessage = 0x20,
  kCoverRequest = 0x21,
  kCoverClose = 0x22,
  kAnswerHandle = 0x30,
  kAnswerDone = 0x31,
  kAnswerError = 0x32,
  kTimeScale = 0x40,
  kLoad = 0x41,
  kScreen = 0x42,
  kLifecycle = 0x43,
  kCheckpoint = 0x50,
  kEnd = 0x7f,
};

// The flags byte after an input event's record.
enum InputFlag : uint8_t {
  // The three position flags exclude each other. An event with none of them stands at (0, 0) and
  // leaves the remembered position as it was.
  kSamePosition = 1,   // the position of the previous event that had one
  kWholePosition = 2,  // x and y as zigzag integers
  kFloatPosition = 4,  // x and y as f32
  kHasKey = 8,
  kHasFinger = 16,
};
constexpr uint8_t kPositionFlags = kSamePosition | kWholePosition | kFloatPosition;
// Input records take the codes `kInput` to `kInput` + 7, so 0x13 is an event of kind 3. A further
// kind needs this count raised and must stay clear of 0x20.
constexpr int kInputKinds = 8;
constexpr uint64_t kMaxScreenSide = 65535;
constexpr uint64_t kMaxSceneIndex = 65535;
// The encoder cuts names to this length and the reader refuses longer ones, so the two uses must
// change together.
constexpr size_t kMaxNameBytes = 256;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
// Compares bit patterns rather than values: 0 and -0 count as different, and a position is only
// replaced by a shorthand that gives back the same bits.
bool SameBits(engine::Vec2 a, engine::Vec2 b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y);
}
// A float that a zigzag integer carries exactly: whole, not -0, and small.
bool Whole(float f) {
  // Below 2^24 a float holds each whole number exactly, so the trip through an integer loses
  // nothing. -0 is kept out because it would come back as +0, and the finite test keeps the later
  // cast to `int64_t` defined.
  return std::isfinite(f) && std::fabs(f) < 16777216.f && f == std::trunc(f) &&
         !(f == 0.f && std::signbit(f));
}

void PutByte(std::string& out, uint8_t b) { out.push_back(static_cast<char>(b)); }
// Lowest byte first, by shifting, so the file doesn't depend on the processor's byte order: 0x0102
// in 2 bytes becomes 02 01.
void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) PutByte(out, static_cast<uint8_t>(v >> (8 * i)));
}
// Seven bits per byte, lowest group first, with the high bit set while more follow. 300 becomes AC
// 02: its low seven bits 0x2C with 0x80 added, then 300 >> 7 = 2.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    PutByte(out, static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  PutByte(out, static_cast<uint8_t>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. For -3 the shift gives -6, and xor with the all-ones sign mask gives 5.
void PutZigzag(std::string& out, int64_t v) {
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// Texts are cut to what the reader takes in their place: a frame's texts to kMaxReplayText
// (longer host messages are not expected), the header's names to 256 bytes.
void PutText(std::string& out, std::string_view s, size_t limit = kMaxReplayText) {
  if (s.size() > limit) s = s.substr(0, limit);
  PutVarint(out, s.size());
  out.append(s);
}
void PutFloat(std::string& out, float f) { PutFixed(out, Bits(f), 4); }
void PutDouble(std::string& out, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  PutFixed(out, u, 8);
}

}  // namespace

// `None` shares the last return with a value outside the enum, so the result is never null.
const char* ReplayOutcomeName(ReplayOutcome outcome) {
  switch (outcome) {
    case ReplayOutcome::Fail:
      return "fail";
    case ReplayOutcome::Win:
      return "win";
    case ReplayOutcome::None:
      break;
  }
  return "none";
}

// Accepts 1 to 64 ASCII letters, digits, dots, underscores and hyphens. With no slash and no
// leading dot, a name such as "../x" or ".." is refused, so a name joined to a folder stays
// directly inside it. `ReadHeader` applies this to each data file.
bool IsReplayDataFileName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

// ----- Writing -----

std::string ReplayEncoder::Header(const ReplayHeader& h) {
  // The body is built first because its length stands in front of it. The field order here is the
  // format: `ReadHeader` reads the same fields in the same order, and a change on either side
  // needs a new `kReplayVersion`.
  std::string body;
  PutText(body, h.gameVersion, kMaxNameBytes);
  PutFixed(body, h.seed, 8);
  PutText(body, h.scene, kMaxNameBytes);
  // The reader refuses a side below 1, so a zero or negative size is written as 1.
  PutVarint(body, static_cast<uint64_t>(std::max(1, h.screenWidth)));
  PutVarint(body, static_cast<uint64_t>(std::max(1, h.screenHeight)));
  PutByte(body, static_cast<uint8_t>((h.androidHost ? 1 : 0) | (h.kitTest ? 2 : 0)));
  PutVarint(body, h.store.size());
  for (auto& [key, value] : h.store) {
    PutText(body, key);
    // The type byte tells the reader how to decode the value: 0 for a zigzag integer, 1 for four
    // float bytes, 2 for a text. A stored text gets the header's own limit instead of the one for
    // ordinary texts.
    if (auto* i = std::get_if<int32_t>(&value)) {
      PutByte(body, 0);
      PutZigzag(body, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
      PutByte(body, 1);
      PutFloat(body, *f);
    } else {
      PutByte(body, 2);
      PutText(body, std::get<std::string>(value), kMaxReplayHeaderBytes);
    }
  }
  PutVarint(body, h.notes.size());
  for (auto& [key, value] : h.notes) {
    PutText(body, key);
    PutText(body, value);
  }
  PutVarint(body, h.files.size());
  for (auto& [name, content] : h.files) {
    PutText(body, name, kMaxNameBytes);
    PutText(body, content, kMaxReplayDataFileBytes);
  }
  // Ten bytes precede the body: four of magic, two of version and four of body length.
  std::string out(kReplayMagic, 4);
  PutFixed(out, kReplayVersion, 2);
  PutFixed(out, body.size(), 4);
  return out + body;
}

void ReplayEncoder::Frame(const ReplayFrame& f, std::string& out) {
  // Only what happened in the frame gets a record, so a quiet frame may be a single byte. Order is
  // kept within each list, but not between lists: how messages and input events interleaved, for
  // example, is not recorded.
  if (f.timeScale) {
    PutByte(out, kTimeScale);
    PutFloat(out, *f.timeScale);
  }
  for (int index : f.loads) {
    PutByte(out, kLoad);
    PutVarint(out, static_cast<uint64_t>(index));
  }
  if (f.screen) {
    PutByte(out, kScreen);
    PutVarint(out, static_cast<uint64_t>(f.screen->first));
    PutVarint(out, static_cast<uint64_t>(f.screen->second));
  }
  if (f.lifecycle) {
    const engine::HostLifecycle::State& l = *f.lifecycle;
    PutByte(out, kLifecycle);
    // One bit per switch: paused together with cameBack gives 1 | 4 = 5. The reader refuses values
    // above 15, so a fifth switch means changing its check too.
    PutByte(out, static_cast<uint8_t>((l.paused ? 1 : 0) | (l.audioHeld ? 2 : 0) |
                                      (l.cameBack ? 4 : 0) | (l.ending ? 8 : 0)));
  }
  for (auto& c : f.covers.requests) {
    PutByte(out, kCoverRequest);
    PutZigzag(out, c.id);
    PutText(out, c.title);
    PutDouble(out, c.seconds);
  }
  for (int id : f.covers.closes) {
    PutByte(out, kCoverClose);
    PutZigzag(out, id);
  }
  for (auto& m : f.messages) {
    PutByte(out, kHostMessage);
    PutText(out, m.object);
    PutText(out, m.operation);
    PutText(out, m.value);
  }
  for (auto& e : f.input) {
    // The kind is part of the record's code, so its numeric value is fixed by the format;
    // renumbering the enum would change what older files mean.
    PutByte(out, static_cast<uint8_t>(kInput + static_cast<int>(e.kind)));
    uint8_t flags = 0;
    // Position (0, 0) is written as no position at all. It is tested before the other forms, so it
    // neither costs bytes nor replaces the remembered pointer.
    const bool zero = SameBits(e.position, engine::Vec2(0.f));
    // Picks the shortest form that keeps the bits. A tap at (540, 960) is stored as whole numbers
    // in two bytes each; a release at the same spot then needs only the flag; (540.5, 960) takes
    // eight bytes as floats.
    if (havePointer_ && SameBits(e.position, pointer_) && !zero)
      flags |= kSamePosition;
    else if (Whole(e.position.x) && Whole(e.position.y) && !zero)
      flags |= kWholePosition;
    else if (!zero)
      flags |= kFloatPosition;
    if (e.key != engine::Key::Unknown) flags |= kHasKey;
    if (e.finger != 0) flags |= kHasFinger;
    PutByte(out, flags);
    if (flags & kWholePosition) {
      PutZigzag(out, static_cast<int64_t>(e.position.x));
      PutZigzag(out, static_cast<int64_t>(e.position.y));
    } else if (flags & kFloatPosition) {
      PutFloat(out, e.position.x);
      PutFloat(out, e.position.y);
    }
    // `ReplayReader::Input` updates its own copy under the same condition. If one side remembered
    // a position the other skipped, later `kSamePosition` events would land elsewhere.
    if (flags & kPositionFlags) {
      havePointer_ = true;
      pointer_ = e.position;
    }
    if (flags & kHasKey) PutVarint(out, static_cast<uint64_t>(e.key));
    if (flags & kHasFinger) PutZigzag(out, e.finger);
  }
  for (auto& a : f.answers) {
    switch (a.kind) {
      case BridgeAnswer::Kind::Handle:
        PutByte(out, kAnswerHandle);
        PutZigzag(out, a.handle);
        break;
      case BridgeAnswer::Kind::Done:
        PutByte(out, kAnswerDone);
        break;
      case BridgeAnswer::Kind::Error:
        PutByte(out, kAnswerError);
        PutByte(out, static_cast<uint8_t>(a.errorKind));
        PutText(out, a.error);
        break;
    }
  }
  // Must come before the frame-time record, since that one closes the frame; written after it, the
  // digest would belong to the next frame.
  if (f.checkpoint) {
    PutByte(out, kCheckpoint);
    PutFixed(out, *f.checkpoint, 8);
  }
  // The frame time is written last because the reader takes it as the end of the frame. At a
  // steady rate the first frame costs five bytes here and each later one a single byte. The
  // comparison is by bits, so a time that differs only slightly is still written out.
  if (frameTime_ && Bits(*frameTime_) == Bits(f.frameTime)) {
    PutByte(out, kSameFrameTime);
  } else {
    PutByte(out, kNewFrameTime);
    PutFloat(out, f.frameTime);
    frameTime_ = f.frameTime;
  }
}

// `frames` must equal the number of frames written before it, and nothing may follow this record:
// the reader refuses the file otherwise. Score and level are zigzag numbers, so they may be
// negative.
std::string ReplayEncoder::End(const ReplayEnd& e) {
  std::string out;
  PutByte(out, kEnd);
  PutVarint(out, e.frames);
  PutZigzag(out, e.score);
  PutZigzag(out, e.level);
  PutByte(out, static_cast<uint8_t>(e.outcome));
  PutFixed(out, e.digest, 8);
  return out;
}

// ----- Reading -----

std::string ReplayError::Describe() const {
  // Gives, for instance, "byte 120 (frame 7): an unknown record 99". Frames count from 1; 0 marks
  // an error in the header and is left out.
  std::string where = "byte " + std::to_string(offset);
  if (frame > 0) where += " (frame " + std::to_string(frame) + ")";
  return where + ": " + what;
}

// Keeps the reason for a `Step::Bad` until `ReadHeader` or `Next` puts it in an error with its
// position. `Step::Cut` needs no text: it means only that the bytes ran out.
void ReplayReader::Fail(std::string what) { failure_ = std::move(what); }

// On `Cut` the position stays where it was. `bytes_` may be the header alone at this time, so
// running out doesn't have to mean the end of the file.
ReplayReader::Step ReplayReader::Byte(uint8_t& v) {
  if (at_ >= bytes_.size()) return Step::Cut;
  v = static_cast<uint8_t>(bytes_[at_++]);
  return Step::Ok;
}

// `n` must be 2, 4 or 8, and `out` must have room for that many bytes: any other count would end
// in the 8-byte copy. Narrowing to a type of the right width before the copy keeps the result
// correct on either byte order.
ReplayReader::Step ReplayReader::Fixed(void* out, size_t n) {
  if (bytes_.size() - at_ < n) return Step::Cut;
  // Little-endian in the file, whatever the processor.
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
  at_ += n;
  if (n == 2) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(out, &w, 2);
  } else if (n == 4) {
    uint32_t w = static_cast<uint32_t>(v);
    std::memcpy(out, &w, 4);
  } else {
    std::memcpy(out, &v, 8);
  }
  return Step::Ok;
}

ReplayReader::Step ReplayReader::Varint(uint64_t& v) {
  v = 0;
  for (int i = 0; i < 10; ++i) {
    uint8_t b = 0;
    if (Byte(b) != Step::Ok) return Step::Cut;
    // Nine bytes carry 63 bits, so the tenth can add only bit 63. A value above 1 there would be
    // shifted out of the number and lost, so it is refused.
    if (i == 9 && b > 1) {
      Fail("a number too large for 64 bits");
      return Step::Bad;
    }
    v |= uint64_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) return Step::Ok;
  }
  Fail("a number longer than 10 bytes");
  return Step::Bad;
}

// Undoes `PutZigzag`: 5 gives 2 ^ -1 = -3. `v` is set even when the read failed, so callers must
// look at the step before using it.
ReplayReader::Step ReplayReader::Zigzag(int64_t& v) {
  uint64_t u = 0;
  Step s = Varint(u);
  v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
  return s;
}

ReplayReader::Step ReplayReader::Text(std::string& s, uint64_t limit) {
  uint64_t n = 0;
  if (Step st = Varint(n); st != Step::Ok) return st;
  // Tested before the remaining size, so an excessive length is an error even near the end of the
  // file, and no memory is taken for it.
  if (n > limit) {
    Fail("a text of " + std::to_string(n) + " bytes (at most " + std::to_string(limit) + ")");
    return Step::Bad;
  }
  if (bytes_.size() - at_ < n) return Step::Cut;
  s.assign(bytes_.data() + at_, n);
  at_ += n;
  return Step::Ok;
}

ReplayReader::Step ReplayReader::Float(float& f) { return Fixed(&f, 4); }
ReplayReader::Step ReplayReader::Double(double& d) { return Fixed(&d, 8); }

// Fills `h` as it goes, so after a false return `h` may hold part of the header. Errors carry
// frame 0. Unlike a frame, a header that is cut short makes the whole replay unusable.
bool ReplayReader::ReadHeader(ReplayHeader& h, ReplayError& error) {
  auto fail = [&](std::string what) {
    error = {std::move(what), at_, 0};
    return false;
  };
  auto cut = [&] { return fail("the file ends inside its header"); };
  if (bytes_.size() < 4) return cut();
  if (std::memcmp(bytes_.data(), kReplayMagic, 4) != 0) {
    at_ = 0;
    return fail("not a replay (it does not start with \"RFRP\")");
  }
  at_ = 4;
  uint16_t version = 0;
  uint32_t length = 0;
  if (Fixed(&version, 2) != Step::Ok) return cut();
  // Checked before the length and body are read, since another version may lay them out
  // differently.
  if (version != kReplayVersion)
    return fail("format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(kReplayVersion));
  if (Fixed(&length, 4) != Step::Ok) return cut();
  if (length > kMaxReplayHeaderBytes)
    return fail("a header of " + std::to_string(length) + " bytes (at most " +
                std::to_string(kMaxReplayHeaderBytes) + ")");
  if (bytes_.size() - at_ < length) return cut();
  // Inside the header nothing may run past its stated length.
  const std::string_view whole = bytes_;
  // Narrows `bytes_` to the header, so a wrong length inside it gives `Cut` at the header's end
  // rather than swallowing frame records as text.
  const size_t end = at_ + length;
  bytes_ = whole.substr(0, end);
  auto step = [&](Step s) {
    if (s == Step::Ok) return true;
    error = {s == Step::Cut ? "the header ends before its fields do" : failure_, at_, 0};
    return false;
  };
  // Wrapped in a lambda so that each early return still reaches the line that restores `bytes_`.
  bool ok = [&] {
    uint64_t w = 0, hh = 0, count = 0;
    uint8_t flags = 0;
    if (!step(Text(h.gameVersion, kMaxNameBytes)) || !step(Fixed(&h.seed, 8)) ||
        !step(Text(h.scene, kMaxNameBytes)) || !step(Varint(w)) || !step(Varint(hh)) ||
        !step(Byte(flags)))
      return false;
    if (w < 1 || hh < 1 || w > kMaxScreenSide || hh > kMaxScreenSide)
      return fail("a screen of " + std::to_string(w) + " x " + std::to_string(hh) + " pixels");
    if (flags > 3) return fail("unknown header flags " + std::to_string(flags));
    h.screenWidth = static_cast<int>(w);
    h.screenHeight = static_cast<int>(hh);
    h.androidHost = flags & 1;
    h.kitTest = flags & 2;
    if (!step(Varint(count))) return false;
    // An entry takes at least two bytes, so a count above the header's length cannot be true; this
    // names the bad count instead of failing later inside the list.
    if (count > length) return fail("a store of " + std::to_string(count) + " values");
    for (uint64_t i = 0; i < count; ++i) {
      std::string key;
      uint8_t type = 0;
      if (!step(Text(key, kMaxReplayText)) || !step(Byte(type))) return false;
      if (type == 0) {
        int64_t v = 0;
        if (!step(Zigzag(v))) return false;
        // The file's integers have up to 64 bits while the store's have 32; without this the cast
        // would silently change the value.
        if (v < INT32_MIN || v > INT32_MAX) return fail("stored \"" + key + "\" is not 32-bit");
        h.store.emplace_back(std::move(key), static_cast<int32_t>(v));
      } else if (type == 1) {
        float f = 0;
        if (!step(Float(f))) return false;
        if (!std::isfinite(f)) return fail("stored \"" + key + "\" is not a finite number");
        h.store.emplace_back(std::move(key), f);
      } else if (type == 2) {
        std::string text;
        if (!step(Text(text, kMaxReplayHeaderBytes))) return false;
        h.store.emplace_back(std::move(key), std::move(text));
      } else {
        return fail("stored \"" + key + "\" has an unknown type " + std::to_string(type));
      }
    }
    if (!step(Varint(count))) return false;
    if (count > length) return fail("a list of " + std::to_string(count) + " notes");
    for (uint64_t i = 0; i < count; ++i) {
      std::string key, value;
      if (!step(Text(key, kMaxReplayText)) || !step(Text(value, kMaxReplayText))) return false;
      h.notes.emplace_back(std::move(key), std::move(value));
    }
    if (!step(Varint(count))) return false;
    if (count > kMaxReplayDataFiles)
      return fail("a list of " + std::to_string(count) + " data files (at most " +
                  std::to_string(kMaxReplayDataFiles) + ")");
    for (uint64_t i = 0; i < count; ++i) {
      std::string name, content;
      if (!step(Text(name, kMaxNameBytes)) || !step(Text(content, kMaxReplayDataFileBytes)))
        return false;
      if (!IsReplayDataFileName(name)) return fail("a data file named \"" + name + "\"");
      h.files.emplace_back(std::move(name), std::move(content));
    }
    // Leftover bytes mean that writer and reader disagree about the fields, so they are refused
    // rather than skipped.
    if (at_ != end)
      return fail(std::to_string(end - at_) + " bytes in the header after its last field");
    return true;
  }();
  bytes_ = whole;
  return ok;
}

ReplayReader::Step ReplayReader::Input(uint8_t op, ReplayFrame& f) {
  engine::InputEvent e{static_cast<engine::InputEvent::Kind>(op - kInput)};
  uint8_t flags = 0;
  if (Step s = Byte(flags); s != Step::Ok) return s;
  const uint8_t position = flags & kPositionFlags;
  // At most one position flag may be set. `p & (p - 1)` clears the lowest set bit: 4 & 3 is 0 and
  // passes, 3 & 2 is 2 and is refused.
  if ((flags & ~(kPositionFlags | kHasKey | kHasFinger)) ||
      (position && (position & (position - 1)))) {
    Fail("an input event with unknown flags " + std::to_string(flags));
    return Step::Bad;
  }
  if (position == kSamePosition) {
    // The shorthand needs an earlier event with a position, from this frame or one before it.
    if (!havePointer_) {
      Fail("an input event at the previous position before any had one");
      return Step::Bad;
    }
    e.position = pointer_;
  } else if (position == kWholePosition) {
    int64_t x = 0, y = 0;
    if (Step s = Zigzag(x); s != Step::Ok) return s;
    if (Step s = Zigzag(y); s != Step::Ok) return s;
    if (std::llabs(x) >= 16777216 || std::llabs(y) >= 16777216) {
      Fail("an input position out of range");
      return Step::Bad;
    }
    e.position = {static_cast<float>(x), static_cast<float>(y)};
  } else if (position == kFloatPosition) {
    if (Step s = Float(e.position.x); s != Step::Ok) return s;
    if (Step s = Float(e.position.y); s != Step::Ok) return s;
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
      Fail("an input position that is not a finite number");
      return Step::Bad;
    }
  }
  if (position) {
    havePointer_ = true;
    pointer_ = e.position;
  }
  if (flags & kHasKey) {
    uint64_t k = 0;
    if (Step s = Varint(k); s != Step::Ok) return s;
    // Key 0 is refused because an event without a key simply lacks the flag. The upper bound keeps
    // the cast within the enum.
    if (k == 0 || k >= static_cast<uint64_t>(engine::Key::Count)) {
      Fail("an unknown key " + std::to_string(k));
      return Step::Bad;
    }
    e.key = static_cast<engine::Key>(k);
  }
  if (flags & kHasFinger) {
    int64_t finger = 0;
    if (Step s = Zigzag(finger); s != Step::Ok) return s;
    // Finger 0 is never written out: the encoder leaves the flag off for it, and the event keeps
    // its default.
    if (finger <= 0 || finger > 64) {
      Fail("a finger number " + std::to_string(finger) + " (1 to 64)");
      return Step::Bad;
    }
    e.finger = static_cast<int>(finger);
  }
  f.input.push_back(e);
  return Step::Ok;
}

bool ReplayReader::Next(ReplayFrame& f, std::optional<ReplayEnd>& end,
                        std::optional<ReplayError>& error) {
  // Returns true for each complete frame. False means one of three things: `end` is set (the run
  // was finished), `error` is set (the file is bad), or neither is (the bytes stop without an end
  // record, perhaps inside a frame). Callers must check both, and use `f` only after true.
  f = ReplayFrame();
  end.reset();
  error.reset();
  const size_t frameStart = at_;
  size_t records = 0;
  auto bad = [&](std::string what) {
    // Points at the start of the offending record, not at the byte where decoding stopped, and
    // names the frame being read, one past those completed.
    error = ReplayError{std::move(what), recordStart_, frames_ + 1};
    return false;
  };
  // A frame cut off midway (the run was killed while writing it) is not a frame.
  auto cut = [&] {
    at_ = frameStart;
    return false;
  };
  for (;;) {
    recordStart_ = at_;
    uint8_t op = 0;
    if (Byte(op) != Step::Ok) return cut();
    // Bounds the work and memory one frame can take. The closing frame-time record counts too.
    if (++records > kMaxReplayRecordsPerFrame)
      return bad("more than " + std::to_string(kMaxReplayRecordsPerFrame) +
                 " records in one frame");
    Step s = Step::Ok;
    switch (op) {
      case kSameFrameTime:
      case kNewFrameTime: {
        if (op == kNewFrameTime) {
          float t = 0;
          if (Float(t) != Step::Ok) return cut();
          if (!std::isfinite(t) || !(t > 0.f))
            return bad("a frame time that is not a finite number above 0");
          frameTime_ = t;
        } else if (!frameTime_) {
          return bad("a frame with the previous frame time before any frame had one");
        }
        f.frameTime = *frameTime_;
        ++frames_;
        return true;
      }
      case kHostMessage: {
        engine::HostMessage m;
        // Each `s =` keeps the first failing step, and `&&` stops there. The checks after the
        // switch turn it into a cut or an error, so a half-read record is never added to the
        // frame.
        if ((s = Text(m.object, kMaxReplayText)) == Step::Ok &&
            (s = Text(m.operation, kMaxReplayText)) == Step::Ok &&
            (s = Text(m.value, kMaxReplayText)) == Step::Ok)
          f.messages.push_back(std::move(m));
        break;
      }
      case kCoverRequest: {
        engine::HostCover::State c;
        int64_t id = 0;
        if ((s = Zigzag(id)) == Step::Ok && (s = Text(c.title, kMaxReplayText)) == Step::Ok &&
            (s = Double(c.seconds)) == Step::Ok) {
          if (id < 1 || id > INT32_MAX) return bad("a cover number out of range");
          if (!std::isfinite(c.seconds) || c.seconds < 0)
            return bad("a cover countdown that is not a finite number >= 0");
          c.id = static_cast<int>(id);
          f.covers.requests.push_back(std::move(c));
        }
        break;
      }
      case kCoverClose: {
        int64_t id = 0;
        if ((s = Zigzag(id)) == Step::Ok) {
          if (id < INT32_MIN || id > INT32_MAX) return bad("a cover number out of range");
          f.covers.closes.push_back(static_cast<int>(id));
        }
        break;
      }
      case kAnswerHandle: {
        BridgeAnswer a{BridgeAnswer::Kind::Handle, 0, {}, engine::BridgeError::Kind::Other};
        if ((s = Zigzag(a.handle)) == Step::Ok) f.answers.push_back(a);
        break;
      }
      case kAnswerDone:
        f.answers.push_back({BridgeAnswer::Kind::Done, 0, {}, engine::BridgeError::Kind::Other});
        break;
      case kAnswerError: {
        BridgeAnswer a{BridgeAnswer::Kind::Error, 0, {}, engine::BridgeError::Kind::Other};
        uint8_t kind = 0;
        if ((s = Byte(kind)) == Step::Ok && (s = Text(a.error, kMaxReplayText)) == Step::Ok) {
          // `Other` serves as the highest valid kind, so new kinds must be placed before it in the
          // enum.
          if (kind > static_cast<uint8_t>(engine::BridgeError::Kind::Other))
            return bad("a bridge error of an unknown kind " + std::to_string(kind));
          a.errorKind = static_cast<engine::BridgeError::Kind>(kind);
          f.answers.push_back(std::move(a));
        }
        break;
      }
      case kLifecycle: {
        uint8_t bits = 0;
        if ((s = Byte(bits)) == Step::Ok) {
          if (bits > 15) return bad("a host lifecycle with unknown flags " + std::to_string(bits));
          engine::HostLifecycle::State l;
          l.paused = bits & 1;
          l.audioHeld = bits & 2;
          l.cameBack = bits & 4;
          l.ending = bits & 8;
          f.lifecycle = l;
        }
        break;
      }
      case kTimeScale: {
        float scale = 0;
        if ((s = Float(scale)) == Step::Ok) {
          if (!std::isfinite(scale) || scale < 0)
            return bad("a time scale that is not a finite number >= 0");
          f.timeScale = scale;
        }
        break;
      }
      case kLoad: {
        uint64_t index = 0;
        if ((s = Varint(index)) == Step::Ok) {
          if (index > kMaxSceneIndex) return bad("a scene number out of range");
          f.loads.push_back(static_cast<int>(index));
        }
        break;
      }
      case kScreen: {
        uint64_t w = 0, h = 0;
        if ((s = Varint(w)) == Step::Ok && (s = Varint(h)) == Step::Ok) {
          if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide)
            return bad("a screen of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
          f.screen = std::make_pair(static_cast<int>(w), static_cast<int>(h));
        }
        break;
      }
      case kCheckpoint: {
        uint64_t digest = 0;
        if ((s = Fixed(&digest, 8)) == Step::Ok) f.checkpoint = digest;
        break;
      }
      case kEnd: {
        // The code byte has just been taken, so `at_ - 1` is where this record starts. Any record
        // before it in the same call would belong to a frame that never got its time.
        if (at_ - 1 != frameStart) return bad("the end inside a frame");
        ReplayEnd e;
        uint8_t outcome = 0;
        if ((s = Varint(e.frames)) != Step::Ok || (s = Zigzag(e.score)) != Step::Ok ||
            (s = Zigzag(e.level)) != Step::Ok || (s = Byte(outcome)) != Step::Ok ||
            (s = Fixed(&e.digest, 8)) != Step::Ok) {
          // An end record that is itself cut short counts as no end at all: the replay remains
          // usable up to its last complete frame.
          if (s == Step::Cut) return cut();
          return bad(failure_);
        }
        if (outcome > 2) return bad("an unknown outcome " + std::to_string(outcome));
        e.outcome = static_cast<ReplayOutcome>(outcome);
        // Catches frames that were lost or added although each record still decodes.
        if (e.frames != frames_)
          return bad("the end counts " + std::to_string(e.frames) + " frames; the file holds " +
                     std::to_string(frames_));
        if (at_ != bytes_.size())
          return bad(std::to_string(bytes_.size() - at_) + " bytes after the end");
        end = e;
        return false;
      }
      default:
        if (op >= kInput && op < kInput + kInputKinds) {
          s = Input(op, f);
          break;
        }
        return bad("an unknown record " + std::to_string(op));
    }
    if (s == Step::Cut) return cut();
    if (s == Step::Bad) return bad(failure_);
  }
}

// Decodes everything and keeps only the header, the end and the frame count. A replay without an
// end is accepted, with `summary.end` empty; null comes back only for a bad header or a bad
// record.
std::optional<ReplaySummary> CheckReplay(std::string_view bytes, ReplayError& error) {
  ReplaySummary summary;
  ReplayReader reader(bytes);
  if (!reader.ReadHeader(summary.header, error)) return std::nullopt;
  ReplayFrame frame;
  std::optional<ReplayError> bad;
  while (reader.Next(frame, summary.end, bad)) {
  }
  if (bad) {
    error = *bad;
    return std::nullopt;
  }
  summary.frames = reader.framesRead();
  return summary;
}

std::optional<std::string> ReadReplayFile(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot be read (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  struct stat st {};
  // Refuses a large regular file before reading it. The size means little for a pipe or device,
  // and a failed `fstat` is let through, so the loop below checks the limit again.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > kMaxReplayFileBytes) {
    ::close(fd);
    error = "larger than " + std::to_string(kMaxReplayFileBytes) + " bytes";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The text is built before the descriptor is closed, because `close` may change `errno`.
      error = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    // Also covers a file that grows while it is read. At most one buffer, 64 KiB, is held beyond
    // the limit.
    if (bytes.size() > kMaxReplayFileBytes) {
      ::close(fd);
      error = "larger than " + std::to_string(kMaxReplayFileBytes) + " bytes";
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

}  // namespace app
