// A bind value read from a file: with a datatype written FILE:type, the
// value given is the name of a regular file whose whole content is the value.
#pragma once

#include "bind.h"

#include <string>

// Reads a whole regular file into the entry, to its end (a file that reports
// no size may still have content). 0; -86 after internal error 86; the
// target's refusal when the file holds more than maxLength bytes. A FIFO,
// device or socket is refused before it is opened: opening or reading one
// could wait for ever.
int ReadFileValue(PackageState* state, BindEntry& entry, const std::string& path, const BindTarget& target);
