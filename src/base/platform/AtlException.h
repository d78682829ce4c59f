#pragma once

#include <cstdint>

namespace hexpane {

// A failure code on its way to the nearest guard.
class CAtlException {
public:
    explicit CAtlException(int32_t result) : m_result(result) {}

    int32_t Result() const { return m_result; }

private:
    int32_t m_result;
};

} // namespace hexpane
