// Fuzz target of the WHERE text that catalog calls send. Input: one selector byte (bit 0 identifier, bit 1
// equalities, bit 2 MS Query, bit 3 ODBC 3, bit 4 the system catalog, bit 5 the DSN schema, bit 6 several
// catalogs), then UTF-8 fields split at zero bytes: escape, catalog, schema, table, column (a missing field
// is no restriction). Whatever the values, the text lexes as conditions "NAME = 'literal'" or "NAME LIKE
// 'literal' [ESCAPE 'literal']" joined by AND, on the expected columns in order, every literal closed; a LIKE
// carries the value exactly; a quoted identifier reads back as the name.

#include "DataEngine/Metadata/PRQueryMetadataSource.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Velmo::DSI::DSIMetadataRestrictions;
using Velmo::Ravori::PRMetadataFilterOptions;
using Velmo::Ravori::PRQueryMetadataSource;
using Velmo::Support::velmo_wstring;

[[noreturn]] void Fail(const char* in_reason, const std::u16string& in_text)
{
    std::fprintf(stderr, "%s: %s\n", in_reason, velmo_wstring(in_text).GetAsUTF8().c_str());
    std::abort();
}

struct Condition
{
    std::u16string m_column;
    bool m_isLike = false;
    std::u16string m_value;
    bool m_hasEscape = false;
    std::u16string m_escape;
};

class Lexer
{
  public:
    explicit Lexer(const std::u16string& in_text) : m_text(in_text) {}

    bool AtEnd() const { return m_position >= m_text.size(); }

    bool Word(std::u16string& out_word)
    {
        const std::size_t start = m_position;
        while (!AtEnd() && (((m_text[m_position] >= u'A') && (m_text[m_position] <= u'Z')) ||
                            ((m_text[m_position] >= u'a') && (m_text[m_position] <= u'z')) ||
                            (u'_' == m_text[m_position])))
            ++m_position;
        out_word = m_text.substr(start, m_position - start);
        return !out_word.empty();
    }

    bool Take(const std::u16string& in_expected)
    {
        if (0 != m_text.compare(m_position, in_expected.size(), in_expected))
            return false;
        m_position += in_expected.size();
        return true;
    }

    // A quoted literal with its doubled quotes read back; false when it is not closed.
    bool Literal(std::u16string& out_value)
    {
        if (!Take(u"'"))
            return false;
        out_value.clear();
        while (!AtEnd())
        {
            const char16_t c = m_text[m_position++];
            if (u'\'' != c)
            {
                out_value.push_back(c);
                continue;
            }
            if (!AtEnd() && (u'\'' == m_text[m_position]))
            {
                out_value.push_back(c);
                ++m_position;
                continue;
            }
            return true;
        }
        return false;
    }

  private:
    const std::u16string& m_text;
    std::size_t m_position = 0;
};

std::vector<Condition> Parse(const std::u16string& in_where)
{
    std::vector<Condition> conditions;
    Lexer lexer(in_where);
    while (!lexer.AtEnd())
    {
        if (!conditions.empty() && !lexer.Take(u" AND "))
            Fail("no AND between conditions", in_where);
        Condition condition;
        if (!lexer.Word(condition.m_column))
            Fail("no column", in_where);
        if (lexer.Take(u" LIKE "))
            condition.m_isLike = true;
        else if (!lexer.Take(u"="))
            Fail("no operator", in_where);
        if (!lexer.Literal(condition.m_value))
            Fail("literal not closed", in_where);
        if (condition.m_isLike && lexer.Take(u" ESCAPE "))
        {
            condition.m_hasEscape = true;
            if (!lexer.Literal(condition.m_escape))
                Fail("escape literal not closed", in_where);
        }
        conditions.push_back(condition);
    }
    return conditions;
}

