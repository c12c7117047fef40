// The server's requests for a local file (LOAD DATA LOCAL INFILE): every
// connection answers them through the handler here, which refuses them all
// unless the package granted one for the statement it is sending, and then
// serves only that: the file the script's own statement names, or data the
// package makes itself.
#include "my.h"

#include "common/rxpack/bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// The error of a refused request: the server's own for a client that has
// turned the capability off.
constexpr int kInfileRefused = 4166;

// The next word of the text from i on, after white space, in upper case; i
// moves past it.
std::string NextWord(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  std::string word;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++]))));
  return word;
}

// The body of a quoted string that begins at text[i], as the server reads it:
// a doubled quote stands for one; with backslash escapes a backslash and the
// byte after it stand for what they mean in a string. None when it does not end.
std::optional<std::string> StringBody(std::string_view text, std::size_t i, bool backslashEscapes) {
  const char quote = text[i];
  std::string body;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        body.push_back(quote);
        ++i;
        continue;
      }
      return body;
    }
    if (c != '\\' || !backslashEscapes || i + 1 == text.size()) {
      body.push_back(c);
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case '0': body.push_back('\0'); break;
      case 'b': body.push_back('\b'); break;
      case 'n': body.push_back('\n'); break;
      case 'r': body.push_back('\r'); break;
      case 't': body.push_back('\t'); break;
      case 'Z': body.push_back('\x1a'); break;
      case '%':  // kept whole outside patterns
      case '_':
        body.push_back('\\');
        body.push_back(next);
        break;
      default: body.push_back(next); break;
    }
  }
  return std::nullopt;
}

LocalInfile& Of(void* userdata) { return *static_cast<LocalInfile*>(userdata); }

std::string Quoted(const char* name) { return std::string("\"") + (name ? name : "") + "\""; }

int InfileInit(void** ptr, const char* filename, void* userdata) {
  LocalInfile& infile = Of(userdata);
  *ptr = &infile;
  infile.error.clear();
  const std::string asked = Quoted(filename);
  if (infile.served) {
    infile.error = "the server asked for the local file " + asked + " a second time: refused";
    return 1;
  }
  if (infile.name.empty()) {
    infile.error = infile.enabled && *infile.enabled
                       ? "the server asked for the local file " + asked + " during a statement that loads none: refused"
                       : "LOAD DATA LOCAL INFILE is off (the LOCALINFILE setting): the server's request for the file " +
                             asked + " was refused";
    return 1;
  }
  if (!filename || infile.name != filename) {
    infile.error = "the server asked for the local file " + asked + ", which the statement does not name: refused";
    return 1;
  }
  infile.served = true;
  if (infile.data) return 0;
  infile.fd = open(filename, O_RDONLY | O_CLOEXEC);
  if (infile.fd < 0) {
    infile.error = "cannot open the local file " + asked + ": " + std::strerror(errno);
    return 1;
  }
  return 0;
}

int InfileRead(void* ptr, char* buffer, unsigned int size) {
  LocalInfile& infile = Of(ptr);
  if (infile.data) return infile.data(buffer, size, infile.error);
  for (;;) {
    const ssize_t got = read(infile.fd, buffer, size);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    infile.error = std::string("cannot read the local file \"") + infile.name + "\": " + std::strerror(errno);
    return -1;
  }
}

void InfileEnd(void* ptr) {
  LocalInfile& infile = Of(ptr);
  if (infile.fd >= 0) close(infile.fd);
  infile.fd = -1;
}

int InfileError(void* ptr, char* buffer, unsigned int size) {
  const LocalInfile& infile = Of(ptr);
  if (size > 0) {
    const std::size_t length = std::min<std::size_t>(infile.error.size(), size - 1);
    std::memcpy(buffer, infile.error.data(), length);
    buffer[length] = '\0';
  }
  return kInfileRefused;
}

}  // namespace

void InstallLocalInfileHandler(MYSQL* handle, LocalInfile& infile, const int* enabled) noexcept {
  infile.enabled = enabled;
  mysql_set_local_infile_handler(handle, InfileInit, InfileRead, InfileEnd, InfileError, &infile);
}

LocalInfileGrant::LocalInfileGrant(LocalInfile& infile, std::string name, LocalInfile::Reader data) : infile_(infile) {
  infile_.name = std::move(name);
  infile_.data = std::move(data);
  infile_.served = false;
}

LocalInfileGrant::~LocalInfileGrant() {
  infile_.name.clear();
  infile_.data = nullptr;
  infile_.served = false;
}

std::optional<std::string> LocalInfileName(std::string_view text, bool backslashEscapes) {
  std::size_t i = 0;
  if (NextWord(text, i) != "LOAD") return std::nullopt;
  const std::string what = NextWord(text, i);
  if (what != "DATA" && what != "XML") return std::nullopt;
  std::string word = NextWord(text, i);
  if (word == "LOW_PRIORITY" || word == "CONCURRENT") word = NextWord(text, i);
  if (word != "LOCAL" || NextWord(text, i) != "INFILE") return std::nullopt;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  if (i == text.size() || (text[i] != '\'' && text[i] != '"')) return std::nullopt;
  return StringBody(text, i, backslashEscapes);
}
