// Writing a whole file so that a crash or power loss never leaves half of it.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

/// Replaces `file` with `bytes`: a sibling "<file>.tmp" is written, synced and renamed over it,
/// then the folder is synced, so at any moment the file holds either its old or its new content.
/// Missing folders are made. False when a step failed (the temporary file is then removed and
/// the old content stays).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

/// The name to keep a damaged `file` aside under: "<file>.damaged", or, when an older damaged
/// copy (a regular file) already holds that name, the first of "<file>.damaged.1" to
/// "<file>.damaged.999" that holds none, so no earlier copy is ever replaced. Empty when all of
/// them are taken.
std::filesystem::path AsideName(const std::filesystem::path& file);

}  // namespace engine
