// The dabrel build: the MySQL back-end with prefix SQL. Its insert-id
// function is named as tamvor's, MYGETINSERTID with the entry point
// TamvorGetInsertId.
#include "general/build.h"

extern const Backend kMySqlBackend;

const BuildInfo kBuild{"SQL", "Dabrel", "dabrel", kMySqlBackend, {"MY", "Tamvor"}};
