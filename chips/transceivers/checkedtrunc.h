#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// Float to integer truncation toward zero where the result is defined: NaN, infinities and values
// outside the integer type give nothing, and the caller leaves the dependent registers as they are
// (an emptied crystal or rate field reads 0 while it is being typed).
// 2^31 and 2^63 are exact in float and double; the truncated value must lie strictly below them.
template <typename Float>
std::optional<qint32> checkedTruncToInt32(Float value)
{
    const Float t = std::trunc(value);
    if (!std::isfinite(t) || t >= Float(2147483648.0) || t < Float(-2147483648.0))
        return std::nullopt;
    return static_cast<qint32>(t);
}

template <typename Float>
std::optional<qint64> checkedTruncToInt64(Float value)
{
    const Float t = std::trunc(value);
    if (!std::isfinite(t) || t >= Float(9223372036854775808.0) || t < Float(-9223372036854775808.0))
        return std::nullopt;
    return static_cast<qint64>(t);
}
