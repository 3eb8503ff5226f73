#pragma once
// A converter between two SQL value holders, built by a SQL-to-SQL builder for one type pair.

#include "Support/AutoPtr.h"

namespace Velmo::Support
{
class ConversionResult;
class SqlData;

class ISqlToSqlConverter
{
  public:
    virtual ~ISqlToSqlConverter() = default;

    // Converts the source value into the target. Returns a new result (an allocating twin of the standard
    // results, or one of the converter's own) owned by the caller, or null on success.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) = 0;
};
} // namespace Velmo::Support
