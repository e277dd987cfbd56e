/*
 * Reads a whole file into a string under a hard size bound and reports failure as a phrase instead
 * of throwing. The file is opened first and then checked through the open descriptor, so the check
 * and the reads concern the same file even if the path is replaced in between.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

// Only exact multiples get the larger unit, so nothing is rounded: 2048 gives "2 KiB", while 1536
// stays "1536 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENOENT ? "does not exist"
                            : std::string("cannot be read (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // Failures after the open go through here so the descriptor is closed. Callers build the
  // strerror text as the argument, before close can change errno.
  auto fail = [&](std::string why) -> std::optional<std::string> {
    ::close(fd);
    error = std::move(why);
    return std::nullopt;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode))
    return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
  const std::string tooLarge = "is larger than the " + SizeText(maxBytes) + " it may be";
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail(tooLarge);
  std::string text;
  // The size may change while it is read (or be 0 for files of the kernel's): read to the end,
  // at most one byte past the bound.
  text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    // A full buffer means the end has not been seen yet. With maxBytes 100 and a reported size of
    // 40 the buffer starts at 41; if the file grew, it widens to min(101, 65577) = 101, and
    // filling that too proves the file is too large.
    if (got == text.size()) {
      if (got > maxBytes) return fail(tooLarge);
      text.resize(std::min(maxBytes + 1, got + 65536));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) return fail(tooLarge);
  ::close(fd);
  text.resize(got);
  return text;
}

}  // namespace engine
