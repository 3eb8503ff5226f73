#include "FakeMessageSource.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/StartupInitException.h"
#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace ErrorExceptionTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeMessageSource;
using VelmoTest::U8;

namespace
{
std::vector<std::string> ParamTexts(const ErrorException& in_exception)
{
    std::vector<std::string> result;
    for (const velmo_wstring& text : in_exception.GetMessageParams())
        result.push_back(U8(text));
    return result;
}

struct ClassCase
{
    const char* name;
    std::function<void()> thrower;
    DiagState diagState;
    std::int32_t componentId;
    const char* key;
    std::vector<std::string> params;
    velmo_row_t row;
    std::int32_t column;
    const char* customState; // nullptr when none
};

const std::vector<ClassCase>& ClassCases()
{
    static const std::vector<ClassCase> cases = {
        {"ErrorException custom state with params",
         [] {
             throw ErrorException(SQLState("42S02"), DSI_ERROR, "TableNotFound", {velmo_wstring("t1")}, 7, 2);
         },
         DIAG_GENERAL_ERROR,
         DSI_ERROR,
         "TableNotFound",
         {"t1"},
         7,
         2,
         "42S02"},
        {"ErrorException custom state",
         [] { throw ErrorException(SQLState("HY008"), ODBC_ERROR, "OperationCanceled", 0, 0); },
         DIAG_GENERAL_ERROR,
         ODBC_ERROR,
         "OperationCanceled",
         {},
         0,
         0,
         "HY008"},
        {"ErrorException diag state with params",
         []
         {
             throw ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, "CursorOpen",
                                  {velmo_wstring("a"), velmo_wstring("b")}, 3, 4);
         },
         DIAG_INVALID_CURSOR_STATE,
         ODBC_ERROR,
         "CursorOpen",
         {"a", "b"},
         3,
         4,
         nullptr},
        {"ErrorException diag state",
         [] { throw ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, "FuncSeqErr", -1, -1); },
         DIAG_FUNC_SQNCE_ERR,
         ODBC_ERROR,
         "FuncSeqErr",
         {},
         -1,
         -1,
         nullptr},
        {"ErrorException diagnostic",
         []
         {
             throw ErrorException(DIAG_INVALID_NULL_PTR,
                                  KEL_LOCALIZABLE_DIAG1(DSI_ERROR, "NullPtr", "in_buffer"), 11, 12);
         },
         DIAG_INVALID_NULL_PTR,
         DSI_ERROR,
         "NullPtr",
         {"in_buffer"},
         11,
         12,
         nullptr},
        {"SupportException with params",
         [] { throw SupportException(VE_ERR_PREC_EXCEEDED, KEL_LOCALIZABLE_STRING_VEC2("39", "38")); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "MaxPrecisionExceeded",
         {"39", "38"},
         -1,
         -1,
         nullptr},
        {"SupportException",
         [] { throw SupportException(VE_ERR_OUT_OF_MEMORY); },
         DIAG_MEM_MGMT_ERR,
         SUPPORT_ERROR,
         "OutOfMemoryError",
         {},
         -1,
         -1,
         nullptr},
        {"BadPrecisionException",
         [] { throw BadPrecisionException(VE_ERR_PREC_LESS_THAN_ZERO); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "PrecLessThanZero",
         {},
         -1,
         -1,
         nullptr},
        {"BadScaleException",
         [] { throw BadScaleException(VE_ERR_SCALE_LESS_THAN_ZERO); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "ScaleLessThanZero",
         {},
         -1,
         -1,
         nullptr},
        {"InvalidTypeConversionException",
         []
         {
             throw InvalidTypeConversionException(VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED,
                                                  KEL_LOCALIZABLE_STRING_VEC1("x"));
         },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "DataConvAlgorithmNotSupported",
         {"x"},
         -1,
         -1,
         nullptr},
        {"InvalidArgumentException",
         []
         { throw InvalidArgumentException(VE_ERR_INVALID_ARG, KEL_LOCALIZABLE_STRING_VEC2("f.cpp", "10")); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "InvalidArgument",
         {"f.cpp", "10"},
         -1,
         -1,
         nullptr},
        {"InvalidOperationException",
         []
         {
             throw InvalidOperationException(VE_ERR_INVALID_OPR,
                                             KEL_LOCALIZABLE_STRING_VEC3("GetInt16Value", "f.cpp", "12"));
         },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "InvalidOperation",
         {"GetInt16Value", "f.cpp", "12"},
         -1,
         -1,
         nullptr},
        {"ProductException",
         [] { throw ProductException(velmo_wstring("PRSomething")); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "PRSomething",
         {},
         -1,
         -1,
         nullptr},
        {"NumberConversionInvalidDataException",
         []
         {
             throw NumberConversionInvalidDataException(
                 KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, "StrToNumConvFailed", "12x"));
         },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "StrToNumConvFailed",
         {"12x"},
         -1,
         -1,
         nullptr},
        {"NumberConversionOutOfRangeException",
         [] { throw NumberConversionOutOfRangeException(velmo_wstring("NumToStrConvFailed")); },
         DIAG_GENERAL_ERROR,
         SUPPORT_ERROR,
         "NumToStrConvFailed",
         {},
         -1,
         -1,
         nullptr},
    };
    return cases;
}
} // namespace

TEST(ErrorExceptionTest, EveryClassCarriesItsDiagnosticAndRendersThroughTheSource)
{
    FakeMessageSource source;
    for (const ClassCase& c : ClassCases())
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.thrower();
            FAIL() << "nothing thrown";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(c.diagState, e.GetDiagState());
            EXPECT_EQ(c.componentId, e.GetComponentId());
            EXPECT_EQ(c.key, U8(e.GetMessageKeyOrText()));
            EXPECT_EQ(!c.params.empty(), e.HasMessageParams());
            EXPECT_FALSE(e.HasPreformattedMessage());
            EXPECT_EQ(c.params, ParamTexts(e));
            EXPECT_EQ(c.row, e.GetRowNumber());
            EXPECT_EQ(c.column, e.GetColumnNumber());
            EXPECT_EQ(nullptr != c.customState, e.HasCustomState());
            if (nullptr != c.customState)
            {
                EXPECT_STREQ(c.customState, e.GetCustomState().GetState());
            }
            EXPECT_FALSE(e.IsMessageAvailable());

            // Render through a source that knows the key: the parameters are substituted, in order.
            std::string messageTemplate = "text of " + std::string(c.key);
            for (std::size_t i = 1; i <= c.params.size(); ++i)
                messageTemplate += " <%" + std::to_string(i) + ">";
            source.AddMessage(c.componentId, c.key, messageTemplate, 40 + c.componentId);
            std::string expected = "[de-DE] text of " + std::string(c.key);
            for (const std::string& p : c.params)
                expected += " <" + p + ">";
            EXPECT_EQ(expected, U8(e.GetMessageText(&source, "de-DE")));
            EXPECT_EQ(40 + c.componentId, e.GetNativeErrorCode());
            EXPECT_TRUE(e.IsMessageAvailable());
            EXPECT_EQ(expected, U8(e.GetMessageKeyOrText()));
            EXPECT_EQ(expected, e.what());
        }
    }
}

