// The host argument of the MySQL builds, and the core's readers it is made
// of: what each reads from a text prints back, by a printer of its own, as an
// equivalent argument that reads as the same. The key=value words print as
// key='value'; a host list's entries as host, [host], with :port; the whole
// argument as words (host with its list, socket, charset, the TLS words), so
// that the servers to try, their ports and sockets, the character set and
// the TLS options come out the same. Every host a list names can be written
// as an entry.
//
// The input is the host argument (a NUL byte is refused before it is read).
#include "check.h"
#include "fake_pool.h"
#include "host_print.h"
#include "my/my.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The TLS words, as the manual names them.
struct TlsName {
  const char* word;
  mysql_option option;
};
constexpr TlsName kTlsNames[] = {
    {"ssl-ca", MYSQL_OPT_SSL_CA},        {"ssl-capath", MYSQL_OPT_SSL_CAPATH}, {"ssl-cert", MYSQL_OPT_SSL_CERT},
    {"ssl-key", MYSQL_OPT_SSL_KEY},      {"ssl-crl", MYSQL_OPT_SSL_CRL},       {"tls-version", MARIADB_OPT_TLS_VERSION},
    {"ssl-fp", MARIADB_OPT_TLS_PEER_FP},
};

std::string WordsText(const std::vector<HostWord>& words) {
  std::string text;
  for (const HostWord& word : words) text += (text.empty() ? "" : " ") + word.key + "=" + QuotedWordValue(word.value);
  return text;
}

bool SameWords(const std::vector<HostWord>& a, const std::vector<HostWord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
  return true;
}

// The address as words. Each server is an entry of the host word with its
// own port; a host that no entry can write with a port (one that begins with
// "[" and is no bracketed address) takes it from the port word, which every
// server without an entry port of its own then shares. The socket word gives
// the servers whose socket only it can give (a host named localhost or
// none, or a path a list cannot hold).
std::string AddressText(PackageState* state, const ServerAddress& address) {
  std::optional<unsigned> portWord;
  for (const Server& server : address.servers)
    if (!server.socket && !HostEntry(state, server.host.value_or(""), server.port)) portWord = server.port;
  std::vector<std::string> entries;
  std::optional<std::string> socketWord;
  for (const Server& server : address.servers) {
    const bool local = !server.host || *server.host == "localhost";
    if (server.socket && !server.host && server.port == 0 && server.socket->front() == '/' &&
        server.socket->find(',') == std::string::npos) {
      entries.push_back(*server.socket);
      continue;
    }
    if (server.socket) {
      FUZZ_CHECK(local && server.port == 0 && !portWord);  // a socket no word or entry gives
      FUZZ_CHECK(!socketWord || *socketWord == *server.socket);
      socketWord = server.socket;
    }
    FUZZ_CHECK(!portWord || server.socket || server.port != 0);  // the port word would give it one
    const unsigned port = portWord && server.port == *portWord ? 0 : server.port;
    const std::optional<std::string> entry = HostEntry(state, server.host.value_or(""), port);
    FUZZ_CHECK(entry.has_value());
    entries.push_back(*entry);
  }
  std::vector<HostWord> words;
  if (!entries.empty()) {
    std::string list;
    for (const std::string& entry : entries) list += (list.empty() ? "" : ",") + entry;
    words.push_back({"host", list});
  }
  if (portWord) words.push_back({"port", std::to_string(*portWord)});
  if (socketWord) words.push_back({"socket", *socketWord});
  if (address.charset) words.push_back({"charset", *address.charset});
  for (const auto& [option, value] : address.tls) {
    const TlsName* name = nullptr;
    for (const TlsName& known : kTlsNames)
      if (known.option == option) name = &known;
    FUZZ_CHECK(name != nullptr);
    words.push_back({name->word, value});
  }
  if (address.verify) words.push_back({"ssl-verify-server-cert", *address.verify ? "1" : "0"});
  return WordsText(words);
}

bool SameAddress(const ServerAddress& a, const ServerAddress& b) {
  if (a.servers.size() != b.servers.size() || a.charset != b.charset || a.tls != b.tls || a.verify != b.verify)
    return false;
  for (std::size_t i = 0; i < a.servers.size(); ++i)
    if (a.servers[i].host != b.servers[i].host || a.servers[i].port != b.servers[i].port ||
        a.servers[i].socket != b.servers[i].socket)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  PackageState* state = FuzzState();
  ClearVariables();

  // key=value words
  std::vector<HostWord> words, again;
  std::string problem;
  if (SplitHostWords(text, words, problem)) {
    FUZZ_CHECK(SplitHostWords(WordsText(words), again, problem));
    FUZZ_CHECK(SameWords(words, again));
  }

  // a host list: every entry's host and port, written as an entry
  std::vector<std::string_view> entries;
  if (SplitHostList(state, text, entries) == 0) {
    for (std::string_view entry : entries) {
      HostAndPort split;
      if (entry.front() == '/' || SplitHostAndPort(state, entry, split) != 0) continue;
      FUZZ_CHECK(HostEntry(state, std::string(split.host), split.port).has_value());
    }
  }

  // the whole argument
  ServerAddress address;
  if (ParseHost(state, text, address) != 0) return 0;
  const std::string printed = AddressText(state, address);
  ServerAddress reread;
  FUZZ_CHECK(ParseHost(state, printed, reread) == 0);
  FUZZ_CHECK(SameAddress(address, reread));
  return 0;
}
