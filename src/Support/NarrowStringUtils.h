#pragma once
// Helpers on narrow std::string.

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
// printf-style formatting into a std::string; short texts never touch the heap before the result is built.
std::string FormatString(const char* in_format, ...) __attribute__((format(printf, 1, 2)));
// The same with an argument list, which it leaves unconsumed for the caller's va_end.
std::string FormatStringV(const char* in_format, va_list in_args) __attribute__((format(printf, 1, 0)));

// Remove leading / trailing " \v\n\t\r\f" in place.
void TrimLeft(std::string& io_string);
void TrimRight(std::string& io_string);
// Whether a byte is one of those blanks; the view without them at either end.
bool IsAsciiBlank(char in_char);
std::string_view Trim(std::string_view in_text);

// Appends the pieces between delimiters; "" appends nothing, a trailing delimiter appends a final empty
// piece.
void Split(const std::string& in_string, char in_delimiter, std::vector<std::string>& out_pieces);

// ASCII case-insensitive comparisons.
bool StartsWithIgnoreCase(std::string_view in_string, std::string_view in_prefix);
bool EqualsIgnoreCase(std::string_view in_left, std::string_view in_right);

// Removes every in_char, keeping the order of the rest.
void RemoveChar(std::string& io_string, char in_char);

// Replaces each in_char / occurrence of in_from; the search resumes after the inserted text. An empty or null
// in_from changes nothing; a null in_to counts as empty.
void ReplaceAll(std::string& io_string, char in_char, const std::string& in_text);
void ReplaceAll(std::string& io_string, const char* in_from, const char* in_to);

// ASCII upper or lower case of every byte, in place.
void ToUpper(std::string& io_string);
void ToLower(std::string& io_string);
} // namespace Velmo::Support
