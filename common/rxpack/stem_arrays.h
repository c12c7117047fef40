// A stem read into a C array: stem.1 to stem.n (n from stem.0) as
// NUL-terminated copies or as 32-bit integers, in blocks from the state's
// allocation list.
#pragma once

#include "state.h"

// Reads stem.1 to stem.n (n from stem.0) into an array of NUL-terminated copies.
// Returns n (the array is left alone when n is 0) or -1. The array goes back
// through RxFreeStrings; its strings stay on the state's allocation list.
int RxStemToStrings(PackageState* state, const RXSTRING& stem, char*** out) noexcept;
void RxFreeStrings(PackageState* state, char** array) noexcept;
// The same for a stem of 32-bit integers.
int RxStemToNumbers(PackageState* state, const RXSTRING& stem, int** out) noexcept;
void RxFreeNumbers(PackageState* state, int* array) noexcept;
