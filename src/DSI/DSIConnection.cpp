#include "DSI/DSIConnection.h"

#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIPropertyMap.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonFactory.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"
#include "Tools/veconv.h"

namespace Velmo::DSI
{
using namespace Support;

namespace
{
AutoPtr<AttributeData> MakeDefault(const DSIConnPropertyInfo& in_info)
{
    switch (in_info.m_defaultKind)
    {
    case DSI_CONN_DEFAULT_U16:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUInt16AttrData(static_cast<std::uint16_t>(in_info.m_value)));
    case DSI_CONN_DEFAULT_U32:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUInt32AttrData(static_cast<std::uint32_t>(in_info.m_value)));
    case DSI_CONN_DEFAULT_I16:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewInt16AttrData(static_cast<std::int16_t>(in_info.m_value)));
    case DSI_CONN_DEFAULT_I32:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewInt32AttrData(static_cast<std::int32_t>(in_info.m_value)));
    case DSI_CONN_DEFAULT_UN:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUIntNativeAttrData(static_cast<std::uintptr_t>(in_info.m_value)));
    case DSI_CONN_DEFAULT_W:
        return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(in_info.m_text)));
    default:
        return AutoPtr<AttributeData>();
    }
}

bool IsUidOrPwd(const velmo_wstring& in_name)
{
    return in_name.IsEqual(velmo_wstring(u"UID"), false) || in_name.IsEqual(velmo_wstring(u"PWD"), false);
}
} // namespace

DSIConnection::DSIConnection(DSIEnvironment* in_environment, bool in_setDefaults)
    : m_settings(CaseInsensitiveWStringLess()), m_environment(in_environment),
      m_locale(VelmoSettingReader::GetDriverLocale())
{
    VELMO_ASSERT(m_environment);
    if (in_setDefaults)
        SetDefaultPropertyValues();

    AutoPtr<SharedSingletonFactory> factory =
        m_environment->GetParentDriver()->CreateSharedSingletonFactory();
    factory->SetConnection(this);

    m_converterFactory = factory->CreateConverterFactory();
    m_converterFactory->SetContext(static_cast<IConversionSettings*>(this));
    m_dataFactory = factory->CreateDataFactory();
    m_dataTypeUtilities = factory->CreateDataTypeUtilities();
    m_typeMetadataFactory = factory->CreateTypeMetadataFactory();
    m_typeMetadataFactory->SetConversionSettings(this);
    m_cDataTypeUtilities = factory->CreateCDataTypeUtilities();
    m_cTypeMetadataFactory = factory->CreateCTypeMetadataFactory();
    if (nullptr == m_typeMetadataFactory->GetSqlDataTypeUtilities())
        m_typeMetadataFactory->SetSqlDataTypeUtilities(m_dataTypeUtilities.Get());
    if (nullptr == m_cTypeMetadataFactory->GetSqlCDataTypeUtilities())
        m_cTypeMetadataFactory->SetSqlCDataTypeUtilities(m_cDataTypeUtilities.Get());

    m_typeConversionInfo.Reset(new TypeConversionInfo(m_cDataTypeUtilities.Get(), m_dataTypeUtilities.Get(),
                                                      m_converterFactory.Get()));
    m_converterFactory->SetTypeConversionInfo(m_typeConversionInfo.Get());
    m_cDataPool.Reset(new SqlCDataPool(m_cTypeMetadataFactory.Get()));
}

DSIConnection::~DSIConnection()
{
    for (std::atomic<const KeptValue*>& slot : m_slots)
        slot.store(nullptr, std::memory_order_relaxed);
    m_otherValues.clear();
    m_keptValues.clear();
    m_metadataFilterFactory.Reset();
    m_typeConversionInfo.Reset();
    m_cDataPool.Reset();
    m_cTypeMetadataFactory.Reset();
    m_cDataTypeUtilities.Reset();
    m_typeMetadataFactory.Reset();
    m_dataTypeUtilities.Reset();
    m_dataFactory.Reset();
    m_converterFactory.Reset();
    m_bulkConverterFactory.Reset();
}

