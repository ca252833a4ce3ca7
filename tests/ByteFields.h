// Bytes and the fixed-size fields of binary formats, for the tests' own file writers (on Linux and
// in the Windows checks alike: no library).
#pragma once

#include <cstdint>
#include <vector>

namespace sorvane::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * (count - 1 - i)));
}

inline void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

} // namespace sorvane::testing
