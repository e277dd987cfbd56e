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

}  // namespace engine
