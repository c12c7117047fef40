// Passwords in connection strings and URIs, found so that no trace and no
// message shows them. The scan reads a text as loosely as it can be read:
// keywords in any case, a URI in any case, a value never closed, a password
// keyword without "=", a URI password holding '/', '?', ':' or '@'. Whatever
// may be a password is taken for one, even where libpq would read the text
// otherwise and refuse it.
#include "pg.h"

#include "common/rxpack/bytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr std::string_view kMask = "********";

// A stretch of the text that holds a password, quotes included.
struct Span {
  std::size_t begin;
  std::size_t end;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// password, sslpassword, and any keyword that ends so, in any case.
bool IsPasswordKeyword(std::string_view keyword) {
  constexpr std::string_view kPassword = "password";
  return keyword.size() >= kPassword.size() &&
         StartsWithNoCase(keyword.substr(keyword.size() - kPassword.size()), kPassword);
}

bool IsUri(std::string_view text) {
  return StartsWithNoCase(text, "postgresql://") || StartsWithNoCase(text, "postgres://");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A value as libpq would read it: unquoted and unescaped, or percent-decoded.
std::string Decoded(std::string_view value, bool uri) {
  std::string out;
  if (uri) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
        out.push_back(static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2])));
        i += 2;
      } else {
        out.push_back(value[i]);
      }
    }
    return out;
  }
  if (!value.empty() && value.front() == '\'') {
    value.remove_prefix(1);
    if (!value.empty() && value.back() == '\'') value.remove_suffix(1);
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out.push_back(value[i]);
  }
  return out;
}

// The values of password parameters from the '?' at query on (each up to
// the next '&'), whose names libpq reads percent-decoded ("pass%77ord" is
// password).
void QuerySpans(std::string_view text, std::size_t query, std::vector<Span>& out) {
  std::size_t i = query;
  while (i < text.size()) {
    const std::size_t start = i + 1;
    const std::size_t next = std::min(text.find('&', start), text.size());
    const std::string_view part = text.substr(start, next - start);
    const std::size_t equals = part.find('=');
    if (equals != std::string_view::npos && IsPasswordKeyword(Decoded(part.substr(0, equals), true)))
      out.push_back({start + equals + 1, next});
    i = next;
  }
}

// The password spans of a URI: the one after "user:" (up to the last '@',
// since a password may hold any character) and the password parameters of
// the query. The query starts at a '?' after the user part, which ends at the
// first '@' for libpq (a '?' before it belongs to the user name) and may end
// at the last: the parameters are read from the first '?' after the start,
// after the first '@' and after the last, whichever libpq takes.
void UriSpans(std::string_view text, std::vector<Span>& out) {
  const std::size_t authority = text.find("//") + 2;
  const std::size_t at = text.rfind('@');
  if (at != std::string_view::npos && at >= authority) {
    const std::size_t colon = text.find(':', authority);
    if (colon < at) out.push_back({colon + 1, at});
  }
  const std::size_t first = text.find('@', authority);
  std::size_t queries[] = {
      text.find('?', authority), first == std::string_view::npos ? first : text.find('?', first),
      at == std::string_view::npos || at < authority ? std::string_view::npos : text.find('?', at)};
  std::sort(std::begin(queries), std::end(queries));
  for (std::size_t k = 0; k < std::size(queries); ++k)
    if (queries[k] != std::string_view::npos && (k == 0 || queries[k] != queries[k - 1]))
      QuerySpans(text, queries[k], out);
}

// The password spans of keyword = value pairs: a value in single quotes
// (with \' and \\ inside, up to the end when never closed), or up to a blank
// (a backslash escaping the next byte). A password keyword without "=" takes
// the next word as its value.
void KeywordSpans(std::string_view text, std::vector<Span>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    const std::size_t keyStart = i;
    while (i < text.size() && text[i] != '=' && !IsAsciiSpace(text[i])) ++i;
    const bool secret = IsPasswordKeyword(text.substr(keyStart, i - keyStart));
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    } else if (!secret) {
      continue;  // a word alone: the next word is a keyword again
    }
    const std::size_t valueStart = i;
    if (i < text.size() && text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i)
        if (text[i] == '\\') ++i;
      if (i < text.size()) ++i;
    } else {
      for (; i < text.size() && !IsAsciiSpace(text[i]); ++i)
        if (text[i] == '\\') ++i;
    }
    i = std::min(i, text.size());
    if (secret && i > valueStart) out.push_back({valueStart, i});
  }
}

