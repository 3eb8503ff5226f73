#include "DSI/Client/DSIResultSetColumns.h"

#include "DSI/DSIException.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace
{
[[noreturn]] void ThrowInvalidColumnName(const velmo_wstring& in_name)
{
    VELMO_THROW(BadColumnException(Support::DIAG_GENERAL_ERROR, velmo_wstring(u"InvalidColumnName"),
                                   std::vector<velmo_wstring>{in_name}));
}
} // namespace

DSIResultSetColumns::DSIResultSetColumns(bool in_ownsColumns) : m_ownsColumns(in_ownsColumns)
{
    m_columns.reserve(10);
}

DSIResultSetColumns::~DSIResultSetColumns()
{
    Clear();
}

IColumn* DSIResultSetColumns::GetColumn(std::uint16_t in_index)
{
    if (in_index >= m_columns.size())
        ThrowBadColumnException(in_index);
    return m_columns[in_index];
}

std::uint16_t DSIResultSetColumns::GetColumnCount()
{
    return static_cast<std::uint16_t>(m_columns.size());
}

void DSIResultSetColumns::LogColumns(Support::ILogger* in_log)
{
    VELMO_ASSERT(in_log);
    ENTRANCE_LOG(in_log, "Velmo::DSI", "DSIResultSetColumns", "LogColumns");
    for (IColumn* column : m_columns)
        column->LogColumn(in_log);
}

IColumn* DSIResultSetColumns::GetColumn(const velmo_wstring& in_name)
{
    return m_columns[GetColumnIndex(in_name)];
}

IColumn* DSIResultSetColumns::GetColumn(const std::string& in_name)
{
    return GetColumn(velmo_wstring(in_name));
}

std::uint16_t DSIResultSetColumns::GetColumnIndex(const velmo_wstring& in_name)
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
    {
        if (m_columns[i]->GetName() == in_name)
            return static_cast<std::uint16_t>(i);
    }
    ThrowInvalidColumnName(in_name);
}

std::uint16_t DSIResultSetColumns::GetColumnIndex(const std::string& in_name)
{
    return GetColumnIndex(velmo_wstring(in_name));
}

void DSIResultSetColumns::AddColumn(IColumn* in_column)
{
    VELMO_ASSERT(in_column);
    m_columns.push_back(in_column);
}

void DSIResultSetColumns::AddColumn(Support::AutoPtr<IColumn> in_column)
{
    VELMO_ASSERT(!in_column.IsNull() && m_ownsColumns);
    m_columns.push_back(in_column.Get());
    in_column.Detach();
}

void DSIResultSetColumns::Clear()
{
    if (m_ownsColumns)
    {
        for (IColumn* column : m_columns)
            delete column;
    }
    m_columns.clear();
}
} // namespace Velmo::DSI
