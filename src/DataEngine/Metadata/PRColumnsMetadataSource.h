#pragma once
// The source of SQLColumns: information_schema.columns of the chosen catalogs (or system.jdbc.columns), each
// row's ODBC columns computed from its Trino type name. The query's columns are read by position: 0 catalog,
// 1 schema, 2 table, 3 column name, 4 ordinal position, 5 default, 6 "YES"/"NO", 7 type name.

#include "DataEngine/Metadata/PRQueryMetadataSource.h"

namespace Velmo::Ravori
{
// The size columns of one Trino type, as SQLColumns reports them; -1 is NULL.
struct PRColumnSizes
{
    std::int32_t m_columnSize = -1;
    std::int32_t m_bufferLength = -1;
    std::int32_t m_charOctetLength = -1;
    std::int16_t m_decimalDigits = -1;
    std::int16_t m_numPrecRadix = -1;
};

class PRColumnsMetadataSource : public PRQueryMetadataSource
{
  public:
    PRColumnsMetadataSource(PRStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions,
                            const Support::velmo_wstring& in_escape, bool in_allowMultipleCatalogs,
                            bool in_filterAsIdentifier, bool in_isMSQuery, bool in_isODBC3Behavior);

    // Moves to the next row and maps its type; a type name the driver does not know throws
    // "PRUnknownRavoriType".
    bool Move(DSI::DSIDirection in_direction, std::intptr_t in_offset) override;

    // The current row's value under an SQLColumns column tag; another tag throws "InvalidColumnNum".
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;

    // The size columns of a lower-case type name mapped to the SQL type (ODBC 2 or 3 date and time codes).
    // A type without a size rule throws "PRInvalidSqlType". Decimal precision is capped at 28.
    static PRColumnSizes ComputeSizes(const Support::velmo_wstring& in_typeName, std::int16_t in_sqlType);

    // The length in the brackets of the type name, else the default.
    static std::int32_t GetCharColumnLength(const Support::velmo_wstring& in_typeName);
    static std::int32_t GetVarcharColumnLength(const Support::velmo_wstring& in_typeName);

    // Precision and scale of a decimal type name: the numbers after "(" and ",", precision at most 28;
    // 28 and 0 without both.
    static void SetDecimalScalePrecision(const Support::velmo_wstring& in_typeName,
                                         std::int32_t& out_precision, std::int16_t& out_scale);

  private:
    // The catalogs to read; false when the request selects none (no query runs).
    bool ChooseCatalogs(const PRMetadataFilterOptions& in_options,
                        std::vector<Support::velmo_wstring>& out_catalogs, bool& out_isNamedCatalog);

    Support::velmo_wstring m_typeName;
    std::int16_t m_sqlType = 0;
    bool m_isODBC3Behavior;
};
} // namespace Velmo::Ravori
