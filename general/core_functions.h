// The script functions the core runs for every back-end, whose work is the
// registry's: closing a connection, choosing the current one, ending its
// transaction, running, disposing of and closing a named statement. What the engine
// does besides comes from the back-end's descriptor.
#pragma once

#include "common/rxpack/state.h"

// SQLDISCONNECT([name])
APIRET APIENTRY SqlDisconnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLDEFAULT([name])
APIRET APIENTRY SqlDefaultFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLCOMMIT([ignored])
APIRET APIENTRY SqlCommitFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLROLLBACK([ignored])
APIRET APIENTRY SqlRollbackFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLEXECUTE(name [, bind values...])
APIRET APIENTRY SqlExecuteFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLOPEN(name [, bind values...])
APIRET APIENTRY SqlOpenFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLDISPOSE(name)
APIRET APIENTRY SqlDisposeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLCLOSE(name)
APIRET APIENTRY SqlCloseFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
