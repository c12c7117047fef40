/*
 * Does what a connect needs before the client library opens the connection: readies the registry
 * and the argument copies, refuses text holding a NUL, and takes the host argument apart.
 * SplitHostAndPort and SplitHostList hand out views into the caller's text, so that text must
 * outlive their results; SplitHostWords builds strings of its own, because escapes change the
 * text. The refusals return a status already recorded through SetIntError, except that
 * SplitHostWords only describes the problem and leaves reporting to its caller.
 */
#include "connect.h"

#include "common/rxpack/bytes.h"
#include "status.h"

#include <charconv>

DbEnvironment& StartConnect(const SqlCall& call, ConnectArguments* copies) {
  WatchStopSignals();  // the interpreter has its handlers in place once a script runs
  // Stays set when an allocation below throws, since the reset at the end is then skipped.
  call.outOfMemory = &errors::kOutOfMemoryRegistry;
  PackageData& data = call.data();
  DbEnvironment& env = data.environment ? *data.environment : AllocateDbEnvironment(call.state);
  if (copies) {
    copies->user = call.Copy(1);
    copies->password = call.Copy(2);
    copies->database = call.Copy(3);
    if (call.argc == 5) copies->host = call.Copy(4);
  }
  call.outOfMemory = nullptr;
  return env;
}

int RefuseNulBytes(PackageState* state, const ConnectArguments& arguments) {
  // The rows refer to the caller's strings, so no further copy of the password is made that
  // nothing would wipe. Their order decides which argument is named, and only the label goes into
  // the message.
  const struct {
    const char* label;
    const std::optional<std::string>& text;
  } checked[] = {{"user", arguments.user},
                 {"password", arguments.password},
                 {"database", arguments.database},
                 {"host", arguments.host}};
  for (const auto& argument : checked)
    if (argument.text && argument.text->find('\0') != std::string::npos)
      return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kNulInArgument, argument.label);
  return 0;
}

int ReadPort(PackageState* state, std::string_view port, std::string_view host, unsigned& out) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first non-digit, so "5432x" parses as 5432 and fails the end test;
  // "70000" parses whole and fails the range.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
    return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kBadPort, std::string(port).c_str(),
                       std::string(host).c_str());
  out = value;
  return 0;
}

int SplitHostAndPort(PackageState* state, std::string_view text, HostAndPort& out) {
  std::string_view host = text, port;
  bool hasPort = false;
  // front() needs a non-empty text. For "[::1]:5432" close is 4, the host is "::1" and the port
  // starts at 6; "[::1]x" stays whole as the host.
  if (text.front() == '[') {
    std::size_t close = text.find(']');
    if (close != std::string::npos && (close + 1 == text.size() || text[close + 1] == ':')) {
      host = text.substr(1, close - 1);
      hasPort = close + 1 < text.size();
      if (hasPort) port = text.substr(close + 2);
    }
  } else if (std::size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    // Exactly one colon gets here: "db:5432" splits at 2, while "::1" stays whole.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    hasPort = true;
  }
  if (hasPort)
    if (int status = ReadPort(state, port, text, out.port)) return status;
  out.host = host;
  return 0;
}

int SplitHostList(PackageState* state, std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view entry = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (entry.empty())
      return BadHostArgument(
          state, FormatText("host list \"%.*s\" has an empty entry", static_cast<int>(text.size()), text.data()));
    out.push_back(entry);
    if (comma == std::string_view::npos) return 0;
    // After a trailing comma start equals the text's size, where substr still gives an empty view,
    // so the next round refuses the entry.
    start = comma + 1;
  }
}

bool SplitHostWords(std::string_view text, std::vector<HostWord>& out, std::string& problem) {
  out.clear();
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  };
  for (skipBlanks(); i < text.size(); skipBlanks()) {
    HostWord word;
    while (i < text.size() && text[i] != '=' && !IsAsciiSpace(text[i])) word.key += text[i++];
    skipBlanks();
    if (i == text.size() || text[i] != '=') {
      problem = "\"" + word.key + "\" has no \"=\" after it";
      return false;
    }
    if (word.key.empty()) {
      problem = "a word has no name before its \"=\"";
      return false;
    }
    ++i;
    skipBlanks();
    // Blanks after "=" are already skipped, so "host= port=5" gives host the value "port=5"; an
    // empty value before another word is written ''.
    if (i < text.size() && text[i] == '\'') {
      for (++i;; ++i) {
        if (i == text.size()) {
          problem = "the quoted value of \"" + word.key + "\" has no closing quote";
          return false;
        }
        if (text[i] == '\'') break;
        // Steps onto the escaped character, which is then added without meeting the quote test
        // above.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word.value += text[i];
      }
      ++i;
    } else {
      for (; i < text.size() && !IsAsciiSpace(text[i]); ++i) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word.value += text[i];
      }
    }
    out.push_back(std::move(word));
  }
  return true;
}

int BadHostArgument(PackageState* state, std::string_view problem) {
  return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kBadHostArgument,
                     std::string(problem).c_str());
}
