#pragma once
// Column-wise SQL-to-C converters of a connection. The connection's factory routes each request to one of two
// range factories by the source type: TDW SQL types up to 60 go to the first, the others to the second.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <cstdint>

namespace Velmo::Support
{
class IWarningListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class DSIConnection;

class DSISqlToCBulkConverterFactory
{
  public:
    virtual ~DSISqlToCBulkConverterFactory() = default;

    // Puts a new converter for the pair into out_converter (owned by the caller), or null when the pair has
    // none, and returns out_converter.
    virtual Support::AutoPtr<Support::ISqlToCBulkConverter>&
    Create(Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
           Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target,
           Support::IWarningListener* in_warningListener) = 0;
};

// Makes the range factory of a connection; null when no converters of that range are linked in.
using BulkRangeFactoryCreator =
    Support::AutoPtr<DSISqlToCBulkConverterFactory> (*)(DSIConnection* in_connection);

struct BulkRangeFactoryCreators
{
    // TDW SQL types 39 to 60.
    BulkRangeFactoryCreator m_low = nullptr;
    // TDW SQL types 61 to 80.
    BulkRangeFactoryCreator m_high = nullptr;
};

// The creators of the column-wise converter families linked into this library.
BulkRangeFactoryCreators GetDefaultBulkRangeFactoryCreators();

class DSIDefaultSqlToCBulkConverterFactory : public DSISqlToCBulkConverterFactory
{
  public:
    // Creates the range factory for types 39 to 60, then the one for 61 to 80.
    explicit DSIDefaultSqlToCBulkConverterFactory(
        DSIConnection* in_connection,
        const BulkRangeFactoryCreators& in_creators = GetDefaultBulkRangeFactoryCreators());
    ~DSIDefaultSqlToCBulkConverterFactory() override;

    // A source type above 60 goes to the second range factory, any other to the first; a range without a
    // factory offers nothing (null).
    Support::AutoPtr<Support::ISqlToCBulkConverter>&
    Create(Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
           Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target,
           Support::IWarningListener* in_warningListener) override;

  private:
    Support::AutoPtr<DSISqlToCBulkConverterFactory> m_lowRange;
    Support::AutoPtr<DSISqlToCBulkConverterFactory> m_highRange;
};
} // namespace Velmo::DSI
