// The sorvik build: the SQLite back-end with prefix LITE.
#include "general/build.h"

extern const Backend kSqliteBackend;

const BuildInfo kBuild{"LITE", "Sorvik", "sorvik", kSqliteBackend};
