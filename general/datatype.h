// How the values of a declared bind datatype go to the database: each build's
// datatype table gives every datatype one of these classes.
#pragma once

enum class DatatypeClass : unsigned char {
  kText,     // the value as text
  kInteger,  // a whole number within 64 bits as an integer, anything else as text
  kFloat,    // a number as a double, anything else as text
  kNumeric,  // a whole number within 64 bits as an integer, another number as a double
  kBoolean,  // 0 or 1 as an integer, anything else as text
  kBlob,     // the bytes as a blob
};
