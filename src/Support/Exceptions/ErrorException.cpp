#include "Support/Exceptions/ErrorException.h"

#include "Support/Exceptions/DescriptionText.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/LibraryStatic.h"
#include "Support/NumberConverter.h"

#include <new>
#include <utility>

namespace Velmo::Support
{
namespace
{
const char* const NULL_SOURCE_MESSAGE = "Cannot create a message with a NULL message source.";
const char* const UNKNOWN_EXCEPTION_MESSAGE = "Unknown exception type.";

// The library's text for an allocation failure, the same on every platform.
const char* const BAD_ALLOCATION_MESSAGE = "bad allocation";
} // namespace

std::shared_ptr<const ErrorException::MessageCache> ErrorException::GetEmptyCache()
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<std::shared_ptr<const MessageCache>> s_emptyCache(
        [] { return new std::shared_ptr<const MessageCache>(std::make_shared<const MessageCache>()); });
    return s_emptyCache.Get();
}

ErrorException::ErrorException(const SQLState& in_customState, std::int32_t in_componentId,
                               const velmo_wstring& in_messageKey,
                               const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR), m_customState(in_customState),
      m_diagnostic(in_componentId, in_messageKey, in_messageParams), m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(const SQLState& in_customState, std::int32_t in_componentId,
                               const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR), m_customState(in_customState),
      m_diagnostic(in_componentId, in_messageKey, std::vector<LocalizableString>()),
      m_rowNumber(in_rowNumber), m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(DiagState in_diagState, std::int32_t in_componentId,
                               const velmo_wstring& in_messageKey,
                               const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState), m_diagnostic(in_componentId, in_messageKey, in_messageParams),
      m_rowNumber(in_rowNumber), m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(DiagState in_diagState, std::int32_t in_componentId,
                               const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState),
      m_diagnostic(in_componentId, in_messageKey, std::vector<LocalizableString>()),
      m_rowNumber(in_rowNumber), m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(DiagState in_diagState, LocalizableDiagnostic in_diagnostic,
                               velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
    : m_diagState(in_diagState), m_diagnostic(std::move(in_diagnostic)), m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(PreformattedTag, const SQLState& in_customState,
                               std::int32_t in_nativeErrorCode, velmo_wstring in_messageText,
                               velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR), m_customState(in_customState),
      m_diagnostic(std::move(in_messageText), in_nativeErrorCode), m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::ErrorException(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                               velmo_wstring in_messageText, velmo_row_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState), m_diagnostic(std::move(in_messageText), in_nativeErrorCode),
      m_rowNumber(in_rowNumber), m_columnNumber(in_columnNumber), m_messageCache(GetEmptyCache())
{
}

ErrorException::~ErrorException() = default;

const char* ErrorException::what() const noexcept
{
    try
    {
        if (m_messageCache->m_narrowText.empty())
        {
            std::string narrowText = ToString().GetAsUTF8();
            // An empty text is not worth a cache of its own (nothing would mark it as built).
            if (narrowText.empty())
                return "";
            auto cache = std::make_shared<MessageCache>(*m_messageCache);
            cache->m_previous = m_messageCache;
            cache->m_narrowText = std::move(narrowText);
            m_messageCache = std::move(cache);
        }
        return m_messageCache->m_narrowText.c_str();
    }
    catch (...)
    {
        return "ErrorException";
    }
}

void ErrorException::SetRowNumber(velmo_row_t in_rowNumber, bool in_overwrite)
{
    if ((-1 == m_rowNumber) || in_overwrite)
        m_rowNumber = in_rowNumber;
}

void ErrorException::SetColumnNumber(std::int32_t in_columnNumber, bool in_overwrite)
{
    if ((-1 == m_columnNumber) || in_overwrite)
        m_columnNumber = in_columnNumber;
}

std::int32_t ErrorException::GetComponentId() const
{
    return m_diagnostic.GetComponentId();
}

const velmo_wstring& ErrorException::GetMessageKeyOrText() const
{
    if (!m_messageCache->m_wideText.IsNull())
        return m_messageCache->m_wideText;
    return m_diagnostic.GetMessageKey();
}

bool ErrorException::HasMessageParams() const
{
    return !m_diagnostic.GetParameters().empty();
}

const std::vector<velmo_wstring>& ErrorException::GetMessageParams() const
{
    const std::vector<LocalizableString>& params = m_diagnostic.GetParameters();
    if (m_messageCache->m_paramTexts.empty() && !params.empty())
    {
        auto cache = std::make_shared<MessageCache>(*m_messageCache);
        cache->m_previous = m_messageCache;
        cache->m_paramTexts.reserve(params.size());
        for (const LocalizableString& param : params)
        {
            cache->m_paramTexts.push_back(param.ToString());
        }
        m_messageCache = std::move(cache);
    }
    return m_messageCache->m_paramTexts;
}

bool ErrorException::IsMessageAvailable() const
{
    return !m_messageCache->m_wideText.IsNull() || m_diagnostic.IsPreformatted();
}

velmo_wstring ErrorException::GetMessageText(IMessageSource* in_messageSource,
                                             const std::string& in_locale) const
{
    if (m_diagnostic.IsPreformatted())
        return m_diagnostic.GetMessageKey();

    if (m_messageCache->m_wideText.IsNull())
    {
        // Built completely before it is published, so a source that throws leaves the cache as it was.
        auto cache = std::make_shared<MessageCache>(*m_messageCache);
        cache->m_previous = m_messageCache;
        if (nullptr == in_messageSource)
        {
            cache->m_wideText = velmo_wstring(NULL_SOURCE_MESSAGE);
            cache->m_nativeErrorCode = -1;
        }
        else
        {
            std::int32_t nativeErrorCode = 0;
            cache->m_wideText = m_diagnostic.GetMessage(in_messageSource, in_locale, nativeErrorCode);
            cache->m_nativeErrorCode = nativeErrorCode;
            if (cache->m_wideText.IsNull())
                cache->m_wideText = velmo_wstring::GetEmptyString();
        }
        // A text that what() has already handed out stays: callers may still hold its pointer.
        if (cache->m_narrowText.empty())
            cache->m_narrowText = cache->m_wideText.GetAsUTF8();
        m_messageCache = std::move(cache);
    }
    return m_messageCache->m_wideText;
}

velmo_wstring ErrorException::GetMessageText(SharedPtr<IMessageSource> in_messageSource,
                                             const std::string& in_locale) const
{
    return GetMessageText(in_messageSource.Get(), in_locale);
}

velmo_wstring ErrorException::ToString() const
{
    if (!m_messageCache->m_wideText.IsNull())
        return m_messageCache->m_wideText;
    if (m_diagnostic.IsPreformatted())
        return m_diagnostic.GetMessageKey();

    velmo_wstring result(u"Unformatted ErrorException: {Message=");
    result += DescriptionText::Quote(m_diagnostic.ToString());
    result += velmo_wstring(u" ComponentID=");
    result += NumberConverter::ConvertInt32ToWString(m_diagnostic.GetComponentId());
    result += velmo_wstring(u"' RowNumber=");
    result += (-1 == m_rowNumber) ? velmo_wstring(u"UNKNOWN")
                                  : NumberConverter::ConvertIntNativeToWString(m_rowNumber);
    result += velmo_wstring(u" ColumnNumber=");
    result += (-1 == m_columnNumber) ? velmo_wstring(u"UNKNOWN")
                                     : NumberConverter::ConvertInt32ToWString(m_columnNumber);
    if (m_customState.IsSet())
    {
        result += velmo_wstring(u" CustomState=");
        result += DescriptionText::Quote(velmo_wstring(m_customState.GetState()));
    }
    result += velmo_wstring(u" DiagState=");
    result += NumberConverter::ConvertInt64ToWString(m_diagState);
    result += velmo_wstring(u"}");
    return result;
}

ErrorException ErrorException::GetCurrentExceptionAsErrorException(std::int32_t in_nativeErrorCode)
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return e;
    }
    catch (...)
    {
        return ErrorException(DIAG_GENERAL_ERROR,
                              GetCurrentExceptionAsLocalizableDiagnostic(in_nativeErrorCode), -1, -1);
    }
}

