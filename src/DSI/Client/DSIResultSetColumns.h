#pragma once
// The column list of a result, in column order; owning its columns or only pointing at them.

#include "DSI/Client/IColumn.h"

#include <string>
#include <vector>

namespace Velmo::DSI
{
class DSIResultSetColumns : public IColumns
{
  public:
    explicit DSIResultSetColumns(bool in_ownsColumns = true);
    ~DSIResultSetColumns() override;

    DSIResultSetColumns(const DSIResultSetColumns&) = delete;
    DSIResultSetColumns& operator=(const DSIResultSetColumns&) = delete;

    IColumn* GetColumn(std::uint16_t in_index) override;
    std::uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* in_log) override;

    // The first column whose name equals the name exactly; none throws BadColumnException
    // "InvalidColumnName". The narrow forms take the name in the application encoding.
    virtual IColumn* GetColumn(const velmo_wstring& in_name);
    virtual IColumn* GetColumn(const std::string& in_name);
    virtual std::uint16_t GetColumnIndex(const velmo_wstring& in_name);
    virtual std::uint16_t GetColumnIndex(const std::string& in_name);

    // Appends the column (ownership as the list's flag says); null is fatal.
    void AddColumn(IColumn* in_column);
    // The same for a list that owns its columns (fatal otherwise).
    void AddColumn(Support::AutoPtr<IColumn> in_column);

    // Forgets every column, deleting them when the list owns them.
    void Clear();

  private:
    std::vector<IColumn*> m_columns;
    bool m_ownsColumns;
};
} // namespace Velmo::DSI
