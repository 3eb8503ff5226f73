#pragma once
// The base of the descriptor handle objects (application row and parameter descriptors, the implementation
// parameter descriptor, the implementation row descriptor): the frame of SQLCopyDesc, SQLGetDescFieldW,
// SQLSetDescFieldW, SQLGetDescRecW and SQLSetDescRec, the header-field access of the statement attributes,
// the descriptor's own diagnostics and the lock every operation runs under (the statement's for the
// implicit descriptors, its own for an explicit one).
//
// What a kind stores, which fields it has and what it copies are its virtual operations. They run with the
// descriptor's lock held by the caller. Non-string values travel in their field's width (DescriptorHelper.h).

#include "ODBC/Descriptor/DescriptorHeader.h"
#include "ODBC/Driver/HandleLife.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/SharedPtr.h"

namespace Velmo::DSI
{
class IConnection;
}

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
    // in_lock (not owned) guards every operation; in_parentConnection is the connection it lives under, whose
    // ODBC version and locale the descriptor's diagnostics take.
    Descriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
               Support::CriticalSection* in_lock, Connection* in_parentConnection);
    ~Descriptor() override;

    // ODBC operations; each posts its failures on the descriptor's diagnostics. SQLCopyDesc is called on the
    // target and holds the locks of both descriptors, taken in a fixed order.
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

    // A header field, for the statement attributes that live there; the caller holds the lock. The value is
    // read and written in the field's width: SQL_DESC_ARRAY_SIZE as SQLULEN, SQL_DESC_BIND_TYPE as
    // SQLINTEGER, SQL_DESC_COUNT as SQLSMALLINT, the pointer fields as pointers (SetHeaderField takes the
    // address of an integer value, the pointer itself for a pointer field). A field the kind does not have:
    // HY000 "DescFieldNotSupported" to read, HY091 "InvalidDescFieldIdent" to write.
    void GetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
    void SetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value);

    // A field that is not a string (a record's SQL_DESC_DATA_PTR, for example), in its width; takes the lock.
    void GetNonStringField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value);

    // Copies the source's SQL_DESC_COUNT and SQL_DESC_ARRAY_STATUS_PTR straight into the header, and the type
    // fields of one record through SetField.
    void CopyHeaderCount(Descriptor* in_source);
    void CopyRecordType(Descriptor* in_source, SQLSMALLINT in_sourceRecord, SQLSMALLINT in_targetRecord);

    // Only an explicitly allocated application descriptor is.
    virtual bool IsExplicit();

    // The statements that use an explicit descriptor; any other refuses with HY000
    // "CannotAssocNonExpDescWithDeleteListener".
    virtual void RegisterListener(IDescriptorDeleteListener* in_listener);
    virtual void UnregisterListener(IDescriptorDeleteListener* in_listener);

    // The kind's operations; the caller holds the lock.
    // One field into an application buffer; in_diagnostics (may be null) receives truncation warnings.
    virtual void GetField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength, bool in_isLengthInChars) = 0;
    // One field from a value in its width (or a pointer, or the application's text and its byte length).
    virtual void SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                          SQLINTEGER in_bufferLength) = 0;
    virtual bool HasRecord(SQLSMALLINT in_recNumber) = 0;
    // HY000 "CannotDropRecOfImplRowDesc" unless the kind drops records.
    virtual void DropRecord(SQLSMALLINT in_recNumber);
    // SQLSetDescField: refuses read-only fields, brings the application's value to the field's width and
    // stores it with SetField.
    virtual void SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                              SQLINTEGER in_bufferLength);
    virtual void CopyDesc(Descriptor* in_source) = 0;
    virtual void GetRecord(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                           SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                           SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                           SQLSMALLINT* out_precision, SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) = 0;
    virtual void SetRecord(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                           SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                           SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator) = 0;
    // Throws for a field the application may not set on this kind.
    virtual void RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier) = 0;
    virtual bool IsHeaderField(SQLSMALLINT in_fieldIdentifier) = 0;

    Connection* GetParentConnection() { return m_parentConnection; }
    // The life a call on the descriptor is counted on besides its connection's (HandleLife.h): an explicit
    // descriptor's own, an implicit one's statement's (SetOwnerLife), which destroys it with itself.
    OneWordLife& GetLife() { return *m_life; }
    void SetOwnerLife(OneWordLife& io_ownerLife) { m_life = &io_ownerLife; }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Support::CriticalSection& GetLock() { return *m_lock; }
    Support::ILogger* GetLog() { return m_log; }
    // The parent connection's DSI connection: the type services and the custom fields.
    DSI::IConnection* GetDSIConnection();

  protected:
    DescriptorHeader& GetHeader() { return m_header; }
    const DescriptorHeader& GetHeader() const { return m_header; }

    // Copies one non-string field of a record; false when the source has no such field (HY091).
    bool CopyField(Descriptor* in_source, SQLSMALLINT in_sourceRecord, SQLSMALLINT in_targetRecord,
                   SQLSMALLINT in_fieldIdentifier);

    // SQLGetDescRec's outputs (those given) from the kind's GetField: the name in characters, then the
    // type, subtype, octet length, precision, scale and nullability.
    void ReadRecordFields(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                          SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                          SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                          SQLSMALLINT* out_precision, SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable);

    // SQLSetDescRec's fields in the order the consistency check needs: the type (a datetime or interval type
    // from its subtype), the octet length, precision and scale, then the length and indicator pointers when
    // the kind has them, and the data pointer last.
    void WriteRecordFields(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                           SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                           SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator,
                           bool in_hasLengthPointers);

    // 07009 "BookmarkColumnNotSupported".
    [[noreturn]] static void ThrowBookmarkNotSupported();
    // HY091 "InvalidDescFieldIdent".
    [[noreturn]] static void ThrowInvalidFieldIdent(SQLSMALLINT in_fieldIdentifier);
    // Whether the exception is the HY091 of a field a descriptor kind does not have.
    static bool IsMissingField(const Support::ErrorException& in_exception);

  private:
    // The frame of the five operations: logs the entrance, clears the diagnostics, takes the lock, refuses a
    // negative record number, runs the body and maps its exceptions onto the diagnostics.
    template <typename TBody>
    SQLRETURN RunOperation(const char* in_functionName, SQLSMALLINT in_recNumber, std::uint32_t in_frameFlags,
                           TBody&& in_body);

    DescriptorHeader m_header;
    DiagManager m_diagMgr;
    Support::ILogger* m_log;
    Support::CriticalSection* m_lock;
    Connection* m_parentConnection;
    OneWordLife m_ownLife;
    OneWordLife* m_life = &m_ownLife;
};
} // namespace Velmo::ODBC
