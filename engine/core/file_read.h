// Reading a whole file from outside within a bound, without waiting on what is no plain file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The whole content of `path` when it is a regular file (a link to one counts) of at most
/// `maxBytes`. Otherwise nullopt, with `error` saying why, worded to follow the file's name in
/// a line: "does not exist", "is not a regular file", "is larger than the 1 MiB it may be",
/// "cannot be read (<reason>)". A pipe or device is never waited on or read from: the file is
/// opened without blocking and checked before anything is read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           std::string& error);

/// `bytes` as a short size for a line: "1 MiB", "64 KiB" or "300 bytes".
std::string SizeText(size_t bytes);

}  // namespace engine
