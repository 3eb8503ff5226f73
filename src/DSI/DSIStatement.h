#pragma once
// Base class of a driver's statement: the statement properties filled with their defaults, the limits check
// and the nearest supported value, and the parent connection's message source and log. A driver's statement
// supplies CreateDataEngine.

#include "DSI/IStatement.h"

namespace Velmo::DSI
{
class DSIStatement : public IStatement
{
  public:
    // The connection is not owned and outlives the statement; with in_fillDefaults the properties start with
    // DSIStmtProperties::GetDefaultProperties.
    DSIStatement(IConnection* in_connection, bool in_fillDefaults = true);
    ~DSIStatement() override;

    DSIStatement(const DSIStatement&) = delete;
    DSIStatement& operator=(const DSIStatement&) = delete;

    SharedPtr<DSIMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void SetWarningListener(Support::IWarningListener* in_listener) override;

    void CopyProperties(DSIPropertyMap& out_properties) override;
    bool IsCustomProperty(std::int32_t in_attribute) override;
    // "CustomPropNotFound" (HY092).
    AttributeData* GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    // Deletes the value, then "CustomPropNotFound".
    void SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) override;
    Support::ILogger* GetLog() override;
    AutoPtr<AttributeData> GetNearestSupportedValue(std::int32_t in_key,
                                                    const AttributeData& in_value) override;
    IConnection* GetParentConnection() override;
    AttributeData* GetProperty(std::int32_t in_key) override;
    void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) override;
    std::uint64_t GetPropertyVersion() override { return m_propertyVersion; }
    bool IsValueSupported(std::int32_t in_key, const AttributeData& in_value) override;
    void SetCursorName(const velmo_wstring& in_cursorName) override;
    void NotifyCancel() override;
    void NotifyCancelCleared() override;
    // Nothing.
    void NotifyCallBegin() override;
    void NotifyCallEnd() override;

  private:
    struct Limits;
    // The limits of a key as stored; false when the key has no limit properties.
    bool ReadLimits(std::int32_t in_key, Limits& out_limits);

    DSIPropertyMap m_properties;
    std::uint64_t m_propertyVersion = 0;
    Support::IWarningListener* m_warningListener = nullptr;
    IConnection* m_connection;
};
} // namespace Velmo::DSI
