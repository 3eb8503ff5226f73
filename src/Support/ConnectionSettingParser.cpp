#include "Support/ConnectionSettingParser.h"

#include "Support/Exceptions/SupportException.h"
#include "Tools/Trace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmo::Support
{
namespace
{
constexpr char DRIVER_KEY[] = "DRIVER";
constexpr char DSN_KEY[] = "DSN";
constexpr char16_t EQUALS[] = u"=";
constexpr char16_t SEMICOLON[] = u";";
constexpr char16_t OPEN_BRACE[] = u"{";
constexpr char16_t CLOSE_BRACE[] = u"}";
constexpr char16_t COMMA[] = u",";
constexpr char16_t COLON[] = u":";
constexpr char16_t ASTERISK[] = u"*";

// Characters that force a value into braces.
constexpr std::string_view SPECIAL_CHARACTERS = "!()*,;=?[]{}@";

bool IsWhiteSpace(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\n' == in_char) || ('\v' == in_char) ||
           ('\f' == in_char) || ('\r' == in_char);
}

[[noreturn]] void ThrowParseError()
{
    VELMO_THROW(SupportException(VE_ERR_PARSE_CONN_STR));
}

// Lengths are full width: a value may be far longer than 64 KiB.
velmo_wstring FromUtf8(std::string_view in_text)
{
    if (in_text.size() > static_cast<std::size_t>(INT32_MAX))
        ThrowParseError();
    return velmo_wstring::FromUTF8(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

std::size_t SkipWhiteSpace(const std::string& in_text, std::size_t in_position)
{
    while ((in_position < in_text.size()) && IsWhiteSpace(in_text[in_position]))
        ++in_position;
    return in_position;
}

// Reads a braced value starting at the '{'; returns the position after the closing '}'.
std::size_t ReadBracedValue(const std::string& in_text, std::size_t in_position, std::string& out_value)
{
    std::size_t position = in_position + 1;
    for (;;)
    {
        const std::size_t close = in_text.find('}', position);
        if (std::string::npos == close)
            ThrowParseError();
        out_value.append(in_text, position, close - position);
        if (((close + 1) < in_text.size()) && ('}' == in_text[close + 1]))
        {
            out_value.push_back('}');
            position = close + 2;
            continue;
        }
        return close + 1;
    }
}
} // namespace

bool ConnectionSettingParser::ParseConnectionString(const velmo_wstring& in_connectionString,
                                                    ConnectionSettingMap& io_values,
                                                    ConnectionSettingMap& io_rawValues)
{
    if (in_connectionString.IsNull())
        ThrowParseError();

    const std::string text = in_connectionString.GetAsUTF8();
    const std::size_t end = text.size();
    const velmo_wstring driverKey(DRIVER_KEY);
    const velmo_wstring dsnKey(DSN_KEY);
    bool isDecided = false;
    bool isDriverFirst = false;

    std::size_t position = 0;
    for (;;)
    {
        while ((position < end) && (IsWhiteSpace(text[position]) || (';' == text[position])))
            ++position;
        if (position >= end)
            break;

        const std::size_t equals = text.find('=', position);
        if ((std::string::npos == equals) || (equals == position))
            ThrowParseError();
        std::size_t keyEnd = equals;
        while ((keyEnd > position) && IsWhiteSpace(text[keyEnd - 1]))
            --keyEnd;
        velmo_wstring key = FromUtf8(std::string_view(text).substr(position, keyEnd - position));

        position = SkipWhiteSpace(text, equals + 1);

        if (!isDecided)
        {
            if (key.IsEqual(driverKey, false))
            {
                isDecided = true;
                isDriverFirst = true;
            }
            else if (key.IsEqual(dsnKey, false))
            {
                isDecided = true;
            }
        }

        const std::size_t rawStart = position;
        std::string value;
        if ((position < end) && ('{' == text[position]))
        {
            position = ReadBracedValue(text, position, value);
        }
        else
        {
            const std::size_t semicolon = text.find(';', position);
            const std::size_t valueEnd = (std::string::npos == semicolon) ? end : semicolon;
            value.assign(text, position, valueEnd - position);
            position = valueEnd;
        }

        if (io_values.end() == io_values.find(key))
        {
            if (io_rawValues.end() == io_rawValues.find(key))
                io_rawValues.emplace(
                    key, Variant(FromUtf8(std::string_view(text).substr(rawStart, position - rawStart))));
            io_values.emplace(std::move(key), Variant(FromUtf8(value)));
        }

        position = SkipWhiteSpace(text, position);
        if ((position < end) && (';' == text[position]))
            ++position;
        position = SkipWhiteSpace(text, position);
    }
    return isDriverFirst;
}

velmo_wstring ConnectionSettingParser::EscapeValue(const velmo_wstring& in_value)
{
    const std::string text = in_value.GetAsUTF8();
    // The parser drops white space in front of an unbraced value, so blanks at either end need braces too.
    const bool hasOuterBlank = !text.empty() && (IsWhiteSpace(text.front()) || IsWhiteSpace(text.back()));
    if (!hasOuterBlank && (std::string::npos == text.find_first_of(SPECIAL_CHARACTERS)))
        return in_value;

    std::string escaped;
    escaped.reserve(text.size() + 2);
    escaped.push_back('{');
    for (const char character : text)
    {
        escaped.push_back(character);
        if ('}' == character)
            escaped.push_back('}');
    }
    escaped.push_back('}');
    return FromUtf8(escaped);
}

velmo_wstring ConnectionSettingParser::ComposeConnectionString(const ConnectionStringMap& in_values,
                                                               bool in_driverFirst)
{
    const velmo_wstring frontKey(in_driverFirst ? DRIVER_KEY : DSN_KEY);
    const velmo_wstring equals(EQUALS);
    const velmo_wstring semicolon(SEMICOLON);

    velmo_wstring front(velmo_wstring::GetEmptyString());
    velmo_wstring rest(velmo_wstring::GetEmptyString());
    bool isFrontFound = false;
    for (const auto& [key, value] : in_values)
    {
        velmo_wstring& target = (!isFrontFound && key.IsEqual(frontKey, false)) ? front : rest;
        if (&target == &front)
            isFrontFound = true;
        target += key;
        target += equals;
        target += value;
        target += semicolon;
    }
    front += rest;
    return front;
}

void ConnectionSettingParser::AppendBrowseEntry(velmo_wstring& io_result, const velmo_wstring& in_key,
                                                bool in_isOptional, const velmo_wstring& in_label,
                                                const Variant* in_values, std::size_t in_valueCount)
{
    if (in_isOptional)
        io_result += velmo_wstring(ASTERISK);
    io_result += in_key;
    if (!in_label.IsEmpty())
    {
        io_result += velmo_wstring(COLON);
        io_result += in_label;
    }
    io_result += velmo_wstring(EQUALS);
    if (1 == in_valueCount)
    {
        io_result += in_values[0].GetWStringValue();
    }
    else
    {
        io_result += velmo_wstring(OPEN_BRACE);
        for (std::size_t index = 0; index < in_valueCount; ++index)
        {
            if (0 != index)
                io_result += velmo_wstring(COMMA);
            io_result += in_values[index].GetWStringValue();
        }
        io_result += velmo_wstring(CLOSE_BRACE);
    }
    io_result += velmo_wstring(SEMICOLON);
}
} // namespace Velmo::Support
