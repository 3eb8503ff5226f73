#include "Support/PlatformAbstraction/velmo_wstring.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/LibraryStatic.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/IWStringConverter.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Tools/Trace.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

namespace Velmo::Support
{
namespace
{
// Language class of ICU's default locale, decided at the first Turkish-sensitive comparison.
enum LocaleLanguage : std::int32_t
{
    LOCALE_LANGUAGE_UNDECIDED = 0,
    LOCALE_LANGUAGE_TURKEY = 1,
    LOCALE_LANGUAGE_OTHER = 2
};

std::atomic<std::int32_t> g_localeLanguage{LOCALE_LANGUAGE_UNDECIDED};

// Written during start-up before other threads convert text; read without a lock afterwards.
std::atomic<EncodingType> s_appCharEncoding{ENC_UTF8};
std::atomic<bool> s_appCharEncodingInitialized{false};
std::atomic<EncodingType> s_driverManagerEncoding{ENC_UTF8};
std::atomic<EncodingType> s_defaultDatabaseCharEncoding{ENC_UTF8};
std::atomic<EncodingType> s_defaultDatabaseWCharEncoding{ENC_UTF8};

// Full case folding turns U+0130 into "i" + U+0307; the pair is folded back to "i" so that U+0130, I and i
// compare equal in the US locale.
const icu::UnicodeString s_foldedI(u"i");
const icu::UnicodeString s_foldedDottedI = icu::UnicodeString::fromUTF8("\x69\xCC\x87");

// Lengths narrowed to the 32-bit counts of ICU are checked; a value that does not fit is "NumberCastError".
std::int32_t ToInt32(std::size_t in_value)
{
    return VELMO_NUMERIC_CAST(std::int32_t, in_value);
}

std::int32_t ToInt32(std::int64_t in_value)
{
    return VELMO_NUMERIC_CAST(std::int32_t, in_value);
}

// ICU allocates with its own allocator and answers null (or a bogus string) when memory runs out.
icu::UnicodeString* CheckAllocated(icu::UnicodeString* in_string)
{
    if (nullptr == in_string)
        VELMO_THROW(std::bad_alloc());
    if (in_string->isBogus())
    {
        delete in_string;
        VELMO_THROW(std::bad_alloc());
    }
    return in_string;
}

template <class... TArgs> AutoPtr<icu::UnicodeString> NewString(TArgs&&... in_args)
{
    return AutoPtr<icu::UnicodeString>(
        CheckAllocated(new icu::UnicodeString(std::forward<TArgs>(in_args)...)));
}

const icu::Locale& GetCaseLocale(CaseLocale in_locale)
{
    switch (in_locale)
    {
    case CASE_LOCALE_DEFAULT:
        return icu::Locale::getDefault();
    case CASE_LOCALE_US:
        return icu::Locale::getUS();
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_locale));
}

std::int32_t Sign(std::int32_t in_value)
{
    return (in_value < 0) ? -1 : ((0 < in_value) ? 1 : 0);
}

icu::UnicodeString FoldForCompare(const icu::UnicodeString& in_string)
{
    icu::UnicodeString folded(in_string);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded.findAndReplace(s_foldedDottedI, s_foldedI);
    if (folded.isBogus())
        VELMO_THROW(std::bad_alloc());
    return folded;
}

// An ICU converter opened for one conversion before the platform's pooled converters exist.
class ScopedConverter
{
  public:
    explicit ScopedConverter(EncodingType in_encoding)
    {
        const char* name = ICUUtils::GetEncoding(in_encoding);
        UErrorCode status = U_ZERO_ERROR;
        m_converter = ucnv_open(name, &status);
        if ((nullptr == m_converter) || ((U_ZERO_ERROR != status) && (U_AMBIGUOUS_ALIAS_WARNING != status)))
        {
            if (nullptr != m_converter)
                ucnv_close(m_converter);
            VELMO_TRACE(1, "ucnv_open() failed with %s", u_errorName(status));
            VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR,
                                       LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICUCreateUConverterErr")
                                           .AddParameter(name)
                                           .Build()));
        }
    }
    ~ScopedConverter() { ucnv_close(m_converter); }
    ScopedConverter(const ScopedConverter&) = delete;
    ScopedConverter& operator=(const ScopedConverter&) = delete;

    UConverter* Get() const { return m_converter; }

  private:
    UConverter* m_converter = nullptr;
};

