#include "registry.h"

#include "../common/rxpack/results.h"
#include "../common/rxpack/trace.h"
#include "build.h"
#include "package.h"
#include "status.h"

#include <atomic>
#include <cstring>

namespace {

// Counts the changes to any registry table (of any thread); a remembered
// lookup is good while it stands still.
std::atomic<unsigned> registryChanges{1};

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

int CheckIdentifier(PackageState* state, std::size_t length, const char* text, std::size_t size, std::string& out) {
  if (!text || length == 0) return SetIntError(state, kCoreSource, __LINE__, errors::kZeroLengthIdentifier);
  // The identifier form is a C string: a name ends at its first NUL byte, so
  // that lookups, messages and the variable names built from it agree.
  if (const void* nul = std::memchr(text, '\0', length)) length = static_cast<const char*>(nul) - text;
  std::size_t i = 0;
  while (i < length && IsWhiteSpace(text[i])) ++i;
  std::size_t keep = length - i < size - 1 ? length - i : size - 1;
  out.assign(text + i, keep);
  UppercaseAsciiBytes(out.data(), keep);
  return 0;
}

int CheckIdentifier(PackageState* state, const RXSTRING& text, std::size_t size, std::string& out) {
  return CheckIdentifier(state, text.strlength, text.strptr, size, out);
}

unsigned RegistryHash(std::string_view name, unsigned buckets) noexcept {
  unsigned h = 0;
  for (unsigned char c : name) {
    if (c == '\0') break;
    h = (3 * h + c) % buckets;
  }
  return h;
}

void RegistryInsert(RegistryNode* node, RegistryNode** table, unsigned buckets) noexcept {
  registryChanges.fetch_add(1, std::memory_order_relaxed);
  RegistryNode** slot = &table[RegistryHash(node->name, buckets)];
  node->next = *slot;
  if (node->next) node->next->backLink = &node->next;
  node->backLink = slot;
  *slot = node;
}

void RegistryRemove(RegistryNode* node) noexcept {
  if (!node->backLink) return;
  registryChanges.fetch_add(1, std::memory_order_relaxed);
  *node->backLink = node->next;
  if (node->next) node->next->backLink = node->backLink;
  node->next = nullptr;
  node->backLink = nullptr;
}

RegistryNode* RegistryFind(std::string_view name, RegistryNode* const* table, unsigned buckets) noexcept {
  for (RegistryNode* node = table[RegistryHash(name, buckets)]; node; node = node->next)
    if (node->name == name) return node;
  return nullptr;
}

RegistryNode* RegistryFirst(unsigned bucket, RegistryNode* const* table) noexcept { return table[bucket]; }

RegistryNode* RegistryNext(RegistryNode* node) noexcept { return node->next; }

namespace {

// LookupStatement of a name not found last time: the identifier check, the
// registry, and the name remembered with the statement.
[[gnu::noinline]] int FindAndRemember(PackageState* state, const RXSTRING* arg, DbStatement** out) {
  PackageData& data = Data(state);
  std::string& name = data.lookupName;
  if (int status = CheckIdentifier(state, *arg, IdentifierLimit(), name)) return status;
  DbStatement* found = FindStatement(*data.environment, name);
  if (!found) return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kNoSuchStatement, name.c_str());
  auto& last = data.lastLookup;
  last.text.assign(arg->strptr, arg->strlength);
  last.statement = found;
  last.registryChanges = registryChanges.load(std::memory_order_relaxed);
  *out = found;
  return 0;
}

[[gnu::noinline, gnu::cold]] void TraceLookup(PackageState* state, std::size_t length, const char* text) {
  TraceInternalLine(state, "GetStatement", "%d,%.*s", static_cast<int>(length), static_cast<int>(length),
                    length ? text : "");
}

}  // namespace

int LookupStatement(PackageState* state, const RXSTRING* arg, DbStatement** out) {
  const std::size_t length = arg && arg->strptr ? arg->strlength : 0;
  if (TracingInternal(state)) TraceLookup(state, length, length ? arg->strptr : nullptr);
  PackageData& data = Data(state);
  if (!data.environment) return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kNoConnections);
  if (length == 0) return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kStatementNameMissing);
  // A script names the same statement call after call: the statement found
  // last is good while no registry has changed since.
  const auto& last = data.lastLookup;
  if (last.statement && last.registryChanges == registryChanges.load(std::memory_order_relaxed) &&
      SameBytes(last.text, std::string_view(arg->strptr, length))) {
    *out = last.statement;
    return 0;
  }
  return FindAndRemember(state, arg, out);
}
