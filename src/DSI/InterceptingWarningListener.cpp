#include "DSI/InterceptingWarningListener.h"

#include "DSI/IStatement.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::CriticalSectionLock;
using Support::DiagState;
using Support::ErrorException;
using Support::PreformattedTag;
using Support::SQLState;
using Support::velmo_row_t;

namespace
{
// The exception's diagnostic, row and column under a custom SQLSTATE.
ErrorException WithState(const ErrorException& in_exception, const SQLState& in_sqlState)
{
    const Support::LocalizableDiagnostic& diagnostic = in_exception.GetDiagnostic();
    if (diagnostic.IsPreformatted())
    {
        return ErrorException(Support::PREFORMATTED, in_sqlState, diagnostic.GetNativeErrorCode(),
                              diagnostic.GetMessageKey(), in_exception.GetRowNumber(),
                              in_exception.GetColumnNumber());
    }
    return ErrorException(in_sqlState, diagnostic.GetComponentId(), diagnostic.GetMessageKey(),
                          in_exception.GetMessageParams(), in_exception.GetRowNumber(),
                          in_exception.GetColumnNumber());
}
} // namespace

InterceptingWarningListener::InterceptingWarningListener(IStatement* in_statement) : m_statement(in_statement)
{
    VELMO_ASSERT(m_statement);
}

InterceptingWarningListener::~InterceptingWarningListener() = default;

void InterceptingWarningListener::Attach()
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(!m_wrapped);
    m_wrapped = m_statement->GetWarningListener();
    VELMO_ASSERT(m_wrapped);
    m_statement->SetWarningListener(this);
}

void InterceptingWarningListener::Detach()
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(m_wrapped);
    HandOnCollectedLocked();
    m_statement->SetWarningListener(m_wrapped);
    m_wrapped = nullptr;
}

void InterceptingWarningListener::Collect(const ErrorException& in_exception)
{
    CriticalSectionLock lock(m_lock);
    m_warnings.push_back(in_exception);
}

bool InterceptingWarningListener::HasCollected()
{
    CriticalSectionLock lock(m_lock);
    return !m_warnings.empty();
}

void InterceptingWarningListener::TakeCollected(std::vector<ErrorException>& out_collected)
{
    CriticalSectionLock lock(m_lock);
    out_collected.clear();
    out_collected.swap(m_warnings);
}

void InterceptingWarningListener::HandOnCollected()
{
    CriticalSectionLock lock(m_lock);
    HandOnCollectedLocked();
}

void InterceptingWarningListener::HandOnCollectedLocked()
{
    while (!m_warnings.empty())
    {
        const ErrorException warning = m_warnings.back();
        m_warnings.pop_back();
        if (warning.HasCustomState())
            m_wrapped->PostWarning(warning, warning.GetCustomState());
        else
            m_wrapped->PostWarning(warning, warning.GetDiagState());
    }
}

Support::IWarningListener& InterceptingWarningListener::Target()
{
    Support::IWarningListener* target = m_wrapped ? m_wrapped : m_statement->GetWarningListener();
    VELMO_ASSERT(target && (target != this));
    return *target;
}

template <class TMake, class TPost> void InterceptingWarningListener::Warn(TMake&& in_make, TPost&& in_post)
{
    CriticalSectionLock lock(m_lock);
    if (m_wrapped)
        m_warnings.push_back(in_make());
    else
        in_post(Target());
}

template <class TPost> void InterceptingWarningListener::HandOn(TPost&& in_post)
{
    CriticalSectionLock lock(m_lock);
    in_post(Target());
}

std::string InterceptingWarningListener::GetLocale() const
{
    CriticalSectionLock lock(m_lock);
    return m_wrapped ? m_wrapped->GetLocale() : std::string("en-US");
}

void InterceptingWarningListener::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    if (!m_wrapped)
        return;
    const std::string current = m_wrapped->GetLocale();
    if (current != in_locale)
    {
        VELMO_FATAL("Attempting to change statement WarningListener locale from \"%s\" to \"%s\" during "
                    "IStatement::ExecuteBatch().",
                    current.c_str(), in_locale.c_str());
    }
}

void InterceptingWarningListener::PostError(const ErrorException& in_exception)
{
    HandOn([&](IWarningListener& in_target) { in_target.PostError(in_exception); });
}

void InterceptingWarningListener::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                                            const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        { in_target.PostError(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber); });
}

