/*
 * Runs the script functions that work on connections and statements already registered. Each entry
 * point hands RunSqlFunction its argument limits and a lambda; the lambda finds the connection or
 * statement, then calls the back-end through kBuild.backend for the engine's part. A lookup that
 * fails ends the call with its non-zero status as the script's result, before the back-end's
 * operation is reached. The environment in PackageData is the shared state: SQLDEFAULT changes its
 * current connection, and SQLDISCONNECT clears that and drops the whole environment with the last
 * connection.
 */
#include "core_functions.h"

#include "build.h"
#include "frame.h"
#include "registry.h"

// SQLDISCONNECT([name])
APIRET APIENTRY DbDisconnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageData& data = call.data();
    // Without an environment there is nothing to close, and the script gets 0 rather than an
    // error, even when it named a connection.
    if (!data.environment) return call.Number(0);
    DbEnvironment& env = *data.environment;
    DbConnection* connection = nullptr;
    if (int status = call.Present(0) ? call.NamedConnection(0, connection, kBuild.backend.connectionLookupSource)
                                     : call.Current(connection))
      return call.Number(status);
    // Cleared before the release so that current never points at a released record. No other
    // connection takes its place: the script has to choose one with SQLDEFAULT or connect again.
    // Closing a connection that is not current leaves the current one as it is.
    if (connection == env.current) env.current = nullptr;
    int status = kBuild.backend.releaseConnection(call.state, *connection);
    // The count is read after the release, which has to have taken this connection off it. env
    // refers into the object reset here, so nothing may use it afterwards; the status was saved
    // beforehand for that reason.
    if (env.connectionCount == 0) data.environment.reset();
    return call.Number(status);
  });
}

// SQLDEFAULT([name]): the current connection's name, or the named one made current.
APIRET APIENTRY DbDefaultFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1}, [](const SqlCall& call) -> APIRET {
    // This form answers with text, not a status: the name, or an empty string when no connection
    // is current.
    if (!call.Present(0)) {
      const DbConnection* current = CurrentConnection(call.state);
      return static_cast<APIRET>(RxReturnStringCopy(call.state, call.result, current ? current->name.c_str() : ""));
    }
    std::string connectionName;
    if (int status = call.Name(0, connectionName)) return call.Number(status);
    // Taken as a pointer because the environment exists only while connections do; a name given
    // without one is reported as no connections, not as an unknown name.
    DbEnvironment* env = call.data().environment.get();
    if (!env) return call.Error(errors::kNoConnections);
    DbConnection* connection = FindConnection(*env, connectionName);
    if (!connection)
      return call.Number(SetIntError(call.state, kBuild.backend.connectionLookupSource, __LINE__,
                                     errors::kConnectionNotOpen, connectionName.c_str()));
    env->current = connection;
    // The hook is optional, and a back-end without one gives 0. It runs once the connection is
    // already current, so a non-zero status from it does not bring the former one back.
    const auto selected = kBuild.backend.connectionSelected;
    return call.Number(selected ? selected(call.state, *connection) : 0);
  });
}

namespace {

// COMMIT or ROLLBACK on the current connection, as the back-end ends a transaction.
APIRET EndTransaction(const SqlCall& call, bool commit) {
  // Both endings share this lookup, so commit and rollback refuse a missing connection alike;
  // commit is the only difference passed on.
  DbConnection* connection = nullptr;
  if (int status = call.OpenCurrent(connection)) return call.Number(status);
  return call.Number(kBuild.backend.endTransaction(call.state, *connection, commit));
}

}  // namespace

// SQLCOMMIT([ignored])
APIRET APIENTRY DbCommitFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, true); });
}

// SQLROLLBACK([ignored])
APIRET APIENTRY DbRollbackFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, false); });
}

// SQLEXECUTE(name [, bind values...])
APIRET APIENTRY DbExecuteFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  // No maximum is set, as the number of bind values depends on the statement. The call goes on
  // whole, name included, and the back-end does the lookup itself; SQLOPEN differs only in the
  // flag.
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1},
                        [](const SqlCall& call) { return kBuild.backend.runStatement(call, false); });
}

// SQLOPEN(name [, bind values...])
APIRET APIENTRY DbOpenFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1},
                        [](const SqlCall& call) { return kBuild.backend.runStatement(call, true); });
}

// SQLDISPOSE(name)
APIRET APIENTRY DbDisposeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    DbStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.Number(status);
    // The argument is evaluated first, so the statement is out of the registry before the back-end
    // releases it, and a failing release does not leave its name registered.
    return call.Number(kBuild.backend.releaseStatement(call.state, UnregisterStatement(*statement)));
  });
}

// SQLCLOSE(name)
APIRET APIENTRY DbCloseFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    DbStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.Number(status);
    // Unlike SQLDISPOSE this does not unregister the statement. Once the statement is found the
    // script gets 0, as no status is taken from the back-end here.
    kBuild.backend.closeStatement(call.state, *statement);
    return call.Number(0);
  });
}
