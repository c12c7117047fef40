// The script functions the core runs for every back-end, whose work is the
// registry's: closing a connection, choosing the current one, ending its
// transaction, running, disposing of and closing a named statement. What the engine
// does besides comes from the back-end's descriptor.
#pragma once

#include "common/rxpack/state.h"

// SQLDISCONNECT([name])
APIRET APIENTRY DbDisconnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLDEFAULT([name])
APIRET APIENTRY DbDefaultFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLCOMMIT([ignored])
APIRET APIENTRY DbCommitFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLROLLBACK([ignored])
APIRET APIENTRY DbRollbackFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLEXECUTE(name [, bind values...])
APIRET APIENTRY DbExecuteFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLOPEN(name [, bind values...])
APIRET APIENTRY DbOpenFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLDISPOSE(name)
APIRET APIENTRY DbDisposeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLCLOSE(name)
APIRET APIENTRY DbCloseFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