void DSIConnection::SetDefaultPropertyValues()
{
    DSIPropertyUtilities::SetCatalogSupport(this, true);
    DSIPropertyUtilities::SetReadOnly(this, true);
    DSIPropertyUtilities::SetSchemaSupport(this, true);
    DSIPropertyUtilities::SetStoredProcedureSupport(this, false);

    const DSIConnPropertyInfo* table = DSIConnProperties::GetTable();
    for (std::int32_t key = 0; key < DSIConnProperties::KEY_COUNT; ++key)
    {
        AutoPtr<AttributeData> value = MakeDefault(table[key]);
        if (!value.IsNull())
            SetProperty(key, std::move(value));
    }

    const std::string encodingName = ICUUtils::GetEncoding(velmo_wstring::GetDefaultDatabaseWCharEncoding());
    velmo_wstring collation = velmo_wstring(encodingName);
    if (!encodingName.empty())
        collation += velmo_wstring(u"_");
    collation += DSIBinaryCollationFactory::GetDefault()->GetName();
    SetProperty(DSI_CONN_COLLATION_SEQ,
                AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(collation)));

    // The copies of driver properties and the application encoding, in key order.
    IDriver* driver = m_environment->GetParentDriver();
    for (std::int32_t key = 0; key < DSIConnProperties::KEY_COUNT; ++key)
    {
        if (DSI_CONN_DEFAULT_DRIVER_COPY == table[key].m_defaultKind)
        {
            SetProperty(key,
                        AutoPtr<AttributeData>(
                            driver->GetProperty(static_cast<std::int32_t>(table[key].m_value))->Clone()));
        }
        else if (DSI_CONN_DEFAULT_APP_ENCODING == table[key].m_defaultKind)
        {
            SetProperty(key, AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(
                                 static_cast<std::int16_t>(velmo_wstring::GetAppCharEncoding()))));
        }
    }
}

SharedPtr<DSIMessageSource> DSIConnection::GetMessageSource()
{
    VELMO_ASSERT(m_environment);
    return m_environment->GetMessageSource();
}

IWarningListener* DSIConnection::GetWarningListener()
{
    return m_warningListener;
}

void DSIConnection::SetWarningListener(IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

const DSIStandardSettingNames& DSIConnection::GetStandardSettingNames()
{
    static const DSIStandardSettingNames names = {{DSI_SETTING_ROLE_LOCALE, velmo_wstring(u"LOCALE")}};
    return names;
}

void DSIConnection::BeginTransaction()
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void DSIConnection::Commit()
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void DSIConnection::Rollback()
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void DSIConnection::CopyProperties(DSIPropertyMap& out_properties)
{
    DSIPropertyMap copy;
    {
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        for (std::int32_t key = 0; key < DSIConnProperties::KEY_COUNT; ++key)
        {
            if (const KeptValue* value =
                    m_slots[static_cast<std::size_t>(key)].load(std::memory_order_relaxed))
                copy.emplace(key, AutoPtr<AttributeData>(value->m_value->Clone()));
        }
        for (const auto& [key, value] : m_otherValues)
            copy.emplace(key, AutoPtr<AttributeData>(value->m_value->Clone()));
    }
    out_properties.swap(copy);
}

void DSIConnection::Connect(ConnectionSettingsRequest& in_request)
{
    Connect(in_request.GetSettings());
}

void DSIConnection::Connect(const DSIConnSettingRequestMap& /*in_settings*/)
{
    VELMO_THROW(DSIException(
        DIAG_GENERAL_ERROR,
        velmo_wstring(u"Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be "
                      u"implemented")));
}

bool DSIConnection::IsCustomProperty(std::int32_t /*in_key*/)
{
    return false;
}

AttributeData* DSIConnection::GetCustomProperty(std::int32_t in_key)
{
    ThrowGeneralError(velmo_wstring(u"CustomPropNotFound"), {NumberConverter::ConvertInt32ToWString(in_key)});
}

AttributeType DSIConnection::GetCustomPropertyType(std::int32_t in_key)
{
    return GetCustomProperty(in_key)->GetAttributeType();
}

void DSIConnection::SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    in_value.Reset();
    ThrowGeneralError(velmo_wstring(u"CustomPropNotFound"), {NumberConverter::ConvertInt32ToWString(in_key)});
}

velmo_wstring DSIConnection::GetDataSourceName()
{
    const Variant* dsn = FindSetting(velmo_wstring(u"DSN"), m_settings);
    return (nullptr != dsn) ? dsn->GetWStringValue() : velmo_wstring::GetEmptyString();
}

std::string DSIConnection::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    if (!m_isLocaleResolved)
    {
        const DSIStandardSettingNames& names = GetStandardSettingNames();
        const auto role = names.find(DSI_SETTING_ROLE_LOCALE);
        if (names.end() != role)
        {
            if (const Variant* locale = FindSetting(role->second, m_settings))
                m_locale = locale->GetStringValue();
        }
        m_isLocaleResolved = true;
    }
    return m_locale;
}

