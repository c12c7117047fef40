// What a file that is not a regular file is, in the words of the messages
// that refuse it: a FIFO, a device or a socket cannot hold a value or a
// trace, and opening or reading one could wait for ever.
#pragma once

#include <sys/stat.h>

inline const char* NotRegularFile(mode_t mode) noexcept {
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "a character device, not a regular file";
  if (S_ISBLK(mode)) return "a block device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  return "not a regular file";
}
