// A reader of trace text of its own, for the trace targets: the escapes of a
// record undone, and a trace file's text; and the file a target traces into.
#pragma once

#include "check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The record as its reader sees it, escapes undone. Fails unless every byte
// is printable ASCII and every backslash begins \\, \n, \r, \t or \xHH
// (lower-case hex) for a byte that would not stand as itself.
inline std::string ReadBack(const std::string& record) {
  std::string out;
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < record.size(); ++i) {
    const auto byte = static_cast<unsigned char>(record[i]);
    FUZZ_CHECK(byte >= 0x20 && byte < 0x7f);
    if (byte != '\\') {
      out.push_back(record[i]);
      continue;
    }
    FUZZ_CHECK(i + 1 < record.size());
    const char e = record[++i];
    if (e == '\\' || e == 'n' || e == 'r' || e == 't') {
      out.push_back(e == '\\' ? '\\' : e == 'n' ? '\n' : e == 'r' ? '\r' : '\t');
      continue;
    }
    FUZZ_CHECK(e == 'x' && i + 2 < record.size());
    const int high = hex(record[i + 1]), low = hex(record[i + 2]);
    FUZZ_CHECK(high >= 0 && low >= 0);
    const int value = high * 16 + low;
    FUZZ_CHECK((value < 0x20 || value >= 0x7f) && value != '\n' && value != '\r' && value != '\t');
    out.push_back(static_cast<char>(value));
    i += 2;
  }
  return out;
}

// A new empty file for the target's trace, in /tmp and removed at exit; its
// name lasts as long as the process.
inline const char* MakeTraceFile(const char* target) {
  static std::string path;
  path = std::string("/tmp/") + target + ".XXXXXX";
  const int fd = mkstemp(path.data());
  FUZZ_CHECK(fd >= 0);
  close(fd);
  std::atexit([] { unlink(path.c_str()); });
  return path.c_str();
}

// The text of the file at path.
inline std::string FileText(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  FUZZ_CHECK(in != nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  return text;
}

// Checks that the trace text is the expected records, each one line, in order.
template <class Records>
void CheckRecords(const std::string& trace, const Records& expected) {
  FUZZ_CHECK(trace.empty() || trace.back() == '\n');
  std::size_t record = 0;
  for (std::size_t at = 0; at < trace.size(); ++record) {
    const std::size_t end = trace.find('\n', at);
    FUZZ_CHECK(record < expected.size());
    FUZZ_CHECK(ReadBack(trace.substr(at, end - at)) == expected[record]);
    at = end + 1;
  }
  FUZZ_CHECK(record == expected.size());
}