// Pre-platform conversion into UTF-16 with ICU's code-page conversion; ill-formed input is substituted.
AutoPtr<icu::UnicodeString> ConvertWithICU(const void* in_buffer, std::int32_t in_lengthInBytes,
                                           EncodingType in_encoding)
{
    if (ENC_UTF16_LE == in_encoding)
    {
        // Native code units on this platform; an odd last byte is dropped.
        return NewString(static_cast<const UChar*>(in_buffer), in_lengthInBytes / 2);
    }
    ScopedConverter converter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    AutoPtr<icu::UnicodeString> result =
        NewString(static_cast<const char*>(in_buffer), in_lengthInBytes, converter.Get(), status);
    if (U_MEMORY_ALLOCATION_ERROR == status)
        VELMO_THROW(std::bad_alloc());
    return result;
}

void LogEncoding(const char* in_format, EncodingType in_encoding)
{
    char message[256];
    std::snprintf(message, sizeof(message), in_format, ICUUtils::GetEncoding(in_encoding));
    WStringConverterRegistry::LogToStdErr(message);
}

void CheckForICUError(UErrorCode in_status, const velmo_wstring& in_pattern)
{
    if (U_FAILURE(in_status))
    {
        VELMO_TRACE(1, "ICURegexError = %s", u_errorName(in_status));
        VELMO_THROW(ErrorException(
            DIAG_GENERAL_ERROR,
            LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICURegexError").AddParameter(in_pattern).Build()));
    }
}

bool IsTabOrSpace(UChar in_unit)
{
    return (u' ' == in_unit) || (u'\t' == in_unit);
}
} // namespace

// ---- Construction

velmo_wstring::velmo_wstring() noexcept = default;

velmo_wstring::velmo_wstring(const velmo_wstring& in_other)
{
    if (!in_other.IsNull())
        m_string = NewString(*in_other.m_string);
}

velmo_wstring::velmo_wstring(velmo_wstring&& in_other) noexcept : m_string(std::move(in_other.m_string)) {}

velmo_wstring::velmo_wstring(const char* in_string) : velmo_wstring(in_string, VELMO_NTS) {}

velmo_wstring::velmo_wstring(const char* in_string, std::int32_t in_length)
{
    AssignNarrow(in_string, in_length);
}

velmo_wstring::velmo_wstring(const std::string& in_string)
{
    AssignNarrow(in_string.c_str(), ToInt32(in_string.size()));
}

velmo_wstring::velmo_wstring(const std::u16string& in_string)
{
    Assign(in_string.c_str(), ToInt32(in_string.size() * sizeof(char16_t)), ENC_UTF16_LE);
}

velmo_wstring::velmo_wstring(const char16_t* in_string) : velmo_wstring(in_string, VELMO_NTS) {}

velmo_wstring::velmo_wstring(const char16_t* in_string, std::int32_t in_length)
{
    Assign(in_string, GetBufferLength(in_string, in_length), ENC_UTF16_LE);
}

velmo_wstring::velmo_wstring(const std::wstring& in_string)
{
    Assign(in_string.c_str(), ToInt32(in_string.size() * sizeof(wchar_t)), ENC_UTF32_LE);
}

velmo_wstring::velmo_wstring(const wchar_t* in_string) : velmo_wstring(in_string, VELMO_NTS) {}

velmo_wstring::velmo_wstring(const wchar_t* in_string, std::int32_t in_length)
{
    Assign(in_string, GetBufferLength(in_string, in_length), ENC_UTF32_LE);
}

velmo_wstring::velmo_wstring(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding)
{
    Assign(in_buffer, in_lengthInBytes, in_encoding);
}

velmo_wstring::velmo_wstring(char in_char, std::int32_t in_count)
{
    VELMO_ASSERT(in_count >= 0);
    const UChar32 unit = static_cast<UChar>(static_cast<std::int16_t>(static_cast<signed char>(in_char)));
    m_string = NewString(in_count, unit, in_count);
}

velmo_wstring::~velmo_wstring() = default;

velmo_wstring velmo_wstring::FromUTF8(const char* in_string, std::int32_t in_lengthInBytes)
{
    return velmo_wstring(in_string, in_lengthInBytes, ENC_UTF8);
}

// ---- Assignment

velmo_wstring& velmo_wstring::operator=(const velmo_wstring& in_other)
{
    if (this == &in_other)
        return *this;
    if (in_other.IsNull())
        Clear();
    else if (IsNull())
        m_string = NewString(*in_other.m_string);
    else
    {
        // Copied aside first (short texts stay inside the object), so that a failure leaves this string
        // as it was; the swap cannot fail.
        icu::UnicodeString copy(*in_other.m_string);
        if (copy.isBogus())
            VELMO_THROW(std::bad_alloc());
        m_string->swap(copy);
    }
    return *this;
}

velmo_wstring& velmo_wstring::operator=(velmo_wstring&& in_other) noexcept
{
    if (this != &in_other)
        m_string = std::move(in_other.m_string);
    return *this;
}

velmo_wstring& velmo_wstring::operator=(const char* in_string)
{
    AssignNarrow(in_string, VELMO_NTS);
    return *this;
}

velmo_wstring& velmo_wstring::operator=(const std::string& in_string)
{
    AssignNarrow(in_string.c_str(), ToInt32(in_string.size()));
    return *this;
}

velmo_wstring& velmo_wstring::operator=(const char16_t* in_string)
{
    Assign(in_string, GetBufferLength(in_string, VELMO_NTS), ENC_UTF16_LE);
    return *this;
}

velmo_wstring& velmo_wstring::operator=(const wchar_t* in_string)
{
    Assign(in_string, GetBufferLength(in_string, VELMO_NTS), ENC_UTF32_LE);
    return *this;
}

void velmo_wstring::Assign(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding)
{
    if (nullptr == in_buffer)
    {
        Clear();
        return;
    }
    if (IWStringConverter* converter = WStringConverterRegistry::GetConverter())
    {
        converter->ConvertToWString(in_buffer, in_lengthInBytes, in_encoding, *this);
        return;
    }
    VELMO_ASSERT((in_lengthInBytes >= 0) || (VELMO_NTS == in_lengthInBytes));
    if (VELMO_NTS == in_lengthInBytes)
        in_lengthInBytes = EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
    m_string = ConvertWithICU(in_buffer, in_lengthInBytes, in_encoding);
}

void velmo_wstring::Assign(const icu::UnicodeString& in_string)
{
    if (in_string.isBogus())
        Clear();
    else
        m_string = NewString(in_string);
}

void velmo_wstring::AssignNarrow(const char* in_string, std::int32_t in_length)
{
    if (nullptr == in_string)
    {
        Clear();
        return;
    }
    const std::int32_t length = NarrowLength(in_string, in_length);
    CheckOnlyAsciiUsedForAppCharEncodingDataBeforeInitialization(in_string, length);
    Assign(in_string, length, GetAppCharEncoding());
}

std::int32_t velmo_wstring::NarrowLength(const char* in_string, std::int32_t in_length)
{
    VELMO_ASSERT((in_length >= 0) || (VELMO_NTS == in_length));
    if (VELMO_NTS == in_length)
        return ToInt32(std::strlen(in_string));
    return in_length;
}

void velmo_wstring::CheckOnlyAsciiUsedForAppCharEncodingDataBeforeInitialization(const char* in_string,
                                                                                 std::int32_t in_length)
{
    if (s_appCharEncodingInitialized.load(std::memory_order_acquire))
        return;
    for (std::int32_t i = 0; i < in_length; ++i)
    {
        if (0x80 <= static_cast<unsigned char>(in_string[i]))
            VELMO_THROW(std::runtime_error("velmo_wstring::InitializeAppCharEncoding() not yet called!"));
    }
}

void velmo_wstring::Clear() noexcept
{
    m_string.Reset();
}

void velmo_wstring::Swap(velmo_wstring& io_other) noexcept
{
    std::swap(m_string, io_other.m_string);
}

// ---- Comparison

bool velmo_wstring::operator==(const velmo_wstring& in_other) const
{
    if (IsNull() || in_other.IsNull())
        return IsNull() && in_other.IsNull();
    return *m_string == *in_other.m_string;
}

bool velmo_wstring::operator<(const velmo_wstring& in_other) const
{
    if (IsNull())
        return !in_other.IsNull();
    if (in_other.IsNull())
        return false;
    return m_string->compare(*in_other.m_string) < 0;
}

std::int32_t velmo_wstring::Compare(std::int32_t in_start, std::int32_t in_length,
                                    const velmo_wstring& in_other) const
{
    if (IsNull())
        return in_other.IsNull() ? 0 : -1;
    if (in_other.IsNull())
        return 1;
    return Sign(m_string->compare(in_start, in_length, *in_other.m_string));
}

std::int32_t velmo_wstring::Compare(const velmo_wstring& in_other, bool in_caseSensitive) const
{
    if (IsNull())
        return in_other.IsNull() ? 0 : -1;
    if (in_other.IsNull())
        return 1;
    if (in_caseSensitive)
        return Sign(m_string->compare(*in_other.m_string));
    return DoCaseInsensitiveCompare(in_other, CASE_LOCALE_DEFAULT);
}

std::int32_t velmo_wstring::CaseInsensitiveCompare(const velmo_wstring& in_other, CaseLocale in_locale) const
{
    if (IsNull())
        return in_other.IsNull() ? 0 : -1;
    if (in_other.IsNull())
        return 1;
    return DoCaseInsensitiveCompare(in_other, in_locale);
}

bool velmo_wstring::CaseInsensitiveEquals(const velmo_wstring& in_other, CaseLocale in_locale) const
{
    if (IsNull() || in_other.IsNull())
        return IsNull() && in_other.IsNull();
    return 0 == DoCaseInsensitiveCompare(in_other, in_locale);
}

bool velmo_wstring::IsEqual(const velmo_wstring& in_other, bool in_caseSensitive) const
{
    if (IsNull() || in_other.IsNull())
        return IsNull() && in_other.IsNull();
    if (in_caseSensitive)
        return *m_string == *in_other.m_string;
    return 0 == DoCaseInsensitiveCompare(in_other, CASE_LOCALE_DEFAULT);
}

bool velmo_wstring::StartsWith(const velmo_wstring& in_other) const
{
    if (IsNull() || in_other.IsNull())
        return false;
    return m_string->startsWith(*in_other.m_string);
}

std::int32_t velmo_wstring::DoCaseInsensitiveCompare(const velmo_wstring& in_other,
                                                     CaseLocale in_locale) const
{
    VELMO_ASSERT(m_string.Get());
    VELMO_ASSERT(in_other.m_string.Get());
    switch (in_locale)
    {
    case CASE_LOCALE_DEFAULT:
        return Sign(m_string->caseCompare(
            *in_other.m_string, IsTurkishLocale() ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT));
    case CASE_LOCALE_US:
        return Sign(FoldForCompare(*m_string).compare(FoldForCompare(*in_other.m_string)));
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_locale));
}

