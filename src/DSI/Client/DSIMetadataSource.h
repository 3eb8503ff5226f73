#pragma once
// Base of a driver's catalog source: the rows of one catalog result, read column by column under output
// column tags. The catalog result (FilteredMetadataResult) moves it and, unless the driver turned it off,
// drops the rows that fail the call's filters; the source may narrow its own rows with the restrictions it is
// given.

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/IResult.h"

#include <cstdint>
#include <map>

namespace Velmo::Support
{
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class DSIColumnMetadata;

// Replacements of the metadata of chosen output columns, by output column tag; the maps own their objects.
using DSIReplacementTypeMetadata = std::map<std::uint16_t, Support::AutoPtr<Support::SqlTypeMetadata>>;
using DSIReplacementColumnMetadata = std::map<std::uint16_t, Support::AutoPtr<DSIColumnMetadata>>;

class DSIMetadataSource
{
  public:
    // Keeps a copy of the restrictions.
    explicit DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    virtual ~DSIMetadataSource();

    DSIMetadataSource(const DSIMetadataSource&) = delete;
    DSIMetadataSource& operator=(const DSIMetadataSource&) = delete;

    virtual void CloseCursor() = 0;

    // Appends the columns the source adds after the output columns (they then belong to the list); none here.
    virtual void GetCustomColumns(DSICustomMetadataColumns& io_columns);

    // The current row's value of the output column with the tag, from a byte offset and at most in_maxSize
    // bytes (RETRIEVE_ALL_DATA: the rest); true while more data remains.
    virtual bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                             std::intptr_t in_maxSize) = 0;

    // The same for a custom column; throws "FuncNotSupported" here.
    virtual bool GetCustomMetadata(std::uint16_t in_columnTag, Support::SqlData* io_data,
                                   std::int64_t in_offset, std::intptr_t in_maxSize);

    // The number of rows, -1 when unknown (here).
    virtual std::intptr_t GetRowCount();

    // Fills the maps to replace the metadata of those output columns; leaves them empty here.
    virtual void GetReplacementMetadata(DSIReplacementTypeMetadata& io_typeMetadata,
                                        DSIReplacementColumnMetadata& io_columnMetadata);

    // The filters the result will apply to the rows; ignored here.
    virtual void NotifyFilters(const DSIMetadataFilters& in_filters);

    // True when a row is current.
    virtual bool Move(DSIDirection in_direction, std::intptr_t in_offset) = 0;

  protected:
    DSIMetadataRestrictions m_restrictions;
};

// A source without rows: every value is NULL.
class DSIEmptyMetadataSource : public DSIMetadataSource
{
  public:
    using DSIMetadataSource::DSIMetadataSource;

    void CloseCursor() override;
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;
};

// The table types "TABLE", "SYSTEM TABLE" and "VIEW", in this order, under the TABLE_TYPE tag (3). Forward
// only; the restrictions are left to the catalog result's filters.
class DSITableTypeOnlyMetadataSource : public DSIMetadataSource
{
  public:
    explicit DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions);

    // Starts again at the first type.
    void CloseCursor() override;
    // Another tag throws BadColumnException "InvalidColumnNum".
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;
    // Another direction than DSI_DIR_NEXT throws "ResultSetTraverseDirNotSupported".
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

  private:
    bool m_isStarted = false;
    std::vector<velmo_wstring> m_tableTypes;
    std::size_t m_current = 0;
};
} // namespace Velmo::DSI
