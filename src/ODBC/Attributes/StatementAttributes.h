#pragma once
// The attribute store of a statement: SQLGetStmtAttr and SQLSetStmtAttr. A statement attribute lives in the
// store, in the DSI statement, in a descriptor header, or (the descriptor handles) in the statement's choice
// of descriptor. The store listens to its connection's store and keeps the DSI values it had to replace, to
// restore them when the cursor closes.

#include "ODBC/Attributes/Attributes.h"

#include <map>

namespace Velmo::ODBC
{
class Connection;
class ConnectionAttributes;
class Statement;

class StatementAttributes : public Attributes
{
  public:
    // Starts from the connection's values (statement attributes set on the connection) and the ODBC defaults,
    // and listens to the connection's store from now on.
    StatementAttributes(Statement* in_statement, Connection* in_connection);
    ~StatementAttributes() override;

    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // SQLGetStmtAttr.
    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;

    // The value, borrowed until the attribute is set again.
    const AttributeData* GetAttribute(SQLINTEGER in_attribute);
    const AttributeData* GetAttributeData(SQLINTEGER in_attribute);

    bool IsCustomAttribute(SQLINTEGER in_attribute);
    // HY092 "InvalidAttrIdent" for an attribute the DSI statement does not know.
    AttributeType GetCustomAttributeType(SQLINTEGER in_attribute);

    // Restores the DSI values replaced since the cursor opened.
    void RevertToSavedSettings();

    // The attributes kept in a descriptor header, and the four descriptor handles.
    void GetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
    void SetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER in_value);
    void GetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER out_value);
    void SetDescHandleAttr(SQLINTEGER in_attribute, SQLHANDLE in_handle);

    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

  private:
    // The layer's attributes from the connection's values or their defaults; the DSI ones the connection
    // holds offered to the DSI statement.
    void InitializeValues();
    // Stores a layer attribute after its value rule; false when SQL_ATTR_CURSOR_TYPE was ignored with 01S02.
    bool StoreLayerValue(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value);
    // Hands a DSI-held attribute to the DSI statement, replacing an unsupported value where allowed.
    void SetDSIValue(SQLINTEGER in_attribute, std::int32_t in_key, AutoPtr<AttributeData> in_value);

    Statement* m_statement;
    Connection* m_connection;
    ConnectionAttributes* m_connectionAttributes;
    // The DSI values replaced since the cursor opened, by attribute.
    std::map<SQLINTEGER, AutoPtr<AttributeData>> m_savedValues;
};
} // namespace Velmo::ODBC
