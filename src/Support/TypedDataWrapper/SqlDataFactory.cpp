#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <array>

namespace Velmo::Support
{
namespace
{
enum HolderKind
{
    HOLDER_NONE,
    HOLDER_VARIABLE,
    HOLDER_FIXED
};

struct HolderEntry
{
    HolderKind m_kind;
    SqlData* (*m_create)(SqlTypeMetadata*);
    std::uint32_t m_valueLength;
};

template <class T> SqlData* CreateFixed(SqlTypeMetadata* in_metadata)
{
    return new SqlFixedLengthType<T>(in_metadata);
}

template <class T> constexpr HolderEntry Fixed()
{
    return HolderEntry{HOLDER_FIXED, &CreateFixed<T>, static_cast<std::uint32_t>(sizeof(T))};
}

constexpr HolderEntry VARIABLE{HOLDER_VARIABLE, nullptr, 0};
constexpr HolderEntry NONE{HOLDER_NONE, nullptr, 0};

constexpr std::int32_t FIRST_SQL_CODE = TDW_SQL_CHAR;
constexpr std::size_t SQL_CODE_COUNT = static_cast<std::size_t>(TDW_SQL_CUSTOM - TDW_SQL_CHAR + 1);

// The holder of every SQL code, indexed by code - TDW_SQL_CHAR.
constexpr std::array<HolderEntry, SQL_CODE_COUNT> HOLDERS = {
    VARIABLE,                         // TDW_SQL_CHAR
    VARIABLE,                         // TDW_SQL_VARCHAR
    VARIABLE,                         // TDW_SQL_LONGVARCHAR
    VARIABLE,                         // TDW_SQL_WCHAR
    VARIABLE,                         // TDW_SQL_WVARCHAR
    VARIABLE,                         // TDW_SQL_WLONGVARCHAR
    Fixed<std::uint8_t>(),            // TDW_SQL_BIT
    VARIABLE,                         // TDW_SQL_BINARY
    VARIABLE,                         // TDW_SQL_VARBINARY
    VARIABLE,                         // TDW_SQL_LONGVARBINARY
    Fixed<TDWExactNumericType>(),     // TDW_SQL_NUMERIC
    Fixed<TDWExactNumericType>(),     // TDW_SQL_DECIMAL
    Fixed<std::int8_t>(),             // TDW_SQL_STINYINT
    Fixed<std::uint8_t>(),            // TDW_SQL_UTINYINT
    Fixed<std::int16_t>(),            // TDW_SQL_SSMALLINT
    Fixed<std::uint16_t>(),           // TDW_SQL_USMALLINT
    Fixed<std::int32_t>(),            // TDW_SQL_SINTEGER
    Fixed<std::uint32_t>(),           // TDW_SQL_UINTEGER
    Fixed<std::int64_t>(),            // TDW_SQL_SBIGINT
    Fixed<std::uint64_t>(),           // TDW_SQL_UBIGINT
    Fixed<float>(),                   // TDW_SQL_REAL
    Fixed<double>(),                  // TDW_SQL_FLOAT
    Fixed<double>(),                  // TDW_SQL_DOUBLE
    Fixed<TDWDate>(),                 // TDW_SQL_TYPE_DATE
    Fixed<TDWTime>(),                 // TDW_SQL_TYPE_TIME
    Fixed<TDWTimestamp>(),            // TDW_SQL_TYPE_TIMESTAMP
    Fixed<TDWSingleFieldInterval>(),  // TDW_SQL_INTERVAL_DAY
    Fixed<TDWDayHourInterval>(),      // TDW_SQL_INTERVAL_DAY_TO_HOUR
    Fixed<TDWDayMinuteInterval>(),    // TDW_SQL_INTERVAL_DAY_TO_MINUTE
    Fixed<TDWDaySecondInterval>(),    // TDW_SQL_INTERVAL_DAY_TO_SECOND
    Fixed<TDWSingleFieldInterval>(),  // TDW_SQL_INTERVAL_HOUR
    Fixed<TDWHourMinuteInterval>(),   // TDW_SQL_INTERVAL_HOUR_TO_MINUTE
    Fixed<TDWHourSecondInterval>(),   // TDW_SQL_INTERVAL_HOUR_TO_SECOND
    Fixed<TDWSingleFieldInterval>(),  // TDW_SQL_INTERVAL_MINUTE
    Fixed<TDWMinuteSecondInterval>(), // TDW_SQL_INTERVAL_MINUTE_TO_SECOND
    Fixed<TDWSingleFieldInterval>(),  // TDW_SQL_INTERVAL_MONTH
    Fixed<TDWSecondInterval>(),       // TDW_SQL_INTERVAL_SECOND
    Fixed<TDWSingleFieldInterval>(),  // TDW_SQL_INTERVAL_YEAR
    Fixed<TDWYearMonthInterval>(),    // TDW_SQL_INTERVAL_YEAR_TO_MONTH
    Fixed<TDWGuid>(),                 // TDW_SQL_GUID
    NONE,                             // TDW_SQL_NOTYPE
    NONE,                             // TDW_SQL_CUSTOM
};
static_assert(HOLDERS[TDW_SQL_CUSTOM - FIRST_SQL_CODE].m_kind == HOLDER_NONE);
} // namespace

SqlDataFactory::~SqlDataFactory() = default;

AutoPtr<SqlData> SqlDataFactory::CreateCustomSqlData(SqlTypeMetadata*)
{
    return AutoPtr<SqlData>();
}

AutoPtr<SqlData> SqlDataFactory::CreateNewSqlData(SqlTypeMetadata* in_metadata)
{
    VELMO_ASSERT(in_metadata);

    AutoPtr<SqlData> result = CreateCustomSqlData(in_metadata);
    if (!result.IsNull())
        return result;

    const TDWType type = in_metadata->GetTDWType();
    if ((type < TDW_SQL_CHAR) || (type > TDW_SQL_CUSTOM))
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(type));

    const HolderEntry& entry = HOLDERS[static_cast<std::size_t>(type - FIRST_SQL_CODE)];
    switch (entry.m_kind)
    {
    case HOLDER_NONE:
        VELMO_THROW(SupportException(
            VE_ERR_INVALID_SQL_TDW_TYPE,
            KEL_LOCALIZABLE_STRING_VEC1((TDW_SQL_NOTYPE == type) ? "TDW_SQL_NOTYPE" : "TDW_SQL_CUSTOM")));
    case HOLDER_VARIABLE:
    {
        const TDWBufferOwnership ownership = in_metadata->GetBufferOwnership();
        if (TDW_BUFFER_OWNED == ownership)
            result.Reset(new SqlVarLengthOwnedType(in_metadata));
        else if (TDW_BUFFER_ATTACHED == ownership)
            result.Reset(new SqlVarLengthAttachedType(in_metadata));
        else
            VELMO_FATAL("Invalid enum value %ld", static_cast<long>(ownership));
        break;
    }
    case HOLDER_FIXED:
        result.Reset(entry.m_create(in_metadata));
        break;
    }

    VELMO_ASSERT(!result.IsNull());
    return result;
}

std::uint32_t SqlDataFactory::GetFixedValueLength(TDWType in_sqlType) noexcept
{
    if ((in_sqlType < TDW_SQL_CHAR) || (in_sqlType > TDW_SQL_CUSTOM))
        return 0;
    return HOLDERS[static_cast<std::size_t>(in_sqlType - FIRST_SQL_CODE)].m_valueLength;
}
} // namespace Velmo::Support