LocalizableDiagnostic GetCurrentExceptionAsLocalizableDiagnostic(std::int32_t in_nativeErrorCode)
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return e.GetDiagnostic();
    }
    catch (const LocalizableDiagnostic& e)
    {
        return e;
    }
    catch (const LocalizableString& e)
    {
        return LocalizableDiagnosticBuilder(SUPPORT_ERROR, velmo_wstring(u"WrapperMessage"))
            .AddParameter(e)
            .Build();
    }
    catch (const std::bad_alloc&)
    {
        return LocalizableDiagnostic(velmo_wstring(BAD_ALLOCATION_MESSAGE), in_nativeErrorCode);
    }
    catch (const std::exception& e)
    {
        return LocalizableDiagnostic(DescriptionText::FromAppText(e.what()), in_nativeErrorCode);
    }
    catch (const std::wstring& e)
    {
        return LocalizableDiagnostic(velmo_wstring(e), in_nativeErrorCode);
    }
    catch (const std::u16string& e)
    {
        return LocalizableDiagnostic(velmo_wstring(e), in_nativeErrorCode);
    }
    catch (const std::string& e)
    {
        return LocalizableDiagnostic(DescriptionText::FromAppText(e.c_str()), in_nativeErrorCode);
    }
    catch (const velmo_wstring& e)
    {
        return LocalizableDiagnostic(e, in_nativeErrorCode);
    }
    catch (const char* e)
    {
        return LocalizableDiagnostic(DescriptionText::FromAppText(e), in_nativeErrorCode);
    }
    catch (const wchar_t* e)
    {
        return LocalizableDiagnostic(velmo_wstring(e), in_nativeErrorCode);
    }
    catch (const char16_t* e)
    {
        return LocalizableDiagnostic(velmo_wstring(e), in_nativeErrorCode);
    }
    catch (...)
    {
        return LocalizableDiagnostic(velmo_wstring(UNKNOWN_EXCEPTION_MESSAGE), in_nativeErrorCode);
    }
}

