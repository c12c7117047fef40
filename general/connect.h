// What the connect functions share besides opening the connection: the
// registry made on the first connect, the arguments copied (and a copied
// password wiped), the host argument split into host and port.
#pragma once

#include "common/rxpack/state.h"
#include "frame.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Overwrites a copied password when the copy goes, whichever way the call ends.
struct WipeOnExit {
  std::optional<std::string>& text;
  ~WipeOnExit() {
    if (text) std::fill(text->begin(), text->end(), '\0');
  }
};

// The arguments of a connect to a server, each copied when present. The
// password and the host (which may be a connection string with a password)
// are wiped when the copies go, whichever way the call ends.
struct ConnectArguments {
  ConnectArguments() = default;
  ConnectArguments(const ConnectArguments&) = delete;
  ConnectArguments& operator=(const ConnectArguments&) = delete;

  std::optional<std::string> user, password, database, host;
  WipeOnExit wipePassword{password}, wipeHost{host};
};

// A connect's first step: the registry, made on the first connect, and the
// copies of the arguments (when copies is given), in the step whose message
// for memory running out is "out of memory.".
DbEnvironment& StartConnect(const SqlCall& call, ConnectArguments* copies = nullptr);

// A NUL byte in an argument, which the client libraries would cut the text
// at: -67 after internal error 67 naming the first argument that holds one.
int RefuseNulBytes(PackageState* state, const ConnectArguments& arguments);

// A connection record's first step: the trace lines "OpenConnection" (what
// the connect was given: where, which database, which user; "" for none) and
// "AllocConnection", then a record of the back-end's type, named. Throws
// std::bad_alloc.
template <class Connection>
std::unique_ptr<Connection> NewConnectionRecord(PackageState* state, const std::string& name, const char* where,
                                                const char* database, const char* user) {
  TraceInternal(state, "OpenConnection", "%s,%s,%s,%s", name.c_str(), where, database, user);
  TraceInternal(state, "AllocConnection", "%s", name.c_str());
  auto connection = std::make_unique<Connection>();
  connection->name = name;
  return connection;
}

// A host argument's host and port: "host", "host:port", "[ipv6-address]:port",
// "[ipv6-address]", or a bare IPv6 address, whose colons carry no port.
struct HostAndPort {
  std::string_view host;  // into the argument's text; empty when it names none
  unsigned port = 0;      // 0 when it names none
};

// Splits the text; 0, or -65 after internal error 65 (raised in the back-end's
// name) naming a port that is not a number from 1 to 65535.
int SplitHostAndPort(PackageState* state, std::string_view text, HostAndPort& out);
// A port's text as a number: 0, or -65 as SplitHostAndPort gives it (host
// names the host it belongs to).
int ReadPort(PackageState* state, std::string_view port, std::string_view host, unsigned& out);

// A host list's entries, "host1:port1,host2:port2,...": the text split at its
// commas (no host form holds one). A text without a comma is one entry. 0, or
// -68 after internal error 68 for an empty entry.
int SplitHostList(PackageState* state, std::string_view text, std::vector<std::string_view>& out);

// One word of a host argument written as key=value words.
struct HostWord {
  std::string key;
  std::string value;
};
// Reads words as libpq reads a connection string: key = value, separated by
// blanks, blanks around "=" allowed; a value in single quotes may hold
// blanks, with \' and \\ inside for a quote and a backslash (a backslash
// escapes outside quotes too). True with the words in out; false with what
// is wrong in problem.
bool SplitHostWords(std::string_view text, std::vector<HostWord>& out, std::string& problem);
// Records internal error 68 (in the back-end's name) about the host argument,
// problem saying what is wrong. Returns -68.
int BadHostArgument(PackageState* state, std::string_view problem);
