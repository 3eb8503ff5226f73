#include "DSI/TypeDescriptor.h"

#include "DSI/DSIDriverSingleton.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace Velmo::DSI
{
using namespace Support;

namespace
{
using Field = TypeDescriptor::Field;

constexpr Field F(std::int32_t in_kind, std::uint32_t in_offset, std::uint32_t in_size)
{
    return Field{static_cast<TypeDescriptor::FieldType>(in_kind), in_offset, in_size};
}

struct StandardLayout
{
    std::vector<TDWType> m_types;
    std::vector<Field> m_fields;
    std::size_t m_typeSize;
};

std::vector<Field> ExactNumericFields()
{
    // The 14 magnitude words, the word count, sign and error bytes, then the exponent.
    std::vector<Field> fields;
    for (std::uint32_t offset = 4; offset <= 56; offset += 4)
        fields.push_back(F(5, offset, 4));
    fields.push_back(F(3, 60, 2));
    fields.push_back(F(0, 64, 1));
    fields.push_back(F(0, 65, 1));
    fields.push_back(F(4, 0, 4));
    return fields;
}

// The fixed-size value structures of the standard SQL types.
const std::map<TDWType, TypeDescriptor>& StandardDescriptors()
{
    static const std::map<TDWType, TypeDescriptor> descriptors = []
    {
        const std::vector<StandardLayout> layouts = {
            {{TDW_SQL_BIT, TDW_SQL_UTINYINT}, {F(1, 0, 1)}, 1},
            {{TDW_SQL_STINYINT}, {F(0, 0, 1)}, 1},
            {{TDW_SQL_SSMALLINT}, {F(2, 0, 2)}, 2},
            {{TDW_SQL_USMALLINT}, {F(3, 0, 2)}, 2},
            {{TDW_SQL_SINTEGER}, {F(4, 0, 4)}, 4},
            {{TDW_SQL_UINTEGER}, {F(5, 0, 4)}, 4},
            {{TDW_SQL_SBIGINT}, {F(6, 0, 8)}, 8},
            {{TDW_SQL_UBIGINT}, {F(7, 0, 8)}, 8},
            {{TDW_SQL_REAL}, {F(9, 0, 4)}, 4},
            {{TDW_SQL_FLOAT, TDW_SQL_DOUBLE}, {F(8, 0, 8)}, 8},
            {{TDW_SQL_NUMERIC, TDW_SQL_DECIMAL}, ExactNumericFields(), 68},
            {{TDW_SQL_TYPE_DATE}, {F(2, 0, 2), F(3, 2, 2), F(3, 4, 2)}, 6},
            {{TDW_SQL_TYPE_TIME}, {F(3, 0, 2), F(3, 2, 2), F(3, 4, 2), F(5, 8, 4)}, 12},
            {{TDW_SQL_TYPE_TIMESTAMP},
             {F(2, 0, 2), F(3, 2, 2), F(3, 4, 2), F(3, 6, 2), F(3, 8, 2), F(3, 10, 2), F(5, 12, 4)},
             16},
            {{TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MONTH,
              TDW_SQL_INTERVAL_YEAR},
             {F(5, 0, 4), F(1, 4, 1)},
             8},
            {{TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND,
              TDW_SQL_INTERVAL_YEAR_TO_MONTH},
             {F(5, 0, 4), F(5, 4, 4), F(1, 8, 1)},
             12},
            {{TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
             {F(5, 0, 4), F(5, 4, 4), F(5, 8, 4), F(1, 12, 1)},
             16},
            {{TDW_SQL_INTERVAL_HOUR_TO_SECOND},
             {F(5, 0, 4), F(5, 4, 4), F(5, 8, 4), F(5, 12, 4), F(1, 16, 1)},
             20},
            {{TDW_SQL_INTERVAL_DAY_TO_SECOND},
             {F(5, 0, 4), F(5, 4, 4), F(5, 8, 4), F(5, 12, 4), F(5, 16, 4), F(1, 20, 1)},
             24},
            {{TDW_SQL_GUID}, {F(5, 0, 4), F(3, 4, 2), F(3, 6, 2), F(10, 8, 8), F(1, 16, 1)}, 20},
        };
        std::map<TDWType, TypeDescriptor> table;
        for (const StandardLayout& layout : layouts)
        {
            for (const TDWType type : layout.m_types)
                table.emplace(type, TypeDescriptor(layout.m_fields, layout.m_typeSize));
        }
        return table;
    }();
    return descriptors;
}

bool IsCharacterOrBinary(TDWType in_type)
{
    return ((TDW_SQL_CHAR <= in_type) && (in_type <= TDW_SQL_WLONGVARCHAR)) ||
           ((TDW_SQL_BINARY <= in_type) && (in_type <= TDW_SQL_LONGVARBINARY));
}
} // namespace

TypeDescriptor::TypeDescriptor(std::vector<Field> in_fields, std::size_t in_typeSize, const void* in_extra,
                               std::uintptr_t in_extraValue)
    : m_fields(std::move(in_fields)), m_typeSize(in_typeSize), m_extra(in_extra), m_extraValue(in_extraValue)
{
    if (m_fields.empty())
        VELMO_THROW(std::runtime_error("Velmo::TypeDescriptor::TypeDescriptor(): in_fields is empty."));
    VELMO_ASSERT(m_fields.size() < std::numeric_limits<std::uint32_t>::max());

    std::vector<Field> sorted(m_fields);
    std::sort(sorted.begin(), sorted.end(),
              [](const Field& in_left, const Field& in_right)
              { return in_left.m_offset < in_right.m_offset; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
    {
        const Field& earlier = sorted[i - 1];
        if (static_cast<std::uint64_t>(earlier.m_offset) + earlier.m_size > sorted[i].m_offset)
            VELMO_THROW(std::runtime_error("Velmo::TypeDescriptor::TypeDescriptor(): Fields overlap."));
        if (FIELD_VAR_BYTES == earlier.m_type)
            VELMO_THROW(std::runtime_error(
                "Velmo::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be "
                "of type FIELD_VAR_BYTES."));
    }
    const Field& last = sorted.back();
    if ((0 != m_typeSize) && (static_cast<std::uint64_t>(last.m_offset) + last.m_size > m_typeSize))
        VELMO_THROW(
            std::runtime_error("Velmo::TypeDescriptor::TypeDescriptor(const std::vector<Field>&, size_t): "
                               "in_typeSize non-zero and too small for given field(s)."));
}

TypeDescriptor::TypeDescriptor(const Field& in_field, std::size_t in_typeSize, const void* in_extra,
                               std::uintptr_t in_extraValue)
    : m_fields{in_field}, m_typeSize(in_typeSize), m_extra(in_extra), m_extraValue(in_extraValue)
{
    if ((0 != in_typeSize) && (in_typeSize < static_cast<std::uint64_t>(in_field.m_offset) + in_field.m_size))
        VELMO_THROW(
            std::runtime_error("Velmo::TypeDescriptor::TypeDescriptor(const Field&, size_t): in_typeSize "
                               "non-zero and too small for given field."));
}

TypeDescriptor TypeDescriptor::GetDescriptorForStandardType(const SqlTypeMetadata& in_metadata)
{
    if ((0 != in_metadata.GetCustomTypeId()) || (1 != in_metadata.GetTypeCategory()))
        VELMO_THROW(
            std::runtime_error("Velmo::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type "
                               "given."));

    const TDWType type = in_metadata.GetTDWType();
    if (IsCharacterOrBinary(type))
    {
        const std::uint64_t size =
            static_cast<std::uint64_t>(EncodingInfo::GetNumBytesInCodeUnit(in_metadata.GetEncoding())) *
            in_metadata.GetColumnSize(static_cast<std::uint64_t>(in_metadata.GetLengthOrIntervalPrecision()));
        const std::uint32_t fieldSize = (size > std::numeric_limits<std::uint32_t>::max())
                                            ? std::numeric_limits<std::uint32_t>::max()
                                            : static_cast<std::uint32_t>(size);
        return TypeDescriptor(Field{FIELD_VAR_BYTES, 0, fieldSize}, 0);
    }

    const auto& descriptors = StandardDescriptors();
    const auto found = descriptors.find(type);
    if (descriptors.end() != found)
        return found->second;

    ERROR_LOG(DSIDriverSingleton::GetDriverLog(), "Velmo::Tessel", "TypeDescriptor",
              "GetDescriptorForStandardType", "Invalid TDWType %d (SQL type is: %d)", static_cast<int>(type),
              static_cast<int>(in_metadata.GetSqlType()));
    VELMO_THROW(
        std::runtime_error("Velmo::TypeDescriptor::GetDescriptorForStandardType(): Invalid TDWType."));
}
} // namespace Velmo::DSI
