#pragma once
// The interface through which the ODBC statement object talks to a driver's statement: typed statement
// properties with their limits, the data engine, the warning listener and the cancel notifications; and the
// one operation every statement has, batch execution.

#include "DSI/DSIPropertyMap.h"
#include "DSI/IDSIObject.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DSI
{
class IBatchResult;
class IConnection;
class IDataEngine;
class InterceptingWarningListener;

class IStatement : public IDSIObject
{
  public:
    IStatement();
    ~IStatement() override;

    IStatement(const IStatement&) = delete;
    IStatement& operator=(const IStatement&) = delete;

    // Empties the caller's map, then fills it with a copy of every property.
    virtual void CopyProperties(DSIPropertyMap& out_properties) = 0;

    // A new data engine owned by the caller.
    virtual AutoPtr<IDataEngine> CreateDataEngine() = 0;

    // Runs each text as a statement without parameters and without a result set, one after the other, through
    // a fresh data engine and executor each, and reports a row count or the errors and warnings of each. A
    // failed statement ends the batch only when the connection's DSI_CONN_STOP_ON_ERROR is set. While it
    // runs, the statement's listener (which must be set) is replaced by an interceptor that keeps each
    // statement's warnings apart; warnings posted after a statement's result was read reach the statement's
    // own listener. The result is owned by the caller.
    virtual AutoPtr<IBatchResult> ExecuteBatch(const std::vector<velmo_wstring>& in_queries);

    // False while SQL_ATTR_NOSCAN is on: the statement's texts then go to the data store as the application
    // wrote them, without the connection's native-SQL rewriting.
    bool IsEscapeScanOn();

    // Driver-specific statement attributes.
    virtual bool IsCustomProperty(std::int32_t in_attribute) = 0;
    virtual AttributeData* GetCustomProperty(std::int32_t in_key) = 0;
    virtual Support::AttributeType GetCustomPropertyType(std::int32_t in_key) = 0;
    virtual void SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) = 0;

    virtual Support::ILogger* GetLog() = 0;

    // The limit the value breaks (a copy, owned by the caller), or null when it breaks none, the property has
    // no limits, or both limits are equal.
    virtual AutoPtr<AttributeData> GetNearestSupportedValue(std::int32_t in_key,
                                                            const AttributeData& in_value) = 0;

    virtual IConnection* GetParentConnection() = 0;

    // The stored value (DSIStmtProperties.h), owned by the statement; an unset key throws
    // "DSIStmtPropNotFound".
    virtual AttributeData* GetProperty(std::int32_t in_key) = 0;
    virtual void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) = 0;
    // A number that changes whenever a property is stored: a value read at the same number is still current.
    virtual std::uint64_t GetPropertyVersion() = 0;

    // Whether the value lies within the property's limits; a property without limits throws
    // "DSIStmtPropLimitNotFound".
    virtual bool IsValueSupported(std::int32_t in_key, const AttributeData& in_value) = 0;

    // The application set a valid cursor name.
    virtual void SetCursorName(const velmo_wstring& in_cursorName) = 0;

    // SQLCancel while the statement is inside a cancelable operation; and the ODBC layer dropping a pending
    // cancel request. Both may come from another thread than the statement's calls.
    virtual void NotifyCancel() = 0;
    virtual void NotifyCancelCleared() = 0;

    // Around each fetch call of the application, on the thread that runs it: every wait of the call for the
    // data source may end by one deadline, so that the query timeout bounds the call as a whole.
    virtual void NotifyCallBegin() = 0;
    virtual void NotifyCallEnd() = 0;

  private:
    // Made by the first ExecuteBatch.
    AutoPtr<InterceptingWarningListener> m_batchInterceptor;
};
} // namespace Velmo::DSI
