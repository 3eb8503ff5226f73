#include "Support/TypedDataWrapper/SqlCData.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::Support
{
SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, SqlCTypeMetadata* in_metadata) noexcept
    : m_factory(in_factory), m_metadata(in_metadata), m_ownsMetadata(false)
{
}

SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, std::int16_t in_cType)
    : m_factory(in_factory), m_metadata(nullptr), m_ownsMetadata(true)
{
    VELMO_ASSERT(m_factory);
    m_metadata = m_factory->CreateNewSqlCTypeMetadata(in_cType).Detach();
}

SqlCData::~SqlCData()
{
    if (m_ownsMetadata)
        delete m_metadata;
}

void SqlCData::SetCType(std::int16_t in_cType)
{
    VELMO_ASSERT(m_factory);
    if (m_metadata && m_metadata->GetCType() == in_cType)
    {
        m_factory->ResetTypeMetadata(m_metadata);
    }
    else
    {
        // Built before the old one goes, so that a failure leaves the holder as it was.
        SqlCTypeMetadata* metadata = m_factory->CreateNewSqlCTypeMetadata(in_cType).Detach();
        if (m_ownsMetadata)
            delete m_metadata;
        m_metadata = metadata;
        m_ownsMetadata = true;
    }
    m_buffer = nullptr;
    m_offset = 0;
    m_outputLength = 0;
    m_isNull = false;
    m_isBufferValid = true;
}

void SqlCData::SetApplicationDataLength(std::int64_t in_length)
{
    if ((in_length < 0) || (in_length > std::numeric_limits<std::int32_t>::max()))
        VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, "InvalidStrOrBuffLen"));
    m_dataLength = static_cast<std::uint32_t>(in_length);
}

} // namespace Velmo::Support