bool velmo_wstring::IsTurkishLocale()
{
    std::int32_t language = g_localeLanguage.load(std::memory_order_relaxed);
    if (LOCALE_LANGUAGE_UNDECIDED == language)
    {
        const std::string_view code = icu::Locale::getDefault().getLanguage();
        language = ((code == "tr") || (code == "az")) ? LOCALE_LANGUAGE_TURKEY : LOCALE_LANGUAGE_OTHER;
        g_localeLanguage.store(language, std::memory_order_relaxed);
    }
    VELMO_ASSERT((LOCALE_LANGUAGE_TURKEY == language) || (LOCALE_LANGUAGE_OTHER == language));
    return LOCALE_LANGUAGE_TURKEY == language;
}

// ---- Search and pieces

std::int32_t velmo_wstring::Find(const velmo_wstring& in_other, std::int32_t in_start) const
{
    if (IsNull() || in_other.IsNull())
        return -1;
    return m_string->indexOf(*in_other.m_string, in_start);
}

std::int32_t velmo_wstring::FindLast(const velmo_wstring& in_other, std::int32_t in_start) const
{
    if (IsNull() || in_other.IsNull())
        return -1;
    return m_string->lastIndexOf(*in_other.m_string, in_start);
}

velmo_wstring velmo_wstring::Substr(std::int32_t in_start) const
{
    velmo_wstring result;
    if (!IsNull())
        result.m_string = NewString(*m_string, in_start);
    return result;
}

