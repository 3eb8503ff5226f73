#pragma once
// A warning listener that records every posting, standing in for the diagnostics manager.

#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

#include <functional>
#include <string>
#include <vector>

namespace VelmoTest
{
// Which posting variant received a record.
enum class PostKind
{
    ERROR_EXCEPTION,
    ERROR_STATE_KEY,          // custom SQLSTATE, component key
    ERROR_STATE_KEY_PARAMS,   // custom SQLSTATE, component key and parameters
    ERROR_DIAG_KEY,           // DiagState, component key
    ERROR_DIAG_KEY_PARAMS,    // DiagState, component key and parameters
    ERROR_STATE_TEXT,         // custom SQLSTATE, ready text
    ERROR_DIAG_TEXT,          // DiagState, ready text
    WARNING_STATE_TEXT,       // custom SQLSTATE, ready text
    WARNING_DIAG_TEXT,        // DiagState, ready text
    WARNING_EXCEPTION_STATE,  // ErrorException with a custom SQLSTATE
    WARNING_EXCEPTION_DIAG,   // ErrorException with a DiagState
    WARNING_STATE_KEY_PARAMS, // custom SQLSTATE, component key and parameters
    WARNING_DIAG_KEY_PARAMS,  // DiagState, component key and parameters
    WARNING_STATE_KEY,        // custom SQLSTATE, component key
    WARNING_DIAG_KEY,         // DiagState, component key
};

struct Posting
{
    PostKind m_kind = PostKind::ERROR_EXCEPTION;
    Velmo::Support::DiagState m_diagState = Velmo::Support::DIAG_INVALID;
    std::string m_sqlState;
    std::int32_t m_componentId = 0;
    std::int32_t m_nativeErrorCode = 0;
    std::string m_keyOrText;
    std::vector<std::string> m_params;
    Velmo::Support::velmo_row_t m_row = 0;
    std::int32_t m_column = 0;
};

class FakeWarningListener : public Velmo::Support::IWarningListener
{
  public:
    std::string GetLocale() const override { return m_locale; }
    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }

    void PostError(const Velmo::Support::ErrorException& in_exception) override
    {
        Posting p;
        p.m_kind = PostKind::ERROR_EXCEPTION;
        p.m_diagState = in_exception.GetDiagState();
        p.m_row = in_exception.GetRowNumber();
        p.m_column = in_exception.GetColumnNumber();
        Add(std::move(p));
    }

