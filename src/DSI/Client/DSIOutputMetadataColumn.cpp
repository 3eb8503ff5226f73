#include "DSI/Client/DSIOutputMetadataColumn.h"

#include "Tools/Abort.h"

namespace Velmo::DSI
{
DSIOutputMetadataColumn::DSIOutputMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                                 Support::AutoPtr<DSIColumnMetadata> in_columnMetadata,
                                                 std::int32_t in_columnTag, DSIOutputColumnKind in_kind)
    : DSIColumn(std::move(in_metadata), std::move(in_columnMetadata)), m_columnTag(in_columnTag),
      m_kind(in_kind)
{
}

DSIOutputMetadataColumn::~DSIOutputMetadataColumn() = default;

void DSIOutputMetadataColumn::ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                              Support::AutoPtr<DSIColumnMetadata> in_columnMetadata)
{
    VELMO_ASSERT(!m_metadata.IsNull() && !m_dsiColumnMetadata.IsNull());
    if (!in_metadata.IsNull())
        m_metadata = std::move(in_metadata);
    if (!in_columnMetadata.IsNull())
        m_dsiColumnMetadata = std::move(in_columnMetadata);
}

DSICustomMetadataColumn::DSICustomMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                                 Support::AutoPtr<DSIColumnMetadata> in_columnMetadata,
                                                 std::uint16_t in_columnTag)
    : DSIColumn(std::move(in_metadata), std::move(in_columnMetadata)), m_columnTag(in_columnTag)
{
}

DSICustomMetadataColumn::~DSICustomMetadataColumn() = default;
} // namespace Velmo::DSI
