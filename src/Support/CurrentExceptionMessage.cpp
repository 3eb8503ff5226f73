#include "Support/CurrentExceptionMessage.h"

#include "Support/Exceptions/ErrorException.h"
#include "Tools/Trace.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Velmo
{
namespace
{
char g_outOfMemoryText[] =
    "Out-of-memory occurred in velmo_getCurrentExceptionMessageNoFail() while attempting to get "
    "exception message.";
char g_exceptionText[] =
    "Exception occurred in velmo_getCurrentExceptionMessageNoFail() while attempting to get "
    "exception message.";
} // namespace

char* velmo_getCurrentExceptionMessageNoFail(bool* out_failed) noexcept
{
    if (out_failed)
        *out_failed = false;
    try
    {
        const std::string text = Support::ErrorException::GetCurrentExceptionAsErrorException()
                                     .GetMessageKeyOrText()
                                     .GetAsAnsiString();
        if (char* copy = strdup(text.c_str()))
            return copy;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (...)
    {
        try
        {
            VELMO_TRACE(1, "%s",
                        Support::ErrorException::GetCurrentExceptionAsErrorException()
                            .ToString()
                            .GetAsUTF8()
                            .c_str());
        }
        catch (...)
        {
            VELMO_TRACE(1, "VELMO_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
        }
        if (out_failed)
            *out_failed = true;
        return g_exceptionText;
    }
    if (out_failed)
        *out_failed = true;
    return g_outOfMemoryText;
}
} // namespace Velmo
