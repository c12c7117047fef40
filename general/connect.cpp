#include "connect.h"

#include "status.h"

#include <charconv>

DbEnvironment& StartConnect(const SqlCall& call, ConnectArguments* copies) {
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

int SplitHostAndPort(PackageState* state, const std::string& text, HostAndPort& out) {
  std::string_view host = text, port;
  bool hasPort = false;
  if (text.front() == '[') {
    std::size_t close = text.find(']');
    if (close != std::string::npos && (close + 1 == text.size() || text[close + 1] == ':')) {
      host = std::string_view(text).substr(1, close - 1);
      hasPort = close + 1 < text.size();
      if (hasPort) port = std::string_view(text).substr(close + 2);
    }
  } else if (std::size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = std::string_view(text).substr(0, colon);
    port = std::string_view(text).substr(colon + 1);
    hasPort = true;
  }
  if (hasPort) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kBadPort, std::string(port).c_str(),
                         text.c_str());
    out.port = value;
  }
  out.host = host;
  return 0;
}