velmo_wstring velmo_wstring::Substr(std::int32_t in_start, std::int32_t in_length) const
{
    velmo_wstring result;
    if (!IsNull())
        result.m_string = NewString(*m_string, in_start, in_length);
    return result;
}

std::int32_t velmo_wstring::Char32At(std::int32_t in_index) const
{
    if (IsNull())
        VELMO_FATAL("Object is NULL");
    const std::int32_t length = m_string->length();
    if ((in_index < 0) || (in_index >= length))
        VELMO_FATAL("Index %d not in valid range [0, %d)", static_cast<int>(in_index),
                    static_cast<int>(length));
    return m_string->char32At(in_index);
}

bool velmo_wstring::IsDigit(std::int32_t in_index) const
{
    if (IsNull())
        return false;
    return u_isdigit(m_string->char32At(in_index));
}

velmo_wstring velmo_wstring::GetNextToken(std::int32_t& io_position, const velmo_wstring& in_delimiter) const
{
    // Escaped delimiters keep the token going; the pieces before them are gathered here.
    velmo_wstring escapedPart;
    for (;;)
    {
        if (IsNull() || (-1 == io_position) || (io_position >= GetLength()))
        {
            io_position = -1;
            return escapedPart;
        }
        const std::int32_t delimiter = Find(in_delimiter, io_position);
        if (delimiter < 0)
        {
            velmo_wstring token = escapedPart + Substr(io_position);
            io_position = -1;
            return token;
        }
        const std::int32_t afterDelimiter = delimiter + in_delimiter.GetLength();
        const std::int32_t backslash = m_string->indexOf(u'\\', io_position);
        if ((backslash < 0) || (backslash + 1 != delimiter))
        {
            velmo_wstring token = escapedPart + Substr(io_position, delimiter - io_position);
            io_position = afterDelimiter;
            return token;
        }
        escapedPart += Substr(io_position, afterDelimiter - io_position);
        io_position = afterDelimiter;
    }
}

