#pragma once
// The constants every task class of the dispatch (DoTask.h) declares: its handle class, the record of its
// arguments, its SQL_API code, its AsyncConfig ID and the text form of its entry point.

#include "ODBC/CInterface/ExportedFunctions.h"
#include "ODBC/Driver/AsyncConfig.h"
#include "ODBC/ODBCHeaders.h"

#include <cstdint>
#include <type_traits>

namespace Velmo::ODBC
{
template <class H, class P, SQLUSMALLINT FunctionId, std::uint32_t AsyncId, TextForm Form>
struct TaskDescription
{
    using Handle = H;
    using Parameters = P;
    static constexpr SQLUSMALLINT FUNCTION_ID = FunctionId;
    static constexpr std::uint32_t ASYNC_ID = AsyncId;
    static constexpr TextForm TEXT_FORM = Form;
};

// The text form of the entry point served by variant N of a task class with text: 0 ANSI, 1 wide.
template <int N> inline constexpr TextForm TEXT_FORM_OF = (1 == N) ? TextForm::WIDE : TextForm::ANSI;

// The character type of variant N.
template <int N> using TextChar = std::conditional_t<1 == N, SQLWCHAR, SQLCHAR>;
} // namespace Velmo::ODBC
