#include "DSI/Client/VLMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/DSIException.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace
{
const velmo_wstring ALL_VALUES(u"%");
const velmo_wstring DELIMITER(u",");
const velmo_wstring LOG_SEPARATOR(u", ");
const velmo_wstring DEFAULT_QUOTE(u"'");

} // namespace

VLMetadataFilter::VLMetadataFilter(IConnection* in_connection, const velmo_wstring& in_filter,
                                   const velmo_wstring& in_identifierQuote, std::int32_t in_columnTag,
                                   bool in_isWide)
    : StringMetadataFilter(in_connection, in_columnTag, in_isWide), m_filter(in_filter)
{
    ParseFilter(in_filter, in_identifierQuote, m_values);
}

void VLMetadataFilter::ParseFilter(const velmo_wstring& in_filter, const velmo_wstring& in_identifierQuote,
                                   std::vector<velmo_wstring>& out_values)
{
    out_values.clear();
    velmo_wstring text(in_filter);
    if (text.IsNull() || (text == ALL_VALUES))
        return;
    // An empty list is no list: ODBC reads the argument as types only when it is not an empty string.
    text.Trim();
    if (text.IsEmpty())
        return;
    if (text.Substr(text.GetLength() - 1) == DELIMITER)
        text.Remove(text.GetLength() - 1, 1);

    std::vector<velmo_wstring> values;
    for (std::int32_t position = 0; - 1 != position;)
    {
        velmo_wstring value = text.GetNextToken(position, DELIMITER);
        if (value.IsNull())
            ThrowGeneralError(velmo_wstring(u"InvalidFilterVal"));
        // A quoted value is taken as written, blanks inside the quotes included.
        const bool isQuoted = (!in_identifierQuote.IsEmpty() && StripQuotes(value, in_identifierQuote)) ||
                              StripQuotes(value, DEFAULT_QUOTE);
        if (!isQuoted)
            value.Trim();
        values.push_back(std::move(value));
    }
    out_values.swap(values);
}

AutoPtr<DSIMetadataFilter> VLMetadataFilter::Clone() const
{
    AutoPtr<VLMetadataFilter> copy(
        new VLMetadataFilter(GetConnection(), velmo_wstring(), velmo_wstring(), GetColumnTag(), IsWide()));
    copy->m_filter = m_filter;
    copy->m_values = m_values;
    return copy;
}

bool VLMetadataFilter::MatchesCurrentRow()
{
    if (m_values.empty())
        return true;
    const velmo_wstring row = GetRowText();
    for (const velmo_wstring& value : m_values)
    {
        if (row.IsEqual(value, false))
            return true;
    }
    return false;
}

void VLMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterLine(
        in_log, "VLMetadataFilter", "Filter strings are (in UTF-8): %s",
        [this] { return velmo_wstring::Join(m_values.begin(), m_values.end(), LOG_SEPARATOR).GetAsUTF8(); });
}

void VLMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
