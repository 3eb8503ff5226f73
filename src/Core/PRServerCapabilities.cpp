#include "Core/PRServerCapabilities.h"

#include "Tools/Abort.h"

namespace Velmo::Ravori
{
PRServerCapabilities::PRServerCapabilities(std::mutex* in_capabilitiesLock)
    : m_capabilitiesLock(in_capabilitiesLock)
{
    VELMO_ASSERT(nullptr != in_capabilitiesLock);
}

bool PRServerCapabilities::IsPrepareSupported() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isPrepareSupported;
}

bool PRServerCapabilities::IsDescribeInputOutputSupported() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isDescribeInputOutputSupported;
}

bool PRServerCapabilities::IsPrepareSupportKnown() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isPrepareSupportKnown;
}

void PRServerCapabilities::UpdateFromServerVersion(std::uint32_t in_major, std::uint32_t in_minor,
                                                   ServerEdition in_edition)
{
    const bool isEnterprise = (Enterprise == in_edition);
    const bool isNewMajor = (0 != in_major);
    m_isUpdateDescribedAsRows = !isEnterprise || isNewMajor || (in_minor >= 155);
    m_isCharSupported = isNewMajor || (in_minor >= (isEnterprise ? 148u : 153u));
    m_isDecimalSupported = isNewMajor || (in_minor >= 145);
    m_isIntegerSupported = m_isDecimalSupported;
    m_isRealNamedFloat = !isNewMajor && (in_minor < 152) && (in_minor >= (isEnterprise ? 148u : 149u));
    m_isPreparedStatementInBody = isEnterprise && (isNewMajor || (in_minor >= 152));
    m_isRealSupported = isNewMajor || (in_minor >= 152);
    m_isTinyintSmallintSupported = isNewMajor || (in_minor >= 148);
    m_isCharCastSkipped = isNewMajor || (in_minor >= 206);
}
} // namespace Velmo::Ravori
