#pragma once
// Creates SQL type metadata and fills it with the standard defaults of an ODBC SQL type. Drivers replace
// the behaviour for their own types through the three hooks.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWBufferOwnership.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionSettings;
class SqlDataTypeUtilities;

class SqlTypeMetadataFactory
{
  public:
    // The encodings of narrow and wide character data that the data engine delivers.
    SqlTypeMetadataFactory(EncodingType in_narrowEncoding, EncodingType in_wideEncoding) noexcept;

    virtual ~SqlTypeMetadataFactory() = default;

    // Hook: metadata of a driver-defined type; null lets the standard path run.
    virtual AutoPtr<SqlTypeMetadata> CreateCustomSqlTypeMetadata(std::int16_t in_sqlType, bool in_isUnsigned,
                                                                 TDWBufferOwnership in_bufferOwnership);

    // Hook: re-type metadata to a driver-defined type; false lets the standard path run.
    virtual bool ChangeCustomSqlType(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata);

    // Hook: apply signedness to a driver-defined type; false lets the standard rule run.
    virtual bool SetCustomSignedness(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

    // True only for SQL_TINYINT.
    virtual bool IsUnsignedByDefault(std::int16_t in_sqlType);

    // A new metadata object for the ODBC SQL type, owned by the caller.
    AutoPtr<SqlTypeMetadata>
    CreateNewSqlTypeMetadata(std::int16_t in_sqlType, bool in_isUnsigned = false,
                             TDWBufferOwnership in_bufferOwnership = TDW_BUFFER_OWNED);

    // Fills every default of the type; an unknown type throws SupportException VE_ERR_INVALID_SQL_TYPE.
    void SetupStandardMetadata(SqlTypeMetadata* io_metadata, std::int16_t in_sqlType, bool in_isUnsigned,
                               TDWBufferOwnership in_bufferOwnership);

    // Re-types existing metadata, keeping the old length, precision or scale as the type allows.
    void SetStandardTypeDefaults(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata);

    // The custom hook first, then SetStandardTypeDefaults.
    void ChangeSqlType(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata);

    // The standard signedness rule for the four integer types; other types only store the flag.
    void ApplyStandardSignedness(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

    // Null means the process-wide utilities.
    void SetSqlDataTypeUtilities(SqlDataTypeUtilities* in_utilities) noexcept
    {
        m_sqlDataTypeUtilities = in_utilities;
    }
    SqlDataTypeUtilities* GetSqlDataTypeUtilities() const noexcept { return m_sqlDataTypeUtilities; }

    EncodingType GetNarrowEncoding() const noexcept { return m_narrowEncoding; }
    EncodingType GetWideEncoding() const noexcept { return m_wideEncoding; }
    // The encodings given to the metadata set up afterwards.
    void SetNarrowEncoding(EncodingType in_encoding) noexcept { m_narrowEncoding = in_encoding; }
    void SetWideEncoding(EncodingType in_encoding) noexcept { m_wideEncoding = in_encoding; }

    // Installed by the DSI after construction; not owned.
    void SetConversionSettings(IConversionSettings* in_settings) noexcept
    {
        m_conversionSettings = in_settings;
    }
    IConversionSettings* GetConversionSettings() const noexcept { return m_conversionSettings; }

    SqlTypeMetadataFactory(const SqlTypeMetadataFactory&) = delete;
    SqlTypeMetadataFactory& operator=(const SqlTypeMetadataFactory&) = delete;

  private:
    SqlDataTypeUtilities* m_sqlDataTypeUtilities = nullptr;
    EncodingType m_narrowEncoding;
    EncodingType m_wideEncoding;
    IConversionSettings* m_conversionSettings = nullptr;
};
} // namespace Velmo::Support
