// The fake two-module interpreter's own interface between its modules.
#ifndef FERRUND_TESTS_FAKE_REXX_H
#define FERRUND_TESTS_FAKE_REXX_H

#define INCL_REXXSAA
#include <rexxsaa.h>

extern "C" {
// The handler registered under `name`, or nullptr. Exported by librexxapi.so.
RexxFunctionHandler* FakeRexxFunctionEntry(PCSZ name);
}

#endif
