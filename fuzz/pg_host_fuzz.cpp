// pelmar's host argument: a host list that becomes libpq's host and port
// lists prints back, by a printer of its own, as a host list that becomes
// the same lists (each host written as an entry with its port, a socket
// folder as itself), and every
// host and port a list names can be written so; a connection string goes to
// libpq as it is.
//
// The input is the host argument (a NUL byte is refused before it is read).
#include "check.h"
#include "fake_pool.h"
#include "host_print.h"
#include "pg/pg.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("PGPORT");  // an entry without a port leaves its port empty
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  PackageState* state = FuzzState();
  ClearVariables();
  ServerAddress address;
  if (ParseHost(state, text, address) != 0) return 0;
  if (address.conninfo) {
    FUZZ_CHECK(*address.conninfo == text && !address.host && !address.port);
    return 0;
  }
  const std::vector<std::string> hosts = address.host ? Split(*address.host) : std::vector<std::string>{};
  const std::vector<std::string> ports = address.port ? Split(*address.port) : std::vector<std::string>{};
  FUZZ_CHECK(hosts.empty() || ports.empty() || hosts.size() == ports.size());
  const std::size_t count = std::max<std::size_t>({hosts.size(), ports.size(), 1});
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string host = i < hosts.size() ? hosts[i] : "";
    const std::string port = i < ports.size() ? ports[i] : "";
    const unsigned number = port.empty() ? 0 : static_cast<unsigned>(std::stoul(port));
    FUZZ_CHECK(port.empty() || std::to_string(number) == port);
    // a socket folder is an entry of its own, taken whole
    const bool folder = !host.empty() && host.front() == '/' && number == 0;
    // the first entry must not read as a URI
    std::optional<std::string> entry;
    for (const std::string& candidate : folder ? std::vector<std::string>{host} : HostEntries(state, host, number))
      if (!entry && (i > 0 || (!candidate.starts_with("postgresql://") && !candidate.starts_with("postgres://"))))
        entry = candidate;
    FUZZ_CHECK(entry.has_value());
    list += (i ? "," : "") + *entry;
  }
  ServerAddress reread;
  FUZZ_CHECK(ParseHost(state, list, reread) == 0);
  FUZZ_CHECK(reread.host == address.host && reread.port == address.port && !reread.conninfo);
  return 0;
}
