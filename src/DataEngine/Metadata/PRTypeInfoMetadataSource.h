#pragma once
// The rows of SQLGetTypeInfo, built in code from the server's capabilities and the connection settings: the
// server is asked nothing.

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
struct PRConnectionSettings;

// One SQLGetTypeInfo row. -1 in the unsigned attribute, auto unique value and interval precision is NULL.
struct TypeInfoRow
{
    Support::velmo_wstring m_typeName;
    std::int16_t m_dataType = 1;
    std::int32_t m_columnSize = 1;
    Support::velmo_wstring m_literalPrefix;
    Support::velmo_wstring m_literalSuffix;
    Support::velmo_wstring m_createParams;
    std::int16_t m_nullable = 1;
    std::int16_t m_caseSensitive = 0;
    std::int16_t m_searchable = 3;
    std::int16_t m_unsignedAttribute = 0;
    std::int16_t m_fixedPrecScale = 0;
    std::int16_t m_autoUniqueValue = -1;
    std::int16_t m_minimumScale = 0;
    std::int16_t m_maximumScale = 0;
    std::int16_t m_intervalPrecision = -1;
    std::int16_t m_userDataType = 0;

    // Back to the defaults above, with the four texts null.
    void Reset();
};

// The rows that a server may offer; the result lists them by DATA_TYPE, rows of one DATA_TYPE in this order.
enum class PRTypeInfoGroup : std::uint8_t
{
    Single,    // its own data type
    CharGroup, // SQL_WVARCHAR or SQL_VARCHAR, listed only as a whole
    CharRow,   // SQL_WCHAR or SQL_CHAR
    Binary     // SQL_VARBINARY, listed only as a whole
};

enum class PRTypeInfoCondition : std::uint8_t
{
    Always,
    Decimal,
    TinyintSmallint,
    Integer,
    RealOrFloat, // named "float" when the server calls REAL so, else "real"
    Char
};

enum class PRTypeInfoSize : std::uint8_t
{
    Fixed,
    MaxDefaultVarChar,
    MaxComplexType
};

struct PRTypeInfoRowSpec
{
    const char16_t* m_typeName;
    std::int16_t m_dataType; // for the char group and char row: the code without Unicode types
    PRTypeInfoSize m_sizeSource;
    std::int32_t m_columnSize;
    const char16_t* m_literalPrefix; // null: NULL
    const char16_t* m_literalSuffix;
    const char16_t* m_createParams;
    std::int16_t m_caseSensitive;
    std::int16_t m_searchable;
    std::int16_t m_maximumScale;
    std::int16_t m_userDataType;
    PRTypeInfoGroup m_group;
    PRTypeInfoCondition m_condition;
};

inline constexpr std::size_t PR_TYPE_INFO_ROW_COUNT = 29;
extern const std::array<PRTypeInfoRowSpec, PR_TYPE_INFO_ROW_COUNT> PR_TYPE_INFO_ROWS;

class PRTypeInfoMetadataSource : public DSI::DSIMetadataSource
{
  public:
    // Builds the rows at once from the DATA_TYPE restriction (tag 15; all types without it), the server's
    // capabilities and the settings, ordered by DATA_TYPE; under ODBC 2 behaviour the date-time rows carry
    // codes 9, 10 and 11. A restriction that is no number throws the number conversion's error.
    PRTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, Support::ILogger* in_logger,
                             bool in_isODBC3Behavior, const PRConnectionSettings* in_settings);
    ~PRTypeInfoMetadataSource() override;

    // The next Move starts again at the first row.
    void CloseCursor() override;
    // The current row's value under an SQLGetTypeInfo column tag; another tag throws "InvalidColumnNum".
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;
    // The first call, and the first after CloseCursor, goes to the first row, every other one to the next.
    bool Move(DSI::DSIDirection in_direction, std::intptr_t in_offset) override;

  private:
    void InitializeData();

    std::vector<TypeInfoRow> m_rows;
    std::size_t m_current = 0;
    Support::ILogger* m_logger;
    bool m_isStarted = false;
    const PRConnectionSettings* m_settings;
    Support::SqlDataTypeUtilities m_typeUtilities;
    bool m_isODBC3Behavior;
};
} // namespace Velmo::Ravori
