#pragma once
// A column-wise SQL-to-C converter: converts a segment of one column's values into the application's bound
// buffers at once. The bulk converter families implement it; a connection's bulk converter factory hands
// converters out (owned by the caller).

namespace Velmo::Support
{
class ISqlToCBulkConverter
{
  public:
    virtual ~ISqlToCBulkConverter() = default;
};
} // namespace Velmo::Support
