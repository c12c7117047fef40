// The datatypes a build declares for bind values and describes columns with,
// and how the values of each go to the database.
#pragma once

enum class DatatypeClass : unsigned char {
  kText,     // the value as text
  kInteger,  // a whole number within 64 bits as an integer, anything else as text
  kFloat,    // a number as a double, anything else as text
  kNumeric,  // a whole number within 64 bits as an integer, another number as a double
  kBoolean,  // 0 or 1 as an integer, anything else as text
  kBlob,     // the bytes as a blob
};

// One row of a build's datatype table.
struct DatatypeRow {
  const char* name;
  int code;                                     // the back-end's type code
  DatatypeClass bindAs = DatatypeClass::kText;  // how bind values of this datatype go to the engine
};
