// Reading a bind value from a file: the file checked by its name and again
// once open (not blocking), then read to its end into the entry's buffer.
#include "bind_file.h"

#include "bind_value.h"
#include "common/file_kind.h"
#include "status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

int ReadFileValue(PackageState* state, BindEntry& entry, const std::string& path, const BindTarget& target) {
  auto fail = [&](const ErrorText& error, const char* reason) {
    return SetIntError(state, kCoreSource, __LINE__, error, path.c_str(), reason);
  };
  // A folder has no bytes to read; anything else but a regular file is refused.
  auto check = [&](const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return fail(errors::kFileRead, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(errors::kFileOpen, NotRegularFile(info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > target.maxLength) return RefuseLongValue(state, target);
    return 0;
  };
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return fail(errors::kFileOpen, std::strerror(errno));
  if (int status = check(info)) return status;
  // Not blocking, should the name have come to mean a FIFO meanwhile.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(errors::kFileOpen, std::strerror(errno));
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } closer{fd};
  if (fstat(fd, &info) != 0) return fail(errors::kFileRead, std::strerror(errno));
  if (int status = check(info)) return status;

  PrepareBuffer(entry, static_cast<std::size_t>(info.st_size));
  std::size_t length = 0;
  for (;;) {
    char probe[4096];
    const bool full = length == entry.capacity;  // room only to find the end, or more bytes
    ssize_t got = full ? read(fd, probe, sizeof probe) : read(fd, entry.buffer.get() + length, entry.capacity - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errors::kFileRead, std::strerror(errno));
    }
    if (got == 0) break;
    const auto more = static_cast<std::size_t>(got);
    if (length + more > target.maxLength) return RefuseLongValue(state, target);
    if (full) {
      GrowBuffer(entry, length, std::min(std::max(2 * entry.capacity, length + more), target.maxLength));
      std::memcpy(entry.buffer.get() + length, probe, more);
    }
    length += more;
  }
  const int done = fd;
  fd = -1;
  if (close(done) != 0) return fail(errors::kFileClose, std::strerror(errno));
  FinishValue(entry, length, false);
  return 0;
}
