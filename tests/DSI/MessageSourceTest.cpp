#include "DSI/DSIMessageSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DSI::MessageSourceTestFile
{
namespace
{
struct SubstitutionCase
{
    const char* m_text;
    std::vector<std::string> m_params;
    const char* m_expected;
};

const std::vector<SubstitutionCase> SUBSTITUTION_CASES = {
    {"[Velmo][DSI] (40) Column %1% not found in %2%.",
     {"c7", "T"},
     "[Velmo][DSI] (40) Column c7 not found in T."},
    {"[Velmo][DSI] (40) Column %1% not found in %2%.",
     {"c7"},
     "[Velmo][DSI] (40) Column c7 not found in %2%."},
    {"%1%%2%", {"a", "b"}, "ab"},
    {"up 100%", {"x"}, "up 100%"},
    {"50 % of 60 %", {}, "50 % of 60 %"},
    {"%0% stays", {"x"}, "%0% stays"},
    {"%+2%", {"a", "b"}, "b"},
    {"%-1% stays", {"a"}, "%-1% stays"},
    {"%1% and %1%", {"x"}, "x and x"},
    {"only %1%", {"a", "b", "c"}, "only a"},
    {"not again: %1%", {"%1%"}, "not again: %1%"},
    {"100% sure, %1%", {"x"}, "100% sure, x"},
    {"", {"x"}, ""},
};

TEST(MessageSourceTest, ParametersFillTheirPlaceholders)
{
    for (const SubstitutionCase& c : SUBSTITUTION_CASES)
    {
        SCOPED_TRACE(c.m_text);
        std::vector<velmo_wstring> params;
        for (const std::string& p : c.m_params)
            params.emplace_back(p);
        EXPECT_EQ(c.m_expected,
                  DSIMessageSource::GetParameterizedMessage(velmo_wstring(c.m_text), params).GetAsUTF8());
    }
}

TEST(MessageSourceTest, ParameterIndexFindsTheNextPlaceholder)
{
    std::int32_t begin = 0;
    std::int32_t end = 0;
    EXPECT_EQ(1, DSIMessageSource::GetParameterIndex(velmo_wstring(u"ab %2% c"), 0, begin, end));
    EXPECT_EQ(3, begin);
    EXPECT_EQ(5, end);
    EXPECT_EQ(-1, DSIMessageSource::GetParameterIndex(velmo_wstring(u"ab %x% c"), 0, begin, end));
    EXPECT_EQ(5, end);
    EXPECT_EQ(-1, DSIMessageSource::GetParameterIndex(velmo_wstring(u"no more"), 0, begin, end));
    EXPECT_EQ(-1, begin);
    EXPECT_EQ(-1, end);
}
} // namespace
} // namespace Velmo::DSI::MessageSourceTestFile