bool velmo_wstring::RegexMatch(const velmo_wstring& in_pattern, std::int32_t& io_start,
                               std::int32_t& out_length, std::uint32_t in_flags) const
{
    VELMO_ASSERT(!(in_flags & (~VELMO_REGEX_VALID_FLAGS)));
    if (IsNull() || in_pattern.IsNull())
        return false;

    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(*in_pattern.m_string, in_flags, status);
    CheckForICUError(status, in_pattern);
    matcher.reset(*m_string);
    const UBool found = matcher.find(io_start, status);
    CheckForICUError(status, in_pattern);
    if (!found)
        return false;
    const std::int32_t start = matcher.start(status);
    CheckForICUError(status, in_pattern);
    const std::int32_t end = matcher.end(status);
    CheckForICUError(status, in_pattern);
    io_start = start;
    out_length = end - start;
    return true;
}

// ---- Editing in place

velmo_wstring& velmo_wstring::operator+=(const velmo_wstring& in_other)
{
    if (in_other.IsNull())
        return *this;
    if (IsNull())
        return *this = in_other;
    // Built completely first, so that a failure leaves this string unchanged.
    AutoPtr<icu::UnicodeString> combined = NewString(*m_string);
    combined->append(*in_other.m_string);
    // The copy is owned already: only the exception is needed here, not CheckAllocated's delete.
    if (combined->isBogus())
        VELMO_THROW(std::bad_alloc());
    m_string = std::move(combined);
    return *this;
}

