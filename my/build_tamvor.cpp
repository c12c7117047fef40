// The tamvor build: the MySQL back-end with prefix MY.
#include "general/build.h"

extern const Backend kMySqlBackend;

const BuildInfo kBuild{"MY", "Tamvor", "tamvor", kMySqlBackend};
