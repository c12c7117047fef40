/* Preloaded into sorvik by the setupfailure test: the first
   "PRAGMA empty_result_callbacks = ON" run through sqlite3_exec fails with
   SQLITE_IOERR and a message of its own, as a refusing engine would; every
   other call goes to the real sqlite3_exec. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sqlite3.h>
#include <string.h>

typedef int (*ExecFunction)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* argument,
                 char** message) {
  static int refused = 0;
  if (!refused && sql && strcmp(sql, "PRAGMA empty_result_callbacks = ON") == 0) {
    refused = 1;
    if (message) *message = sqlite3_mprintf("%s", "set-up refused");
    return SQLITE_IOERR;
  }
  ExecFunction real = (ExecFunction)dlsym(RTLD_NEXT, "sqlite3_exec");
  return real ? real(db, sql, callback, argument, message) : SQLITE_ERROR;
}
