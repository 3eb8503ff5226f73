#pragma once
// A pattern-value argument: the row's value must match the SQL search pattern ("%", "_" and the connection's
// search-pattern escape), decided on the holder's bytes by a LIKE matcher of the default collation. A null
// pattern passes every row.

#include "DSI/Client/ILikeMatcher.h"
#include "DSI/Client/StringMetadataFilter.h"

namespace Velmo::DSI
{
class PVMetadataFilter : public StringMetadataFilter
{
  public:
    // A malformed escape throws "InvalidEscapeChar" or "InvalidEscapeSequence".
    PVMetadataFilter(IConnection* in_connection, const velmo_wstring& in_pattern,
                     const velmo_wstring& in_escapeChar, std::int32_t in_columnTag, bool in_isWide);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    void GetFilterValue(velmo_wstring& out_value) const { out_value = m_filterValue; }

    // Whether the pattern holds "%", "_" or the escape (an empty escape never counts): a pattern without them
    // can be handed to a driver as an exact value.
    bool HasWildcards() const;

    // The matcher of the pattern (encoded, with the escape, in the encoding); none for a null pattern.
    static AutoPtr<ILikeMatcher> CreateLikeMatcher(const velmo_wstring& in_pattern,
                                                   const velmo_wstring& in_escapeChar,
                                                   Support::EncodingType in_encoding);

  private:
    velmo_wstring m_filterValue;
    velmo_wstring m_escapeChar;
    AutoPtr<ILikeMatcher> m_likeMatcher;
};
} // namespace Velmo::DSI
