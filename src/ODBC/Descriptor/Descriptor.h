#pragma once
// The base of the descriptor handle objects (application row and parameter descriptors, the implementation
// parameter descriptor, the implementation row descriptor): the frame of SQLCopyDesc, SQLGetDescFieldW,
// SQLSetDescFieldW, SQLGetDescRecW and SQLSetDescRec, the header-field access of the statement attributes,
// the descriptor's own diagnostics and the lock every operation runs under (the statement's for the
// implicit descriptors, its own for an explicit one).

#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/SharedPtr.h"

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class Connection;
class IDescriptorDeleteListener;

class Descriptor : public ObjectWithHandle
{
  public:
    // in_lock (not owned) guards every operation; in_parentConnection is the connection it lives under.
    Descriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
               Support::CriticalSection* in_lock, Connection* in_parentConnection);
    ~Descriptor() override;

    // ODBC operations; each posts its failures on the descriptor's diagnostics. SQLCopyDesc is called on the
    // target.
    SQLRETURN SQLCopyDesc(Descriptor* in_source);
    SQLRETURN SQLGetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
    SQLRETURN SQLSetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                               SQLINTEGER in_bufferLength);
    SQLRETURN SQLGetDescRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                             SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                             SQLSMALLINT* out_nullable);
    SQLRETURN SQLSetDescRec(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                            SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                            SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator);

    // A header field, for the statement attributes that live there.
    void GetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
    void SetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value);

    // A field that is not a string (a record's SQL_DESC_DATA_PTR, for example).
    void GetNonStringField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value);

    // Copies the source's SQL_DESC_COUNT, and the type fields of one record.
    void CopyHeaderCount(Descriptor* in_source);
    void CopyRecordType(Descriptor* in_source, SQLSMALLINT in_sourceRecord, SQLSMALLINT in_targetRecord);

    // Only an explicitly allocated application descriptor is.
    virtual bool IsExplicit();

    // The statements that use an explicit descriptor; any other refuses with HY000
    // "CannotAssocNonExpDescWithDeleteListener".
    virtual void RegisterListener(IDescriptorDeleteListener* in_listener);
    virtual void UnregisterListener(IDescriptorDeleteListener* in_listener);

    Connection* GetParentConnection() { return m_parentConnection; }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Support::CriticalSection& GetLock() { return *m_lock; }
    Support::ILogger* GetLog() { return m_log; }

  private:
    DiagManager m_diagMgr;
    Support::ILogger* m_log;
    Support::CriticalSection* m_lock;
    Connection* m_parentConnection;
};
} // namespace Velmo::ODBC
