#pragma once
// A catalog metadata source over rows held in memory, for tests and test drivers. Each row holds one text per
// column, the columns named by output column tag; a null text is NULL. A value is written in the type of the
// SqlData it is read into: character data from the text (with the caller's offset and maximum size), integer
// and bit data parsed from it.

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::TestUtils
{
class VectorMetadataSource : public DSI::DSIMetadataSource
{
  public:
    using Row = std::vector<Support::velmo_wstring>;

    VectorMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                         std::vector<std::int32_t> in_columnTags, std::vector<Row> in_rows)
        : DSIMetadataSource(in_restrictions), m_columnTags(std::move(in_columnTags)),
          m_rows(std::move(in_rows))
    {
    }

    void CloseCursor() override { m_isStarted = false; }

    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override
    {
        const auto column = std::find(m_columnTags.begin(), m_columnTags.end(), in_columnTag);
        if (m_columnTags.end() == column)
            DSI::ThrowBadColumnException(in_columnTag);
        ++m_reads;
        const Support::velmo_wstring& text = m_rows.at(m_current).at(column - m_columnTags.begin());
        if (text.IsNull())
        {
            io_data->SetNull(true);
            return false;
        }
        const Support::SqlTypeMetadata* metadata = io_data->GetMetadata();
        if (metadata->IsAnyCharacterType())
            return DSI::DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
        const long long value = std::stoll(text.GetAsUTF8());
        switch (metadata->GetSqlType())
        {
        case SQL_BIT:
        case SQL_TINYINT:
            return Write(static_cast<std::int8_t>(value), io_data);
        case SQL_SMALLINT:
            return Write(static_cast<std::int16_t>(value), io_data);
        case SQL_INTEGER:
            return Write(static_cast<std::int32_t>(value), io_data);
        case SQL_BIGINT:
            return Write(static_cast<std::int64_t>(value), io_data);
        default:
            DSI::ThrowBadColumnException(in_columnTag);
        }
    }

    std::intptr_t GetRowCount() override { return static_cast<std::intptr_t>(m_rows.size()); }

    bool Move(DSI::DSIDirection /*in_direction*/, std::intptr_t /*in_offset*/) override
    {
        if (m_isStarted && (m_current < m_rows.size()))
            ++m_current;
        else if (!m_isStarted)
            m_current = 0;
        m_isStarted = true;
        return m_current < m_rows.size();
    }

    const DSI::DSIMetadataRestrictions& GetRestrictions() const { return m_restrictions; }

    // How many values were read, filters' reads included.
    std::size_t GetReadCount() const { return m_reads; }

  private:
    template <class T> static bool Write(T in_value, Support::SqlData* io_data)
    {
        io_data->SetNull(false);
        std::memcpy(io_data->GetBuffer(), &in_value, sizeof(in_value));
        return false;
    }

    std::vector<std::int32_t> m_columnTags;
    std::vector<Row> m_rows;
    bool m_isStarted = false;
    std::size_t m_current = 0;
    std::size_t m_reads = 0;
};
} // namespace Velmo::TestUtils
