#pragma once
// The driver's errors that many places raise, made in one place: an answer with an unexpected status, an
// answer that can't be read, a transfer that failed, a cancelled operation and a wait that timed out.

#include "DSI/DSIException.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <string_view>

namespace Velmo::Ravori
{
class PRErrors
{
  public:
    // "PRHttpErr" (HY000): the status and what tells more of it (the start of the answer, or the URL).
    static Support::ErrorException HttpStatus(std::int32_t in_status, std::string_view in_detail);
    // "PRJSONParseError" (HY000): what could not be read (the parser's error code, or a member's name).
    static Support::ErrorException JsonParse(std::string_view in_detail);
    // "PRAPIErr" (HY000): why the transfer failed, and its URL.
    static Support::ErrorException Transfer(std::string_view in_reason, std::string_view in_url);
    // "PRAPIErrAfterSend" (HY000, the text of "PRAPIErr"): a transfer that failed once the request may have
    // reached the server, before its answer was read.
    static Support::ErrorException TransferAfterSend(std::string_view in_reason, std::string_view in_url);
    // "PRAnswerLostMayHaveRun" (08S01): a request that may change data failed once it may have reached the
    // server, before its answer was read; it was not sent again, and the server may have run it.
    static Support::ErrorException AnswerLostMayHaveRun(std::string_view in_reason, std::string_view in_url);
    // "PRGatewayAnswerMayHaveRun" (08S01): a gateway's 502 or 504 in place of the server's answer to a
    // request that may change data, which the gateway may have forwarded; it was not sent again.
    static Support::ErrorException GatewayAnswerMayHaveRun(std::int32_t in_status, std::string_view in_url);
    // "OperationCanceledError" (HY008).
    static DSI::OperationCanceledException Canceled();
    // "PRTimeoutExpired" for a query or login timeout (HYT00), "PRConnectionTimeoutExpired" for the
    // connection timeout (HYT01).
    static Support::ErrorException Timeout(Support::DiagState in_state);
    static bool IsTimeout(const Support::ErrorException& in_error) noexcept;
    // A timeout or a cancel: the call ended before the server's answer.
    static bool IsEarlyEnd(const Support::ErrorException& in_error) noexcept;
    // The answer of a request that may have reached the server was not read: the call ended early (a cancel,
    // a timeout), the connection failed after the request may have been written (closed or reset, no
    // response), or a gateway answered 502 or 504 to a request that may change data. What the server did
    // with the request is not known.
    static bool IsAnswerLost(const Support::ErrorException& in_error) noexcept;
};
} // namespace Velmo::Ravori
