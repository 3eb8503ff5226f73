#pragma once
// The attribute store of an environment: SQLGetEnvAttr and SQLSetEnvAttr, and the ODBC version the
// application declared, which nothing else may be done before (HY010). SQL_ATTR_ODBC_VERSION,
// SQL_ATTR_OUTPUT_NTS, SQL_ATTR_APPLICATION_KEY and SQL_ATTR_PRIVATE_DRIVER_LOCATION live in the DSI
// environment's properties; the others in the store.

#include "ODBC/Attributes/Attributes.h"

namespace Velmo::ODBC
{
class Environment;

// Readable only: the Driver Manager encoding this library exchanges SQLWCHAR text in (1 UTF-16, 2 UTF-8,
// 3 UTF-32, 0 another).
inline constexpr SQLINTEGER SQL_ATTR_DRIVER_MANAGER_ENCODING = 1065;

class EnvironmentAttributes : public Attributes
{
  public:
    explicit EnvironmentAttributes(Environment* in_environment);
    ~EnvironmentAttributes() override;

    // Stores the value (SQL_ATTR_ODBC_VERSION at any time, any other attribute only once the version is
    // set), then tells the listeners.
    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // SQLGetEnvAttr.
    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;

    // The value, borrowed until the attribute is set again; under the lock.
    const AttributeData* GetAttribute(SQLINTEGER in_attribute);

    // The value: from the DSI environment for the attributes it keeps, else from the store; HY010 before the
    // version is set (except for the version itself); NoDataException "AttrValNotFound" when there is none.
    const AttributeData* GetAttributeData(SQLINTEGER in_attribute);

    // HY010 "FuncSeqErr" until SQL_ATTR_ODBC_VERSION is set.
    void CheckFunctionSequenceError();

    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

  private:
    Environment* m_environment;
    bool m_isVersionSet = false;
};
} // namespace Velmo::ODBC