// The spans in order; they may overlap (a URI read two ways).
std::vector<Span> PasswordSpans(std::string_view text) {
  std::vector<Span> spans;
  if (IsUri(text))
    UriSpans(text, spans);
  else
    KeywordSpans(text, spans);
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  return spans;
}

// The same with those that overlap or touch made one.
std::vector<Span> MergedPasswordSpans(std::string_view text) {
  const std::vector<Span> spans = PasswordSpans(text);
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (!merged.empty() && span.begin <= merged.back().end)
      merged.back().end = std::max(merged.back().end, span.end);
    else
      merged.push_back(span);
  }
  return merged;
}

void ReplaceAll(std::string& text, std::string_view secret) {
  if (secret.empty()) return;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size()))
    text.replace(at, secret.size(), kMask);
}

}  // namespace

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  const bool uri = IsUri(text);
  for (const Span& span : MergedPasswordSpans(text)) {
    out.append(text.substr(done, span.begin - done)).append(kMask);
    done = span.end;
    // libpq reads on after a closing quote without a blank ('x'port=5): the
    // mask, unquoted, would run into the next keyword and become its start.
    if (!uri && text[span.end - 1] == '\'' && done < text.size() && !IsAsciiSpace(text[done])) out.push_back(' ');
  }
  out.append(text.substr(done));
  return out;
}

void CollectPasswords(std::string_view text, std::vector<std::string>& out) {
  const bool uri = IsUri(text);
  for (const Span& span : PasswordSpans(text)) {
    const std::string_view written = text.substr(span.begin, span.end - span.begin);
    out.emplace_back(written);
    std::string decoded = Decoded(written, uri);
    if (!decoded.empty() && decoded != written) out.push_back(std::move(decoded));
  }
}

std::string MaskMessage(std::string_view original, const std::vector<std::string>& secrets) {
  // Longer secrets first, so that one within another is not left half shown.
  std::vector<std::string_view> ordered(secrets.begin(), secrets.end());
  ordered.erase(std::remove_if(ordered.begin(), ordered.end(), [](std::string_view s) { return s.empty(); }),
                ordered.end());
  std::sort(ordered.begin(), ordered.end(), [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  // Across the whole message, a secret of some length (a short one would blot
  // out libpq's own words) and one that holds a quote beside other bytes,
  // which may start or end a quoted piece.
  std::string message(original);
  for (std::string_view secret : ordered)
    if (secret.size() >= 4 || (secret.size() >= 2 && secret.find('"') != std::string_view::npos))
      ReplaceAll(message, secret);
  // Within double quotes libpq repeats what it was given: a piece of a
  // connection string or URI, a value, a word of a password.
  std::string out;
  out.reserve(message.size());
  std::size_t i = 0;
  while (i < message.size()) {
    const std::size_t open = message.find('"', i);
    const std::size_t close = open == std::string::npos ? open : message.find('"', open + 1);
    if (close == std::string::npos) {
      out.append(message, i);
      break;
    }
    out.append(message, i, open - i);
    const std::string_view quoted = std::string_view(message).substr(open + 1, close - open - 1);
    std::string shown = MaskPasswords(quoted);
    for (std::string_view secret : ordered) {
      if (!quoted.empty() && secret.find(quoted) != std::string_view::npos) {
        shown.assign(kMask);
        break;
      }
      ReplaceAll(shown, secret);
    }
    out.append(1, '"').append(shown).append(1, '"');
    i = close + 1;
  }
  return out;
}
