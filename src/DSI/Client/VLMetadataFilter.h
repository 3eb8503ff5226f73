#pragma once
// A value-list argument (the table types of SQLTables): a comma-separated list of values, each optionally in
// quotes, compared with the row's value ignoring case. A null, "%", empty or blank list passes every row:
// ODBC reads the argument as a list only when it is not an empty string.

#include "DSI/Client/StringMetadataFilter.h"

#include <vector>

namespace Velmo::DSI
{
class VLMetadataFilter : public StringMetadataFilter
{
  public:
    // Parses the text with ParseFilter; a malformed list throws "InvalidFilterVal".
    VLMetadataFilter(IConnection* in_connection, const velmo_wstring& in_filter,
                     const velmo_wstring& in_identifierQuote, std::int32_t in_columnTag, bool in_isWide);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    // The list as given.
    void GetFilterValue(velmo_wstring& out_value) const { out_value = m_filter; }

    // The values of the list, in order, each without its quotes (the identifier quote, else "'") or, when
    // unquoted, without the white space around it. None (every value passes) for a null, "%", empty or blank
    // list.
    static void ParseFilter(const velmo_wstring& in_filter, const velmo_wstring& in_identifierQuote,
                            std::vector<velmo_wstring>& out_values);

  private:
    velmo_wstring m_filter;
    std::vector<velmo_wstring> m_values;
};
} // namespace Velmo::DSI
