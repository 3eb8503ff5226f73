#include "Core/PRErrors.h"

#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "DriverSupport/Core/DSErrors.h"

#include <string>
#include <string_view>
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

ErrorException PRErrors::TransferAfterSend(std::string_view in_reason, std::string_view in_url)
{
    return ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRAPIErrAfterSend"),
                          std::vector<velmo_wstring>{
                              PRUtils::ToWide(std::string(in_reason) + " (" + std::string(in_url) + ")")});
}

ErrorException PRErrors::AnswerLostMayHaveRun(std::string_view in_reason, std::string_view in_url)
{
    return ErrorException(Support::DIAG_COMM_LINK_FAILURE, PR_ERROR, velmo_wstring(u"PRAnswerLostMayHaveRun"),
                          std::vector<velmo_wstring>{
                              PRUtils::ToWide(std::string(in_reason) + " (" + std::string(in_url) + ")")});
}

ErrorException PRErrors::GatewayAnswerMayHaveRun(std::int32_t in_status, std::string_view in_url)
{
    return ErrorException(
        Support::DIAG_COMM_LINK_FAILURE, PR_ERROR, velmo_wstring(u"PRGatewayAnswerMayHaveRun"),
        std::vector<velmo_wstring>{PRUtils::ToWide(std::to_string(in_status)), PRUtils::ToWide(in_url)});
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
    if (IsEarlyEnd(in_error))
        return true;
    const Support::LocalizableDiagnostic& diagnostic = in_error.GetDiagnostic();
    if (diagnostic.IsPreformatted())
        return false;
    // The keys of the failures raised once the request may have reached the server (RESTAction::Perform,
    // ZeduzoDOV::Send); "DSCurlRecvError" is "(11015) No response was received from the server".
    static constexpr struct
    {
        std::int32_t m_component;
        std::u16string_view m_key;
    } LOST[] = {{PR_ERROR, u"PRAPIErrAfterSend"},
                {PR_ERROR, u"PRAnswerLostMayHaveRun"},
                {PR_ERROR, u"PRGatewayAnswerMayHaveRun"},
                {DriverSupport::DS_ERROR, u"DSCurlRecvError"}};
    try
    {
        const std::u16string key = diagnostic.GetMessageKey().GetAsU16String();
        for (const auto& lost : LOST)
        {
            if ((lost.m_component == diagnostic.GetComponentId()) && (lost.m_key == key))
                return true;
        }
        return false;
    }
    catch (...)
    {
        // Out of memory: what the request met is not known, so neither is what the server did.
        return true;
    }
}
} // namespace Velmo::Ravori