std::u16string Field(const std::uint8_t* in_data, std::size_t in_size, std::size_t& io_position,
                     bool& out_present)
{
    out_present = io_position < in_size;
    if (!out_present)
        return {};
    std::size_t end = io_position;
    while ((end < in_size) && (0 != in_data[end]))
        ++end;
    const velmo_wstring text = velmo_wstring::FromUTF8(reinterpret_cast<const char*>(in_data + io_position),
                                                       static_cast<std::int32_t>(end - io_position));
    io_position = end + 1;
    return text.GetAsU16String();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    if (0 == in_size)
        return 0;
    const std::uint8_t selector = in_data[0];
    PRMetadataFilterOptions options;
    options.m_filterAsIdentifier = 0 != (selector & 1);
    options.m_useEqualInMetadataFilters = 0 != (selector & 2);
    options.m_isMSQuery = 0 != (selector & 4);
    options.m_isODBC3Behavior = 0 != (selector & 8);
    const bool isSystemCatalog = 0 != (selector & 16);
    options.m_useDSNSchemaForMetadata = 0 != (selector & 32);
    options.m_allowMetadataFromMultipleCatalogs = 0 != (selector & 64);
    options.m_catalog = velmo_wstring(u"c'at");
    options.m_schema = velmo_wstring(u"s'ch");

    std::size_t position = 1;
    bool present = false;
    const std::u16string escape = Field(in_data, in_size, position, present);
    options.m_escape = velmo_wstring(present ? escape : u"\\");
    DSIMetadataRestrictions restrictions;
    for (const std::uint16_t tag : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(2), std::uint16_t(10)})
    {
        const std::u16string value = Field(in_data, in_size, position, present);
        if (present)
            restrictions[tag] = velmo_wstring(value);
    }

    velmo_wstring where;
    bool isSelected = false;
    try
    {
        isSelected = PRQueryMetadataSource::BuildMetadataFilter(
            where, velmo_wstring(isSystemCatalog ? u"SystemCatalog" : u"Information_Schema"), restrictions,
            options);
    }
    catch (const Velmo::Support::ErrorException& e)
    {
        if (u"PRCatalogNotSpecified" != e.GetMessageKeyOrText().GetAsU16String())
            std::abort();
        return 0;
    }
    const std::u16string text = where.GetAsU16String();
    if (!isSelected)
        return 0;

    const std::vector<Condition> conditions = Parse(text);
    const std::u16string order[] = {isSystemCatalog ? u"TABLE_CAT" : u"",
                                    isSystemCatalog ? u"TABLE_SCHEM" : u"TABLE_SCHEMA", u"TABLE_NAME",
                                    u"COLUMN_NAME"};
    const std::uint16_t tags[] = {0, 1, 2, 10};
    std::size_t next = 0;
    for (const Condition& condition : conditions)
    {
        while ((next < 4) && (order[next] != condition.m_column))
            ++next;
        if (4 == next)
            Fail("unexpected column or order", text);
        const auto restriction = restrictions.find(tags[next]);
        if (condition.m_isLike)
        {
            if ((restrictions.end() == restriction) ||
                (restriction->second.GetAsU16String() != condition.m_value))
                Fail("a LIKE that is not the value", text);
            if (condition.m_hasEscape && (condition.m_escape != options.m_escape.GetAsU16String()))
                Fail("an ESCAPE that is not the escape", text);
        }
        ++next;
    }

    // A name as a quoted identifier reads back as itself.
    for (const auto& [tag, value] : restrictions)
    {
        const std::u16string quoted = PRQueryMetadataSource::QuoteIdentifier(value).GetAsU16String();
        std::u16string name;
        std::size_t i = 1;
        for (; (i + 1) < quoted.size(); ++i)
        {
            name.push_back(quoted[i]);
            if (u'"' == quoted[i])
            {
                if (u'"' != quoted[i + 1])
                    Fail("identifier closed early", quoted);
                ++i;
            }
        }
        if ((u'"' != quoted.front()) || (u'"' != quoted.back()) || (i + 1 != quoted.size()) ||
            (name != value.GetAsU16String()))
            Fail("identifier does not read back", quoted);
    }
    return 0;
}
