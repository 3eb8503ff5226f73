#include "FakeMessageSource.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace LocalizableDiagnosticTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeMessageSource;
using VelmoTest::U8;

namespace
{
std::vector<std::string> Texts(const std::vector<LocalizableString>& in_params)
{
    std::vector<std::string> result;
    for (const LocalizableString& p : in_params)
        result.push_back(U8(p.ToString()));
    return result;
}
} // namespace

TEST(LocalizableStringTest, LiteralIsTheSameInEveryLocale)
{
    FakeMessageSource source;
    const LocalizableString s(velmo_wstring("fixed"));
    EXPECT_FALSE(s.IsDiagnostic());
    EXPECT_EQ("fixed", U8(s.GetString(&source, "de-DE")));
    EXPECT_EQ("fixed", U8(s.GetString(nullptr, "")));
    EXPECT_EQ("fixed", U8(s.ToString()));
    EXPECT_EQ(0, source.m_loads);

    const LocalizableString nullText{velmo_wstring()};
    EXPECT_TRUE(nullText.ToString().IsNull());

    const LocalizableString copy(s);
    EXPECT_EQ("fixed", U8(copy.ToString()));
}

TEST(LocalizableDiagnosticTest, DescribesItself)
{
    struct Case
    {
        LocalizableDiagnostic diagnostic;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {LocalizableDiagnostic(SUPPORT_ERROR, velmo_wstring("StrToNumConvFailed"), {velmo_wstring("12x")}),
         "LocalizableDiagnostic(MessageKey=\"StrToNumConvFailed\" ComponentID=3 Params=[12x])"},
        {KEL_LOCALIZABLE_DIAG(DSI_ERROR, "NoParams"),
         "LocalizableDiagnostic(MessageKey=\"NoParams\" ComponentID=2)"},
        {KEL_LOCALIZABLE_DIAG(ODBC_ERROR, "Say\"Hi\""),
         "LocalizableDiagnostic(MessageKey=\"Say\\\"Hi\\\"\" ComponentID=1)"},
        {KEL_LOCALIZABLE_DIAG3(-7, "K", "a\"b", "c", "d"),
         "LocalizableDiagnostic(MessageKey=\"K\" ComponentID=-7 Params=[a\"b, c, d])"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, U8(c.diagnostic.ToString()));
        EXPECT_TRUE(c.diagnostic.IsDiagnostic());
        EXPECT_FALSE(c.diagnostic.IsPreformatted());
    }
}

TEST(LocalizableDiagnosticTest, KeyBasedAccessorsAndRendering)
{
    FakeMessageSource source;
    source.AddMessage(DSI_ERROR, "ColumnOutOfRange", "column %1 of %2", 1234);
    const LocalizableDiagnostic d =
        KEL_LOCALIZABLE_DIAG2(DSI_ERROR, "ColumnOutOfRange", "5", velmo_wstring("t"));
    EXPECT_EQ(DSI_ERROR, d.GetComponentId());
    EXPECT_EQ("ColumnOutOfRange", U8(d.GetMessageKey()));
    EXPECT_EQ((std::vector<std::string>{"5", "t"}), Texts(d.GetParameters()));

    std::int32_t nativeErrorCode = 0;
    EXPECT_EQ("[ja-JP] column 5 of t", U8(d.GetMessage(&source, "ja-JP", nativeErrorCode)));
    EXPECT_EQ(1234, nativeErrorCode);
    EXPECT_EQ("[en-US] column 5 of t", U8(d.GetString(&source, "en-US")));
    EXPECT_EQ(1234, d.GetNativeErrorCode(&source));
    EXPECT_EQ(1, source.m_nativeCodeQueries);

    // A key the source does not know: the source decides what is shown.
    const LocalizableDiagnostic unknown = KEL_LOCALIZABLE_DIAG(DSI_ERROR, "Nope");
    EXPECT_EQ("[en-US] unknown key Nope in component 2",
              U8(unknown.GetMessage(&source, "en-US", nativeErrorCode)));
    EXPECT_EQ(-1, nativeErrorCode);
}

TEST(LocalizableDiagnosticTest, CopiesShareTheImplementation)
{
    const LocalizableDiagnostic d = KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, "K", "p");
    const LocalizableDiagnostic copy(d);
    EXPECT_EQ(&d.GetMessageKey(), &copy.GetMessageKey());
    const LocalizableString asString(d);
    EXPECT_EQ(U8(d.ToString()), U8(asString.ToString()));
}