void velmo_wstring::Insert(std::int32_t in_index, const velmo_wstring& in_other)
{
    if (IsNull() || in_other.IsNull())
        return;
    m_string->insert(in_index, *in_other.m_string);
}

void velmo_wstring::Remove(std::int32_t in_start, std::int32_t in_count)
{
    if (!IsNull())
        m_string->remove(in_start, in_count);
}

void velmo_wstring::Replace(const velmo_wstring& in_from, const velmo_wstring& in_to)
{
    if (IsNull() || in_from.IsNull() || in_to.IsNull())
        return;
    m_string->findAndReplace(*in_from.m_string, *in_to.m_string);
}

void velmo_wstring::Trim()
{
    if (!IsNull())
        m_string->trim();
}

void velmo_wstring::TrimLeft()
{
    if (IsNull())
        return;
    const std::int32_t length = m_string->length();
    std::int32_t start = 0;
    while ((start < length) && IsTabOrSpace(m_string->charAt(start)))
        ++start;
    m_string->remove(0, start);
}

void velmo_wstring::TrimRight()
{
    if (IsNull())
        return;
    std::int32_t end = m_string->length();
    while ((0 < end) && IsTabOrSpace(m_string->charAt(end - 1)))
        --end;
    m_string->truncate(end);
}

void velmo_wstring::TruncateAtNul(std::int32_t in_start)
{
    if (IsNull())
        return;
    const std::int32_t nul = m_string->indexOf(static_cast<UChar>(0), in_start);
    if (0 <= nul)
        m_string->truncate(nul);
}

void velmo_wstring::ToLower(CaseLocale in_locale)
{
    const icu::Locale& locale = GetCaseLocale(in_locale);
    if (!IsNull())
        m_string->toLower(locale);
}

void velmo_wstring::ToUpper(CaseLocale in_locale)
{
    const icu::Locale& locale = GetCaseLocale(in_locale);
    if (!IsNull())
        m_string->toUpper(locale);
}

// ---- Conversion out

std::string velmo_wstring::GetAsAnsiString(EncodingType in_encoding) const
{
    VELMO_ASSERT(EncodingInfo::GetNumBytesInCodeUnit(in_encoding) == 1);
    if (IsEmpty())
        return std::string();

    if (IWStringConverter* converter = WStringConverterRegistry::GetConverter())
    {
        const std::int32_t byteLength = converter->GetUpperBoundLengthAsEncoding(*this, in_encoding);
        VELMO_ASSERT(byteLength);
        std::string result(static_cast<std::size_t>(byteLength), '\0');
        bool isTruncated = false;
        const std::int32_t written =
            converter->ConvertFromWString(*this, result.data(), byteLength, in_encoding, isTruncated);
        VELMO_ASSERT(!isTruncated);
        result.resize(static_cast<std::size_t>(written));
        return result;
    }

    ScopedConverter converter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t destLength = m_string->extract(nullptr, 0, converter.Get(), status);
    std::string result(static_cast<std::size_t>(destLength), '\0');
    status = U_ZERO_ERROR;
    // The string's own terminator slot takes ICU's NUL, so the capacity may include it.
    m_string->extract(result.data(), destLength + 1, converter.Get(), status);
    return result;
}