    void PostError(const Velmo::Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Velmo::Support::velmo_wstring& in_messageKey,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_STATE_KEY, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(),
                 in_componentId, 0, in_messageKey, {}, in_rowNumber, in_columnNumber));
    }

    void PostError(const Velmo::Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Velmo::Support::velmo_wstring& in_messageKey,
                   const std::vector<Velmo::Support::velmo_wstring>& in_messageParams,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_STATE_KEY_PARAMS, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(),
                 in_componentId, 0, in_messageKey, in_messageParams, in_rowNumber, in_columnNumber));
    }

    void PostError(Velmo::Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Velmo::Support::velmo_wstring& in_messageKey,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_DIAG_KEY, in_diagState, "", in_componentId, 0, in_messageKey, {},
                 in_rowNumber, in_columnNumber));
    }

    void PostError(Velmo::Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Velmo::Support::velmo_wstring& in_messageKey,
                   const std::vector<Velmo::Support::velmo_wstring>& in_messageParams,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_DIAG_KEY_PARAMS, in_diagState, "", in_componentId, 0, in_messageKey,
                 in_messageParams, in_rowNumber, in_columnNumber));
    }

    void PostError(Velmo::Support::PreformattedTag, const Velmo::Support::SQLState& in_sqlState,
                   std::int32_t in_nativeErrorCode, const Velmo::Support::velmo_wstring& in_messageText,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_STATE_TEXT, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(), 0,
                 in_nativeErrorCode, in_messageText, {}, in_rowNumber, in_columnNumber));
    }

    void PostError(Velmo::Support::PreformattedTag, Velmo::Support::DiagState in_diagState,
                   std::int32_t in_nativeErrorCode, const Velmo::Support::velmo_wstring& in_messageText,
                   Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::ERROR_DIAG_TEXT, in_diagState, "", 0, in_nativeErrorCode, in_messageText, {},
                 in_rowNumber, in_columnNumber));
    }

    void PostWarning(Velmo::Support::PreformattedTag, const Velmo::Support::SQLState& in_sqlState,
                     std::int32_t in_nativeErrorCode, const Velmo::Support::velmo_wstring& in_messageText,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_STATE_TEXT, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(), 0,
                 in_nativeErrorCode, in_messageText, {}, in_rowNumber, in_columnNumber));
    }

    void PostWarning(const Velmo::Support::ErrorException& in_exception,
                     const Velmo::Support::SQLState& in_sqlState) override
    {
        Add(MakeFromException(PostKind::WARNING_EXCEPTION_STATE, in_exception, in_exception.GetDiagState(),
                              in_sqlState.GetState()));
    }

    void PostWarning(const Velmo::Support::ErrorException& in_exception,
                     Velmo::Support::DiagState in_diagState) override
    {
        Add(MakeFromException(PostKind::WARNING_EXCEPTION_DIAG, in_exception, in_diagState, ""));
    }

    void PostWarning(const Velmo::Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Velmo::Support::velmo_wstring& in_messageKey,
                     const std::vector<Velmo::Support::velmo_wstring>& in_messageParams,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_STATE_KEY_PARAMS, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(),
                 in_componentId, 0, in_messageKey, in_messageParams, in_rowNumber, in_columnNumber));
    }

    void PostWarning(Velmo::Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Velmo::Support::velmo_wstring& in_messageKey,
                     const std::vector<Velmo::Support::velmo_wstring>& in_messageParams,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_DIAG_KEY_PARAMS, in_diagState, "", in_componentId, 0, in_messageKey,
                 in_messageParams, in_rowNumber, in_columnNumber));
    }

    void PostWarning(const Velmo::Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Velmo::Support::velmo_wstring& in_messageKey,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_STATE_KEY, Velmo::Support::DIAG_INVALID, in_sqlState.GetState(),
                 in_componentId, 0, in_messageKey, {}, in_rowNumber, in_columnNumber));
    }

    void PostWarning(Velmo::Support::PreformattedTag, Velmo::Support::DiagState in_diagState,
                     std::int32_t in_nativeErrorCode, const Velmo::Support::velmo_wstring& in_messageText,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_DIAG_TEXT, in_diagState, "", 0, in_nativeErrorCode, in_messageText, {},
                 in_rowNumber, in_columnNumber));
    }

    void PostWarning(Velmo::Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Velmo::Support::velmo_wstring& in_messageKey,
                     Velmo::Support::velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override
    {
        Add(Make(PostKind::WARNING_DIAG_KEY, in_diagState, "", in_componentId, 0, in_messageKey, {},
                 in_rowNumber, in_columnNumber));
    }

    const std::vector<Posting>& GetPostings() const { return m_postings; }
    void Clear() { m_postings.clear(); }

    // Called before a posting is recorded; may throw to simulate a failing diagnostics target.
    std::function<void()> m_beforePost;

  private:
    static Posting Make(PostKind in_kind, Velmo::Support::DiagState in_diagState,
                        const std::string& in_sqlState, std::int32_t in_componentId,
                        std::int32_t in_nativeErrorCode, const Velmo::Support::velmo_wstring& in_keyOrText,
                        const std::vector<Velmo::Support::velmo_wstring>& in_params,
                        Velmo::Support::velmo_row_t in_row, std::int32_t in_column)
    {
        Posting p;
        p.m_kind = in_kind;
        p.m_diagState = in_diagState;
        p.m_sqlState = in_sqlState;
        p.m_componentId = in_componentId;
        p.m_nativeErrorCode = in_nativeErrorCode;
        p.m_keyOrText = in_keyOrText.GetAsUTF8();
        for (const Velmo::Support::velmo_wstring& param : in_params)
            p.m_params.push_back(param.GetAsUTF8());
        p.m_row = in_row;
        p.m_column = in_column;
        return p;
    }

    static Posting MakeFromException(PostKind in_kind, const Velmo::Support::ErrorException& in_exception,
                                     Velmo::Support::DiagState in_diagState, const std::string& in_sqlState)
    {
        Posting p = Make(in_kind, in_diagState, in_sqlState, in_exception.GetComponentId(), 0,
                         in_exception.GetMessageKeyOrText(), in_exception.GetMessageParams(),
                         in_exception.GetRowNumber(), in_exception.GetColumnNumber());
        return p;
    }

    void Add(Posting in_posting)
    {
        if (m_beforePost)
            m_beforePost();
        m_postings.push_back(std::move(in_posting));
    }

    std::string m_locale = "en-US";
    std::vector<Posting> m_postings;
};
} // namespace VelmoTest
