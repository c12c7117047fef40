// The type texts of the MySQL column catalog, split into name, precision and scale.
#include "my/my.h"

#include <cstdint>
#include <string_view>

namespace {

// Compares addresses, not contents: an equal text stored elsewhere fails, while an empty part at
// the very end of the text passes.
bool Inside(std::string_view part, std::string_view text) {
  return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TypeText type = ParseTypeText(text);
  if (!Inside(type.name, text) || type.name.find('(') != std::string_view::npos) __builtin_trap();
  // "0" and "10" are matched by content, so they may lie outside the input; anything else must be
  // a slice of it.
  for (std::string_view part : {type.precision, type.scale})
    if (part != "0" && part != "10" && !Inside(part, text)) __builtin_trap();
  long long sizeSum = LeadingNumber(type.precision) + LeadingNumber(type.scale);
  if (sizeSum < 0) __builtin_trap();
  return 0;
}