std::string velmo_wstring::GetAsAnsiString() const
{
    return GetAsAnsiString(GetAppCharEncoding());
}

std::string velmo_wstring::GetAsUTF8() const
{
    return GetAsAnsiString(ENC_UTF8);
}

std::wstring velmo_wstring::GetAsPlatformWString() const
{
    if (IsEmpty())
        return std::wstring();

    if (IWStringConverter* converter = WStringConverterRegistry::GetConverter())
    {
        const std::int32_t byteLength = converter->GetUpperBoundLengthAsEncoding(*this, ENC_UTF32_LE);
        VELMO_ASSERT(byteLength);
        VELMO_ASSERT(byteLength % sizeof(wchar_t) == 0);
        std::wstring result(static_cast<std::size_t>(byteLength) / sizeof(wchar_t), L'\0');
        bool isTruncated = false;
        const std::int32_t written =
            converter->ConvertFromWString(*this, result.data(), byteLength, ENC_UTF32_LE, isTruncated);
        VELMO_ASSERT(!isTruncated);
        result.resize(static_cast<std::size_t>(written) / sizeof(wchar_t));
        return result;
    }

    ScopedConverter converter(ENC_UTF32_LE);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t destByteLength = m_string->extract(nullptr, 0, converter.Get(), status);
    VELMO_ASSERT(0 == (destByteLength % sizeof(wchar_t)));
    std::wstring result(static_cast<std::size_t>(destByteLength) / sizeof(wchar_t), L'\0');
    status = U_ZERO_ERROR;
    m_string->extract(reinterpret_cast<char*>(result.data()), destByteLength, converter.Get(), status);
    return result;
}

std::u16string velmo_wstring::GetAsU16String() const
{
    if (IsEmpty())
        return std::u16string();
    return std::u16string(m_string->getBuffer(), static_cast<std::size_t>(m_string->length()));
}

// ---- Sizes and raw access

std::int32_t velmo_wstring::GetLength() const noexcept
{
    return IsNull() ? 0 : m_string->length();
}

std::int32_t velmo_wstring::GetLengthInBytes() const
{
    return ToInt32(static_cast<std::int64_t>(GetLength()) * 2);
}

std::int32_t velmo_wstring::GetLengthInCodePoints() const
{
    return IsNull() ? 0 : m_string->countChar32();
}

const char16_t* velmo_wstring::GetConstBuffer() const
{
    return IsNull() ? nullptr : m_string->getBuffer();
}

char16_t* velmo_wstring::GetWritableBuffer(std::int32_t in_capacityInBytes)
{
    VELMO_ASSERT(in_capacityInBytes >= 0);
    if (IsNull())
        m_string = NewString((in_capacityInBytes / 2) + (in_capacityInBytes % 2), static_cast<UChar32>(0), 0);
    UChar* buffer = m_string->getBuffer(in_capacityInBytes / 2);
    if (nullptr == buffer)
    {
        if (m_string->isBogus())
            VELMO_THROW(std::bad_alloc());
        VELMO_THROW(std::logic_error("velmo_wstring already open for writing."));
    }
    return buffer;
}

void velmo_wstring::ReleaseWritableBuffer(std::int32_t in_lengthInBytes)
{
    VELMO_ASSERT(m_string.Get());
    VELMO_ASSERT((in_lengthInBytes >= 0) || (VELMO_NTS == in_lengthInBytes));
    m_string->releaseBuffer((VELMO_NTS == in_lengthInBytes) ? -1 : (in_lengthInBytes / 2));
}

// ---- Process-wide encodings

