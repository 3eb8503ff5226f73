#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::DSI::MetadataFilterTestFile
{
namespace
{
using CatalogTest::Text;

// A row value: text, or nullptr for NULL.
struct RowCase
{
    const char16_t* m_value;
    bool m_isMatch;
};

struct FilterCase
{
    std::string m_name;
    std::function<AutoPtr<DSIMetadataFilter>()> m_make;
    std::vector<RowCase> m_rows;
};

class MetadataFilterTest : public CatalogTest::CatalogTestBase
{
  protected:
    // The row's value fed into the filter's holder, as the catalog result does.
    static void Feed(DSIMetadataFilter& io_filter, const char16_t* in_value)
    {
        const velmo_wstring value = Text(in_value);
        DSITypeUtilities::OutputWVarCharStringData(&value, io_filter.GetValueHolder(), 0, RETRIEVE_ALL_DATA);
    }

    static void FeedNumber(DSIMetadataFilter& io_filter, const char16_t* in_value)
    {
        Support::SqlData* holder = io_filter.GetValueHolder();
        if (nullptr == in_value)
        {
            holder->SetNull(true);
            return;
        }
        holder->SetNull(false);
        const long long value = std::stoll(velmo_wstring(in_value).GetAsUTF8());
        if (2 == holder->GetLength())
        {
            const auto small = static_cast<std::int16_t>(value);
            std::memcpy(holder->GetBuffer(), &small, sizeof(small));
        }
        else
        {
            const auto number = static_cast<std::int32_t>(value);
            std::memcpy(holder->GetBuffer(), &number, sizeof(number));
        }
    }

    void CheckRows(const FilterCase& in_case, bool in_isNumeric)
    {
        AutoPtr<DSIMetadataFilter> filter = in_case.m_make();
        AutoPtr<DSIMetadataFilter> clone = filter->Clone();
        for (DSIMetadataFilter* f : {filter.Get(), clone.Get()})
        {
            for (const RowCase& row : in_case.m_rows)
            {
                if (in_isNumeric)
                    FeedNumber(*f, row.m_value);
                else
                    Feed(*f, row.m_value);
                EXPECT_EQ(row.m_isMatch, f->MatchesCurrentRow())
                    << in_case.m_name << ": "
                    << (row.m_value ? velmo_wstring(row.m_value).GetAsUTF8() : "NULL")
                    << (f == clone.Get() ? " (clone)" : "");
            }
        }
    }

    IConnection* Connection() { return &m_connection; }

    const velmo_wstring m_quote{u"\""};
    const velmo_wstring m_escape{u"\\"};
};

TEST_F(MetadataFilterTest, StringFiltersPassTheRowsTheirArgumentSelects)
{
    const auto vl = [this](const char16_t* in_list)
    {
        return [this, in_list] {
            return AutoPtr<DSIMetadataFilter>(
                new VLMetadataFilter(Connection(), Text(in_list), m_quote, 3, true));
        };
    };
    const auto oa = [this](const char16_t* in_value)
    {
        return [this, in_value]
        { return AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(Connection(), Text(in_value), 2, true)); };
    };
    const auto pv = [this](const char16_t* in_pattern)
    {
        return [this, in_pattern]
        {
            return AutoPtr<DSIMetadataFilter>(
                new PVMetadataFilter(Connection(), Text(in_pattern), m_escape, 2, true));
        };
    };
    const auto id = [this](const char16_t* in_identifier)
    {
        return [this, in_identifier]
        {
            return AutoPtr<DSIMetadataFilter>(
                new IDMetadataFilter(Connection(), Text(in_identifier), m_quote, 2, true));
        };
    };
    const std::vector<FilterCase> cases = {
        {"list null", vl(nullptr), {{u"TABLE", true}, {nullptr, true}}},
        {"list %", vl(u"%"), {{u"ANY", true}, {u"", true}}},
        {"list empty", vl(u""), {{u"TABLE", true}, {u"", true}}},
        {"list blank", vl(u"   "), {{u"TABLE", true}, {nullptr, true}}},
        {"list trailing comma", vl(u"TABLE,"), {{u"TABLE", true}, {u"", false}}},
        {"list quoted",
         vl(u"'TABLE', 'VIEW',"),
         {{u"VIEW", true}, {u"table", true}, {u"SYSTEM TABLE", false}}},
        {"list blanks inside quotes", vl(u"' TABLE '"), {{u" TABLE ", true}, {u"TABLE", false}}},
        {"list identifier quotes", vl(u"\"TABLE\", VIEW"), {{u"TABLE", true}, {u"view", true}}},
        {"list doubled quote", vl(u"'it''s'"), {{u"it's", true}, {u"it", false}}},
        {"list empty item",
         vl(u"TABLE,,VIEW"),
         {{u"", true}, {u"VIEW", true}, {nullptr, false}, {u"X", false}}},
        {"list case and blanks", vl(u" view "), {{u"VIEW", true}}},
        {"ordinary null", oa(nullptr), {{u"x", true}, {nullptr, true}}},
        {"ordinary", oa(u"VIEW"), {{u"VIEW", true}, {u"view", false}, {u"VIE", false}, {u"VIEW ", false}}},
        // The holder keeps the last non-NULL value's bytes: NULL reads as empty.
        {"ordinary after NULL", oa(u"VIEW"), {{u"VIEW", true}, {nullptr, false}}},
        {"ordinary empty", oa(u""), {{u"", true}, {nullptr, true}, {u"x", false}}},
        {"pattern null", pv(nullptr), {{nullptr, true}, {u"x", true}}},
        {"pattern", pv(u"T%"), {{u"TAB", true}, {u"tab", false}, {u"T", true}}},
        {"pattern escaped", pv(u"T\\_B"), {{u"T_B", true}, {u"TXB", false}}},
        {"pattern after NULL", pv(u"_%"), {{u"A", true}, {nullptr, false}}},
        {"pattern all", pv(u"%"), {{nullptr, true}, {u"", true}}},
        {"identifier", id(u"Tab  "), {{u"TAB", true}, {u"TAB  ", false}, {u"TA", false}}},
        {"identifier tab", id(u"ab\t"), {{u"AB", true}}},
        {"identifier quoted", id(u"\"Tab  \""), {{u"TAB  ", true}, {u"tab  ", true}, {u"TAB", false}}},
        {"identifier leading blanks kept", id(u"  ab"), {{u"  AB", true}, {u"AB", false}}},
        {"identifier doubled quote",
         id(u"\"e2 q\"\"t\""),
         {{u"e2 q\"t", true}, {u"E2 Q\"T", true}, {u"e2 q", false}, {u"e2 q\"\"t", false}}},
        {"identifier only a quote", id(u"\"\"\"\""), {{u"\"", true}, {u"", false}}},
        {"identifier quote not closed", id(u"\"ab\"\""), {{u"\"ab\"\"", true}, {u"ab\"", false}}},
        {"identifier null", id(nullptr), {{nullptr, true}, {u"x", true}}},
        {"null or empty",
         [this]
         { return AutoPtr<DSIMetadataFilter>(new IsNullOrEmptyMetadataFilter(Connection(), 1, true)); },
         {{nullptr, true}, {u"", true}, {u"x", false}, {nullptr, true}}},
    };
    for (const FilterCase& c : cases)
        CheckRows(c, false);
}

TEST_F(MetadataFilterTest, NumberFiltersCompareTheirColumnsValue)
{
    const auto small = [this](std::int32_t in_tag, std::int16_t in_value)
    {
        return [this, in_tag, in_value]
        { return AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(Connection(), in_tag, in_value)); };
    };
    const auto set = [this](std::vector<std::int32_t> in_values)
    {
        return [this, in_values]
        {
            std::vector<std::int32_t> values(in_values);
            return AutoPtr<DSIMetadataFilter>(
                new IntegerSetMetadataFilter(Connection(), 119, std::move(values)));
        };
    };
    const std::vector<FilterCase> cases = {
        {"scope", small(65, 1), {{nullptr, true}, {u"0", false}, {u"1", true}, {u"2", true}}},
        {"data type", small(15, 4), {{u"4", true}, {u"5", false}, {nullptr, false}}},
        {"empty set", set({}), {{nullptr, true}, {u"7", true}}},
        {"set", set({3, 7}), {{u"7", true}, {u"3", true}, {u"5", false}, {nullptr, false}}},
    };
    for (const FilterCase& c : cases)
        CheckRows(c, true);
}

