// Bind values read from stems: the element count a stem's element 0 holds,
// and the elements of one stem (names and values alternating) or of two
// (datatypes or names, and values) read into the conversion's argument list.
// The reading traces as "ArrayToArgv".
#pragma once

#include "bind.h"

#include <cstddef>
#include <string>
#include <string_view>

// The element count a stem's element 0 holds: its leading decimal digits (0
// when there are none), stopping at INT_MAX.
std::size_t LeadingCount(std::string_view text) noexcept;
// Reads first.1..first.n (and second.1..second.n, interleaved) into the list:
// 0; -61 before reading anything when they hold more values than maxValues;
// -88 after internal error 88 when the two stems' counts differ; -10 after
// internal error 10 when an element 0 or an element cannot be read.
int StemsToList(PackageState* state, const std::string& first, const std::string* second, std::size_t maxValues,
                ArgumentList& list);
