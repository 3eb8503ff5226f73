#pragma once
// An identifier argument (SQL_ATTR_METADATA_ID on): the row's value must equal the identifier ignoring case.
// A quoted identifier is taken as written between its quotes, a doubled quote inside standing for one; an
// unquoted one loses its trailing blanks and tabs. A null identifier passes every row.

#include "DSI/Client/StringMetadataFilter.h"

namespace Velmo::DSI
{
class IDMetadataFilter : public StringMetadataFilter
{
  public:
    IDMetadataFilter(IConnection* in_connection, const velmo_wstring& in_identifier,
                     const velmo_wstring& in_identifierQuote, std::int32_t in_columnTag, bool in_isWide);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    // The normalised identifier.
    void GetFilterValue(velmo_wstring& out_value) const { out_value = m_identifier; }

  private:
    velmo_wstring m_identifier;
};
} // namespace Velmo::DSI
