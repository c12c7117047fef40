// Public interface of libferrund: the SAA REXX API, forwarded to an interpreter
// chosen at run time, plus FerrundHaveRexxCallBack.
#ifndef FERRUND_FERRUND_H
#define FERRUND_FERRUND_H

#ifndef INCL_REXXSAA
#define INCL_REXXSAA
#endif

// Everything declared here is exported by libferrund, which is built with
// hidden visibility by default.
#pragma GCC visibility push(default)

#include <rexxsaa.h>

#ifdef __cplusplus
extern "C" {
#endif

// Regina's header leaves these four out; these are their SAA signatures.
APIRET APIENTRY RexxSetTrace(LONG pid, LONG tid);
APIRET APIENTRY RexxResetTrace(LONG pid, LONG tid);
VOID APIENTRY RexxWaitForTermination(VOID);
APIRET APIENTRY RexxDidRexxTerminate(VOID);

// Returns 1 when the bound interpreter offers RexxCallBack, 0 when it does
// not or when no interpreter could be bound.
int FerrundHaveRexxCallBack(void);

#ifdef __cplusplus
}
#endif

#pragma GCC visibility pop

#endif
