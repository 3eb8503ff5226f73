#pragma once
// A record of the implementation parameter descriptor: one parameter marker's SQL type (its type metadata),
// direction, nullability, case sensitivity and name. The modified flag tells the data source that the
// application changed the description since the data source last saw it.
//
// The size values of the parameter keep to is the one the application declared: a size an automatic
// population described (a stand-in length of an unbounded type, for one) limits nothing, the data source
// checks its values itself. A declaration the application made before the population still holds, so that
// where the application binds a parameter, before SQLPrepare or after it, changes nothing.

#include "ODBC/Descriptor/DescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <optional>

namespace Velmo::Support
{
class AttributeData;
class IWarningListener;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class ImplParamDescriptorRecord : public DescriptorRecord
{
  public:
    // An input parameter of no type yet.
    ImplParamDescriptorRecord(DSI::IConnection* in_connection, std::uint16_t in_parameterNumber);
    // A snapshot with its own copy of the type metadata.
    ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other);
    ~ImplParamDescriptorRecord() override;

    ImplParamDescriptorRecord& operator=(const ImplParamDescriptorRecord&) = delete;

    // A SQL type the connection supports.
    bool IsValidType(SQLSMALLINT in_type) override;
    // InvalidSQLTypeException "IllegalDescConciseType" for a code that is no type; else the metadata is
    // re-typed.
    bool SetConciseType(SQLSMALLINT in_conciseType) override;

    // A standard field of the record (the concise type as stored, not adapted to an ODBC version); HY000
    // "InvalidDescFieldIdent" for a field that is not one.
    void GetField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_field, SQLPOINTER out_value,
                  SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength, bool in_isLengthInChars);
    // in_value: the address of the value in the field's width, or the application's text (SQL_DESC_NAME,
    // in_bufferLength bytes or SQL_NTS). SQL_DESC_DATA_PTR only checks the record's consistency.
    void SetField(SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER in_bufferLength);

    // A driver-defined field kept in the type metadata; SQL_NO_DATA when it has no value.
    void GetCustomField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_field, SQLPOINTER out_value,
                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength, bool in_isLengthInChars);
    // The application's value (as SQLSetDescField passes it) in the type the connection declares.
    void SetCustomField(SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER in_bufferLength);
    // A value the data source gives; the record counts as modified.
    void StoreCustomField(SQLSMALLINT in_field, const Support::AttributeData* in_value);

    Support::SqlTypeMetadata* GetTypeMetadata() const { return m_metadata.Get(); }
    SQLSMALLINT GetConciseType() const;
    // SQL_PARAM_INPUT, SQL_PARAM_INPUT_OUTPUT or SQL_PARAM_OUTPUT.
    SQLSMALLINT GetParameterType() const;
    // The stored values as they are.
    SQLSMALLINT GetParameterTypeField() const { return m_parameterType; }
    SQLSMALLINT GetNullable() const { return m_nullable; }
    SQLINTEGER GetCaseSensitive() const { return m_caseSensitive; }
    SQLSMALLINT GetUnnamed() const { return m_unnamed; }
    const Support::velmo_wstring& GetName() const { return m_name; }
    // The name alone; SQL_DESC_UNNAMED stays as it is.
    void SetName(const Support::velmo_wstring& in_name);
    std::uint16_t GetParameterNumber() const { return m_parameterNumber; }

    bool IsModified() const { return m_isModified; }
    void SetModified(bool in_isModified) { m_isModified = in_isModified; }

    // The application described the parameter (SQLBindParameter, SQLSetDescField, SQLSetDescRec,
    // SQLCopyDesc), rather than an automatic population.
    bool IsSetByApplication() const { return m_isSetByApplication; }
    void SetSetByApplication() { m_isSetByApplication = true; }

    // A size the application declared for a character or binary type: characters or bytes, 0 for none.
    struct SizeDeclaration
    {
        std::uint32_t m_length = 0;
        bool m_isBinary = false;
    };
    // The record's own size when the application described the parameter (none for a type that is neither
    // character nor binary), else the declaration kept from the record a population replaced.
    std::optional<SizeDeclaration> GetSizeDeclaration() const;
    void KeepSizeDeclaration(const std::optional<SizeDeclaration>& in_declaration)
    {
        m_keptDeclaration = in_declaration;
    }
    // The size values of the parameter keep to: the declared length, when the record's type is of the kind
    // (character or binary) it was declared for; 0 (no limit) otherwise.
    std::uint32_t GetDeclaredSize() const;

  private:
    // Whether the driver reports a length for the record's type.
    bool IsLengthReported() const;
    void OnChanged();

    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    SQLSMALLINT m_parameterType = SQL_PARAM_INPUT;
    SQLSMALLINT m_nullable = SQL_NULLABLE;
    SQLINTEGER m_caseSensitive = SQL_FALSE;
    Support::velmo_wstring m_name;
    SQLSMALLINT m_unnamed = SQL_UNNAMED;
    std::uint16_t m_parameterNumber;
    bool m_isModified = true;
    bool m_isSetByApplication = false;
    std::optional<SizeDeclaration> m_keptDeclaration;
    std::int32_t m_odbcVersion;
};
} // namespace Velmo::ODBC
