// Argument converters: a call's argument read as a flag or a number. Each
// gives 0 with the value in *out, or -1 when it refuses the text (*out then
// unchanged); none of them reports, so the caller chooses the channel.
#pragma once

#include "state.h"

#include <cstdint>

int RxArgToBool(PackageState* state, const RXSTRING& arg, int* out) noexcept;
int RxArgToLong(PackageState* state, const RXSTRING& arg, int32_t* out) noexcept;
int RxArgToInt(PackageState* state, const RXSTRING& arg, int32_t* out) noexcept;
int RxArgToULong(PackageState* state, const RXSTRING& arg, uint32_t* out) noexcept;
int RxArgToUInt(PackageState* state, const RXSTRING& arg, uint32_t* out) noexcept;
int RxArgToLongLong(PackageState* state, const RXSTRING& arg, int64_t* out) noexcept;
int RxArgToDouble(PackageState* state, const RXSTRING& arg, double* out) noexcept;
