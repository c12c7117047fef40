// The translation library's trace of variable-pool request chains: any chain
// of blocks, with any codes, names, values and lengths, is traced and
// forwarded without reading outside the blocks' own buffers.
//
// Input, per block: code, return flags, name length, value length, then the
// name and value bytes; a length byte of 255 stands for a block without text.
#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

// The trace goes to a file of its own, emptied before every input (a device
// such as /dev/null is no destination the library accepts).
char gTracePath[] = "/tmp/pool_trace_fuzz.XXXXXX";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int fd = mkstemp(gTracePath);
  if (fd < 0) return 1;
  close(fd);
  std::atexit([] { unlink(gTracePath); });
  setenv("FERRUND_TRACEFILE", gTracePath, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (truncate(gTracePath, 0) != 0) return 0;
  constexpr std::size_t kMaxBlocks = 8;
  std::vector<SHVBLOCK> blocks;
  std::vector<std::vector<char>> texts;  // each text in its own allocation, so overreads show
  blocks.reserve(kMaxBlocks);
  texts.reserve(2 * kMaxBlocks);
  std::size_t at = 0;
  auto text = [&](std::uint8_t length, RXSTRING& out, ULONG& outLength) {
    if (length == 255) {
      out = {0, nullptr};
      outLength = 0;
      return;
    }
    std::size_t n = std::min<std::size_t>(length, size - at);
    texts.emplace_back(data + at, data + at + n);
    at += n;
    out = {static_cast<ULONG>(n), n ? texts.back().data() : nullptr};
    outLength = static_cast<ULONG>(n);
  };
  while (blocks.size() < kMaxBlocks && at + 4 <= size) {
    SHVBLOCK block{};
    block.shvcode = data[at];
    block.shvret = data[at + 1];
    std::uint8_t nameLength = data[at + 2], valueLength = data[at + 3];
    at += 4;
    text(nameLength, block.shvname, block.shvnamelen);
    text(valueLength, block.shvvalue, block.shvvaluelen);
    blocks.push_back(block);
  }
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i].shvnext = &blocks[i + 1];
  RexxVariablePool(blocks.empty() ? nullptr : blocks.data());
  return 0;
}
