// Global allocation functions that fail one chosen allocation: while armed,
// the N-th call of operator new (any form) or of malloc, calloc, realloc and
// the aligned allocators (which libzip and zlib use) fails, once; every
// other call goes to the C library's allocator. Under AddressSanitizer,
// which owns malloc, only operator new is replaced (over malloc).
#pragma once

#include <cstddef>
#include <cstdint>

namespace oomtest {

// Counts allocations from now on and fails the AFailAt-th (1 the first).
void Arm(uint64_t AFailAt);
// Stops counting; gives the number of allocations counted.
uint64_t Disarm();
// Whether the chosen allocation was reached (and failed) since Arm.
bool Failed();
// Whether malloc and its kin are replaced as well as operator new.
bool ReplacesMalloc();

}  // namespace oomtest
