#include "DSI/DSICallbackExceptions.h"

#include "Support/Exceptions/LocalizableDiagnostic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::DSI::DSICallbackExceptionsTestFile
{
namespace
{
using Support::velmo_row_t;

TEST(DSICallbackExceptionsTest, EveryFormIsAGeneralErrorWithItsKeyRowAndColumn)
{
    struct Case
    {
        std::string m_name;
        std::function<void()> m_throw;
        std::string m_key;
        std::vector<std::string> m_params;
        velmo_row_t m_row;
        std::int32_t m_column;
    };
    const std::vector<Case> cases = {
        {"key with parameters",
         [] {
             throw BadStateException(Support::ODBC_ERROR, u"ParamRegistNotPermit", {velmo_wstring(u"3")}, 2,
                                     4);
         },
         "ParamRegistNotPermit",
         {"3"},
         2,
         4},
        {"key at a row and column",
         [] { throw ReadFromOutputParamException(Support::ODBC_ERROR, u"CannotReadFromOutputParam", 5, 1); },
         "CannotReadFromOutputParam",
         {},
         5,
         1},
        {"key alone",
         [] { throw WriteToInputParamException(Support::ODBC_ERROR, u"WriteToInputParam"); },
         "WriteToInputParam",
         {},
         -1,
         -1},
        {"a diagnostic taken over",
         []
         {
             throw NoDataInputParamException(
                 Support::LocalizableDiagnostic(Support::ODBC_ERROR,
                                                velmo_wstring(u"CannotReadFromPushedParam"),
                                                std::vector<velmo_wstring>{}),
                 7, 2);
         },
         "CannotReadFromPushedParam",
         {},
         7,
         2},
        {"default parameter",
         [] { throw BadDefaultParamException(Support::ODBC_ERROR, u"WriteToDefaultParam"); },
         "WriteToDefaultParam",
         {},
         -1,
         -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        try
        {
            c.m_throw();
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CallbackException& e)
        {
            EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetDiagState());
            EXPECT_EQ(Support::ODBC_ERROR, e.GetComponentId());
            EXPECT_EQ(c.m_key, e.GetMessageKeyOrText().GetAsUTF8());
            std::vector<std::string> params;
            for (const velmo_wstring& param : e.GetMessageParams())
                params.push_back(param.GetAsUTF8());
            EXPECT_EQ(c.m_params, params);
            EXPECT_EQ(c.m_row, e.GetRowNumber());
            EXPECT_EQ(c.m_column, e.GetColumnNumber());
        }
    }
}
} // namespace
} // namespace Velmo::DSI::DSICallbackExceptionsTestFile
