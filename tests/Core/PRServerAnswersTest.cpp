// The server's answers kept as test data: JSON answers with errors and warnings, HTML error pages. An answer
// of an unexpected shape gives the driver's error or a skipped part, never a crash.

#include "API/PRJsonValue.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace PRServerAnswersTestFile
{
namespace
{
using Velmo::Ravori::PRConnectionSettings;
using Velmo::Ravori::PRJsonDocument;
using Velmo::Ravori::PRUtils;
using Velmo::Support::ErrorException;
using Velmo::Support::LOG_ERROR;
using Velmo::Support::LOG_WARNING;
using Velmo::Support::FileTest::RecordingLogger;
using VelmoTest::FakeWarningListener;
using VelmoTest::Posting;

std::string Answer(const std::string& in_name)
{
    const char* root = std::getenv("VELMO_TEST_DATA");
    const std::string directory = ((nullptr != root) && ('\0' != root[0])) ? root : VELMO_TEST_DATA_DIR;
    const std::string text = Velmo::TestUtils::ReadWholeFile(directory + "/ServerAnswers/" + in_name);
    EXPECT_FALSE(text.empty()) << in_name;
    return text;
}

struct Settings
{
    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_record{&m_capabilitiesLock};
};

// What ThrowServerError raised: key, diagnostic state and parameters.
struct Raised
{
    std::string m_key;
    Velmo::Support::DiagState m_state = Velmo::Support::DIAG_INVALID;
    std::vector<std::string> m_params;
};

std::optional<Raised> ThrowFor(const std::string& in_answer, RecordingLogger& io_logger)
{
    Settings settings;
    PRJsonDocument document;
    EXPECT_FALSE(PRUtils::ParseServerResponse(in_answer, document, settings.m_record, &io_logger, nullptr));
    try
    {
        PRUtils::ThrowServerError(document, &io_logger, true);
    }
    catch (const ErrorException& e)
    {
        Raised raised{e.GetMessageKeyOrText().GetAsUTF8(), e.GetDiagState(), {}};
        EXPECT_EQ(101, e.GetComponentId());
        for (const auto& param : e.GetMessageParams())
            raised.m_params.push_back(param.GetAsUTF8());
        return raised;
    }
    return std::nullopt;
}

TEST(PRServerAnswersTest, ServerErrorsBecomeTheDriversErrors)
{
    struct Case
    {
        const char* m_file;
        const char* m_key;
        Velmo::Support::DiagState m_state;
        std::vector<std::string> m_params;
    };
    const Case cases[] = {
        {"error_without_failure_info.json",
         "PRQueryError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"Message: line 1:8: Column 'x' cannot be resolved Name: COLUMN_NOT_FOUND Type: USER_ERROR", "47"}},
        {"error_with_failure_info.json",
         "PRQueryError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"line 1:15: Table 'hive.default.missing' does not exist", "46"}},
        {"permission_denied.json",
         "PRConnectionError",
         Velmo::Support::DIAG_INVALID_AUTHORIZATION,
         {"Message: Access Denied: Cannot select from table hive.default.secret Name: PERMISSION_DENIED "
          "Type: "
          "USER_ERROR"}},
        // With failureInfo the text holds only the message, which does not name PERMISSION_DENIED.
        {"permission_denied_with_failure_info.json",
         "PRQueryError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"Access Denied: Cannot select from table hive.default.secret", "4"}},
        // A mistyped or missing mandatory member reads as missing.
        {"error_code_as_string.json",
         "PRJSONParseError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"errorCode member not found."}},
        {"error_without_error_code.json",
         "PRJSONParseError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"errorCode member not found."}},
        {"stack_with_a_number.json",
         "PRJSONParseError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"stack member not found."}},
        // "error" as a text is no object: its "errorCode" is missing.
        {"error_of_wrong_type.json",
         "PRJSONParseError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"errorCode member not found."}},
        {"warnings.json",
         "PRJSONParseError",
         Velmo::Support::DIAG_GENERAL_ERROR,
         {"error member not found."}},
    };
    for (const Case& row : cases)
    {
        RecordingLogger logger;
        const std::optional<Raised> raised = ThrowFor(Answer(row.m_file), logger);
        ASSERT_TRUE(raised.has_value()) << row.m_file;
        EXPECT_EQ(row.m_key, raised->m_key) << row.m_file;
        EXPECT_EQ(row.m_state, raised->m_state) << row.m_file;
        EXPECT_EQ(row.m_params, raised->m_params) << row.m_file;
    }
}

TEST(PRServerAnswersTest, AnErrorWithFailureInfoLogsItsMessageAndStack)
{
    RecordingLogger logger;
    Settings settings;
    PRJsonDocument document;
    ASSERT_FALSE(PRUtils::ParseServerResponse(Answer("error_with_failure_info.json"), document,
                                              settings.m_record, &logger, nullptr));
    std::string message;
    std::string code;
    EXPECT_FALSE(PRUtils::ParseAndLogError(document, &logger, message, code));
    EXPECT_EQ(
        1u, logger.Count(LOG_ERROR,
                         "line 1:15: Table 'hive.default.missing' does not exist : \n"
                         "io.trino.sql.analyzer.SemanticExceptions.semanticException(SemanticExceptions.java:"
                         "48)\nio.trino.sql.analyzer.StatementAnalyzer.visitTable"));
}

TEST(PRServerAnswersTest, WarningsArePostedUnlessMutedOrUnheard)
{
    Settings settings;
    RecordingLogger logger;
    PRJsonDocument document;
    FakeWarningListener listener;
    ASSERT_FALSE(PRUtils::ParseServerResponse(Answer("warnings.json"), document, settings.m_record, &logger,
                                              &listener));
    ASSERT_EQ(2u, listener.GetPostings().size());
    const std::string texts[] = {"[Warning Code]: 12 [Warning Code Name]: W [Warning Message]: m",
                                 "[Warning Code]: 65536 [Warning Code Name]: DEPRECATED_FUNCTION [Warning "
                                 "Message]: Function approx_set is deprecated"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const Posting& posting = listener.GetPostings()[i];
        EXPECT_EQ(Velmo::Support::DIAG_GENERAL_WARNING, posting.m_diagState);
        EXPECT_EQ(101, posting.m_componentId);
        EXPECT_EQ("PRServerResponseWarning", posting.m_keyOrText);
        EXPECT_EQ(std::vector<std::string>{texts[i]}, posting.m_params);
    }

    FakeWarningListener muted;
    settings.m_record.m_enableServerWarnings = false;
    EXPECT_FALSE(
        PRUtils::ParseServerResponse(Answer("warnings.json"), document, settings.m_record, &logger, &muted));
    EXPECT_TRUE(muted.GetPostings().empty());
    EXPECT_FALSE(
        PRUtils::ParseServerResponse(Answer("warnings.json"), document, settings.m_record, &logger, nullptr));
}

TEST(PRServerAnswersTest, WarningPartsOfTheWrongTypeAreSkippedAndLogged)
{
    Settings settings;
    RecordingLogger logger;
    PRJsonDocument document;
    FakeWarningListener listener;
    ASSERT_FALSE(PRUtils::ParseServerResponse(Answer("warnings_of_wrong_types.json"), document,
                                              settings.m_record, &logger, &listener));
    ASSERT_EQ(3u, listener.GetPostings().size());
    EXPECT_EQ(std::vector<std::string>{"[Warning Message]: kept"}, listener.GetPostings()[0].m_params);
    EXPECT_EQ(std::vector<std::string>{""}, listener.GetPostings()[1].m_params);
    EXPECT_EQ(std::vector<std::string>{""}, listener.GetPostings()[2].m_params);
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Unknown error occurred while retrieving warning code."));
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Unknown error occurred while retrieving warning code name."));
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Unknown error occurred while retrieving warning message."));
}

TEST(PRServerAnswersTest, TextsThatAreNotOneJsonValueAreParseErrors)
{
    Settings settings;
    const std::string texts[] = {"",        "   ",  Answer("two_roots.json"),
                                 "{\"a\":", "[1,]", std::string("{}\0{}", 5)};
    for (const std::string& text : texts)
    {
        PRJsonDocument document;
        EXPECT_TRUE(PRUtils::ParseServerResponse(text, document, settings.m_record, nullptr, nullptr))
            << text;
        EXPECT_NE(0, document.GetParseErrorCode()) << text;
        EXPECT_FALSE(document.GetRoot().IsPresent()) << text;
    }
    PRJsonDocument deep;
    EXPECT_FALSE(PRUtils::ParseServerResponse(std::string(100000, '[') + std::string(100000, ']'), deep,
                                              settings.m_record, nullptr, nullptr));
}

TEST(PRServerAnswersTest, HtmlErrorPagesGiveTheSignInFailure)
{
    struct Case
    {
        const char* m_file;
        bool m_isRecognised;
        const char* m_message;
    };
    const Case cases[] = {
        {"ldap_invalid_credentials.html", true, "msg=Invalid credentials |more_info=Bad password"},
        {"ldap_group_failure.html", true,
         "msg=Unauthorized user|more_info=User [bob] not a member of the authorized group [analysts"},
        {"unknown_failure.html", false, "untouched"},
        {"not_xml.html", false, "untouched"},
    };
    for (const Case& row : cases)
    {
        Settings settings;
        settings.m_record.m_authType = Velmo::Ravori::PR_AUTH_LDAP;
        settings.m_record.m_userCredentials.m_uid = "bob";
        settings.m_record.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                           { io_state.m_catalog = "hive"; });
        RecordingLogger logger(LOG_WARNING);
        std::string message = "untouched";
        EXPECT_EQ(row.m_isRecognised, PRUtils::LogHTMLErrorResp(Answer(row.m_file), message, &logger,
                                                                settings.m_record, "10.0.0.5"))
            << row.m_file;
        EXPECT_EQ(row.m_message, message) << row.m_file;
        std::size_t auditLines = 0;
        for (const auto& line : logger.Lines())
        {
            if (std::string::npos !=
                line.m_message.find(
                    ":LDAP Authentication: user=bob|catalog=hive|ip_address=10.0.0.5|result=failure|" +
                    message))
                ++auditLines;
        }
        EXPECT_EQ(row.m_isRecognised ? 1u : 0u, auditLines) << row.m_file;
    }
    std::string message;
    Settings settings;
    EXPECT_FALSE(PRUtils::LogHTMLErrorResp("", message, nullptr, settings.m_record, ""));
}

TEST(PRServerAnswersTest, OneCollectedTextGivesItsReasonAndDetail)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Access Denied: Invalid credentials [LDAP: error code 49 - Bad password.]",
         "msg=Invalid credentials |more_info=Bad password"},
        {"Authentication failed: Unauthorized user. Message: LDAP: error code 50 - Insufficient Access",
         "msg=Unauthorized user|more_info=Insufficient Access"},
        {"Access Denied: Malformed decoded credentials", "msg=Malformed decoded credentials"},
        {"javax.naming.AuthenticationException: Cannot bind [LDAP: error code 32]",
         "msg=Cannot bind |more_info=LDAP: error code 32"},
        {"x Exception:  ]detail", "msg=Unknown reason|more_info=detail"},
    };
    for (const auto& [text, expected] : cases)
    {
        Settings settings;
        std::string message;
        EXPECT_TRUE(PRUtils::LogOneHTMLErrMsg(text, message, nullptr, settings.m_record, "")) << text;
        EXPECT_EQ(expected, message) << text;
    }
}
} // namespace
} // namespace PRServerAnswersTestFile
