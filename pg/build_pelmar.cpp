// The pelmar build: the PostgreSQL back-end with prefix PG.
#include "general/build.h"

extern const Backend kPostgresBackend;

const BuildInfo kBuild{"PG", "Pelmar", "pelmar", kPostgresBackend};