ILogger* DSIConnection::GetLog()
{
    return m_environment->GetParentDriver()->GetDriverLog();
}

DSIMetadataFilterFactory* DSIConnection::GetMetadataFilterFactory()
{
    CriticalSectionLock lock(m_lock);
    if (m_metadataFilterFactory.IsNull())
        m_metadataFilterFactory = CreateMetadataFilterFactory();
    if (m_metadataFilterFactory.IsNull())
    {
        ThrowGeneralError(
            velmo_wstring(u"GenErr1"),
            {velmo_wstring(u"Velmo::DSI::DSIConnection::GetMetadataFilterFactory returned NULL")});
    }
    return m_metadataFilterFactory.Get();
}

AutoPtr<DSIMetadataFilterFactory> DSIConnection::CreateMetadataFilterFactory()
{
    return AutoPtr<DSIMetadataFilterFactory>(new DSIDefaultMetadataFilterFactory(this));
}

DSIEnvironment* DSIConnection::GetParentEnvironment()
{
    VELMO_ASSERT(m_environment);
    return m_environment;
}

ConnectionValueRef DSIConnection::GetProperty(std::int32_t in_key)
{
    const bool isKnown = (0 <= in_key) && (in_key < DSIConnProperties::KEY_COUNT);
    if (isKnown)
    {
        if (const KeptValue* value =
                m_slots[static_cast<std::size_t>(in_key)].load(std::memory_order_acquire))
            return value->GetRef();
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        const auto found = m_otherValues.find(in_key);
        if (m_otherValues.end() != found)
            return found->second->GetRef();
    }
    ThrowGeneralError(velmo_wstring(u"DSIConnPropNotFound"), {DSIConnProperties::GetPropertyName(in_key)});
}

const DSIConnection::KeptValue* DSIConnection::Keep(std::int32_t in_key,
                                                    std::unique_ptr<const AttributeData>& io_value)
{
    const auto [first, last] = m_keptValues.equal_range(in_key);
    for (auto kept = first; kept != last; ++kept)
    {
        if (*kept->second.m_value == *io_value)
            return &kept->second;
    }
    KeptValue value;
    if (ATTR_WSTRING == io_value->GetAttributeType())
    {
        const velmo_wstring& text = io_value->GetWStringValue();
        const auto length = static_cast<std::size_t>(text.GetLength());
        if (!text.IsNull() && veconv_utf16_is_ascii(text.GetConstBuffer(), length))
        {
            value.m_ascii.resize(length);
            veconv_utf16_narrow_ascii(text.GetConstBuffer(), length,
                                      reinterpret_cast<std::uint8_t*>(value.m_ascii.data()));
            value.m_isAscii = true;
        }
    }
    value.m_value = std::move(io_value);
    return &m_keptValues.emplace_hint(last, in_key, std::move(value))->second;
}

void DSIConnection::SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    VELMO_ASSERT(!in_value.IsNull() && "in_value");
    if ((DSI_CONN_CURRENT_CATALOG == in_key) && !m_isBeingReset)
    {
        const velmo_wstring& catalog = in_value->GetWStringValue();
        if (!IsValidCurrentCatalog(catalog))
        {
            VELMO_THROW(InvalidCatalogException(DIAG_INVALID_CATALOG_NAME,
                                                velmo_wstring(u"InvalidCurrentCatalog"),
                                                std::vector<velmo_wstring>{catalog}));
        }
    }
    // A value equal to a kept one is let go after the lock.
    std::unique_ptr<const AttributeData> value(in_value.Detach());
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    const KeptValue* kept = Keep(in_key, value);
    if ((0 <= in_key) && (in_key < DSIConnProperties::KEY_COUNT))
        m_slots[static_cast<std::size_t>(in_key)].store(kept, std::memory_order_release);
    else
        m_otherValues[in_key] = kept;
}

bool DSIConnection::IsValidCurrentCatalog(const velmo_wstring& /*in_catalog*/)
{
    return true;
}

bool DSIConnection::IsValueSupported(std::int32_t in_key, const AttributeData& in_value)
{
    if ((DSI_CONN_ACCESS_MODE == in_key) || (DSI_CONN_AUTOCOMMIT == in_key))
    {
        const std::int64_t value = ReadIntegerValue(in_value);
        return (0 == value) || (1 == value);
    }
    return true;
}

AutoPtr<AttributeData> DSIConnection::GetNearestSupportedValue(std::int32_t /*in_key*/,
                                                               const AttributeData& /*in_value*/)
{
    return AutoPtr<AttributeData>();
}

