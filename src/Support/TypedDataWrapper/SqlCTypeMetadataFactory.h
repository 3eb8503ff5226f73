#pragma once
// Creates C type metadata with the standard defaults of each ODBC C type.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlCDataTypeUtilities;

class SqlCTypeMetadataFactory
{
  public:
    // Captures the application character encoding as it is now; null utilities mean the process-wide ones.
    explicit SqlCTypeMetadataFactory(SqlCDataTypeUtilities* in_cDataTypeUtilities = nullptr);

    virtual ~SqlCTypeMetadataFactory() = default;

    // A driver C type (0x4000 and up) that the C utilities accept.
    virtual bool IsCustomCType(std::int16_t in_cType);

    // Hook: fill the defaults of a C type the driver knows; false lets the standard defaults run.
    virtual bool SetupCustomTypeDefaults(SqlCTypeMetadata* io_metadata);

    // Hook for driver C types; the standard factory throws InvalidOperationException.
    virtual void CreateNewCustomSqlCTypeMetadata(AutoPtr<SqlCTypeMetadata>& out_metadata,
                                                 std::int16_t in_cType);

    // A new metadata object for the C type, owned by the caller.
    AutoPtr<SqlCTypeMetadata> CreateNewSqlCTypeMetadata(std::int16_t in_cType);

    // Clears the flags and refills the defaults of the metadata's own C type.
    void ResetTypeMetadata(SqlCTypeMetadata* io_metadata);

    // Encoding, TDW type, sizes, precision, scale, radix and flags of the metadata's C type; an unknown C
    // type throws InvalidArgumentException naming "io_typeMetadata".
    void SetupStandardTypeDefaults(SqlCTypeMetadata* io_metadata);

    EncodingType GetAppCharEncoding() const noexcept { return m_appCharEncoding; }
    // The encoding of SQL_C_CHAR data from now on (a connection learns its application's encoding late).
    void SetAppCharEncoding(EncodingType in_encoding) noexcept { m_appCharEncoding = in_encoding; }

    void SetSqlCDataTypeUtilities(SqlCDataTypeUtilities* in_utilities) noexcept
    {
        m_cDataTypeUtilities = in_utilities;
    }
    SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() const noexcept { return m_cDataTypeUtilities; }

    SqlCTypeMetadataFactory(const SqlCTypeMetadataFactory&) = delete;
    SqlCTypeMetadataFactory& operator=(const SqlCTypeMetadataFactory&) = delete;

  private:
    EncodingType m_appCharEncoding;
    SqlCDataTypeUtilities* m_cDataTypeUtilities;
};
} // namespace Velmo::Support
