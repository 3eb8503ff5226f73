#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberCast.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace NumberCastTestFile
{
using namespace Velmo::Support;

namespace
{
std::vector<std::string> Params(const ErrorException& in_exception)
{
    std::vector<std::string> result;
    for (const velmo_wstring& text : in_exception.GetMessageParams())
        result.push_back(text.GetAsUTF8());
    return result;
}
} // namespace

TEST(NumberCastTest, FailedCheckRaisesNumberCastErrorWithSevenParameters)
{
    VelmoTest::TraceCapture trace;

    try
    {
        CheckNumberCast<unsigned int, int>(false, "AttributeData::GetInt32Value", 321, 4294967295u,
                                           "AttributeData.cpp",
                                           "in_value <= std::numeric_limits<TTo>::max()");
        FAIL() << "nothing thrown";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("NumberCastError", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
        EXPECT_EQ((std::vector<std::string>{"4294967295", "unsigned int", "int",
                                            "in_value <= std::numeric_limits<TTo>::max()",
                                            "AttributeData::GetInt32Value", "321", "AttributeData.cpp"}),
                  Params(e));
    }

    const std::string expected =
        "The cast failed: source value: (4294967295), source type: (unsigned int), "
        "destination type: (int). Failed Check: (in_value <= std::numeric_limits<TTo>::max()).";
    const std::string text = trace.Text();
    const std::size_t first = text.find(expected);
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find(expected, first + 1)) << "traced more than once";
    EXPECT_NE(std::string::npos, text.find("AttributeData::GetInt32Value:321")) << text;
}

TEST(NumberCastTest, PassingCheckDoesNothing)
{
    EXPECT_NO_THROW((CheckNumberCast<unsigned int, int>(true, "f", 1, 5u, "f.cpp", "check")));
}

TEST(NumberCastTest, CheckedNarrowing)
{
    struct Case
    {
        const char* name;
        std::function<long long()> cast;
        bool fails;
        long long value;
        const char* failedCheck;
        const char* sourceText;
        const char* sourceType;
        const char* destinationType;
    };
    const char* negative = "trying to assign a negative number to an unsigned type.";
    const char* upper = "in_value <= std::numeric_limits<TTo>::max()";
    const char* lower = "in_value >= std::numeric_limits<TTo>::min()";
    const std::vector<Case> cases = {
        {"int64 max fits int32", [] { return VELMO_NUMERIC_CAST(std::int32_t, std::int64_t{2147483647}); },
         false, 2147483647, nullptr, nullptr, nullptr, nullptr},
        {"int64 min fits int32",
         [] { return VELMO_NUMERIC_CAST(std::int32_t, std::int64_t{-2147483647 - 1}); }, false, -2147483648LL,
         nullptr, nullptr, nullptr, nullptr},
        {"int64 above int32", [] { return VELMO_NUMERIC_CAST(std::int32_t, std::int64_t{2147483648}); }, true,
         0, upper, "2147483648", "long", "int"},
        {"int64 below int32", [] { return VELMO_NUMERIC_CAST(std::int32_t, std::int64_t{-2147483649}); },
         true, 0, lower, "-2147483649", "long", "int"},
        {"size_t above int32", [] { return VELMO_NUMERIC_CAST(std::int32_t, std::size_t{4294967296}); }, true,
         0, upper, "4294967296", "unsigned long", "int"},
        {"size_t fits int32", [] { return VELMO_NUMERIC_CAST(std::int32_t, std::size_t{7}); }, false, 7,
         nullptr, nullptr, nullptr, nullptr},
        {"negative to unsigned", [] { return static_cast<long long>(VELMO_NUMERIC_CAST(std::uint32_t, -1)); },
         true, 0, negative, "-1", "int", "unsigned int"},
        {"uint32 max to int32",
         [] { return VELMO_NUMERIC_CAST(std::int32_t, std::numeric_limits<std::uint32_t>::max()); }, true, 0,
         upper, "4294967295", "unsigned int", "int"},
        {"int32 to int64 widens", [] { return VELMO_NUMERIC_CAST(std::int64_t, -5); }, false, -5, nullptr,
         nullptr, nullptr, nullptr},
        {"uint32 to uint16", [] { return static_cast<long long>(VELMO_NUMERIC_CAST(std::uint16_t, 65536u)); },
         true, 0, upper, "65536", "unsigned int", "unsigned short"},
        {"int to char16_t", [] { return static_cast<long long>(VELMO_NUMERIC_CAST(char16_t, 65535)); }, false,
         65535, nullptr, nullptr, nullptr, nullptr},
        {"int64 negative to uint64",
         [] { return static_cast<long long>(VELMO_NUMERIC_CAST(std::uint64_t, std::int64_t{-9})); }, true, 0,
         negative, "-9", "long", "unsigned long"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.fails)
        {
            EXPECT_EQ(c.value, c.cast());
            continue;
        }
        try
        {
            c.cast();
            ADD_FAILURE() << "not refused";
        }
        catch (const ErrorException& e)
        {
            const std::vector<std::string> params = Params(e);
            ASSERT_EQ(7u, params.size());
            EXPECT_EQ(c.sourceText, params[0]);
            EXPECT_EQ(c.sourceType, params[1]);
            EXPECT_EQ(c.destinationType, params[2]);
            EXPECT_EQ(c.failedCheck, params[3]);
            EXPECT_NE(std::string::npos, params[6].find("NumberCastTest.cpp"));
        }
    }
}
} // namespace NumberCastTestFile