void velmo_wstring::InitializeAppCharEncoding()
{
    EncodingType encoding = WStringConverterRegistry::GetConfiguredAppCharEncoding();
    if (ENC_INVALID == encoding)
        encoding = ICUUtils::GetDefaultEncoding();
    s_appCharEncoding.store(encoding, std::memory_order_release);
    LogEncoding("velmo_wstring::InitializeAppCharEncoding(): %s", encoding);
    s_appCharEncodingInitialized.store(true, std::memory_order_release);
}

bool velmo_wstring::IsAppCharEncodingInitialized() noexcept
{
    return s_appCharEncodingInitialized.load(std::memory_order_acquire);
}

EncodingType velmo_wstring::GetAppCharEncoding() noexcept
{
    return s_appCharEncoding.load(std::memory_order_acquire);
}

void velmo_wstring::SetDriverManagerEncoding(EncodingType in_encoding)
{
    LogEncoding("velmo_wstring::SetDriverManagerEncoding(%s)", in_encoding);
    s_driverManagerEncoding.store(in_encoding, std::memory_order_release);
}

EncodingType velmo_wstring::GetDriverManagerEncoding() noexcept
{
    return s_driverManagerEncoding.load(std::memory_order_acquire);
}

void velmo_wstring::SetDefaultDatabaseCharEncoding(EncodingType in_encoding) noexcept
{
    s_defaultDatabaseCharEncoding.store(in_encoding, std::memory_order_release);
}

EncodingType velmo_wstring::GetDefaultDatabaseCharEncoding() noexcept
{
    return s_defaultDatabaseCharEncoding.load(std::memory_order_acquire);
}

void velmo_wstring::SetDefaultDatabaseWCharEncoding(EncodingType in_encoding) noexcept
{
    s_defaultDatabaseWCharEncoding.store(in_encoding, std::memory_order_release);
}

EncodingType velmo_wstring::GetDefaultDatabaseWCharEncoding() noexcept
{
    return s_defaultDatabaseWCharEncoding.load(std::memory_order_acquire);
}

const velmo_wstring& velmo_wstring::GetEmptyString()
{
    // Built with ICU directly: a platform converter may itself ask for the empty string. Kept until the
    // unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<velmo_wstring> s_empty(
        []
        {
            auto* empty = new velmo_wstring;
            empty->m_string = NewString();
            return empty;
        });
    return s_empty.Get();
}

std::int32_t velmo_wstring::GetBufferLength(const char16_t* in_string, std::int32_t in_length)
{
    if (nullptr == in_string)
        return 0;
    if (VELMO_NTS == in_length)
        return VELMO_NTS;
    VELMO_ASSERT(in_length >= 0);
    return ToInt32(static_cast<std::int64_t>(in_length) * static_cast<std::int64_t>(sizeof(char16_t)));
}

std::int32_t velmo_wstring::GetBufferLength(const wchar_t* in_string, std::int32_t in_length)
{
    if (nullptr == in_string)
        return 0;
    if (VELMO_NTS == in_length)
        return VELMO_NTS;
    VELMO_ASSERT(in_length >= 0);
    return ToInt32(static_cast<std::int64_t>(in_length) * static_cast<std::int64_t>(sizeof(wchar_t)));
}

// ---- Concatenation

velmo_wstring operator+(const velmo_wstring& in_left, const velmo_wstring& in_right)
{
    velmo_wstring result(in_left);
    result += in_right;
    return result;
}

velmo_wstring operator+(const char* in_left, const velmo_wstring& in_right)
{
    return velmo_wstring(in_left) + in_right;
}

velmo_wstring operator+(const char16_t* in_left, const velmo_wstring& in_right)
{
    return velmo_wstring(in_left) + in_right;
}

velmo_wstring operator+(const wchar_t* in_left, const velmo_wstring& in_right)
{
    return velmo_wstring(in_left) + in_right;
}
} // namespace Velmo::Support