TEST_F(MetadataFilterTest, MalformedValueListsAreRefused)
{
    for (const char16_t* list : {u",", u"TABLE,,", u" , "})
    {
        EXPECT_EQ(
            "InvalidFilterVal",
            TestUtils::Capture([&] { VLMetadataFilter filter(Connection(), Text(list), m_quote, 3, true); })
                .key)
            << velmo_wstring(list).GetAsUTF8();
    }
}

TEST_F(MetadataFilterTest, PatternsTellWhetherTheyHoldWildcards)
{
    const std::vector<std::tuple<const char16_t*, const char16_t*, bool>> cases = {
        {u"TAB", u"\\", false},   {u"T%", u"\\", true},    {u"T_B", u"\\", true},
        {u"T\\\\B", u"\\", true}, {u"T\\\\B", u"", false}, {nullptr, u"\\", false},
    };
    for (const auto& [pattern, escape, expected] : cases)
    {
        PVMetadataFilter filter(Connection(), Text(pattern), Text(escape), 2, true);
        EXPECT_EQ(expected, filter.HasWildcards()) << (pattern ? velmo_wstring(pattern).GetAsUTF8() : "null");
    }
}

TEST_F(MetadataFilterTest, EachFilterLogsOneLine)
{
    using Support::FileTest::RecordingLogger;
    const std::vector<std::pair<std::function<AutoPtr<DSIMetadataFilter>()>, std::string>> cases = {
        {[this] {
             return AutoPtr<DSIMetadataFilter>(
                 new PVMetadataFilter(Connection(), Text(nullptr), m_escape, 2, true));
         },
         "PVMetadataFilter Filter string (in UTF-8) is <NULL>"},
        {[this]
         { return AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(Connection(), Text(u"\u00E9"), 2, true)); },
         "OAMetadataFilter Filter string (in UTF-8) is \xC3\xA9"},
        {[this] {
             return AutoPtr<DSIMetadataFilter>(
                 new VLMetadataFilter(Connection(), Text(u"'A',B"), m_quote, 3, true));
         },
         "VLMetadataFilter Filter strings are (in UTF-8): A, B"},
        {[this] { return AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(Connection(), 15, -3)); },
         "SmallIntMetadataFilter Filter value is -3"},
        {[this] {
             return AutoPtr<DSIMetadataFilter>(new IntegerSetMetadataFilter(Connection(), 119, {4, -5, 6}));
         },
         "IntegerListMetadataFilter Filter value is 4,-5,6"},
    };
    for (const auto& [make, expected] : cases)
    {
        RecordingLogger log;
        make()->LogFilter(&log);
        ASSERT_EQ(1u, log.Lines().size()) << expected;
        EXPECT_EQ(expected, log.Lines()[0].m_class + " " + log.Lines()[0].m_message);
        EXPECT_EQ("LogFilter", log.Lines()[0].m_function);
    }
}

TEST_F(MetadataFilterTest, TheBaseFilterCannotBeCloned)
{
    class Bare : public DSIMetadataFilter
    {
      public:
        Bare() : DSIMetadataFilter(0) {}
        bool MatchesCurrentRow() override { return true; }
        Support::SqlData* GetValueHolder() override { return nullptr; }
        void LogFilter(Support::ILogger*) override {}
        void Accept(DSIMetadataRestrictionGenerator*) override {}
    };
    EXPECT_THROW(Bare().Clone(), Support::InvalidOperationException);
}
} // namespace
} // namespace Velmo::DSI::MetadataFilterTestFile
