/*
 * Keeps connections and named statements in hash chains whose links own the records. RegistryFind
 * compares names byte for byte, so a name must be in the form NormaliseIdentifier gives both when
 * it is registered and when it is looked up. Each insert or removal raises one change counter
 * shared by all threads, and LookupStatement uses it to answer a repeated name without hashing
 * again. Every connection also counts its registered statements, which lets its release stop
 * scanning the statement table early.
 */
#include "registry.h"

#include "build.h"
#include "common/rxpack/bytes.h"
#include "common/rxpack/trace.h"
#include "package.h"
#include "status.h"

#include <atomic>
#include <cstring>

namespace {

// Counts the changes to any registry table (of any thread); a remembered
// lookup is good while it stands still.
std::atomic<unsigned> registryChanges{1};

}  // namespace

int NormaliseIdentifier(PackageState* state, std::size_t length, const char* text, std::size_t size, std::string& out) {
  if (!text || length == 0) return SetIntError(state, kCoreSource, __LINE__, errors::kZeroLengthIdentifier);
  // The identifier form is a C string: a name ends at its first NUL byte, so
  // that lookups, messages and the variable names built from it agree.
  if (const void* nul = std::memchr(text, '\0', length)) length = static_cast<const char*>(nul) - text;
  // Only leading white space goes; trailing blanks stay part of the name. Text that starts with a
  // NUL has length 0 by now and is refused just below like a blank one.
  std::size_t i = 0;
  while (i < length && IsAsciiSpace(text[i])) ++i;
  if (i == length) return SetIntError(state, kCoreSource, __LINE__, errors::kZeroLengthIdentifier);
  // A name is kept whole, or refused: cut, two names would be one.
  const std::size_t keep = length - i;
  // size counts a closing NUL and must be at least 1, as 0 - 1 would wrap. With size 256, 255
  // characters pass and 256 are refused, leaving out unchanged.
  if (keep > size - 1)
    return SetIntError(state, kCoreSource, __LINE__, errors::kIdentifierTooLong, static_cast<int>(size - 1));
  out.assign(text + i, keep);
  UppercaseAsciiBytes(out.data(), keep);
  return 0;
}

int NormaliseIdentifier(PackageState* state, const RXSTRING& text, std::size_t size, std::string& out) {
  return NormaliseIdentifier(state, text.strlength, text.strptr, size, out);
}

// Taking the remainder at each step keeps h below buckets, which must not be 0. With 253 buckets
// "AB" gives 65, then (3 * 65 + 66) % 253 = 8.
unsigned RegistryHash(std::string_view name, unsigned buckets) noexcept {
  unsigned h = 0;
  for (unsigned char c : name) {
    if (c == '\0') break;
    h = (3 * h + c) % buckets;
  }
  return h;
}

RegistryNode::~RegistryNode() {
  // Unlinked one by one: the links would otherwise free the chain recursively.
  while (next) next = std::move(next->next);
}

// Does not look for a duplicate: a second node of the same name goes in front and hides the first
// from RegistryFind. The back links hold addresses inside table, so the table must not move while
// nodes are in it.
RegistryNode& RegistryInsert(RegistryLink node, RegistryLink* table, unsigned buckets) noexcept {
  registryChanges.fetch_add(1, std::memory_order_relaxed);
  RegistryLink& slot = table[RegistryHash(node->name, buckets)];
  RegistryNode& inserted = *node;
  node->next = std::move(slot);
  // The old head is now owned by the new node's next, so its back link must follow.
  if (node->next) node->next->backLink = &node->next;
  node->backLink = &slot;
  slot = std::move(node);
  return inserted;
}

// Needs neither table nor hash, since the back link leads straight to the owning pointer. An
// unregistered node gives nullptr.
RegistryLink RegistryRemove(RegistryNode& node) noexcept {
  if (!node.backLink) return nullptr;
  registryChanges.fetch_add(1, std::memory_order_relaxed);
  RegistryLink* link = node.backLink;
  // Ownership is taken out first; assigning the successor to *link directly would delete the node
  // while it is still in use.
  RegistryLink removed = std::move(*link);
  *link = std::move(node.next);
  if (*link) (*link)->backLink = link;
  node.backLink = nullptr;
  return removed;
}

RegistryNode* RegistryFind(std::string_view name, const RegistryLink* table, unsigned buckets) noexcept {
  for (RegistryNode* node = table[RegistryHash(name, buckets)].get(); node; node = node->next.get())
    if (node->name == name) return node;
  return nullptr;
}

