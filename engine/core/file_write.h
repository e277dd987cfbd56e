// Writing a whole file so that a crash or power loss never leaves half of it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces `file` with `bytes`: a sibling "<file>.tmp" is created as a new file (never opened
/// when something is there: a leftover that is not a folder is removed first, so a link there
/// cannot lead the write elsewhere), written, synced and renamed over `file`, then the folder is
/// synced, so at any moment the file holds either its old or its new content. A link at `file`
/// is replaced, never written through. Missing folders are made. False, with errno set, when a
/// step failed (the temporary file is then removed and the old content stays).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

/// Hands the write of `file` to the process's background writer and returns at once. The writer
/// thread (started with the first such write) writes one file at a time, in the order handed
/// over, each as WriteFileAtomically does; `failed` (when given) runs on that thread after a
/// write failed, before the write counts as done. For caches: what a crash loses is made again.
void WriteFileAtomicallyInBackground(std::filesystem::path file, std::string bytes,
                                     std::function<void()> failed = {});
/// Waits until no background write of `file` is pending (at once when there is none).
void WaitForBackgroundWrite(const std::filesystem::path& file);
/// Waits until every background write handed over so far is done.
void FinishBackgroundWrites();

/// The name to keep a damaged `file` aside under: "<file>.damaged", or, when anything (an
/// older damaged copy, a folder, a link) already holds that name, the first of
/// "<file>.damaged.1" to "<file>.damaged.999" that holds nothing, so no earlier copy is ever
/// replaced. Empty when all of them are taken.
std::filesystem::path AsideName(const std::filesystem::path& file);

}  // namespace engine
