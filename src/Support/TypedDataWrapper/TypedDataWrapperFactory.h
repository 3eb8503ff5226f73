#pragma once
// The creator of the typed-data factories and utilities: the DSI driver makes the process-wide instances
// through it, and each DSI connection its own converter factory. Drivers derive from it to supply their own
// classes.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"

namespace Velmo::Support
{
class SqlCDataTypeUtilities;
class SqlConverterFactory;
class SqlCTypeMetadataFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;

class TypedDataWrapperFactory
{
  public:
    TypedDataWrapperFactory() = default;
    virtual ~TypedDataWrapperFactory();

    TypedDataWrapperFactory(const TypedDataWrapperFactory&) = delete;
    TypedDataWrapperFactory& operator=(const TypedDataWrapperFactory&) = delete;

    // A new converter factory with a null context (the fill functions run before any context is set).
    virtual AutoPtr<SqlConverterFactory> CreateSqlConverterFactory();
    virtual AutoPtr<SqlDataFactory> CreateSqlDataFactory();
    virtual AutoPtr<SqlDataTypeUtilities> CreateSqlDataTypeUtilities();
    virtual AutoPtr<SqlTypeMetadataFactory> CreateSqlTypeMetadataFactory(EncodingType in_narrowEncoding,
                                                                         EncodingType in_wideEncoding);
    // With velmo_wstring's default database CHAR and WCHAR encodings.
    virtual AutoPtr<SqlTypeMetadataFactory> CreateSqlTypeMetadataFactory();
    virtual AutoPtr<SqlCDataTypeUtilities> CreateSqlCDataTypeUtilities();
    virtual AutoPtr<SqlCTypeMetadataFactory> CreateSqlCTypeMetadataFactory();

    // Set by the DSI connection to itself; not read by the creator's own operations.
    void SetContext(void* in_context) noexcept { m_context = in_context; }
    void* GetContext() const noexcept { return m_context; }

  private:
    void* m_context = nullptr;
};
} // namespace Velmo::Support
