// The shipped driver's connection through unixODBC and the project's C client, against the test server:
// SQLGetInfo's answers that the connection decides, and SQL_ATTR_RESET_CONNECTION (the pooling reset), which
// gives back the connect-time catalog, schema, roles, session and attributes.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace TrinoConnectionDMTestFile
{
namespace
{
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::ProcessResult;

// One "answers" step of the client: name -> value.
using Answers = std::map<std::string, std::string>;

class TrinoConnectionDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    void Start(const std::vector<std::string>& in_dsnKeys)
    {
        std::vector<std::string> keys = {"TimeZoneID=UTC"};
        keys.insert(keys.end(), in_dsnKeys.begin(), in_dsnKeys.end());
        TrinoDMTest::Start({}, keys);
    }

    // Runs the client's steps; answers the "answers" steps in order.
    std::vector<Answers> RunSteps(const std::string& in_connection, const std::vector<std::string>& in_steps)
    {
        std::vector<std::string> arguments = {"steps", in_connection};
        arguments.insert(arguments.end(), in_steps.begin(), in_steps.end());
        const ProcessResult client = Client(arguments);
        EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
        std::vector<Answers> answers;
        std::istringstream lines(client.m_stdout);
        std::string line;
        while (std::getline(lines, line))
        {
            if ("step answers" == line)
            {
                answers.emplace_back();
                continue;
            }
            const std::size_t equals = line.find('=');
            if (!answers.empty() && (0 == line.rfind("SQL_", 0)) && (std::string::npos != equals))
                answers.back()[line.substr(0, equals)] = line.substr(equals + 1);
            else if (!answers.empty() && (0 == line.rfind("SQL_", 0)))
                ADD_FAILURE() << line;
        }
        return answers;
    }

    // The logged request line of the query text (the server logs each request as JSON).
    std::string RequestOf(const std::string& in_query) const
    {
        std::ifstream file(m_logPath);
        std::string line;
        while (std::getline(file, line))
        {
            if (std::string::npos != line.find("\"body\": \"" + in_query + "\""))
                return line;
        }
        ADD_FAILURE() << "no request for " << in_query;
        return "";
    }

    static std::string Header(const std::string& in_name, const std::string& in_value)
    {
        return "[\"" + in_name + "\", \"" + in_value + "\"]";
    }
};

// The masks as the ODBC standard names their bits.
TEST_F(TrinoConnectionDMTest, GetInfoAnswersWhatTheConnectionSupports)
{
    Start({"Catalog=memory"});
    const std::vector<Answers> answers = RunSteps("DSN=trino", {"answers"});
    ASSERT_EQ(1u, answers.size());
    const std::uint32_t numberConversions = SQL_CVT_DECIMAL | SQL_CVT_INTEGER | SQL_CVT_SMALLINT |
                                            SQL_CVT_DOUBLE | SQL_CVT_BIT | SQL_CVT_TINYINT | SQL_CVT_BIGINT |
                                            SQL_CVT_WVARCHAR;
    const std::map<std::string, std::uint32_t> expected = {
        {"SQL_CONVERT_FUNCTIONS", SQL_FN_CVT_CAST},
        {"SQL_NUMERIC_FUNCTIONS", SQL_FN_NUM_ABS | SQL_FN_NUM_ACOS | SQL_FN_NUM_ASIN | SQL_FN_NUM_ATAN |
                                      SQL_FN_NUM_ATAN2 | SQL_FN_NUM_CEILING | SQL_FN_NUM_COS |
                                      SQL_FN_NUM_EXP | SQL_FN_NUM_FLOOR | SQL_FN_NUM_LOG | SQL_FN_NUM_MOD |
                                      SQL_FN_NUM_SIN | SQL_FN_NUM_SQRT | SQL_FN_NUM_TAN | SQL_FN_NUM_PI |
                                      SQL_FN_NUM_RAND | SQL_FN_NUM_DEGREES | SQL_FN_NUM_LOG10 |
                                      SQL_FN_NUM_POWER | SQL_FN_NUM_RADIANS | SQL_FN_NUM_ROUND},
        {"SQL_STRING_FUNCTIONS", SQL_FN_STR_CONCAT | SQL_FN_STR_LEFT | SQL_FN_STR_LTRIM | SQL_FN_STR_LENGTH |
                                     SQL_FN_STR_LOCATE | SQL_FN_STR_LCASE | SQL_FN_STR_REPLACE |
                                     SQL_FN_STR_RIGHT | SQL_FN_STR_RTRIM | SQL_FN_STR_SUBSTRING |
                                     SQL_FN_STR_UCASE | SQL_FN_STR_CHAR | SQL_FN_STR_LOCATE_2},
        {"SQL_TIMEDATE_FUNCTIONS",
         SQL_FN_TD_NOW | SQL_FN_TD_CURDATE | SQL_FN_TD_DAYOFMONTH | SQL_FN_TD_DAYOFWEEK |
             SQL_FN_TD_DAYOFYEAR | SQL_FN_TD_MONTH | SQL_FN_TD_QUARTER | SQL_FN_TD_WEEK | SQL_FN_TD_YEAR |
             SQL_FN_TD_CURTIME | SQL_FN_TD_HOUR | SQL_FN_TD_MINUTE | SQL_FN_TD_SECOND |
             SQL_FN_TD_TIMESTAMPADD | SQL_FN_TD_TIMESTAMPDIFF | SQL_FN_TD_CURRENT_DATE |
             SQL_FN_TD_CURRENT_TIME | SQL_FN_TD_CURRENT_TIMESTAMP},
        {"SQL_CONVERT_BIT", numberConversions},
        {"SQL_CONVERT_TINYINT", numberConversions},
        {"SQL_CONVERT_SMALLINT", numberConversions},
        {"SQL_CONVERT_INTEGER", numberConversions},
        {"SQL_CONVERT_DECIMAL", numberConversions},
        {"SQL_CONVERT_BIGINT", SQL_CVT_DECIMAL | SQL_CVT_INTEGER | SQL_CVT_DOUBLE | SQL_CVT_BIT |
                                   SQL_CVT_BIGINT | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_REAL",
         SQL_CVT_INTEGER | SQL_CVT_REAL | SQL_CVT_DOUBLE | SQL_CVT_BIT | SQL_CVT_BIGINT | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_DOUBLE", numberConversions | SQL_CVT_REAL},
        {"SQL_CONVERT_WVARCHAR", numberConversions | SQL_CVT_REAL | SQL_CVT_VARBINARY | SQL_CVT_DATE |
                                     SQL_CVT_TIME | SQL_CVT_TIMESTAMP | SQL_CVT_WCHAR},
        {"SQL_CONVERT_WCHAR",
         SQL_CVT_DATE | SQL_CVT_TIME | SQL_CVT_TIMESTAMP | SQL_CVT_WCHAR | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_VARBINARY", SQL_CVT_VARBINARY},
        {"SQL_CONVERT_DATE", SQL_CVT_DATE | SQL_CVT_TIMESTAMP | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_TIME", SQL_CVT_TIME | SQL_CVT_TIMESTAMP | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_TIMESTAMP", SQL_CVT_DATE | SQL_CVT_TIME | SQL_CVT_TIMESTAMP | SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_INTERVAL_YEAR_MONTH", SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_INTERVAL_DAY_TIME", SQL_CVT_WVARCHAR},
        {"SQL_CONVERT_VARCHAR", 0},
        {"SQL_CONVERT_CHAR", 0},
        {"SQL_CONVERT_LONGVARCHAR", 0},
        {"SQL_TXN_CAPABLE", SQL_TC_ALL},
        {"SQL_CURSOR_COMMIT_BEHAVIOR", SQL_CB_CLOSE},
        {"SQL_CURSOR_ROLLBACK_BEHAVIOR", SQL_CB_CLOSE},
        {"SQL_DEFAULT_TXN_ISOLATION", SQL_TXN_READ_UNCOMMITTED},
        {"SQL_TXN_ISOLATION_OPTION",
         SQL_TXN_READ_UNCOMMITTED | SQL_TXN_READ_COMMITTED | SQL_TXN_REPEATABLE_READ | SQL_TXN_SERIALIZABLE},
        {"SQL_CATALOG_USAGE", SQL_CU_DML_STATEMENTS | SQL_CU_PROCEDURE_INVOCATION | SQL_CU_TABLE_DEFINITION |
                                  SQL_CU_INDEX_DEFINITION | SQL_CU_PRIVILEGE_DEFINITION},
        {"SQL_SCHEMA_USAGE", SQL_SU_DML_STATEMENTS | SQL_SU_PROCEDURE_INVOCATION | SQL_SU_TABLE_DEFINITION |
                                 SQL_SU_INDEX_DEFINITION | SQL_SU_PRIVILEGE_DEFINITION},
        {"SQL_MAX_SCHEMA_NAME_LEN", 256},
        {"SQL_ATTR_ACCESS_MODE", SQL_MODE_READ_WRITE},
        {"SQL_ATTR_TXN_ISOLATION", SQL_TXN_READ_UNCOMMITTED},
        {"SQL_ATTR_AUTOCOMMIT", SQL_AUTOCOMMIT_ON},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(std::to_string(value), answers[0].count(name) ? answers[0].at(name) : "absent") << name;
    const std::map<std::string, std::string> texts = {
        {"SQL_DBMS_NAME", "RAVORI"},
        {"SQL_DBMS_VER", "413"},
        {"SQL_DATA_SOURCE_READ_ONLY", "N"},
        {"SQL_USER_NAME", "alice"},
        {"SQL_CATALOG_NAME", "Y"},
        {"SQL_CATALOG_TERM", "catalog"},
        {"SQL_SCHEMA_TERM", "schema"},
        {"SQL_MULTIPLE_ACTIVE_TXN", "Y"},
        {"SQL_ATTR_CURRENT_CATALOG", "memory"},
    };
    for (const auto& [name, value] : texts)
        EXPECT_EQ(value, answers[0].count(name) ? answers[0].at(name) : "absent") << name;
}

// What statements and attributes changed (USE, SET ROLE, SET SESSION, the current catalog, isolation, access
// mode) is gone after the reset: the answers are those of the connect, and the next query travels with the
// connect's catalog, schema and role and without the session property.
TEST_F(TrinoConnectionDMTest, TheResetGivesBackTheConnectTimeState)
{
    Start({"Catalog=memory", "Schema=default", "Roles=memory=ALL"});
    const std::vector<Answers> answers = RunSteps(
        "DSN=trino",
        {"answers", "sql:USE tpch.tiny", "sql:SET ROLE NONE IN memory",
         "sql:SET SESSION query_max_memory = '1GB'",
         "attr:" + std::to_string(SQL_ATTR_TXN_ISOLATION) + "=" + std::to_string(SQL_TXN_SERIALIZABLE),
         "attr:" + std::to_string(SQL_ATTR_ACCESS_MODE) + "=" + std::to_string(SQL_MODE_READ_ONLY),
         "catalog:system", "sql:SELECT 'before the reset'", "answers", "reset", "answers",
         "sql:SELECT 'after the reset'"});
    ASSERT_EQ(3u, answers.size());
    const Answers& connected = answers[0];
    const Answers& changed = answers[1];
    const Answers& reset = answers[2];
    EXPECT_EQ("memory", connected.at("SQL_ATTR_CURRENT_CATALOG"));
    EXPECT_EQ("system", changed.at("SQL_ATTR_CURRENT_CATALOG"));
    EXPECT_EQ(std::to_string(SQL_TXN_SERIALIZABLE), changed.at("SQL_ATTR_TXN_ISOLATION"));
    EXPECT_EQ(std::to_string(SQL_MODE_READ_ONLY), changed.at("SQL_ATTR_ACCESS_MODE"));
    EXPECT_EQ(connected, reset);
    EXPECT_EQ("413", reset.at("SQL_DBMS_VER"));
    EXPECT_EQ("N", reset.at("SQL_DATA_SOURCE_READ_ONLY"));
    EXPECT_EQ(std::to_string(SQL_TC_ALL), reset.at("SQL_TXN_CAPABLE"));

    const std::string before = RequestOf("SELECT 'before the reset'");
    EXPECT_NE(std::string::npos, before.find(Header("X-Trino-Catalog", "system"))) << before;
    EXPECT_NE(std::string::npos, before.find(Header("X-Trino-Schema", ""))) << before;
    EXPECT_NE(std::string::npos, before.find(Header("X-Trino-Role", "memory=NONE"))) << before;
    EXPECT_NE(std::string::npos, before.find(Header("X-Trino-Session", "query_max_memory=1GB"))) << before;
    const std::string after = RequestOf("SELECT 'after the reset'");
    EXPECT_NE(std::string::npos, after.find(Header("X-Trino-Catalog", "memory"))) << after;
    EXPECT_NE(std::string::npos, after.find(Header("X-Trino-Schema", "default"))) << after;
    EXPECT_NE(std::string::npos, after.find(Header("X-Trino-Role", "memory=ALL"))) << after;
    EXPECT_EQ(std::string::npos, after.find("X-Trino-Session")) << after;
}

// Connect-time attributes of the settings outlive the reset: AutoCommit=1 keeps autocommit on, AutoIPD=0
// keeps SQL_ATTR_AUTO_IPD off, a ServerVersion keeps its SQL_DBMS_VER.
TEST_F(TrinoConnectionDMTest, TheResetKeepsTheSettingsAttributes)
{
    Start({"ConnectionTest=0", "ServerVersion=0.300"});
    const std::vector<Answers> answers =
        RunSteps("DSN=trino;AutoCommit=1;AutoIPD=0", {"answers",
                                                      "attr:" + std::to_string(SQL_ATTR_TXN_ISOLATION) + "=" +
                                                          std::to_string(SQL_TXN_SERIALIZABLE),
                                                      "reset", "answers"});
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ("0.300", answers[1].at("SQL_DBMS_VER"));
    EXPECT_EQ(std::to_string(SQL_AUTOCOMMIT_ON), answers[1].at("SQL_ATTR_AUTOCOMMIT"));
    EXPECT_EQ("0", answers[1].at("SQL_ATTR_AUTO_IPD"));
    EXPECT_EQ(std::to_string(SQL_TXN_READ_UNCOMMITTED), answers[1].at("SQL_ATTR_TXN_ISOLATION"));
}
} // namespace
} // namespace TrinoConnectionDMTestFile
