// Setting a package's constants through the variable pool, the names under
// the previous constant prefix dropped first when asked.
#include "constants.h"

#include "trace.h"
#include "variables.h"

#include <cstdio>
#include <string>

int SetPackageConstants(PackageState* state, const RxPackageConstant* table, const char* stem, int drop) noexcept {
  TraceInternal(state, "SetPackageConstants", "Name: %s Drop: %d", stem, drop);
  try {
    for (const RxPackageConstant* row = table; row->name; ++row) {
      if (drop) {
        std::string old =
            std::string(state->previousConstantPrefix) + stem + "." + state->previousConstantPrefix + row->name;
        DropRexxVariable(state, old.data(), old.size());
      }
      std::string name = std::string(state->constantPrefix) + stem + "." + state->constantPrefix + row->name;
      char buffer[64];
      std::string value;
      switch (row->type) {
        case 0:
          value.assign(buffer, static_cast<std::size_t>(
                                   std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(row->integerValue))));
          break;
        case 1: value = row->stringValue ? row->stringValue : ""; break;
        case 2:
          value.assign(buffer, static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%f", row->realValue)));
          break;
        case 3: value.assign(1, row->characterValue); break;
        default: break;  // constants of unknown type are set to the empty string
      }
      SetRexxVariable(state, name.data(), name.size(), value.data(), value.size());
    }
  } catch (...) {
  }
  return 0;
}
