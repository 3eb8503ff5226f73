#pragma once
// Column-wise SQL-to-C converters of a connection. The connection's factory routes each request to one of two
// range factories by the source type: TDW SQL types up to 60 go to the first, the others to the second.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// The creators of the two range factories over the builders registered at start-up.
BulkRangeFactoryCreators GetDefaultBulkRangeFactoryCreators();

namespace Impl
{
// Supplies the builders of a range factory's table: those the converter library registered at start-up
// (GetDefaultConverterTableFillers().m_sqlToCBulk); none when no library registered any.
struct DefaultSqlToCBulkBuilderFuncGenerator
{
    static void Fill(Support::TDWType in_first, Support::TDWType in_last,
                     Support::SqlToCBulkBuilderFunc* io_rows);
};

// Create of a range factory: resolves C DEFAULT through the owner's type conversion information, looks the
// pair up in the range's rows and runs its builder with the owner's conversion settings; null when the
// cell is empty. Only the C types up to the custom C type are looked up.
Support::AutoPtr<Support::ISqlToCBulkConverter>&
CreateFromRange(DSIConnection* in_owner, Support::TDWType in_first,
                std::span<const Support::SqlToCBulkBuilderFunc> in_rows,
                Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
                Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target);
} // namespace Impl

// The range factory of the source types StartSqlType to EndSqlType: one builder cell per pair of a source
// type of the range and a TDW type code, filled by the generator at construction and never changed, so
// Create needs no lock.
template <class Generator, int StartSqlType, int EndSqlType>
class DSISqlToCBulkConverterFactoryForSqlRange : public DSISqlToCBulkConverterFactory
{
    static_assert(StartSqlType <= EndSqlType);

  public:
    // The owner is not owned; it answers C DEFAULT and is handed to every builder.
    explicit DSISqlToCBulkConverterFactoryForSqlRange(DSIConnection* in_owner) : m_owner(in_owner)
    {
        m_builders.fill(nullptr);
        Generator::Fill(static_cast<Support::TDWType>(StartSqlType),
                        static_cast<Support::TDWType>(EndSqlType), m_builders.data());
    }

    Support::AutoPtr<Support::ISqlToCBulkConverter>&
    Create(Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
           Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target,
           Support::IWarningListener* /*in_warningListener*/) override
    {
        return Impl::CreateFromRange(m_owner, static_cast<Support::TDWType>(StartSqlType), m_builders,
                                     out_converter, in_source, in_target);
    }

    // The builder of a cell (null: the pair has no column-wise converter).
    Support::SqlToCBulkBuilderFunc GetBuilder(Support::TDWType in_source, Support::TDWType in_target) const
    {
        return m_builders[static_cast<std::size_t>(in_source - StartSqlType) *
                              static_cast<std::size_t>(Support::TDW_TYPE_COUNT) +
                          static_cast<std::size_t>(in_target)];
    }

  private:
    DSIConnection* m_owner;
    std::array<Support::SqlToCBulkBuilderFunc, static_cast<std::size_t>(EndSqlType - StartSqlType + 1) *
                                                   static_cast<std::size_t>(Support::TDW_TYPE_COUNT)>
        m_builders;
};

using DSILowSqlToCBulkConverterFactory =
    DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator, 39, 60>;
using DSIHighSqlToCBulkConverterFactory =
    DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator, 61, 80>;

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