void InterceptingWarningListener::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                                            const velmo_wstring& in_messageKey,
                                            const std::vector<velmo_wstring>& in_messageParams,
                                            velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        {
            in_target.PostError(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                in_columnNumber);
        });
}

void InterceptingWarningListener::PostError(DiagState in_diagState, std::int32_t in_componentId,
                                            const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        { in_target.PostError(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber); });
}

void InterceptingWarningListener::PostError(DiagState in_diagState, std::int32_t in_componentId,
                                            const velmo_wstring& in_messageKey,
                                            const std::vector<velmo_wstring>& in_messageParams,
                                            velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        {
            in_target.PostError(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                in_columnNumber);
        });
}

void InterceptingWarningListener::PostError(PreformattedTag, const SQLState& in_sqlState,
                                            std::int32_t in_nativeErrorCode,
                                            const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        {
            in_target.PostError(Support::PREFORMATTED, in_sqlState, in_nativeErrorCode, in_messageText,
                                in_rowNumber, in_columnNumber);
        });
}

void InterceptingWarningListener::PostError(PreformattedTag, DiagState in_diagState,
                                            std::int32_t in_nativeErrorCode,
                                            const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    HandOn(
        [&](IWarningListener& in_target)
        {
            in_target.PostError(Support::PREFORMATTED, in_diagState, in_nativeErrorCode, in_messageText,
                                in_rowNumber, in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(PreformattedTag, const SQLState& in_sqlState,
                                              std::int32_t in_nativeErrorCode,
                                              const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                                              std::int32_t in_columnNumber)
{
    Warn(
        [&]
        {
            return ErrorException(Support::PREFORMATTED, in_sqlState, in_nativeErrorCode, in_messageText,
                                  in_rowNumber, in_columnNumber);
        },
        [&](IWarningListener& in_target)
        {
            in_target.PostWarning(Support::PREFORMATTED, in_sqlState, in_nativeErrorCode, in_messageText,
                                  in_rowNumber, in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(PreformattedTag, DiagState in_diagState,
                                              std::int32_t in_nativeErrorCode,
                                              const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                                              std::int32_t in_columnNumber)
{
    Warn(
        [&]
        {
            return ErrorException(Support::PREFORMATTED, in_diagState, in_nativeErrorCode, in_messageText,
                                  in_rowNumber, in_columnNumber);
        },
        [&](IWarningListener& in_target)
        {
            in_target.PostWarning(Support::PREFORMATTED, in_diagState, in_nativeErrorCode, in_messageText,
                                  in_rowNumber, in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(const ErrorException& in_exception, const SQLState& in_sqlState)
{
    Warn([&] { return WithState(in_exception, in_sqlState); },
         [&](IWarningListener& in_target) { in_target.PostWarning(in_exception, in_sqlState); });
}

void InterceptingWarningListener::PostWarning(const ErrorException& in_exception, DiagState in_diagState)
{
    Warn(
        [&]
        {
            return ErrorException(in_diagState, in_exception.GetDiagnostic(), in_exception.GetRowNumber(),
                                  in_exception.GetColumnNumber());
        },
        [&](IWarningListener& in_target) { in_target.PostWarning(in_exception, in_diagState); });
}

void InterceptingWarningListener::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                                              const velmo_wstring& in_messageKey,
                                              const std::vector<velmo_wstring>& in_messageParams,
                                              velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
{
    Warn(
        [&]
        {
            return ErrorException(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
        },
        [&](IWarningListener& in_target)
        {
            in_target.PostWarning(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                                              const velmo_wstring& in_messageKey,
                                              const std::vector<velmo_wstring>& in_messageParams,
                                              velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
{
    Warn(
        [&]
        {
            return ErrorException(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
        },
        [&](IWarningListener& in_target)
        {
            in_target.PostWarning(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                                              const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                                              std::int32_t in_columnNumber)
{
    Warn(
        [&]
        { return ErrorException(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber); },
        [&](IWarningListener& in_target) {
            in_target.PostWarning(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber);
        });
}

void InterceptingWarningListener::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                                              const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                                              std::int32_t in_columnNumber)
{
    Warn(
        [&] {
            return ErrorException(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber);
        },
        [&](IWarningListener& in_target) {
            in_target.PostWarning(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber);
        });
}
} // namespace Velmo::DSI
