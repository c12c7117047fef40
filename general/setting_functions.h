// The script functions of the settings store: SQLVARIABLE reads and changes
// the package settings, SQLGETINFO reads a connection's information.
#pragma once

#include "common/rxpack/state.h"

// SQLVARIABLE(name [, value])
APIRET APIENTRY DbVariableFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLGETINFO([connection], name [, stem])
APIRET APIENTRY DbGetInfoFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
