// A printer of host list entries of the fuzz targets' own: the entries that
// name a host and a port (0: none) as a host argument writes them.
#pragma once

#include "general/connect.h"

#include <optional>
#include <string>
#include <vector>

// The entries that SplitHostAndPort reads back as host and port and that are
// no socket paths (do not begin with "/"), of the two forms: the host as it
// is, or in brackets, with ":port" after it when there is a port.
inline std::vector<std::string> HostEntries(PackageState* state, const std::string& host, unsigned port) {
  std::vector<std::string> entries;
  const std::string suffix = port ? ":" + std::to_string(port) : "";
  for (const std::string& entry : {host + suffix, "[" + host + "]" + suffix}) {
    if (entry.empty() || entry.front() == '/' || entry.find(',') != std::string::npos) continue;
    HostAndPort split;
    if (SplitHostAndPort(state, entry, split) == 0 && split.host == host && split.port == port)
      entries.push_back(entry);
  }
  return entries;
}

// The first of them; none when there is none.
inline std::optional<std::string> HostEntry(PackageState* state, const std::string& host, unsigned port) {
  const std::vector<std::string> entries = HostEntries(state, host, port);
  if (entries.empty()) return std::nullopt;
  return entries.front();
}

// A value of a key=value word, in single quotes, a backslash before each
// quote and backslash.
inline std::string QuotedWordValue(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "'";
}