DSISqlToCBulkConverterFactory* DSIConnection::GetBulkConverterFactory()
{
    // Statements of one connection fetch on their own threads: two first column-wise fetches must not
    // each make a factory and destroy the other's while it is in use.
    CriticalSectionLock lock(m_lock);
    if (m_bulkConverterFactory.IsNull())
        m_bulkConverterFactory.Reset(
            new DSIDefaultSqlToCBulkConverterFactory(this, GetBulkRangeFactoryCreators()));
    return m_bulkConverterFactory.Get();
}

BulkRangeFactoryCreators DSIConnection::GetBulkRangeFactoryCreators()
{
    return GetDefaultBulkRangeFactoryCreators();
}

SqlConverterFactory* DSIConnection::GetConverterFactory()
{
    return m_converterFactory.Get();
}

SqlDataFactory* DSIConnection::GetDataFactory()
{
    return m_dataFactory.Get();
}

SqlDataTypeUtilities* DSIConnection::GetDataTypeUtilities()
{
    return m_dataTypeUtilities.Get();
}

SqlTypeMetadataFactory* DSIConnection::GetTypeMetadataFactory()
{
    return m_typeMetadataFactory.Get();
}

SqlCDataTypeUtilities* DSIConnection::GetCDataTypeUtilities()
{
    return m_cDataTypeUtilities.Get();
}

SqlCTypeMetadataFactory* DSIConnection::GetCTypeMetadataFactory()
{
    CriticalSectionLock lock(m_lock);
    if (!m_isAppEncodingApplied)
    {
        m_cTypeMetadataFactory->SetAppCharEncoding(
            static_cast<EncodingType>(GetProperty(DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value()));
        m_isAppEncodingApplied = true;
    }
    return m_cTypeMetadataFactory.Get();
}

TypeConversionInfo* DSIConnection::GetTypeConversionInfo()
{
    return m_typeConversionInfo.Get();
}

SqlCDataPool* DSIConnection::GetCDataPool()
{
    return m_cDataPool.Get();
}

IConversionSettings* DSIConnection::GetConversionSettings()
{
    return this;
}

std::int32_t DSIConnection::GetCustomDescriptorFieldType(std::int16_t /*in_fieldIdentifier*/)
{
    return DSI_UNKNOWN_CUSTOM_FIELD;
}

bool DSIConnection::IsCustomDescriptorField(std::int16_t /*in_sqlType*/, std::int16_t /*in_fieldIdentifier*/)
{
    return false;
}

bool DSIConnection::IsSensitiveAttribute(const velmo_wstring& in_name)
{
    return IsUidOrPwd(in_name);
}

bool DSIConnection::IsCredentialSetting(const velmo_wstring& in_name)
{
    return IsUidOrPwd(in_name);
}

void DSIConnection::SetConnectCallInfo(bool in_isPromptAllowed, std::intptr_t in_parentWindow)
{
    m_connectCallFlag = in_isPromptAllowed;
    m_connectCallValue = in_parentWindow;
}

bool DSIConnection::CanPromptDialog(const DSIConnSettingRequestMap& /*in_settings*/)
{
    // No prompt dialog exists on this platform.
    return false;
}

bool DSIConnection::PromptDialog(DSIConnSettingResponseMap& io_response,
                                 ConnectionSettingsRequest& io_request, std::intptr_t in_parentWindow,
                                 bool in_isRequiredOnly)
{
    VELMO_TRACE(3, "%s", "Default Impl.");
    DSIConnSettingRequestMap settings(io_request.GetSettings());
    const bool isConfirmed = PromptDialog(io_response, settings, in_parentWindow, in_isRequiredOnly);
    VELMO_TRACE(3, "Old PromptDialog() returned %s", isConfirmed ? "True" : "False");
    if (isConfirmed)
    {
        DSIConnSettingRequestMap& target = io_request.GetSettings();
        for (const auto& [name, value] : settings)
            target.insert_or_assign(name, value);
    }
    return isConfirmed;
}

bool DSIConnection::PromptDialog(DSIConnSettingResponseMap& /*io_response*/,
                                 DSIConnSettingRequestMap& /*io_settings*/, std::intptr_t /*in_parentWindow*/,
                                 bool /*in_isRequiredOnly*/)
{
    VELMO_THROW(DSIException(DIAG_GENERAL_ERROR,
                             velmo_wstring(u"Velmo::DSI::IConnection::PromptDialog not implemented")));
}

void DSIConnection::UpdateConnectionSettings(ConnectionSettingsRequest& in_request,
                                             DSIConnSettingResponseMap& out_response)
{
    UpdateConnectionSettings(in_request.GetSettings(), out_response);
}

void DSIConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap& /*in_settings*/,
                                             DSIConnSettingResponseMap& /*out_response*/)
{
    VELMO_THROW(DSIException(DIAG_GENERAL_ERROR,
                             velmo_wstring(u"UpdateConnectionSettings(const ConnectionSettingsRequest& "
                                           u"in_connectionSettingsHelper, DSIConnSettingResponseMap& "
                                           u"out_connectionSettings) must be implemented")));
}

