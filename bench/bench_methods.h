// The generate method a benchmark's argument names, the same in every benchmark program.
#pragma once

#include <cstdint>

#include "analysis/generator.h"

// 0 random (the first method, the baseline of the rest), 1 search, 2 deep.
inline GenerateMethod methodOf(std::int64_t arg) {
    return arg == 0 ? GenerateMethod::Random : arg == 1 ? GenerateMethod::Search : GenerateMethod::Deep;
}
