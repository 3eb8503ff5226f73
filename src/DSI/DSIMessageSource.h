#pragma once
// The one object through which message keys become diagnostic texts: the message manager finds the text,
// the source puts the parameters into its %1%, %2%, ... placeholders. Shared by reference count; the driver
// creates it and hands out references. A change of "ERRORMESSAGESPATH" empties the manager.

#include "DSI/DSIMessageManager.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/PlatformAbstraction/Settings/ISettingListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class DSIMessageSource : public Support::IMessageSource, public Support::ISettingListener
{
  public:
    // Registers with the settings reader for "ERRORMESSAGESPATH"; the vendor name starts as "Velmo".
    explicit DSIMessageSource(bool in_useVendorPrefix);
    ~DSIMessageSource() override;

    // The native error code of the key in "en-US"; -1 for a message that cannot be found.
    std::int32_t GetNativeErrorCode(const velmo_wstring& in_messageKey, std::int32_t in_componentId) override;

    // The text with its parameters substituted; a fallback (native error code -1) is returned as it is. A
    // failure of the manager is logged and rethrown.
    void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<velmo_wstring>& in_parameters,
                     velmo_wstring& out_message, std::int32_t& out_nativeErrorCode) override;
    void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                     std::int32_t in_componentId, velmo_wstring& out_message,
                     std::int32_t& out_nativeErrorCode) override;
    using IMessageSource::LoadMessage;

    // Serves the component from the message files with this base name; a duplicate component throws
    // "DuplicateComponentErr".
    void RegisterMessages(const std::string& in_baseName, std::int32_t in_componentId);

    void SetVendorName(const velmo_wstring& in_vendorName);

    // Only "ERRORMESSAGESPATH" with a changed value may arrive (anything else is fatal): the manager starts
    // again, so that later lookups read the files from the new place.
    void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                          const std::string& in_newValue) override;

    // Replaces %n% (n from 1) by parameter n-1. A placeholder that is not a number, is 0 or has no parameter
    // stays as written; unused, reused and missing parameters are logged as warnings. Never fails: on an
    // exception the text is returned unchanged.
    static velmo_wstring GetParameterizedMessage(const velmo_wstring& in_text,
                                                 const std::vector<velmo_wstring>& in_parameters);

    // Finds the next "%...%" from in_start: the number between them less one, or -1 when it is not a number;
    // begin and end are the positions of the two "%" (-1 when absent).
    static std::int32_t GetParameterIndex(const velmo_wstring& in_text, std::int32_t in_start,
                                          std::int32_t& out_begin, std::int32_t& out_end);

  private:
    DSIMessageManager m_messageManager;
};
} // namespace Velmo::DSI