TEST(ErrorExceptionTest, CatchingByBase)
{
    EXPECT_THROW(throw NumberConversionOutOfRangeException(velmo_wstring("K")), NumberConversionException);
    EXPECT_THROW(throw NumberConversionInvalidDataException(velmo_wstring("K")), NumberConversionException);
    EXPECT_THROW(throw NumberConversionInvalidDataException(velmo_wstring("K")), ProductException);
    EXPECT_THROW(throw StartupInitException(velmo_wstring("x")), ProductException);
    EXPECT_THROW(throw BadPrecisionException(VE_ERR_PREC_LESS_THAN_ZERO), BadTypeMetadataException);
    EXPECT_THROW(throw BadScaleException(VE_ERR_SCALE_LESS_THAN_ZERO), SupportException);
    EXPECT_THROW(throw InvalidOperationException(VE_ERR_INVALID_OPR), ErrorException);
    EXPECT_THROW(throw InvalidArgumentException(VE_ERR_INVALID_ARG), std::exception);
}

TEST(ErrorExceptionTest, ReadyTextNeedsNoSource)
{
    const ErrorException withState(PREFORMATTED, DIAG_COMM_LINK_FAILURE, 17,
                                   velmo_wstring("Connection reset."), 2, 3);
    const ErrorException withCustom(PREFORMATTED, SQLState("08S01"), 18, velmo_wstring("Gone."));
    FakeMessageSource source;

    EXPECT_TRUE(withState.IsMessageAvailable());
    EXPECT_TRUE(withState.HasPreformattedMessage());
    EXPECT_TRUE(withCustom.HasPreformattedMessage());
    EXPECT_EQ("Connection reset.", U8(withState.GetMessageText(nullptr, "")));
    EXPECT_EQ("Connection reset.", U8(withState.GetMessageText(&source, "fr-FR")));
    EXPECT_EQ("Connection reset.", U8(withState.ToString()));
    EXPECT_STREQ("Connection reset.", withState.what());
    EXPECT_EQ("Connection reset.", U8(withState.GetMessageKeyOrText()));
    EXPECT_EQ(0, withState.GetComponentId());
    EXPECT_EQ(DIAG_COMM_LINK_FAILURE, withState.GetDiagState());
    EXPECT_EQ(17, withState.GetDiagnostic().GetNativeErrorCode());
    EXPECT_FALSE(withState.HasCustomState());
    EXPECT_EQ(2, withState.GetRowNumber());
    EXPECT_EQ(3, withState.GetColumnNumber());
    EXPECT_EQ(0, source.m_loads);

    EXPECT_EQ(DIAG_GENERAL_ERROR, withCustom.GetDiagState());
    EXPECT_STREQ("08S01", withCustom.GetCustomState().GetState());
    EXPECT_EQ("Gone.", U8(withCustom.GetMessageText(&source, "en-US")));
    EXPECT_EQ(18, withCustom.GetDiagnostic().GetNativeErrorCode(&source));
}

