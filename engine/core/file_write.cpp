#include "engine/core/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {
// Creates "<file>.tmp" as a new file of our own: never opens what is already there (a link
// would lead the write out of the folder, a file could be another writer's). A leftover that is
// not a folder (the temporary file of a process that died, a link, a pipe) is removed first:
// removing a link removes the link only.
int CreateTemporary(const std::filesystem::path& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kFlags, 0644);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st {};
  if (::lstat(tmp.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
  return ::open(tmp.c_str(), kFlags, 0644);
}

// The background writer: one thread, started with the first write, writing in order. At the
// process's end it finishes what it was given.
class BackgroundWriter {
 public:
  static BackgroundWriter& Get() {
    static BackgroundWriter writer;
    return writer;
  }
  ~BackgroundWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::filesystem::path file, std::string bytes, std::function<void()> failed) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(Job{std::move(file), std::move(bytes), std::move(failed)});
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_all();
  }

  void WaitFor(const std::filesystem::path& file) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
      if (busy_ == file) return false;
      for (const Job& job : jobs_)
        if (job.file == file) return false;
      return true;
    });
  }

  void WaitAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return jobs_.empty() && busy_.empty(); });
  }

 private:
  struct Job {
    std::filesystem::path file;
    std::string bytes;
    std::function<void()> failed;
  };

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, with everything written
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = job.file;
      lock.unlock();
      if (!WriteFileAtomically(job.file, job.bytes) && job.failed) job.failed();
      lock.lock();
      busy_.clear();
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::filesystem::path busy_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest is set up
};
}  // namespace

void WriteFileAtomicallyInBackground(std::filesystem::path file, std::string bytes,
                                     std::function<void()> failed) {
  BackgroundWriter::Get().Add(std::move(file), std::move(bytes), std::move(failed));
}

void WaitForBackgroundWrite(const std::filesystem::path& file) {
  BackgroundWriter::Get().WaitFor(file);
}

void FinishBackgroundWrites() { BackgroundWriter::Get().WaitAll(); }

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  int fd = CreateTemporary(tmp);
  if (fd < 0) return false;  // nothing of ours to remove
  int error = 0;
  size_t written = 0;
  while (!error && written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : EIO;
    else
      written += static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  // The name must still be our file: another writer of the same folder may have replaced it.
  struct stat ours {}, named {};
  if (!error && (::fstat(fd, &ours) != 0 || ::lstat(tmp.c_str(), &named) != 0 ||
                 ours.st_dev != named.st_dev || ours.st_ino != named.st_ino)) {
    ::close(fd);
    errno = EBUSY;
    return false;  // the name is someone else's now: leave it to them
  }
  ::close(fd);
  // rename replaces the name `file` itself, never what a link there points to.
  if (!error && ::rename(tmp.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(tmp.c_str());
    errno = error;
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::filesystem::path AsideName(const std::filesystem::path& file) {
  constexpr int kMaxCopies = 999;
  for (int n = 0; n <= kMaxCopies; ++n) {
    std::filesystem::path aside = file;
    aside += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
    std::error_code ec;
    // Whatever holds a name (an older copy, a folder, a link) keeps it.
    const auto status = std::filesystem::symlink_status(aside, ec);
    if (status.type() == std::filesystem::file_type::not_found) return aside;
  }
  return {};
}

}  // namespace engine
