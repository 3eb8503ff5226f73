#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"

#include <string>

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

KSGSSAPIWrapper::KSGSSAPIWrapper(KSLibraryLoader& in_loader) : m_loader(in_loader), m_isLoaded(false) {}

void KSGSSAPIWrapper::CheckDelayLoad()
{
    if (m_isLoaded.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_isLoaded.load(std::memory_order_relaxed))
        return;
    void* const handle = m_loader.GetModuleHandle(nullptr, true);
    m_loader.ResolveTable(handle, nullptr, m_functions);
    m_isLoaded.store(true, std::memory_order_release);
}

void KSGSSAPIWrapper::AppendStatusMessages(OM_uint32 in_status, int in_statusType, std::string& io_text)
{
    OM_uint32 messageContext = 0;
    do
    {
        OM_uint32 minor = 0;
        gss_buffer_desc message = GSS_C_EMPTY_BUFFER;
        const OM_uint32 major = Call(&KSGSSAPIFunctions::gss_display_status, &minor, in_status, in_statusType,
                                     GSS_C_NO_OID, &messageContext, &message);
        if (IsError(major))
        {
            io_text += "\nError retrieving GSS error message.";
            return;
        }
        io_text += '\n';
        if (message.value)
            io_text.append(static_cast<const char*>(message.value), message.length);
        Call(&KSGSSAPIFunctions::gss_release_buffer, &minor, &message);
    } while (0 != messageContext);
}

velmo_wstring KSGSSAPIWrapper::GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus)
{
    struct Section
    {
        const char* heading;
        OM_uint32 value;
        int statusType;
    };
    const Section sections[] = {
        {"Routine Error: ", in_majorStatus & 0x00FF0000u, GSS_C_GSS_CODE},
        {"Calling Error: ", in_majorStatus & 0xFF000000u, GSS_C_GSS_CODE},
        {"Supplementary Info: ", in_majorStatus & 0x0000FFFFu, GSS_C_GSS_CODE},
        {"Mechanism Info: ", in_minorStatus, GSS_C_MECH_CODE},
    };
    std::string text;
    for (const Section& section : sections)
    {
        if (0 == section.value)
            continue;
        if (!text.empty())
            text += '\n';
        text += section.heading;
        AppendStatusMessages(section.value, section.statusType, text);
    }
    if (!text.empty())
        text += '\n';
    text += "Major: " + std::to_string(in_majorStatus) + " Minor: " + std::to_string(in_minorStatus);
    return velmo_wstring(text);
}
} // namespace Velmo::KerberosSupport
