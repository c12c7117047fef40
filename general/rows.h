// What every back-end does with the records of the registry and the rows it
// delivers: the current connection, named and default statements made and
// released, the default stem, the row loop.
#pragma once

#include "registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The default stem: the prefix and a period, so its variables read SQL..NAME.1.
std::string DefaultStem();

// The current connection, or nullptr when none is current or none is open.
DbConnection* CurrentConnection(PackageState* state) noexcept;

// Releases one statement record of the back-end; 0 or a failing status.
using StatementReleaser = int (*)(PackageState* state, DbStatement* statement) noexcept;

// Takes a connection out of the registry and releases its registered
// statements, its settings and its DEFAULT statement, in that order, through
// release. The caller then deletes the connection record. 0, or the first
// failing status of release.
int DetachConnection(PackageState* state, DbConnection* connection, StatementReleaser release) noexcept;

// Registers a new statement record under its name for its connection.
void RegisterStatement(DbEnvironment& env, DbStatement* statement) noexcept;
// Takes a named statement out of the registry; the caller releases it.
void UnregisterStatement(DbStatement* statement) noexcept;

// The statement registered under name, to be prepared again on the current
// connection: the record there is, or nullptr when there is none or when it
// belonged to another connection (it is then released through release and
// *status holds release's result; else *status is 0).
DbStatement* ReusableStatement(PackageState* state, DbEnvironment& env, const std::string& name,
                               const DbConnection* current, StatementReleaser release, int* status) noexcept;

// Delivers rows numbered 1, 2, ... through deliver(n), which gives 0 for a
// row delivered, 1 at the end and a negative status on failure, until the end
// or until limit rows (0: no limit). The count delivered, or the failure.
template <class Deliver>
long long DeliverRows(std::uint64_t limit, Deliver&& deliver) {
  std::uint64_t rows = 0;
  while (limit == 0 || rows < limit) {
    const int fetched = deliver(rows + 1);
    if (fetched < 0) return fetched;
    if (fetched > 0) break;
    ++rows;
  }
  return static_cast<long long>(rows);
}
