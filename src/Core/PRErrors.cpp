#include "Core/PRErrors.h"

#include "Core/PRConstants.h"
#include "Core/PRUtils.h"

#include <string>
#include <vector>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

ErrorException PRErrors::HttpStatus(std::int32_t in_status, std::string_view in_detail)
{
    return ErrorException(
        Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRHttpErr"),
        std::vector<velmo_wstring>{PRUtils::ToWide(std::to_string(in_status)), PRUtils::ToWide(in_detail)});
}

ErrorException PRErrors::JsonParse(std::string_view in_detail)
{
    return ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRJSONParseError"),
                          std::vector<velmo_wstring>{PRUtils::ToWide(in_detail)});
}

ErrorException PRErrors::Transfer(std::string_view in_reason, std::string_view in_url)
{
    return ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRAPIErr"),
                          std::vector<velmo_wstring>{
                              PRUtils::ToWide(std::string(in_reason) + " (" + std::string(in_url) + ")")});
}

DSI::OperationCanceledException PRErrors::Canceled()
{
    return DSI::OperationCanceledException(PR_ERROR, velmo_wstring(u"OperationCanceledError"));
}

ErrorException PRErrors::Timeout(Support::DiagState in_state)
{
    return ErrorException(in_state, PR_ERROR,
                          velmo_wstring(Support::DIAG_CONN_TIMEOUT_EXPIRED == in_state
                                            ? u"PRConnectionTimeoutExpired"
                                            : u"PRTimeoutExpired"));
}

bool PRErrors::IsTimeout(const ErrorException& in_error) noexcept
{
    return (Support::DIAG_TIMEOUT_EXPIRED == in_error.GetDiagState()) ||
           (Support::DIAG_CONN_TIMEOUT_EXPIRED == in_error.GetDiagState());
}

bool PRErrors::IsEarlyEnd(const ErrorException& in_error) noexcept
{
    return IsTimeout(in_error) || (Support::DIAG_OPERATION_CANCELED == in_error.GetDiagState());
}

bool PRErrors::IsAnswerLost(const ErrorException& in_error) noexcept
{
    return IsEarlyEnd(in_error);
}
} // namespace Velmo::Ravori