RegistryNode* RegistryFirst(unsigned bucket, const RegistryLink* table) noexcept { return table[bucket].get(); }

RegistryNode* RegistryNext(const RegistryNode* node) noexcept { return node->next.get(); }

DbConnection* CurrentConnection(PackageState* state) noexcept {
  DbEnvironment* env = Data(state).environment.get();
  return env ? env->current : nullptr;
}

// The record lives in owned until the return, because UnregisterStatement still lowers its
// statementCount; afterwards the caller's reference is dead. env.current is not changed here.
int ReleaseRegisteredConnection(PackageState* state, DbConnection& connection) noexcept {
  DbEnvironment& env = *Data(state).environment;
  std::unique_ptr<DbConnection> owned(static_cast<DbConnection*>(RegistryRemove(connection).release()));
  --env.connectionCount;
  const auto release = kBuild.backend.releaseStatement;
  int status = 0;
  for (unsigned bucket = 0; bucket < kStatementBuckets && connection.statementCount != 0; ++bucket) {
    for (RegistryNode* node = RegistryFirst(bucket, env.statements); node;) {
      // Read before the release, because unregistering empties the node's next link.
      RegistryNode* following = RegistryNext(node);
      auto* statement = static_cast<DbStatement*>(node);
      // The release runs whatever status holds, so one failure does not keep the remaining
      // statements from being released; only the first failing status is kept.
      if (statement->connection == &connection)
        if (int rc = release(state, UnregisterStatement(*statement)); rc != 0 && status == 0) status = rc;
      node = following;
    }
  }
  connection.settings.Release(state);
  if (connection.defaultStatement)
    if (int rc = release(state, std::move(connection.defaultStatement)); rc != 0 && status == 0) status = rc;
  return status;
}

// The statement's connection must be set already. The count raised here is lowered again by
// UnregisterStatement, so the two must stay paired.
DbStatement& RegisterStatement(DbEnvironment& env, std::unique_ptr<DbStatement> statement) noexcept {
  ++statement->connection->statementCount;
  return static_cast<DbStatement&>(RegistryInsert(std::move(statement), env.statements, kStatementBuckets));
}

std::unique_ptr<DbStatement> UnregisterStatement(DbStatement& statement) noexcept {
  --statement.connection->statementCount;
  return std::unique_ptr<DbStatement>(static_cast<DbStatement*>(RegistryRemove(statement).release()));
}

void TraceStatementMade(PackageState* state, const std::string& name, const DbConnection& connection) noexcept {
  TraceInternal(state, "OpenStatement", "%s,%p", name.c_str(), static_cast<const void*>(&connection));
  TraceInternal(state, "AllocateStatement", "%s,%p", name.c_str(), static_cast<const void*>(&connection));
}

DbStatement* ReusableStatement(PackageState* state, DbEnvironment& env, const std::string& name,
                               const DbConnection* current, int* status) noexcept {
  *status = 0;
  DbStatement* statement = FindStatement(env, name);
  // Statement names are unique across connections, not within one. The record is unregistered
  // before its release, so the name is free even when the release fails.
  if (statement && statement->connection != current) {
    *status = kBuild.backend.releaseStatement(state, UnregisterStatement(*statement));
    return nullptr;
  }
  return statement;
}

namespace {

// LookupStatement of a name not found last time: the identifier check, the
// registry, and the name remembered with the statement.
[[gnu::noinline]] int FindAndRemember(PackageState* state, const RXSTRING* arg, DbStatement** out) {
  PackageData& data = Data(state);
  std::string& name = data.lookupName;
  if (int status = NormaliseIdentifier(state, *arg, kIdentifierLimit, name)) return status;
  DbStatement* found = FindStatement(*data.environment, name);
  if (!found) return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kNoSuchStatement, name.c_str());
  auto& last = data.lastLookup;
  // The argument is remembered as passed, not normalised, so that the next call can compare it
  // directly. " abc" and "ABC" find the same statement, but one does not match the other's
  // remembered text.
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
  // The counter guards against a remembered pointer whose statement has since been released. A
  // change in another thread's registry also fails the test, which costs just one full lookup.
  if (last.statement && last.registryChanges == registryChanges.load(std::memory_order_relaxed) &&
      SameBytes(last.text, std::string_view(arg->strptr, length))) {
    *out = last.statement;
    return 0;
  }
  return FindAndRemember(state, arg, out);
}