TEST(ErrorExceptionTest, StartupInitExceptionShowsItsSentenceNotAKeyLookup)
{
    const char* sentence =
        "VelmoSettingReader::GetDriverManagerEncoding(): \"UTF-9\" is not a legal encoding.";
    FakeMessageSource source;
    try
    {
        VELMO_THROW(StartupInitException(velmo_wstring(sentence)));
    }
    catch (const ErrorException& e)
    {
        EXPECT_TRUE(e.IsMessageAvailable());
        EXPECT_EQ(sentence, U8(e.GetMessageText(&source, "en-US")));
        EXPECT_EQ(0, source.m_loads) << "the sentence must not be looked up as a message key";
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(sentence, U8(e.ToString()));
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
}

TEST(ErrorExceptionTest, UnformattedDescription)
{
    const ErrorException plain(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "StrToNumConvFailed",
                               {velmo_wstring("12x")}, -1, -1);
    EXPECT_EQ(
        "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"StrToNumConvFailed\\\" "
        "ComponentID=3 Params=[12x])\" ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN DiagState=63}",
        U8(plain.ToString()));

    const ErrorException placed(SQLState("42\"02"), DSI_ERROR, "K", 12, 4);
    EXPECT_EQ(
        "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"K\\\" ComponentID=2)\" "
        "ComponentID=2' RowNumber=12 ColumnNumber=4 CustomState=\"42\\\"02\" DiagState=63}",
        U8(placed.ToString()));

    const ErrorException bigRow(DIAG_ERR_IN_ROW, ODBC_ERROR, "K", velmo_row_t(5000000000), 0);
    EXPECT_NE(std::string::npos,
              U8(bigRow.ToString()).find("RowNumber=5000000000 ColumnNumber=0 DiagState=8}"));
}

TEST(ErrorExceptionTest, WhatBeforeAndAfterLoading)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "loaded", 5);

    // what() first: it keeps the description it cached, while the localized text is still loaded later.
    const ErrorException first(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    const std::string description = first.what();
    EXPECT_EQ(0u, description.find("Unformatted ErrorException: {Message="));
    EXPECT_EQ("[en-US] loaded", U8(first.GetMessageText(&source, "en-US")));
    EXPECT_EQ(description, first.what());
    EXPECT_EQ("[en-US] loaded", U8(first.ToString()));

    // GetMessageText first: what() gives the loaded text.
    const ErrorException second(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    EXPECT_EQ("[en-US] loaded", U8(second.GetMessageText(&source, "en-US")));
    EXPECT_STREQ("[en-US] loaded", second.what());
}

// Filling the cache in must not free what earlier accessors handed out (run under AddressSanitizer).
TEST(ErrorExceptionTest, HandedOutTextsStayValidWhileTheExceptionLives)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "loaded %1", 5);

    const ErrorException whatFirst(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K", {velmo_wstring("p1")});
    const char* what = whatFirst.what();
    const std::string description(what);
    const std::vector<velmo_wstring>& params = whatFirst.GetMessageParams();
    EXPECT_EQ("[en-US] loaded p1", U8(whatFirst.GetMessageText(&source, "en-US")));
    EXPECT_EQ(description, what);
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ("p1", U8(params[0]));

    const ErrorException loadedFirst(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K", {velmo_wstring("p1")});
    EXPECT_EQ("[en-US] loaded p1", U8(loadedFirst.GetMessageText(&source, "en-US")));
    const velmo_wstring& text = loadedFirst.GetMessageKeyOrText();
    EXPECT_EQ(1u, loadedFirst.GetMessageParams().size());
    EXPECT_EQ("[en-US] loaded p1", U8(text));

    // An empty text is handed out without growing the cache on every call.
    const ErrorException empty(PREFORMATTED, DIAG_GENERAL_ERROR, 0, velmo_wstring(""));
    EXPECT_STREQ("", empty.what());
    EXPECT_STREQ("", empty.what());
}

TEST(ErrorExceptionTest, TheFirstLoadDecidesTheLanguage)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "text", 5);
    const ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    EXPECT_EQ("[fr-FR] text", U8(e.GetMessageText(&source, "fr-FR")));
    EXPECT_EQ("[fr-FR] text", U8(e.GetMessageText(&source, "en-US")));
    EXPECT_EQ("[fr-FR] text", U8(e.GetMessageText(nullptr, "en-US")));
    EXPECT_EQ(1, source.m_loads);
}

