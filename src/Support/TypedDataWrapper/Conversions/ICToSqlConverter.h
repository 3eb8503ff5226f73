#pragma once
// A converter of one application C value (a parameter buffer) into a SQL value holder, built by a C-to-SQL
// builder for one type pair.

#include "Support/AutoPtr.h"

namespace Velmo::Support
{
class ConversionResult;
class SqlCData;
class SqlData;

class ICToSqlConverter
{
  public:
    virtual ~ICToSqlConverter() = default;

    // Converts the source into the target and stores the byte count it produced in the target's converted
    // length. A problem not reported elsewhere is returned, owned by the caller; null otherwise.
    virtual AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) = 0;
};
} // namespace Velmo::Support
