#pragma once
// A converter of one SQL value into an application C buffer, built by a SQL-to-C builder for one type pair.

#include "Support/AutoPtr.h"

#include <cstdint>
#include <string_view>

namespace Velmo::Support
{
class ConversionResult;
class SqlCData;
class SqlData;

class ISqlToCConverter
{
  public:
    virtual ~ISqlToCConverter() = default;

    // Converts the source value into the target. A problem the converter does not report to a listener of its
    // own is returned, owned by the caller; null otherwise.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) = 0;

    // Whether ConvertText can take a value's text at all: asked once per target.
    virtual bool TakesText() const noexcept { return false; }

    // When Convert only copies the source's first N bytes into the target as they stand, sets the target's
    // length to N and never reports anything (SqlToCConversionFrame::CopyPlain does the same): N; 0 otherwise.
    // Asked once per target.
    virtual std::int32_t GetPlainCopySize() const noexcept { return 0; }

    // Writes a value given as the data source's own text (not NULL) when that text is exactly what Convert
    // writes for the value and fits the target whole, with nothing to report; false, the target untouched,
    // otherwise: the caller then reads the value and calls Convert.
    virtual bool ConvertText(std::string_view /*in_text*/, SqlCData& /*io_target*/) { return false; }
};
} // namespace Velmo::Support