TEST(ErrorExceptionTest, NullSourceCachesAComplaint)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "text", 5);
    const ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    EXPECT_EQ("Cannot create a message with a NULL message source.", U8(e.GetMessageText(nullptr, "en-US")));
    EXPECT_EQ(-1, e.GetNativeErrorCode());
    EXPECT_EQ("Cannot create a message with a NULL message source.", U8(e.GetMessageText(&source, "en-US")));
    EXPECT_EQ(0, source.m_loads);
}

TEST(ErrorExceptionTest, SharedPtrSourceOverload)
{
    SharedPtr<IMessageSource> source(new FakeMessageSource());
    static_cast<FakeMessageSource*>(source.Get())->AddMessage(DSI_ERROR, "K", "shared", 1);
    const ErrorException e(DIAG_GENERAL_ERROR, DSI_ERROR, "K");
    EXPECT_EQ("[en-US] shared", U8(e.GetMessageText(source, "en-US")));
}

TEST(ErrorExceptionTest, FailingSourceLeavesTheCacheAlone)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "text", 5);
    source.m_throwOnLoad = true;
    const ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    EXPECT_THROW(e.GetMessageText(&source, "en-US"), std::runtime_error);
    EXPECT_FALSE(e.IsMessageAvailable());
    source.m_throwOnLoad = false;
    EXPECT_EQ("[en-US] text", U8(e.GetMessageText(&source, "en-US")));
}

TEST(ErrorExceptionTest, CopiesShareTheCacheAsItWasWhenCopied)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "K", "text", 5);
    const ErrorException original(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K");
    const ErrorException before(original);
    EXPECT_EQ("[it-IT] text", U8(original.GetMessageText(&source, "it-IT")));
    const ErrorException after(original);
    EXPECT_FALSE(before.IsMessageAvailable());
    EXPECT_TRUE(after.IsMessageAvailable());
    EXPECT_EQ("[it-IT] text", U8(after.GetMessageText(&source, "en-US")));
    EXPECT_EQ(1, source.m_loads);

    // A copy on another thread renders on its own.
    ErrorException onThread(before);
    std::string rendered;
    std::thread worker([&] { rendered = U8(onThread.GetMessageText(&source, "es-ES")); });
    worker.join();
    EXPECT_EQ("[es-ES] text", rendered);
}