void DSIConnection::AdjustOutputConnectionSettings(DSIConnSettingRequestMap& /*io_settings*/) {}

void DSIConnection::NotifyCancel() {}

void DSIConnection::NotifyCancelCleared() {}

void DSIConnection::Reset()
{
    VELMO_ASSERT(!m_isBeingReset);
    struct ResetScope
    {
        bool& m_flag;
        ~ResetScope() { m_flag = false; }
    } scope{m_isBeingReset};
    m_isBeingReset = true;
    {
        CriticalSectionLock lock(m_lock);
        m_isAppEncodingApplied = false;
        m_isLocaleResolved = false;
    }
    SetDefaultPropertyValues();
    DoReset();
}

void DSIConnection::ToNativeSQL(const velmo_wstring& in_sqlText, velmo_wstring& out_nativeSqlText)
{
    out_nativeSqlText = in_sqlText;
}

void DSIConnection::SetTransactionEventsListener(ITransactionEvents* in_listener)
{
    m_transactionEventsListener = in_listener;
}

ITransactionEvents* DSIConnection::GetTransactionEventsListener()
{
    return m_transactionEventsListener;
}

void DSIConnection::SetUserData(std::intptr_t in_userData)
{
    m_userData = in_userData;
}

DSISettingEntries& DSIConnection::GetSettingEntries()
{
    return m_settingEntries;
}

bool DSIConnection::IsPropertyOne(std::int32_t in_key)
{
    return 1 == GetProperty(in_key)->GetUInt32Value();
}

bool DSIConnection::IsKeepNumStringLeadingZero()
{
    return IsPropertyOne(DSI_CONN_KEEP_NUMSTRING_LEADING_ZERO);
}

bool DSIConnection::IsTruncateNumStringZero()
{
    return IsPropertyOne(DSI_CONN_TRUNCATE_NUMSTRING_ZERO);
}

bool DSIConnection::IsPadLeadingIntervalField()
{
    return IsPropertyOne(DSI_CONN_PAD_LEADING_INTERVAL_FIELD);
}

bool DSIConnection::IsKeepTimestampStringFractionZero()
{
    return IsPropertyOne(DSI_CONN_KEEP_TIMESTAMPSTRING_FRACTION_ZERO);
}

bool DSIConnection::IsKeepTimeStringFractionZero()
{
    return IsPropertyOne(DSI_CONN_KEEP_TIMESTRING_FRACTION_ZERO);
}

const Variant* DSIConnection::FindSetting(const velmo_wstring& in_name,
                                          const DSIConnSettingRequestMap& in_settings)
{
    const auto found = in_settings.find(in_name);
    return (in_settings.end() == found) ? nullptr : &found->second;
}

bool DSIConnection::VerifySetting(const velmo_wstring& in_name, const DSIConnSettingRequestMap& in_settings,
                                  DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed,
                                  DSIConnectionSetting::Kind in_kind)
{
    const Variant* value = FindSetting(in_name, in_settings);
    if ((nullptr != value) && (in_isEmptyAllowed || !value->GetWStringValue().IsEmpty()))
        return true;

    AutoPtr<DSIConnectionSetting> entry(
        new DSIConnectionSetting(in_kind, velmo_wstring(), in_isEmptyAllowed));
    entry->AddValue(Variant(velmo_wstring(u"?")));
    io_response.try_emplace(in_name, std::move(entry));
    return false;
}

bool DSIConnection::VerifyRequiredSetting(const velmo_wstring& in_name,
                                          const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed)
{
    return VerifySetting(in_name, in_settings, io_response, in_isEmptyAllowed,
                         DSIConnectionSetting::SETTING_REQUIRED);
}

bool DSIConnection::VerifyOptionalSetting(const velmo_wstring& in_name,
                                          const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed)
{
    return VerifySetting(in_name, in_settings, io_response, in_isEmptyAllowed,
                         DSIConnectionSetting::SETTING_OPTIONAL);
}
} // namespace Velmo::DSI
