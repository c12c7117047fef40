// The registry of one thread's connections and named statements: names in
// identifier form, hashed into fixed bucket tables whose chains own their
// records, and the operations every back-end's functions share on it: the
// current connection, connections registered and released with their
// statements, named statements looked up, reused or registered.
#pragma once

#include "common/rxpack/state.h"
#include "settings.h"
#include "sqltext.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr unsigned kConnectionBuckets = 17;
inline constexpr unsigned kStatementBuckets = 253;

struct RegistryNode;
// A bucket's head, or a node's link to the next one: the chain owns the nodes.
using RegistryLink = std::unique_ptr<RegistryNode>;

// The hidden header of every registered record; the name is the key.
struct RegistryNode {
  RegistryNode() = default;
  RegistryNode(const RegistryNode&) = delete;
  RegistryNode& operator=(const RegistryNode&) = delete;
  virtual ~RegistryNode();  // frees the chain behind it one node at a time

  RegistryLink next;
  RegistryLink* backLink = nullptr;  // the link that owns this node; nullptr while unregistered
  std::string name;
};

struct DbConnection;

// What every back-end's statement records share. A named statement that
// SQLOPEN opened for SQLFETCH is a cursor, in every build and whatever holds
// its rows; a cursor PostgreSQL declares on its server is a server cursor,
// and SQLite's own cursors inside a statement's program are program cursors.
struct DbStatement : RegistryNode {
  DbConnection* connection = nullptr;  // the connection that was current at creation
  SavedText sql;
};

// What every back-end's connection records share.
struct DbConnection : RegistryNode {
  std::string database;  // the connect call's database argument, or the one the server chose; may be empty
  std::unique_ptr<DbStatement> defaultStatement;  // for immediate statements; never registered
  int statementCount = 0;                         // this connection's statements in the statement table
  SettingList settings;                           // the connection-scoped settings
};

struct DbEnvironment {
  int connectionCount = 0;
  DbConnection* current = nullptr;
  RegistryLink connections[kConnectionBuckets];
  RegistryLink statements[kStatementBuckets];
};

// Names of connections, statements, stems and settings hold at most
// kIdentifierLimit - 1 characters in every build.
inline constexpr std::size_t kIdentifierLimit = 256;

// Puts a name into identifier form in out: leading white space dropped,
// letters upper-cased, the name ended at a NUL byte. Nothing, an empty text
// or one of white space only raises internal error 51 and gives -51; a name
// of more than size - 1 characters raises internal error 6 and gives -6
// (it is never cut); otherwise 0.
int NormaliseIdentifier(PackageState* state, const RXSTRING& text, std::size_t size, std::string& out);
int NormaliseIdentifier(PackageState* state, std::size_t length, const char* text, std::size_t size, std::string& out);

// The named statement of a call's argument: 0 and the statement in *out, or the
// result after internal error 22 (no environment), 23 (no name), 51 or 24 (no
// such statement), raised in the back-end's name (Backend::sourceName). arg
// is nullptr or empty when the argument is absent.
int LookupStatement(PackageState* state, const RXSTRING* arg, DbStatement** out);

// The hash chains. Insert puts a node at the head of its bucket's chain and
// takes it over; Remove unlinks a node and hands it back.
unsigned RegistryHash(std::string_view name, unsigned buckets) noexcept;
RegistryNode& RegistryInsert(RegistryLink node, RegistryLink* table, unsigned buckets) noexcept;
RegistryLink RegistryRemove(RegistryNode& node) noexcept;
RegistryNode* RegistryFind(std::string_view name, const RegistryLink* table, unsigned buckets) noexcept;
RegistryNode* RegistryFirst(unsigned bucket, const RegistryLink* table) noexcept;
RegistryNode* RegistryNext(const RegistryNode* node) noexcept;

inline DbConnection* FindConnection(const DbEnvironment& env, std::string_view name) noexcept {
  return static_cast<DbConnection*>(RegistryFind(name, env.connections, kConnectionBuckets));
}
inline DbStatement* FindStatement(const DbEnvironment& env, std::string_view name) noexcept {
  return static_cast<DbStatement*>(RegistryFind(name, env.statements, kStatementBuckets));
}
// Calls visit(connection) for every open connection, bucket by bucket.
template <class Visit>
void ForEachConnection(const DbEnvironment& env, Visit&& visit) {
  for (unsigned bucket = 0; bucket < kConnectionBuckets; ++bucket)
    for (RegistryNode* node = RegistryFirst(bucket, env.connections); node; node = RegistryNext(node))
      visit(*static_cast<DbConnection*>(node));
}

// The current connection, or nullptr when none is current or none is open.
DbConnection* CurrentConnection(PackageState* state) noexcept;

// Registers a connection just opened under its name, makes it current, and
// hands back the record, which the registry now owns.
template <class Connection>
Connection& RegisterConnection(DbEnvironment& env, std::unique_ptr<Connection> connection) noexcept {
  ++env.connectionCount;
  Connection& registered = *connection;
  env.current = &registered;
  RegistryInsert(std::move(connection), env.connections, kConnectionBuckets);
  return registered;
}

// Releases a connection the back-end is done with: takes it out of the
// registry, releases its registered statements, its settings and its DEFAULT
// statement, in that order, through the back-end's releaseStatement, and
// deletes the record (which closes the engine's handle). 0, or the first
// failing status of releaseStatement.
int ReleaseRegisteredConnection(PackageState* state, DbConnection& connection) noexcept;

// Registers a new statement record under its name for its connection.
DbStatement& RegisterStatement(DbEnvironment& env, std::unique_ptr<DbStatement> statement) noexcept;
// Takes a named statement out of the registry and hands it back.
std::unique_ptr<DbStatement> UnregisterStatement(DbStatement& statement) noexcept;

// A new record of the back-end's statement type for the connection, named.
template <class Statement>
std::unique_ptr<Statement> MakeStatement(DbConnection& connection, std::string name) {
  auto statement = std::make_unique<Statement>();
  statement->connection = &connection;
  statement->name = std::move(name);
  return statement;
}
// The trace lines of a statement record being made for the connection, as
// the SQLite and PostgreSQL back-ends write them.
void TraceStatementMade(PackageState* state, const std::string& name, const DbConnection& connection) noexcept;
// The connection's DEFAULT statement, made when it has none, after made has
// written the trace lines of its making. Throws std::bad_alloc.
template <class Statement>
Statement& DefaultStatementOf(PackageState* state, DbConnection& connection,
                              void (*made)(PackageState*, const std::string&,
                                           const DbConnection&) noexcept = TraceStatementMade) {
  if (!connection.defaultStatement) {
    std::string name = "DEFAULT";
    made(state, name, connection);
    connection.defaultStatement = MakeStatement<Statement>(connection, std::move(name));
  }
  return static_cast<Statement&>(*connection.defaultStatement);
}

// The statement registered under name, to be prepared again on the current
// connection: the record there is, or nullptr when there is none or when it
// belonged to another connection (it is then released through the back-end's
// releaseStatement and *status holds its result; else *status is 0).
DbStatement* ReusableStatement(PackageState* state, DbEnvironment& env, const std::string& name,
                               const DbConnection* current, int* status) noexcept;