TEST(ErrorExceptionTest, RowAndColumnAreFilledInOnlyWhenUnknownOrForced)
{
    ErrorException known(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K", 3, 4);
    known.SetRowNumber(5);
    known.SetColumnNumber(6);
    EXPECT_EQ(3, known.GetRowNumber());
    EXPECT_EQ(4, known.GetColumnNumber());
    known.SetRowNumber(5, true);
    known.SetColumnNumber(6, true);
    EXPECT_EQ(5, known.GetRowNumber());
    EXPECT_EQ(6, known.GetColumnNumber());

    ErrorException unknown(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "K", -1, -1);
    unknown.SetRowNumber(5, false);
    unknown.SetColumnNumber(6, false);
    EXPECT_EQ(5, unknown.GetRowNumber());
    EXPECT_EQ(6, unknown.GetColumnNumber());
}

TEST(ErrorExceptionTest, NestedDiagnosticParameterRendersInTheSameLocale)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "Outer", "outer(%1,%2)", 1);
    source.AddMessage(DSI_ERROR, "Inner", "inner", 2);
    const ErrorException e(
        DIAG_GENERAL_ERROR,
        KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "Outer", KEL_LOCALIZABLE_DIAG(DSI_ERROR, "Inner"), "lit"));
    EXPECT_EQ("[pt-BR] outer([pt-BR] inner,lit)", U8(e.GetMessageText(&source, "pt-BR")));
    // Its own parameter text (for traces) is the nested diagnostic's description.
    EXPECT_EQ((std::vector<std::string>{"LocalizableDiagnostic(MessageKey=\"Inner\" ComponentID=2)", "lit"}),
              ParamTexts(e));
}

// ---- The exception being handled

namespace
{
struct CurrentCase
{
    const char* name;
    std::function<void()> thrower;
    bool preformatted;
    std::int32_t componentId;
    const char* keyOrText;
    std::vector<std::string> params;
};

const std::vector<CurrentCase>& CurrentCases()
{
    static const std::vector<CurrentCase> cases = {
        {"ErrorException",
         [] { throw SupportException(VE_ERR_SEM_INIT); },
         false,
         SUPPORT_ERROR,
         "ErrSemaphoreInit",
         {}},
        {"LocalizableDiagnostic",
         [] { throw KEL_LOCALIZABLE_DIAG1(DSI_ERROR, "DsiKey", "p"); },
         false,
         DSI_ERROR,
         "DsiKey",
         {"p"}},
        {"LocalizableString",
         [] { throw LocalizableString(velmo_wstring("wrapped")); },
         false,
         SUPPORT_ERROR,
         "WrapperMessage",
         {"wrapped"}},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, true, 0, "bad allocation", {}},
        {"std::runtime_error", [] { throw std::runtime_error("it broke"); }, true, 0, "it broke", {}},
        {"std::wstring", [] { throw std::wstring(L"wide \u00e9"); }, true, 0, "wide \xc3\xa9", {}},
        {"std::string", [] { throw std::string("narrow"); }, true, 0, "narrow", {}},
        {"velmo_wstring", [] { throw velmo_wstring("velmo"); }, true, 0, "velmo", {}},
        {"const char*", [] { throw "c string"; }, true, 0, "c string", {}},
        {"const wchar_t*", [] { throw L"wide c string"; }, true, 0, "wide c string", {}},
        {"int", [] { throw 42; }, true, 0, "Unknown exception type.", {}},
    };
    return cases;
}
} // namespace

