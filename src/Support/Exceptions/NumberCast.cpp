#include "Support/Exceptions/NumberCast.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

#include <vector>

namespace Velmo::Support
{
namespace
{
const char* OrUnknown(const char* in_text)
{
    return (nullptr != in_text) ? in_text : "?";
}
} // namespace

void ThrowNumberCastError(const char* in_functionName, int in_line, const char* in_sourceValue,
                          const char* in_sourceType, const char* in_destinationType, const char* in_fileName,
                          const char* in_failedCheck)
{
    if (velmo_trace_maybe_on())
    {
        velmo_trace(1, in_functionName, in_fileName, in_line,
                    "The cast failed: source value: (%s), source type: (%s), destination type: (%s). Failed "
                    "Check: (%s).",
                    OrUnknown(in_sourceValue), OrUnknown(in_sourceType), OrUnknown(in_destinationType),
                    OrUnknown(in_failedCheck));
    }

    // Source paths and function names are UTF-8 here; read them so, whatever the application encoding.
    const std::vector<velmo_wstring> params = {velmo_wstring::FromUTF8(OrUnknown(in_sourceValue)),
                                               velmo_wstring::FromUTF8(OrUnknown(in_sourceType)),
                                               velmo_wstring::FromUTF8(OrUnknown(in_destinationType)),
                                               velmo_wstring::FromUTF8(OrUnknown(in_failedCheck)),
                                               velmo_wstring::FromUTF8(OrUnknown(in_functionName)),
                                               NumberConverter::ConvertInt32ToWString(in_line),
                                               velmo_wstring::FromUTF8(OrUnknown(in_fileName))};
    VELMO_THROW(
        ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, velmo_wstring(u"NumberCastError"), params, -1, -1));
}
} // namespace Velmo::Support
