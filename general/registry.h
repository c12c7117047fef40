// The registry of one thread's connections and named statements: names in
// identifier form, hashed into fixed bucket tables, records that unlink
// themselves through a back link.
#pragma once

#include "../common/rxpack/state.h"
#include "settings.h"
#include "sqltext.h"

#include <string>
#include <string_view>

inline constexpr unsigned kConnectionBuckets = 17;
inline constexpr unsigned kStatementBuckets = 253;

struct DbStatement;

// The hidden header of every registered record; the name is the key.
struct RegistryNode {
  RegistryNode* next = nullptr;
  RegistryNode** backLink = nullptr;  // the slot that points at this node
  std::string name;
};

// What both back-ends' connection records share.
// Records are deleted through these bases by the back-end that made them.
struct DbConnection : RegistryNode {
  virtual ~DbConnection() = default;
  DbStatement* defaultStatement = nullptr;  // for immediate statements; never registered
  int statementCount = 0;                   // this connection's statements in the statement table
  SettingList settings;                     // the connection-scoped settings
};

// What both back-ends' statement records share.
struct DbStatement : RegistryNode {
  virtual ~DbStatement() = default;
  DbConnection* connection = nullptr;       // the connection that was current at creation
  SavedText sql;
};

struct DbEnvironment {
  int connectionCount = 0;
  DbConnection* current = nullptr;
  RegistryNode* connections[kConnectionBuckets] = {};
  RegistryNode* statements[kStatementBuckets] = {};
};

// Checks and normalises a name: nothing or an empty text raises internal error
// 51 and gives -51; otherwise leading white space is dropped, letters are
// upper-cased and at most size - 1 characters go into out. 0 on success.
int CheckIdentifier(PackageState* state, const RXSTRING& text, std::size_t size, std::string& out);
int CheckIdentifier(PackageState* state, std::size_t length, const char* text, std::size_t size, std::string& out);

// The named statement of a call's argument: 0 and the statement in *out, or the
// result after internal error 22 (no environment), 23 (no name), 51 or 24 (no
// such statement), raised in the back-end's name (Backend::sourceName). arg
// is nullptr or empty when the argument is absent.
int LookupStatement(PackageState* state, const RXSTRING* arg, DbStatement** out);

unsigned RegistryHash(std::string_view name, unsigned buckets) noexcept;
void RegistryInsert(RegistryNode* node, RegistryNode** table, unsigned buckets) noexcept;
void RegistryRemove(RegistryNode* node) noexcept;
RegistryNode* RegistryFind(std::string_view name, RegistryNode* const* table, unsigned buckets) noexcept;
RegistryNode* RegistryFirst(unsigned bucket, RegistryNode* const* table) noexcept;
RegistryNode* RegistryNext(RegistryNode* node) noexcept;

inline DbConnection* FindConnection(const DbEnvironment& env, std::string_view name) noexcept {
  return static_cast<DbConnection*>(RegistryFind(name, env.connections, kConnectionBuckets));
}
inline DbStatement* FindStatement(const DbEnvironment& env, std::string_view name) noexcept {
  return static_cast<DbStatement*>(RegistryFind(name, env.statements, kStatementBuckets));
}
