#pragma once
// The kind of SQL statement behind a result: a dynamic-function code of ODBC and its text, as the ODBC layer
// reports them in SQL_DIAG_DYNAMIC_FUNCTION_CODE and SQL_DIAG_DYNAMIC_FUNCTION.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DSI
{
class DSIStatementType
{
  public:
    constexpr DSIStatementType(std::int16_t in_code, const char16_t* in_text) noexcept
        : m_code(in_code), m_text(in_text)
    {
    }

    std::int16_t GetCode() const noexcept { return m_code; }
    Support::velmo_wstring GetText() const { return Support::velmo_wstring(m_text); }

  private:
    std::int16_t m_code;
    const char16_t* m_text;
};

// The vocabulary offered to drivers; "UPSERT" shares its code with "UPDATE WHERE".
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_UNKNOWN{0, u""};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_ALTER_DOMAIN{3, u"ALTER DOMAIN"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_ALTER_TABLE{4, u"ALTER TABLE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_ASSERTION{6, u"CREATE ASSERTION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CALL{7, u"CALL"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_CHARACTER_SET{8, u"CREATE CHARACTER SET"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_COLLATION{10, u"CREATE COLLATION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DELETE_WHERE{19, u"DELETE WHERE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_DOMAIN{23, u"CREATE DOMAIN"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_ASSERTION{24, u"DROP ASSERTION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_CHARACTER_SET{25, u"DROP CHARACTER SET"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_COLLATION{26, u"DROP COLLATION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_DOMAIN{27, u"DROP DOMAIN"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_SCHEMA{31, u"DROP SCHEMA"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_TABLE{32, u"DROP TABLE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_TRANSLATION{33, u"DROP TRANSLATION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_VIEW{36, u"DROP VIEW"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DYNAMIC_DELETE_CURSOR{38, u"DYNAMIC DELETE CURSOR"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_GRANT{48, u"GRANT"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_INSERT{50, u"INSERT"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_REVOKE{59, u"REVOKE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_SCHEMA{64, u"CREATE SCHEMA"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_TABLE{77, u"CREATE TABLE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_TRANSLATION{79, u"CREATE TRANSLATION"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DYNAMIC_UPDATE_CURSOR{81, u"DYNAMIC UPDATE CURSOR"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_UPDATE_WHERE{82, u"UPDATE WHERE"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_UPSERT{82, u"UPSERT"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_VIEW{84, u"CREATE VIEW"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_SELECT_CURSOR{85, u"SELECT CURSOR"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_CREATE_INDEX{-1, u"CREATE INDEX"};
inline constexpr DSIStatementType DSI_STATEMENT_TYPE_DROP_INDEX{-2, u"DROP INDEX"};
} // namespace Velmo::DSI
