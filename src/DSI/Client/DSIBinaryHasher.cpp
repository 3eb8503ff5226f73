#include "DSI/Client/DSIBinaryHasher.h"

#include "DSI/Client/IColumn.h"
#include "DSI/Client/ICollationFactory.h"
#include "Support/Murmur3Hash.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Tools/Abort.h"

#include <cstring>

namespace Velmo::DSI
{
using namespace Support;

std::uint64_t DSIBinaryHasher::Hash(const void* in_data, std::uint32_t in_length)
{
    return Murmur3Hash64(in_data, in_length, m_seed);
}

DSIBinaryHasherWithRightTrimmer::DSIBinaryHasherWithRightTrimmer(EncodingType in_encoding)
{
    VELMO_ASSERT(in_encoding != ENC_INVALID);
    m_trimmer = RightTrimmer::Create(in_encoding);
}

DSIBinaryHasherWithRightTrimmer::~DSIBinaryHasherWithRightTrimmer() = default;

std::uint64_t DSIBinaryHasherWithRightTrimmer::Hash(const void* in_data, std::uint32_t in_length)
{
    if (nullptr == in_data)
        return m_seed;
    const RightTrimmer::Result trimmed = m_trimmer->RightTrim(in_data, in_length);
    return Murmur3Hash64(trimmed.first, trimmed.second, m_seed);
}

template <std::uint32_t N>
std::uint64_t IntegerTypeHasher<N>::Hash(const void* in_data, std::uint32_t in_length)
{
    if (N != in_length)
        VELMO_FATAL("Invalid length for IntegerTypeHasher");
    return Murmur3Hash64(in_data, N, m_seed);
}

template <class T> std::uint64_t FixedLenTypeHasher<T>::Hash(const void* in_data, std::uint32_t in_length)
{
    if (sizeof(T) != in_length)
        VELMO_FATAL("Invalid length for FixedLenTypeHasher");
    // The value may stand at any address.
    T value;
    std::memcpy(static_cast<void*>(&value), in_data, sizeof(T));
    return Support::Hash(value, m_seed);
}

std::uint64_t ExactNumericHasher::Hash(const void* in_data, std::uint32_t in_length)
{
    if (nullptr == in_data)
        return m_seed;
    if (sizeof(TDWExactNumericType) != in_length)
        VELMO_FATAL("Invalid length for ExactNumericHasher");
    TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), in_data, sizeof(TDWExactNumericType));
    return value.Hash(m_seed);
}

template class IntegerTypeHasher<1>;
template class IntegerTypeHasher<2>;
template class IntegerTypeHasher<4>;
template class IntegerTypeHasher<8>;

namespace
{
template <class THasher> AutoPtr<IHasher> Make()
{
    return AutoPtr<IHasher>(new THasher());
}

AutoPtr<IHasher> MakeTypeHasher(IColumn& in_column, const SqlTypeMetadata& in_metadata)
{
    switch (in_metadata.GetTDWType())
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return in_column.GetCollationFactory()->CreateHasher(in_metadata.GetEncoding());
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return Make<DSIBinaryHasher>();
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return Make<IntegerTypeHasher<1>>();
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return Make<IntegerTypeHasher<2>>();
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
        return Make<IntegerTypeHasher<4>>();
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        return Make<IntegerTypeHasher<8>>();
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return Make<ExactNumericHasher>();
    case TDW_SQL_TYPE_DATE:
        return Make<FixedLenTypeHasher<TDWDate>>();
    case TDW_SQL_TYPE_TIME:
        return Make<FixedLenTypeHasher<TDWTime>>();
    case TDW_SQL_TYPE_TIMESTAMP:
        return Make<FixedLenTypeHasher<TDWTimestamp>>();
    case TDW_SQL_GUID:
        return Make<FixedLenTypeHasher<TDWGuid>>();
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return Make<FixedLenTypeHasher<TDWSingleFieldInterval>>();
    case TDW_SQL_INTERVAL_SECOND:
        return Make<FixedLenTypeHasher<TDWSecondInterval>>();
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return Make<FixedLenTypeHasher<TDWYearMonthInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return Make<FixedLenTypeHasher<TDWDayHourInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return Make<FixedLenTypeHasher<TDWDayMinuteInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWDaySecondInterval>>();
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return Make<FixedLenTypeHasher<TDWHourMinuteInterval>>();
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWHourSecondInterval>>();
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWMinuteSecondInterval>>();
    default:
        return AutoPtr<IHasher>();
    }
}
} // namespace

AutoPtr<IHasher> DSIHasherFactory(IColumn& in_column, std::uint32_t in_seed)
{
    const SqlTypeMetadata* metadata = in_column.GetTypeMetadata();
    if (0 != metadata->GetCustomTypeId())
        return AutoPtr<IHasher>();
    AutoPtr<IHasher> hasher = MakeTypeHasher(in_column, *metadata);
    if (!hasher.IsNull())
        hasher->SetSeed(in_seed);
    return hasher;
}
} // namespace Velmo::DSI
