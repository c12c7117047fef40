// Passwords in connection strings and URIs: a password given in any form a
// script may write it (a keyword in any case, quoted or escaped, sslpassword,
// a URI's user part raw or percent-encoded, a URI parameter) never survives
// masking, neither in the text traces show nor in a libpq message that
// repeats the text or the password, libpq's own messages about the text
// included. And whatever text libpq reads, libpq itself is the oracle: what
// it reads as a password or sslpassword in the masked text is the mask, or
// nothing, never a byte of the text it was given.
//
// The first byte picks the form, the rest is the password (no NUL byte: a
// connect refuses one before anything is masked); the last two forms take
// the rest as the whole connection string, or as a URI after its scheme.
#include "check.h"
#include "pg/pg.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// In single quotes, or unquoted, with a backslash before what would end the value.
std::string KeywordValue(const std::string& password, bool quoted) {
  std::string out = quoted ? "'" : "";
  for (char c : password) {
    if (c == '\\' || c == '\'' ||
        (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')))
      out.push_back('\\');
    out.push_back(c);
  }
  if (quoted) out.push_back('\'');
  return out;
}

std::string PercentEncoded(const std::string& password, bool all) {
  std::string out;
  for (unsigned char c : password) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || (!all && c != '%' && c != '&' && c != '#')) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out.append(hex);
    }
  }
  return out;
}

constexpr const char* kMask = "********";

// Fails when the secret shows in text, unless the text would show it even
// with the secret taken out (a password "h" in "host=h"). Each mask counts as
// a NUL byte, which no password holds, so that a mask and its neighbours
// ("********" after a quote) are not taken for a password ("*).
void CheckHidden(std::string text, const std::string& secret, const std::string& without) {
  if (secret.empty() || without.find(secret) != std::string::npos) return;
  const std::string mask = kMask;
  for (std::size_t at = text.find(mask); at != std::string::npos; at = text.find(mask, at + 1))
    text.replace(at, mask.size(), 1, '\0');
  if (text.find(secret) != std::string::npos) __builtin_trap();
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// The options libpq reads from the text, or none with libpq's message.
Options Parse(const std::string& conninfo, std::string& message) {
  char* error = nullptr;
  Options options(PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  message = error ? error : "";
  PQfreemem(error);
  return options;
}

bool IsPassword(const PQconninfoOption& option) {
  return std::strcmp(option.keyword, "password") == 0 || std::strcmp(option.keyword, "sslpassword") == 0;
}

// A password libpq reads from a text, written there as it reads it and
// nowhere else in the text, is gone from the masked text (libpq tells where it
// stands: the text with those bytes replaced gives the replacement as the
// password); a mask counts as a NUL byte, as in CheckHidden. And what libpq
// reads in the masked text, when it reads it (masking as loosely as the scan
// does may leave a URI it refuses), is no password but the mask.
void CheckLibpqReading(const std::string& conninfo) {
  std::string message;
  const Options given = Parse(conninfo, message);
  if (!given) return;
  const std::string masked = MaskPasswords(conninfo);
  std::string shown = masked;
  for (std::size_t at = shown.find(kMask); at != std::string::npos; at = shown.find(kMask, at + 1))
    shown.replace(at, std::strlen(kMask), 1, '\0');
  auto count = [](const std::string& text, const char* part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const PQconninfoOption* o = given.get(); o->keyword; ++o) {
    if (!IsPassword(*o) || !o->val || !*o->val || count(conninfo, o->val) != 1) continue;
    const std::string password = o->val, replacement(password.size(), 'Q');
    std::string replaced = conninfo;
    replaced.replace(replaced.find(password), password.size(), replacement);
    const Options moved = Parse(replaced, message);
    bool there = false;
    for (const PQconninfoOption* m = moved ? moved.get() : nullptr; m && m->keyword; ++m)
      there = there || (std::strcmp(m->keyword, o->keyword) == 0 && m->val && m->val == replacement);
    if (there) FUZZ_CHECK(count(shown, o->val) == 0);
  }
  const Options reread = Parse(masked, message);
  if (!reread) return;
  for (const PQconninfoOption* o = reread.get(); o->keyword; ++o)
    if (IsPassword(*o) && o->val) FUZZ_CHECK(*o->val == '\0' || std::strcmp(o->val, kMask) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string password(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (password.find('\0') != std::string::npos) return 0;
  std::string before, written, after;
  switch (data[0] % 10) {
    case 0: before = "host=h password=", written = KeywordValue(password, false), after = " port=5"; break;
    case 1: before = "dbname=d password = ", written = KeywordValue(password, true), after = " user=u"; break;
    case 2: before = "PASSWORD=", written = KeywordValue(password, false), after = " host=h"; break;
    case 3: before = "host=h sslpassword=", written = KeywordValue(password, true); break;
    case 4: before = "postgresql://u:", written = PercentEncoded(password, false), after = "@h:5/d"; break;
    case 5: before = "postgres://u:", written = PercentEncoded(password, true), after = "@h/d?sslmode=disable"; break;
    case 6: before = "postgresql://h/d?password=", written = PercentEncoded(password, true), after = "&port=5"; break;
    case 7: before = "postgresql://u@h/d?sslmode=x&SSLPassword=", written = PercentEncoded(password, false); break;
    case 8: CheckLibpqReading(password); return 0;
    default: CheckLibpqReading("postgresql://" + password); return 0;
  }
  const std::string conninfo = before + written + after;
  const std::string without = before + after;
  // The whole password goes, and what comes before it stays. (What follows
  // may go too: a URI whose password holds '?' or whose parameter holds '@'
  // is masked as read both ways.)
  const std::string masked = MaskPasswords(conninfo);
  if (masked.compare(0, before.size() + 8, before + kMask) != 0) __builtin_trap();
  CheckHidden(masked, written, without);
  CheckHidden(masked, password, without);

  // libpq's messages repeat a token, or the whole text, in double quotes.
  std::vector<std::string> secrets;
  CollectPasswords(conninfo, secrets);
  const std::string token = "invalid percent-encoded token: \"", uri = "invalid URI: \"";
  const struct {
    std::string message, without;
  } messages[] = {{token + written + "\"", token + "\""}, {uri + conninfo + "\"", uri + without + "\""}};
  for (const auto& m : messages) {
    const std::string shown = MaskMessage(m.message, secrets);
    CheckHidden(shown, written, m.without);
    CheckHidden(shown, password, m.without);
  }
  // libpq's own message about a text it refuses.
  std::string message, messageWithout;
  if (!Parse(conninfo, message)) {
    Parse(without, messageWithout);
    const std::string shown = MaskMessage(message, secrets);
    CheckHidden(shown, written, messageWithout);
    CheckHidden(shown, password, messageWithout);
  }
  CheckLibpqReading(conninfo);
  return 0;
}
