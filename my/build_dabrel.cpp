// The dabrel build: the MySQL back-end with prefix SQL.
#include "general/build.h"

extern const Backend kMySqlBackend;

const BuildInfo kBuild{"SQL", "Dabrel", "dabrel", kMySqlBackend};
