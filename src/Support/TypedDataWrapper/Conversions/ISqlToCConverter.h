#pragma once
// A converter of one SQL value into an application C buffer, built by a SQL-to-C builder for one type pair.

#include "Support/AutoPtr.h"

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
};
} // namespace Velmo::Support
