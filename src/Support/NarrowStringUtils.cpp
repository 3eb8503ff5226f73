#include "Support/NarrowStringUtils.h"

#include "Support/WithVaArgs.h"
#include "Tools/Buf.h"
#include "Tools/Trace.h"

#include <cctype>
#include <cstdarg>
#include <string_view>

namespace Velmo::Support
{
namespace
{
constexpr const char* whitespace = " \v\n\t\r\f";

// Byte by byte: strncasecmp would stop at an embedded NUL.
bool EqualNoCase(const char* in_left, const char* in_right, size_t in_length)
{
    for (size_t i = 0; i < in_length; ++i)
    {
        if (tolower(static_cast<unsigned char>(in_left[i])) !=
            tolower(static_cast<unsigned char>(in_right[i])))
            return false;
    }
    return true;
}

// Replaces every occurrence of in_from (not empty), left to right; the replacement is never searched again.
void ReplaceEvery(std::string& io_string, std::string_view in_from, std::string_view in_to)
{
    for (size_t pos = io_string.find(in_from); pos != std::string::npos; pos = io_string.find(in_from, pos))
    {
        io_string.replace(pos, in_from.size(), in_to);
        pos += in_to.size();
    }
}
} // namespace

std::string FormatString(const char* in_format, ...)
{
    std::string text;
    VELMO_WITH_VA_ARGS(in_format, text = FormatStringV(in_format, args));
    return text;
}

std::string FormatStringV(const char* in_format, va_list in_args)
{
    try
    {
        AutoBuf<> text;
        va_list args;
        va_copy(args, in_args);
        try
        {
            buf_vprintf(text, in_format, args);
        }
        catch (...)
        {
            va_end(args);
            throw;
        }
        va_end(args);
        return std::string(reinterpret_cast<const char*>(buf_data(text)), buf_len(text));
    }
    catch (...)
    {
        VELMO_TRACE(1, "Rethrowing current exception");
        throw;
    }
}

void TrimLeft(std::string& io_string)
{
    io_string.erase(0, std::min(io_string.find_first_not_of(whitespace), io_string.size()));
}

void TrimRight(std::string& io_string)
{
    const size_t last = io_string.find_last_not_of(whitespace);
    io_string.erase(last == std::string::npos ? 0 : last + 1);
}

bool IsAsciiBlank(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\r' == in_char) || ('\v' == in_char) ||
           ('\f' == in_char) || ('\n' == in_char);
}

std::string_view Trim(std::string_view in_text)
{
    while (!in_text.empty() && IsAsciiBlank(in_text.front()))
        in_text.remove_prefix(1);
    while (!in_text.empty() && IsAsciiBlank(in_text.back()))
        in_text.remove_suffix(1);
    return in_text;
}

void Split(const std::string& in_string, char in_delimiter, std::vector<std::string>& out_pieces)
{
    if (in_string.empty())
        return;
    size_t start = 0;
    for (;;)
    {
        const size_t found = in_string.find(in_delimiter, start);
        if (found == std::string::npos)
        {
            out_pieces.push_back(in_string.substr(start));
            return;
        }
        out_pieces.push_back(in_string.substr(start, found - start));
        start = found + 1;
    }
}

bool StartsWithIgnoreCase(std::string_view in_string, std::string_view in_prefix)
{
    return in_prefix.size() <= in_string.size() &&
           EqualNoCase(in_string.data(), in_prefix.data(), in_prefix.size());
}

bool EqualsIgnoreCase(std::string_view in_left, std::string_view in_right)
{
    return in_left.size() == in_right.size() && EqualNoCase(in_left.data(), in_right.data(), in_left.size());
}

void RemoveChar(std::string& io_string, char in_char)
{
    std::erase(io_string, in_char);
}

void ReplaceAll(std::string& io_string, char in_char, const std::string& in_text)
{
    ReplaceEvery(io_string, std::string_view(&in_char, 1), in_text);
}

void ReplaceAll(std::string& io_string, const char* in_from, const char* in_to)
{
    if (!in_from || !*in_from)
        return;
    ReplaceEvery(io_string, in_from, in_to ? in_to : "");
}

void ToUpper(std::string& io_string)
{
    for (char& c : io_string)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
}

void ToLower(std::string& io_string)
{
    for (char& c : io_string)
        c = (('A' <= c) && (c <= 'Z')) ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace Velmo::Support