TEST(CurrentExceptionTest, AsLocalizableDiagnosticAndAsErrorException)
{
    for (const CurrentCase& c : CurrentCases())
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.thrower();
        }
        catch (...)
        {
            const LocalizableDiagnostic diagnostic = GetCurrentExceptionAsLocalizableDiagnostic(0);
            EXPECT_EQ(c.preformatted, diagnostic.IsPreformatted());
            EXPECT_EQ(c.componentId, diagnostic.GetComponentId());
            EXPECT_EQ(c.keyOrText, U8(diagnostic.GetMessageKey()));
            std::vector<std::string> params;
            for (const LocalizableString& p : diagnostic.GetParameters())
                params.push_back(U8(p.ToString()));
            EXPECT_EQ(c.params, params);

            const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(0);
            EXPECT_EQ(c.componentId, e.GetComponentId());
            EXPECT_EQ(c.keyOrText, U8(e.GetMessageKeyOrText()));
            EXPECT_EQ(-1, e.GetRowNumber());
            EXPECT_EQ(-1, e.GetColumnNumber());
            if (c.preformatted)
            {
                EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
                EXPECT_EQ(c.keyOrText, U8(e.GetMessageText(nullptr, "")));
                EXPECT_EQ(0, e.GetDiagnostic().GetNativeErrorCode());
            }
        }
    }
}

TEST(CurrentExceptionTest, ErrorExceptionIsReturnedWithItsOwnState)
{
    try
    {
        throw ErrorException(DIAG_INVALID_CURSOR_POS, ODBC_ERROR, "CursorPos", 9, 8);
    }
    catch (...)
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException();
        EXPECT_EQ(DIAG_INVALID_CURSOR_POS, e.GetDiagState());
        EXPECT_EQ(9, e.GetRowNumber());
        EXPECT_EQ(8, e.GetColumnNumber());
    }
}

TEST(CurrentExceptionTest, NativeErrorCodeIsPassedOn)
{
    try
    {
        throw 1;
    }
    catch (...)
    {
        EXPECT_EQ(77, GetCurrentExceptionAsLocalizableDiagnostic(77).GetNativeErrorCode());
    }
}

TEST(CurrentExceptionTest, Message)
{
    FakeMessageSource source;
    source.AddMessage(SUPPORT_ERROR, "WrapperMessage", "wrapper: %1", 3);
    source.AddMessage(SUPPORT_ERROR, "ErrSemaphoreInit", "semaphore", 4);

    struct Case
    {
        const char* name;
        std::function<void()> thrower;
        std::string withoutSource;
        std::string withSource;
    };
    const std::vector<Case> cases = {
        {"ErrorException", [] { throw SupportException(VE_ERR_SEM_INIT); },
         "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"ErrSemaphoreInit\\\" "
         "ComponentID=3)\" ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN DiagState=63}",
         "[en-US] semaphore"},
        {"std::logic_error", [] { throw std::logic_error("logic"); }, "logic", "logic"},
        {"std::string", [] { throw std::string("s"); }, "s", "s"},
        {"std::wstring", [] { throw std::wstring(L"w"); }, "w", "w"},
        {"velmo_wstring", [] { throw velmo_wstring("v"); }, "v", "v"},
        {"LocalizableString", [] { throw LocalizableString(velmo_wstring("ls")); }, "ls", "ls"},
        {"LocalizableDiagnostic", [] { throw KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, "WrapperMessage", "x"); },
         "LocalizableDiagnostic(MessageKey=\"WrapperMessage\" ComponentID=3 Params=[x])",
         "[en-US] wrapper: x"},
        {"const char*", [] { throw "c"; }, "c", "c"},
        {"const wchar_t*", [] { throw L"wc"; }, "wc", "wc"},
        {"double", [] { throw 1.5; }, "Unknown exception type.", "Unknown exception type."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.thrower();
        }
        catch (...)
        {
            EXPECT_EQ(c.withoutSource, U8(GetCurrentExceptionMessage()));
            EXPECT_EQ(c.withSource, U8(GetCurrentExceptionMessage(&source, "en-US")));
        }
    }
}

TEST(CurrentExceptionTest, ThrownLocalizableStringWithoutSourceGivesItsOwnText)
{
    try
    {
        throw LocalizableString(velmo_wstring("plain words"));
    }
    catch (...)
    {
        EXPECT_EQ("plain words", U8(GetCurrentExceptionMessage()));
        const LocalizableDiagnostic d = GetCurrentExceptionAsLocalizableDiagnostic(0);
        EXPECT_EQ("WrapperMessage", U8(d.GetMessageKey()));
        EXPECT_EQ(SUPPORT_ERROR, d.GetComponentId());
    }
}
} // namespace ErrorExceptionTestFile
