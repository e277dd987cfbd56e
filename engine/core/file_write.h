// Writing a whole file so that a crash or power loss never leaves half of it.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

/// Replaces `file` with `bytes`: a sibling "<file>.tmp" is created as a new file (never opened
/// when something is there: a leftover that is not a folder is removed first, so a link there
/// cannot lead the write elsewhere), written, synced and renamed over `file`, then the folder is
/// synced, so at any moment the file holds either its old or its new content. A link at `file`
/// is replaced, never written through. Missing folders are made. False, with errno set, when a
/// step failed (the temporary file is then removed and the old content stays).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

/// The name to keep a damaged `file` aside under: "<file>.damaged", or, when anything (an
/// older damaged copy, a folder, a link) already holds that name, the first of
/// "<file>.damaged.1" to "<file>.damaged.999" that holds nothing, so no earlier copy is ever
/// replaced. Empty when all of them are taken.
std::filesystem::path AsideName(const std::filesystem::path& file);

}  // namespace engine
