// A bind value's text read as a number, for the datatype classes whose values
// bind as integers or reals when they read as one (datatype.h): the whole
// text or nothing, no blanks, no hexadecimal, no infinity. Each gives true
// with the number in out, false (out unspecified) when the text is not such
// a number.
#pragma once

#include <cstdint>
#include <string_view>

// An optional sign and decimal digits, within 64 bits.
bool ReadInteger(std::string_view text, std::int64_t& out);
// A decimal number: optional sign, digits with an optional point, an optional
// exponent; within the range of a double, and the double nearest to it.
bool ReadReal(std::string_view text, double& out);