TEST(LocalizableDiagnosticTest, ReadyText)
{
    FakeMessageSource source;
    const LocalizableDiagnostic d(velmo_wstring("Server said no."), 404);
    EXPECT_TRUE(d.IsPreformatted());
    EXPECT_TRUE(d.IsDiagnostic());
    EXPECT_EQ(0, d.GetComponentId());
    EXPECT_EQ("Server said no.", U8(d.GetMessageKey()));
    EXPECT_EQ("Server said no.", U8(d.ToString()));
    EXPECT_TRUE(d.GetParameters().empty());
    EXPECT_EQ(404, d.GetNativeErrorCode());
    EXPECT_EQ(404, d.GetNativeErrorCode(&source));
    for (const char* locale : {"en-US", "de-DE", ""})
    {
        std::int32_t nativeErrorCode = 0;
        EXPECT_EQ("Server said no.", U8(d.GetMessage(&source, locale, nativeErrorCode)));
        EXPECT_EQ(404, nativeErrorCode);
        EXPECT_EQ("Server said no.", U8(d.GetString(nullptr, locale)));
    }
    EXPECT_EQ(0, source.m_loads);
    EXPECT_EQ(0, source.m_nativeCodeQueries);
}

TEST(LocalizableDiagnosticDeathTest, NativeErrorCodeOfAKeyWithoutSourceIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LocalizableDiagnostic d = KEL_LOCALIZABLE_DIAG(SUPPORT_ERROR, "K");
    EXPECT_DEATH(d.GetNativeErrorCode(), "Should never be called, is not preformatted!");
}

TEST(LocalizableStringVecBuilderTest, EveryParameterForm)
{
    const char16_t wide[] = u"wide\0ignored";
    const char latin1[] = "caf\xe9";
    std::vector<LocalizableString> params = LocalizableStringVecBuilder(9)
                                                .AddParameter(std::string("std"))
                                                .AddParameter("c string")
                                                .AddParameter(std::u16string(u"u16"))
                                                .AddParameter(std::wstring(L"w\u00e9"))
                                                .AddParameter(latin1, 4, ENC_LATIN1)
                                                .AddParameter(wide, VELMO_NTS)
                                                .AddParameter(wide, 2)
                                                .AddParameter(velmo_wstring("velmo"))
                                                .AddParameter(KEL_LOCALIZABLE_DIAG(SUPPORT_ERROR, "Nested"))
                                                .GetParameters();
    EXPECT_EQ(
        (std::vector<std::string>{"std", "c string", "u16", "w\xc3\xa9", "caf\xc3\xa9", "wide", "wi", "velmo",
                                  "LocalizableDiagnostic(MessageKey=\"Nested\" ComponentID=3)"}),
        Texts(params));
}

TEST(LocalizableStringVecBuilderTest, ImpossibleCountThrows)
{
    for (const std::size_t count : {std::size_t{536870912}, std::numeric_limits<std::size_t>::max()})
    {
        SCOPED_TRACE(count);
        try
        {
            LocalizableStringVecBuilder builder(count);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::length_error& e)
        {
            EXPECT_STREQ("vector too long", e.what());
        }
    }
    EXPECT_EQ(3u, KEL_LOCALIZABLE_STRING_VEC3("a", "b", "c").size());
}

TEST(LocalizableDiagnosticBuilderTest, BuildMovesByDefault)
{
    LocalizableDiagnosticBuilder builder(DSI_ERROR, velmo_wstring("K"));
    builder.AddParameter("one").AddParameter(std::string("two")).AddParameter(u"three", VELMO_NTS);
    const LocalizableDiagnostic d = builder.Build();
    EXPECT_EQ("LocalizableDiagnostic(MessageKey=\"K\" ComponentID=2 Params=[one, two, three])",
              U8(d.ToString()));

    // Spent: the key was handed over.
    EXPECT_THROW(builder.Build(), InvalidOperationException);
    EXPECT_THROW(builder.AddParameter("four"), InvalidOperationException);
}

TEST(LocalizableDiagnosticBuilderTest, BuildWithCopyKeepsTheBuilderUsable)
{
    LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, velmo_wstring("K"), 2);
    builder.AddParameter(velmo_wstring("x")).AddParameter("abc", 2, ENC_UTF8);
    const LocalizableDiagnostic first = builder.Build(true);
    const LocalizableDiagnostic second = builder.Build(true);
    EXPECT_EQ(U8(first.ToString()), U8(second.ToString()));
    EXPECT_EQ("LocalizableDiagnostic(MessageKey=\"K\" ComponentID=3 Params=[x, ab])", U8(second.ToString()));
    const LocalizableDiagnostic third = builder.Build();
    EXPECT_EQ(U8(first.ToString()), U8(third.ToString()));
}

TEST(LocalizableDiagnosticBuilderTest, NullKeyIsRefusedWithTheConventionalParameters)
{
    try
    {
        LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, velmo_wstring());
        FAIL() << "a null key was accepted";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", U8(e.GetMessageKeyOrText()));
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        const std::vector<velmo_wstring>& params = e.GetMessageParams();
        ASSERT_EQ(3u, params.size());
        EXPECT_EQ("LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder", U8(params[0]));
        EXPECT_NE(std::string::npos, U8(params[1]).find("LocalizableDiagnosticBuilder.cpp"));
        EXPECT_GT(std::stoi(U8(params[2])), 0);
    }
}

TEST(LocalizableStringDeathTest, NullImplementationIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LocalizableString(static_cast<LocalizableString::Impl*>(nullptr)),
                 "Assertion Failed: !m_impl.IsNull\\(\\)");
}
} // namespace LocalizableDiagnosticTestFile
