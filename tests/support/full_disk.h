#pragma once

#include <sys/resource.h>

#include <csignal>

namespace qmv::testing {

// While it lives, no file of this process grows past a few bytes, as on a full file system:
// writes fail instead of filling the disk (the file size limit, its signal ignored).
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved_;
    tiny.rlim_cur = kBytes;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  static constexpr rlim_t kBytes = 8;
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace qmv::testing
