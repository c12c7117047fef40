#include "rows.h"

#include "build.h"
#include "package.h"
#include "settings.h"


std::string DefaultStem() { return std::string(kBuild.prefix) + "."; }

DbConnection* CurrentConnection(PackageState* state) noexcept {
  DbEnvironment* env = Data(state).environment.get();
  return env ? env->current : nullptr;
}

int DetachConnection(PackageState* state, DbConnection* connection, StatementReleaser release) noexcept {
  DbEnvironment& env = *Data(state).environment;
  RegistryRemove(connection);
  --env.connectionCount;
  int status = 0;
  for (unsigned bucket = 0; bucket < kStatementBuckets && connection->statementCount != 0; ++bucket) {
    for (RegistryNode* node = RegistryFirst(bucket, env.statements); node;) {
      RegistryNode* next = RegistryNext(node);
      auto* statement = static_cast<DbStatement*>(node);
      if (statement->connection == connection) {
        RegistryRemove(statement);
        if (int rc = release(state, statement); rc != 0 && status == 0) status = rc;
        --connection->statementCount;
      }
      node = next;
    }
  }
  connection->settings.Release(state);
  if (DbStatement* statement = connection->defaultStatement) {
    connection->defaultStatement = nullptr;
    if (int rc = release(state, statement); rc != 0 && status == 0) status = rc;
  }
  return status;
}

void RegisterStatement(DbEnvironment& env, DbStatement* statement) noexcept {
  RegistryInsert(statement, env.statements, kStatementBuckets);
  ++statement->connection->statementCount;
}

void UnregisterStatement(DbStatement* statement) noexcept {
  RegistryRemove(statement);
  --statement->connection->statementCount;
}

DbStatement* ReusableStatement(PackageState* state, DbEnvironment& env, const std::string& name,
                               const DbConnection* current, StatementReleaser release, int* status) noexcept {
  *status = 0;
  DbStatement* statement = FindStatement(env, name);
  if (statement && statement->connection != current) {
    UnregisterStatement(statement);
    *status = release(state, statement);
    return nullptr;
  }
  return statement;
}
