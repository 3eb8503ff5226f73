#pragma once
// Makes the type and conversion services: once for the process (the shared singletons) and once for every
// connection, which records itself in the factory before using it. A driver may hand out a subclass.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"

namespace Velmo::Support
{
class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;
} // namespace Velmo::Support

namespace Velmo::DSI
{
using Support::AutoPtr;

class DSIConnection;

class SharedSingletonFactory
{
  public:
    // The connection served; null for the process-wide services.
    explicit SharedSingletonFactory(DSIConnection* in_connection = nullptr) : m_connection(in_connection) {}
    virtual ~SharedSingletonFactory();

    SharedSingletonFactory(const SharedSingletonFactory&) = delete;
    SharedSingletonFactory& operator=(const SharedSingletonFactory&) = delete;

    virtual AutoPtr<Support::SqlConverterFactory> CreateConverterFactory();
    virtual AutoPtr<Support::SqlDataFactory> CreateDataFactory();
    virtual AutoPtr<Support::SqlDataTypeUtilities> CreateDataTypeUtilities();
    virtual AutoPtr<Support::SqlTypeMetadataFactory>
    CreateTypeMetadataFactory(Support::EncodingType in_charEncoding, Support::EncodingType in_wcharEncoding);
    // With the process-wide default database CHAR and WCHAR encodings.
    virtual AutoPtr<Support::SqlTypeMetadataFactory> CreateTypeMetadataFactory();
    virtual AutoPtr<Support::SqlCDataTypeUtilities> CreateCDataTypeUtilities();
    virtual AutoPtr<Support::SqlCTypeMetadataFactory> CreateCTypeMetadataFactory();

    DSIConnection* GetConnection() const noexcept { return m_connection; }
    void SetConnection(DSIConnection* in_connection) noexcept { m_connection = in_connection; }

  private:
    DSIConnection* m_connection;
};
} // namespace Velmo::DSI