velmo_wstring GetCurrentExceptionMessage()
{
    return GetCurrentExceptionMessage(nullptr, std::string());
}

velmo_wstring GetCurrentExceptionMessage(IMessageSource* in_messageSource, const std::string& in_locale)
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return (nullptr != in_messageSource) ? e.GetMessageText(in_messageSource, in_locale) : e.ToString();
    }
    catch (const std::bad_alloc&)
    {
        return velmo_wstring(BAD_ALLOCATION_MESSAGE);
    }
    catch (const std::exception& e)
    {
        return DescriptionText::FromAppText(e.what());
    }
    catch (const std::string& e)
    {
        return DescriptionText::FromAppText(e.c_str());
    }
    catch (const std::wstring& e)
    {
        return velmo_wstring(e);
    }
    catch (const std::u16string& e)
    {
        return velmo_wstring(e);
    }
    catch (const velmo_wstring& e)
    {
        return e;
    }
    catch (const LocalizableString& e)
    {
        return (nullptr != in_messageSource) ? e.GetString(in_messageSource, in_locale) : e.ToString();
    }
    catch (const char* e)
    {
        return DescriptionText::FromAppText(e);
    }
    catch (const wchar_t* e)
    {
        return velmo_wstring(e);
    }
    catch (const char16_t* e)
    {
        return velmo_wstring(e);
    }
    catch (...)
    {
        return velmo_wstring(UNKNOWN_EXCEPTION_MESSAGE);
    }
}
} // namespace Velmo::Support
