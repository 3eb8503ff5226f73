#pragma once
// The warning listener a statement wears while IStatement::ExecuteBatch runs: every warning posted meanwhile
// is kept apart, so that each statement of the batch reports its own; errors and the other operations go on
// to the statement's own listener. Detached, it hands everything to the statement's current listener.

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

#include <string>
#include <vector>

namespace Velmo::DSI
{
using Support::velmo_wstring;

class IStatement;

class InterceptingWarningListener : public Support::IWarningListener
{
  public:
    // The statement is not owned.
    explicit InterceptingWarningListener(IStatement* in_statement);
    ~InterceptingWarningListener() override;

    InterceptingWarningListener(const InterceptingWarningListener&) = delete;
    InterceptingWarningListener& operator=(const InterceptingWarningListener&) = delete;

    // Takes the statement's listener (which must exist) and puts itself in its place; fatal when attached.
    void Attach();
    // Hands on what is still kept (HandOnCollected) and gives the statement its listener back; fatal when
    // detached.
    void Detach();

    // Keeps one more error or warning.
    void Collect(const Support::ErrorException& in_exception);
    bool HasCollected();
    // Moves everything kept into the list.
    void TakeCollected(std::vector<Support::ErrorException>& out_collected);
    // Posts everything kept to the statement's own listener as warnings, the last kept first.
    void HandOnCollected();

    std::string GetLocale() const override;
    // Fatal when attached and the locale differs from the statement listener's.
    void SetLocale(const std::string& in_locale) override;

    void PostError(const Support::ErrorException& in_exception) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, Support::velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                   Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, Support::velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                   Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostError(Support::PreformattedTag, const Support::SQLState& in_sqlState,
                   std::int32_t in_nativeErrorCode, const velmo_wstring& in_messageText,
                   Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostError(Support::PreformattedTag, Support::DiagState in_diagState, std::int32_t in_nativeErrorCode,
                   const velmo_wstring& in_messageText, Support::velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;

    void PostWarning(Support::PreformattedTag, const Support::SQLState& in_sqlState,
                     std::int32_t in_nativeErrorCode, const velmo_wstring& in_messageText,
                     Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostWarning(Support::PreformattedTag, Support::DiagState in_diagState,
                     std::int32_t in_nativeErrorCode, const velmo_wstring& in_messageText,
                     Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostWarning(const Support::ErrorException& in_exception,
                     const Support::SQLState& in_sqlState) override;
    void PostWarning(const Support::ErrorException& in_exception, Support::DiagState in_diagState) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                     Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                     Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, Support::velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, Support::velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;

  private:
    // Attached: keeps the warning in_make builds; detached: in_post posts it to the statement's listener.
    template <class TMake, class TPost> void Warn(TMake&& in_make, TPost&& in_post);
    // Posts to the statement's own listener (attached) or its current one (detached).
    template <class TPost> void HandOn(TPost&& in_post);
    Support::IWarningListener& Target();
    void HandOnCollectedLocked();

    IStatement* m_statement;
    Support::IWarningListener* m_wrapped = nullptr;
    std::vector<Support::ErrorException> m_warnings;
    mutable Support::CriticalSection m_lock;
};
} // namespace Velmo::DSI
