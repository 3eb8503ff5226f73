#pragma once
// The string type of the whole system: UTF-16 text in an ICU UnicodeString, with a null state that
// differs from the empty string, plus the process-wide encoding choices of the narrow text it converts.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"

#include <unicode/utypes.h>

#include <cstddef>
#include <cstdint>
#include <string>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace Velmo::Support
{
class SqlData;

// Locale of case mapping and case-insensitive comparison.
enum CaseLocale : std::int32_t
{
    CASE_LOCALE_DEFAULT = 0, // ICU's default locale
    CASE_LOCALE_US = 1       // ICU's US English locale
};

// Flags accepted by velmo_wstring::RegexMatch: UREGEX_CASE_INSENSITIVE, UREGEX_COMMENTS,
// UREGEX_MULTILINE and UREGEX_DOTALL, handed to ICU unchanged.
constexpr std::uint32_t VELMO_REGEX_VALID_FLAGS = 0x2E;

class velmo_wstring
{
  public:
    // A null string.
    velmo_wstring() noexcept;
    velmo_wstring(const velmo_wstring& in_other);
    // Leaves in_other null.
    velmo_wstring(velmo_wstring&& in_other) noexcept;

    // Narrow text in the application encoding; a null pointer gives a null string.
    velmo_wstring(const char* in_string);
    // Narrow text of in_length bytes or VELMO_NTS, in the application encoding.
    velmo_wstring(const char* in_string, std::int32_t in_length);
    // Narrow text in the application encoding; never null.
    velmo_wstring(const std::string& in_string);

    // UTF-16 text (native little-endian code units, the SQLWCHAR form of this platform).
    velmo_wstring(const std::u16string& in_string);
    velmo_wstring(const char16_t* in_string);
    // in_length in code units, or VELMO_NTS.
    velmo_wstring(const char16_t* in_string, std::int32_t in_length);

    // The platform's wide text: wchar_t is 4 bytes here, so these read UTF-32LE.
    velmo_wstring(const std::wstring& in_string);
    velmo_wstring(const wchar_t* in_string);
    // in_length in characters, or VELMO_NTS.
    velmo_wstring(const wchar_t* in_string, std::int32_t in_length);

    // Text in any encoding; in_lengthInBytes may be VELMO_NTS. A null buffer gives a null string.
    velmo_wstring(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding);

    // in_count copies of one character, widened as a signed 8-bit value (0x80 and above give U+FF80 to
    // U+FFFF).
    velmo_wstring(char in_char, std::int32_t in_count);

    // A character data value: its bytes in the encoding of its metadata; null for a null value. A holder of
    // any other type is fatal. Defined with SqlData in the typed-data layer.
    explicit velmo_wstring(const SqlData& in_data);

    ~velmo_wstring();

    // UTF-8 text of in_lengthInBytes bytes or VELMO_NTS; a null pointer gives a null string.
    static velmo_wstring FromUTF8(const char* in_string, std::int32_t in_lengthInBytes = VELMO_NTS);

    // ---- Assignment
    velmo_wstring& operator=(const velmo_wstring& in_other);
    velmo_wstring& operator=(velmo_wstring&& in_other) noexcept;
    velmo_wstring& operator=(const char* in_string);
    velmo_wstring& operator=(const std::string& in_string);
    velmo_wstring& operator=(const char16_t* in_string);
    velmo_wstring& operator=(const wchar_t* in_string);

    // Replaces the content with converted text; a null buffer makes the string null.
    void Assign(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding);
    // Copies ICU text (a bogus UnicodeString makes the string null).
    void Assign(const icu::UnicodeString& in_string);

    // Deletes the text; the string becomes null.
    void Clear() noexcept;
    void Swap(velmo_wstring& io_other) noexcept;

    // ---- Comparison (null sorts before every non-null string; two nulls are equal)
    bool operator==(const velmo_wstring& in_other) const;
    bool operator!=(const velmo_wstring& in_other) const { return !(*this == in_other); }
    bool operator<(const velmo_wstring& in_other) const;

    // Code units [in_start, in_start + in_length) of this string against all of in_other: -1, 0 or 1.
    std::int32_t Compare(std::int32_t in_start, std::int32_t in_length, const velmo_wstring& in_other) const;
    std::int32_t Compare(const velmo_wstring& in_other, bool in_caseSensitive = true) const;
    std::int32_t CaseInsensitiveCompare(const velmo_wstring& in_other,
                                        CaseLocale in_locale = CASE_LOCALE_DEFAULT) const;
    bool CaseInsensitiveEquals(const velmo_wstring& in_other,
                               CaseLocale in_locale = CASE_LOCALE_DEFAULT) const;
    bool IsEqual(const velmo_wstring& in_other, bool in_caseSensitive = true) const;
    bool StartsWith(const velmo_wstring& in_other) const;
    // Both strings must be non-null (fatal otherwise).
    std::int32_t DoCaseInsensitiveCompare(const velmo_wstring& in_other, CaseLocale in_locale) const;

    // ---- Search and pieces
    // Index of the first occurrence at or after in_start, or -1 (also when either string is null).
    std::int32_t Find(const velmo_wstring& in_other, std::int32_t in_start = 0) const;
    // Index of the last occurrence inside [in_start, length), or -1.
    std::int32_t FindLast(const velmo_wstring& in_other, std::int32_t in_start = 0) const;
    velmo_wstring Substr(std::int32_t in_start) const;
    velmo_wstring Substr(std::int32_t in_start, std::int32_t in_length) const;
    // Code point at a code-unit index; a null string or an index outside [0, length) is fatal.
    std::int32_t Char32At(std::int32_t in_index) const;
    std::int32_t CharAt(std::int32_t in_index) const { return Char32At(in_index); }
    bool IsDigit(std::int32_t in_index) const;

    // Next token of a delimiter-separated list, starting at io_position; io_position becomes -1 after the
    // last token, and a null string is returned once nothing is left. A backslash right before a
    // delimiter escapes it: the token goes on, and holds the backslash and the delimiter as written.
    velmo_wstring GetNextToken(std::int32_t& io_position, const velmo_wstring& in_delimiter) const;

    // First match of in_pattern at or after io_start: io_start and out_length describe it and true is
    // returned; false leaves both unchanged. in_flags may hold only VELMO_REGEX_VALID_FLAGS bits.
    bool RegexMatch(const velmo_wstring& in_pattern, std::int32_t& io_start, std::int32_t& out_length,
                    std::uint32_t in_flags = 0) const;

    // ---- Editing in place (no effect on a null string unless said otherwise)
    // A null string becomes a copy of in_other; a null argument changes nothing.
    velmo_wstring& operator+=(const velmo_wstring& in_other);
    void Insert(std::int32_t in_index, const velmo_wstring& in_other);
    void Remove(std::int32_t in_start, std::int32_t in_count);
    void Replace(const velmo_wstring& in_from, const velmo_wstring& in_to);
    // ICU white space on both ends.
    void Trim();
    // U+0020 and U+0009 only.
    void TrimLeft();
    void TrimRight();
    void TruncateAtNul(std::int32_t in_start = 0);
    void ToLower(CaseLocale in_locale = CASE_LOCALE_DEFAULT);
    void ToUpper(CaseLocale in_locale = CASE_LOCALE_DEFAULT);

    // ---- Conversion out (a null or empty string gives an empty result)
    // in_encoding must have one-byte code units.
    std::string GetAsAnsiString(EncodingType in_encoding) const;
    std::string GetAsAnsiString() const;
    std::string GetAsUTF8() const;
    // The platform's wide text (UTF-32LE here, as wchar_t is 4 bytes).
    std::wstring GetAsPlatformWString() const;
    // The UTF-16 code units.
    std::u16string GetAsU16String() const;

    // ---- Sizes and raw access
    std::int32_t GetLength() const noexcept;
    std::int32_t GetLengthInBytes() const;
    std::int32_t GetLengthInCodePoints() const;
    bool IsNull() const noexcept { return m_string.IsNull(); }
    bool IsEmpty() const noexcept { return 0 == GetLength(); }

    // Null for a null string, and while the text is open for writing.
    const char16_t* GetConstBuffer() const;
    // The ICU text itself, or null for a null string.
    const icu::UnicodeString* GetICUString() const noexcept { return m_string.Get(); }

    // Opens the code units for writing with room for at least in_capacityInBytes / 2 of them; the text
    // keeps its content until ReleaseWritableBuffer, which sets the length (bytes, or VELMO_NTS to stop
    // at the first U+0000).
    char16_t* GetWritableBuffer(std::int32_t in_capacityInBytes);
    void ReleaseWritableBuffer(std::int32_t in_lengthInBytes);

    // ---- Process-wide encodings
    // Reads the configured application encoding (ICU's default converter when none is configured).
    static void InitializeAppCharEncoding();
    static bool IsAppCharEncodingInitialized() noexcept;
    static EncodingType GetAppCharEncoding() noexcept;
    static void SetDriverManagerEncoding(EncodingType in_encoding);
    static EncodingType GetDriverManagerEncoding() noexcept;
    static void SetDefaultDatabaseCharEncoding(EncodingType in_encoding) noexcept;
    static EncodingType GetDefaultDatabaseCharEncoding() noexcept;
    static void SetDefaultDatabaseWCharEncoding(EncodingType in_encoding) noexcept;
    static EncodingType GetDefaultDatabaseWCharEncoding() noexcept;

    // True when ICU's default locale is Turkish or Azeri (decided once per process).
    static bool IsTurkishLocale();

    // The process-wide non-null empty string.
    static const velmo_wstring& GetEmptyString();

    // Byte length of wide text given in characters: VELMO_NTS passes through, a null pointer gives 0.
    static std::int32_t GetBufferLength(const char16_t* in_string, std::int32_t in_length);
    static std::int32_t GetBufferLength(const wchar_t* in_string, std::int32_t in_length);

    // Sum of the lengths of the strings in [in_first, in_last) and their number.
    template <class TIterator>
    static std::size_t GetCombinedSize(TIterator in_first, TIterator in_last, std::size_t& out_count);

    // The strings of [in_first, in_last) with in_separator between them; null for an empty range.
    template <class TIterator>
    static velmo_wstring Join(TIterator in_first, TIterator in_last, const velmo_wstring& in_separator);

  private:
    // Throws std::runtime_error when narrow text holds a byte of 0x80 or more before the application
    // encoding is known.
    static void CheckOnlyAsciiUsedForAppCharEncodingDataBeforeInitialization(const char* in_string,
                                                                             std::int32_t in_length);
    static std::int32_t NarrowLength(const char* in_string, std::int32_t in_length);
    void AssignNarrow(const char* in_string, std::int32_t in_length);

    AutoPtr<icu::UnicodeString> m_string;
};

// A null operand counts as absent: the result copies the other one, and null + null is null.
velmo_wstring operator+(const velmo_wstring& in_left, const velmo_wstring& in_right);
velmo_wstring operator+(const char* in_left, const velmo_wstring& in_right);
velmo_wstring operator+(const char16_t* in_left, const velmo_wstring& in_right);
velmo_wstring operator+(const wchar_t* in_left, const velmo_wstring& in_right);

template <class TIterator>
std::size_t velmo_wstring::GetCombinedSize(TIterator in_first, TIterator in_last, std::size_t& out_count)
{
    std::size_t combinedSize = 0;
    std::size_t numElements = 0;
    for (; in_first != in_last; ++in_first, ++numElements)
    {
        VELMO_ASSERT((VELMO_SIZE_MAX - combinedSize) >= static_cast<std::size_t>(in_first->GetLength()));
        combinedSize += static_cast<std::size_t>(in_first->GetLength());
    }
    out_count = numElements;
    return combinedSize;
}

template <class TIterator>
velmo_wstring velmo_wstring::Join(TIterator in_first, TIterator in_last, const velmo_wstring& in_separator)
{
    if (in_first == in_last)
        return velmo_wstring();

    std::size_t numElements = 0;
    const std::size_t combinedStrSize = GetCombinedSize(in_first, in_last, numElements);
    const std::size_t separatorLength = static_cast<std::size_t>(in_separator.GetLength());
    VELMO_ASSERT((numElements == 0) || ((VELMO_SIZE_MAX / numElements) >= separatorLength));
    const std::size_t combinedSepSize = separatorLength * (numElements - 1);
    VELMO_ASSERT((VELMO_SIZE_MAX - combinedStrSize) >= combinedSepSize);
    const std::size_t resultSize = combinedStrSize + combinedSepSize;
    VELMO_ASSERT((VELMO_SIZE_MAX / 2) >= resultSize);
    const std::size_t resultSizeInBytes = resultSize * 2;
    VELMO_ASSERT(resultSizeInBytes <= static_cast<std::size_t>(INT32_MAX));

    velmo_wstring result(velmo_wstring::GetEmptyString());
    char16_t* buffer = result.GetWritableBuffer(static_cast<std::int32_t>(resultSizeInBytes));
    const std::int32_t releaseLength = static_cast<std::int32_t>(resultSizeInBytes);
    try
    {
        std::size_t written = 0;
        const char16_t* separator = in_separator.GetConstBuffer();
        for (std::size_t index = 0; in_first != in_last; ++in_first, ++index)
        {
            const std::size_t length = static_cast<std::size_t>(in_first->GetLength());
            if (0 < length)
            {
                ::Velmo::velmo_memcpy(buffer + written, (resultSize - written) * sizeof(char16_t),
                                      in_first->GetConstBuffer(), length * sizeof(char16_t));
                written += length;
            }
            if ((index + 1 < numElements) && (0 < separatorLength))
            {
                ::Velmo::velmo_memcpy(buffer + written, (resultSize - written) * sizeof(char16_t), separator,
                                      separatorLength * sizeof(char16_t));
                written += separatorLength;
            }
        }
    }
    catch (...)
    {
        result.ReleaseWritableBuffer(releaseLength);
        throw;
    }
    result.ReleaseWritableBuffer(releaseLength);
    return result;
}
} // namespace Velmo::Support
