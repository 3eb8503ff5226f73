#include "DSI/Client/DSIMetadataSource.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Velmo::DSI
{
DSIMetadataSource::DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : m_restrictions(in_restrictions)
{
}

DSIMetadataSource::~DSIMetadataSource() = default;

void DSIMetadataSource::GetCustomColumns(DSICustomMetadataColumns& /*io_columns*/) {}

bool DSIMetadataSource::GetCustomMetadata(std::uint16_t /*in_columnTag*/, Support::SqlData* /*io_data*/,
                                          std::int64_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

std::intptr_t DSIMetadataSource::GetRowCount()
{
    return -1;
}

void DSIMetadataSource::GetReplacementMetadata(DSIReplacementTypeMetadata& /*io_typeMetadata*/,
                                               DSIReplacementColumnMetadata& /*io_columnMetadata*/)
{
}

void DSIMetadataSource::NotifyFilters(const DSIMetadataFilters& /*in_filters*/) {}

void DSIEmptyMetadataSource::CloseCursor() {}

bool DSIEmptyMetadataSource::GetMetadata(std::int32_t /*in_columnTag*/, Support::SqlData* io_data,
                                         std::int64_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    io_data->SetNull(true);
    return false;
}

bool DSIEmptyMetadataSource::Move(DSIDirection /*in_direction*/, std::intptr_t /*in_offset*/)
{
    return false;
}

DSITableTypeOnlyMetadataSource::DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : DSIMetadataSource(in_restrictions), m_tableTypes{velmo_wstring(u"TABLE"),
                                                       velmo_wstring(u"SYSTEM TABLE"), velmo_wstring(u"VIEW")}
{
}

void DSITableTypeOnlyMetadataSource::CloseCursor()
{
    m_isStarted = false;
}

bool DSITableTypeOnlyMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                                 std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if (DSI_TAG_TABLE_TYPE != in_columnTag)
        ThrowBadColumnException(in_columnTag);
    if (!m_isStarted || (m_current >= m_tableTypes.size()))
    {
        io_data->SetNull(true);
        return false;
    }
    return DSITypeUtilities::OutputWVarCharStringData(&m_tableTypes[m_current], io_data,
                                                      static_cast<std::intptr_t>(in_offset), in_maxSize);
}

bool DSITableTypeOnlyMetadataSource::Move(DSIDirection in_direction, std::intptr_t /*in_offset*/)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        ThrowGeneralError(velmo_wstring(u"ResultSetTraverseDirNotSupported"),
                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)});
    }
    if (m_isStarted)
    {
        if (m_current < m_tableTypes.size())
            ++m_current;
    }
    else
    {
        m_isStarted = true;
        m_current = 0;
    }
    return m_current < m_tableTypes.size();
}
} // namespace Velmo::DSI
