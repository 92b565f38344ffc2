/*
 * The constructor tries a non-blocking exclusive flock on the lock file and keeps the descriptor
 * only on success; only EWOULDBLOCK marks another holder.
 */
#include "platform/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tess {

InstanceLock::InstanceLock(const std::string& dir) {
  const std::string path = dir + "/tessaly.lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    taken_ = errno == EWOULDBLOCK;
    close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);  // releases the lock
}

}  // namespace tess
