#pragma once
// The columns of a catalog result: the standard output columns, each with the tag under which the metadata
// source delivers its values and whether its value comes from the source or is derived (NULL); and the custom
// columns a metadata source adds after them, each read from the source by a number of its own.

#include "DSI/Client/DSIColumn.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
enum DSIOutputColumnKind : std::int32_t
{
    DSI_OUTPUT_COLUMN_FROM_SOURCE = 200,
    DSI_OUTPUT_COLUMN_DERIVED = 201
};

class DSIOutputMetadataColumn : public DSIColumn
{
  public:
    // Takes both metadata objects; neither may be null.
    DSIOutputMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                            Support::AutoPtr<DSIColumnMetadata> in_columnMetadata, std::int32_t in_columnTag,
                            DSIOutputColumnKind in_kind);
    ~DSIOutputMetadataColumn() override;

    // Each non-null replacement takes the place of the current object, which is deleted; null keeps it.
    void ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                         Support::AutoPtr<DSIColumnMetadata> in_columnMetadata);

    // The tag under which the source delivers the values.
    std::int32_t GetColumnTag() const noexcept { return m_columnTag; }
    DSIOutputColumnKind GetColumnKind() const noexcept { return m_kind; }

  private:
    std::int32_t m_columnTag;
    DSIOutputColumnKind m_kind;
};

// A column a metadata source adds to its catalog result; its values come from the source's GetCustomMetadata
// under the column's number.
class DSICustomMetadataColumn : public DSIColumn
{
  public:
    DSICustomMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                            Support::AutoPtr<DSIColumnMetadata> in_columnMetadata,
                            std::uint16_t in_columnTag);
    ~DSICustomMetadataColumn() override;

    std::uint16_t GetColumnTag() const noexcept { return m_columnTag; }

  private:
    std::uint16_t m_columnTag;
};

// Column lists; the columns belong to the list.
using DSIOutputMetadataColumns = std::vector<Support::AutoPtr<DSIOutputMetadataColumn>>;
using DSICustomMetadataColumns = std::vector<Support::AutoPtr<DSICustomMetadataColumn>>;
} // namespace Velmo::DSI
