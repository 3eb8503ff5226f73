#pragma once
// The base of a descriptor record: its verbose type and datetime/interval subcode, which with the concise
// type (kept by the record kind in its type metadata) always describe one type, and the consistency check of
// the record.

#include "ODBC/ODBCHeaders.h"

namespace Velmo::DSI
{
class IConnection;
}

namespace Velmo::Support
{
class TypeConversionInfo;
class TypeMetadata;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class DescriptorRecord
{
  public:
    // in_connection supplies the type services; not owned.
    explicit DescriptorRecord(DSI::IConnection* in_connection);
    virtual ~DescriptorRecord();

    // Whether the code is a type of the record's kind (a C type of an application record, a SQL type of a
    // parameter record).
    virtual bool IsValidType(SQLSMALLINT in_type) = 0;

    // Whether a record of the concise type can describe the data its data pointer addresses: only a C type
    // in an application record (SQLCopyDesc may leave a SQL type there); any known type elsewhere.
    virtual bool IsTypeOfData(SQLSMALLINT) { return true; }

    // Makes the code the concise type (the verbose type and subcode follow); true when it changed. A code
    // that is no type at all: InvalidTypeException "IllegalDescConciseType".
    virtual bool SetConciseType(SQLSMALLINT in_conciseType) = 0;

    // The check the ODBC standard asks for before a record's data is used: HY021 for a verbose type, concise
    // type (IsTypeOfData included) or subcode that does not fit, HY104 for a bad precision or scale, HY021
    // for other bad metadata. A record that passed and has not changed since is not checked again.
    void CheckConsistency(SQLSMALLINT in_conciseType, const Support::TypeMetadata* in_metadata);

    // SQL_DESC_TYPE: SQL_DATETIME and SQL_INTERVAL take the concise type from the subcode already set (HY021
    // "InvalidDatetimeCodeIdent" / "InvalidIntervalCode" when it does not fit); any other type must be valid
    // for the record (HY021 "IllegalDescType") and becomes the concise type as well.
    void SetType(SQLSMALLINT in_verboseType);

    // A type of the record's kind, a datetime or interval type, or a SQL or C type the connection knows.
    bool IsKnownType(SQLSMALLINT in_type);

    // The verbose type and subcode of a concise type.
    void SetTypeFromConcise(SQLSMALLINT in_conciseType);

    void ClearConsistent() { m_isConsistent = false; }
    bool IsConsistent() const { return m_isConsistent; }

    SQLSMALLINT GetType() const { return m_type; }
    SQLSMALLINT GetDatetimeIntervalCode() const { return m_datetimeIntervalCode; }
    DSI::IConnection* GetConnection() const { return m_connection; }

  protected:
    DescriptorRecord(const DescriptorRecord& in_other) = default;

    void SetDatetimeIntervalCode(SQLSMALLINT in_code) { m_datetimeIntervalCode = in_code; }
    Support::TypeConversionInfo* GetTypeConversionInfo() const { return m_typeConversionInfo; }

  private:
    SQLSMALLINT m_type;
    SQLSMALLINT m_datetimeIntervalCode = 0;
    DSI::IConnection* m_connection;
    Support::TypeConversionInfo* m_typeConversionInfo;
    bool m_isConsistent = false;
};
} // namespace Velmo::ODBC
