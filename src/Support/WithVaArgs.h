#pragma once
// Hands the variadic arguments of the enclosing function on as a va_list.

#include <cstdarg>

// Runs the statement with `args`, a va_list started after lastParameter, and ends the list on every path out
// of it, an exception included.
#define VELMO_WITH_VA_ARGS(lastParameter, statement)                                                         \
    do                                                                                                       \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, lastParameter);                                                                       \
        try                                                                                                  \
        {                                                                                                    \
            statement;                                                                                       \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            va_end(args);                                                                                    \
            throw;                                                                                           \
        }                                                                                                    \
        va_end(args);                                                                                        \
    } while (0)
