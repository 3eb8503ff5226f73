#include "ODBC/Attributes/EnvironmentAttributes.h"

#include "DSI/DSIEnvironment.h"
#include "ODBC/Driver/RoutingMaps.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
struct EnvironmentAttributeType
{
    SQLINTEGER m_attribute;
    AttributeType m_type;
};

// The attributes that can be set, with their types.
constexpr EnvironmentAttributeType ENVIRONMENT_ATTRIBUTE_TYPES[] = {
    {SQL_ATTR_ODBC_VERSION, ATTR_INT32},
    {SQL_ATTR_CONNECTION_POOLING, ATTR_UINT32},
    {SQL_ATTR_CP_MATCH, ATTR_UINT32},
    {SQL_ATTR_APPLICATION_KEY, ATTR_WSTRING},
    {SQL_ATTR_PRIVATE_DRIVER_LOCATION, ATTR_WSTRING},
    {SQL_ATTR_OUTPUT_NTS, ATTR_INT32}};

std::uint32_t GetDriverManagerEncodingCode()
{
    switch (velmo_wstring::GetDriverManagerEncoding())
    {
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        return 1;
    case ENC_UTF8:
        return 2;
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        return 3;
    default:
        return 0;
    }
}

bool IsValidODBCVersion(std::int32_t in_version)
{
    return (SQL_OV_ODBC2 == in_version) || (SQL_OV_ODBC3 == in_version) ||
           (static_cast<std::int32_t>(SQL_OV_ODBC3_80) == in_version);
}
} // namespace

EnvironmentAttributes::EnvironmentAttributes(Environment* in_environment)
    : Attributes(&in_environment->GetDiagManager()), m_environment(in_environment)
{
    StoreValue(SQL_ATTR_CONNECTION_POOLING, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(0)));
    StoreValue(SQL_ATTR_CP_MATCH, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(0)));
    StoreValue(SQL_ATTR_DRIVER_MANAGER_ENCODING,
               AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(GetDriverManagerEncodingCode())));
}

EnvironmentAttributes::~EnvironmentAttributes() = default;

void EnvironmentAttributes::CheckFunctionSequenceError()
{
    if (!m_isVersionSet)
        VELMO_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, OdbcErrFuncSeqErr));
}

void EnvironmentAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    ENTRANCE_LOG(m_environment->GetLog(), "Velmo::ODBC", "EnvironmentAttributes", "SetAttribute");
    CriticalSectionLock lock(GetLock());
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
        CheckFunctionSequenceError();

    const EnvironmentAttributeType* entry = nullptr;
    for (const EnvironmentAttributeType& candidate : ENVIRONMENT_ATTRIBUTE_TYPES)
    {
        if (candidate.m_attribute == in_attribute)
            entry = &candidate;
    }
    if (nullptr == entry)
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrCannotFindAttrType, NumberParameter(in_attribute)));

    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, entry->m_type, in_stringLength);
    if (SQL_ATTR_ODBC_VERSION == in_attribute)
    {
        // Checked before the DSI environment takes it, so that a refused version is not kept anywhere.
        const std::int32_t version = value->GetInt32Value();
        if (!IsValidODBCVersion(version))
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
    }

    const std::optional<std::int32_t> dsiKey = FindDSIKey(ENVIRONMENT_ATTRIBUTE_MAP, in_attribute);
    const std::int32_t newVersion = (SQL_ATTR_ODBC_VERSION == in_attribute) ? value->GetInt32Value() : 0;
    if (dsiKey)
        m_environment->GetDSIEnvironment()->SetProperty(*dsiKey, std::move(value));
    else
        StoreValue(in_attribute, std::move(value));

    if (SQL_ATTR_ODBC_VERSION == in_attribute)
    {
        INFO_LOG(m_environment->GetLog(), "Velmo::ODBC", "EnvironmentAttributes", "SetAttribute",
                 "Setting ODBC version to: %u", static_cast<unsigned>(newVersion));
        m_environment->GetDiagManager().SetODBCVersion(newVersion);
        m_isVersionSet = true;
    }
    NotifyListeners(in_attribute, in_value, in_stringLength);
}

void EnvironmentAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    CriticalSectionLock lock(GetLock());
    ExtractAttrData(&m_environment->GetDiagManager(), GetAttributeData(in_attribute), in_bufferLength,
                    out_value, out_stringLength);
}

const AttributeData* EnvironmentAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    return GetAttributeData(in_attribute);
}

const AttributeData* EnvironmentAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
        CheckFunctionSequenceError();
    if (const std::optional<std::int32_t> dsiKey = FindDSIKey(ENVIRONMENT_ATTRIBUTE_MAP, in_attribute))
        return m_environment->GetDSIEnvironment()->GetProperty(*dsiKey);
    if (const AttributeData* value = FindValue(in_attribute))
        return value;
    VELMO_THROW(NoDataException(OdbcErrAttrValNotFound));
}

void EnvironmentAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                             SQLINTEGER in_stringLength)
{
    SetAttribute(in_attribute, in_value, in_stringLength);
}
} // namespace Velmo::ODBC
