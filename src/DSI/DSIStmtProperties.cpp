#include "DSI/DSIStmtProperties.h"

#include "Tools/Abort.h"

#include <algorithm>
#include <array>
#include <map>

namespace Velmo::DSI
{
namespace
{
struct StmtPropertyInfo
{
    DSIStmtPropertyKey m_key;
    const char16_t* m_name;
    // Whether the key has a default (all but DSI_STMT_ALL), and whether it is 16-bit.
    bool m_hasDefault;
    bool m_isUInt16;
    std::uintptr_t m_default;
    // The ODBC statement attribute that maps to the key; -1 for none.
    std::int32_t m_attribute;
    // The limit keys of a limited property; -1 for none.
    std::int32_t m_maxLimitKey;
    std::int32_t m_minLimitKey;
};

// In key order.
constexpr std::array<StmtPropertyInfo, 16> STMT_PROPERTIES = {{
    {DSI_STMT_ALL, u"DSI_STMT_ALL", false, false, 0, -1, -1, -1},
    {DSI_STMT_MAX_LENGTH, u"DSI_STMT_MAX_LENGTH", true, false, 0, 3, 100, 101},
    {DSI_STMT_MAX_ROWS, u"DSI_STMT_MAX_ROWS", true, false, 0, 1, 102, 103},
    {DSI_STMT_QUERY_TIMEOUT, u"DSI_STMT_QUERY_TIMEOUT", true, false, 0, 0, 104, 105},
    {DSI_STMT_ADVANCED_CURSOR_TYPES, u"DSI_STMT_ADVANCED_CURSOR_TYPES", true, true, 0, -1, -1, -1},
    {DSI_STMT_RETRIEVE_DATA, u"DSI_STMT_RETRIEVE_DATA", true, false, 1, 11, -1, -1},
    {DSI_STMT_ROWSET_SIZE, u"DSI_STMT_ROWSET_SIZE", true, false, 1, -1, 106, 107},
    {DSI_STMT_MAX_LENGTH_MAX_LIMIT, u"DSI_STMT_MAX_LENGTH_MAX_LIMIT", true, false, 0xFFFFFFFF, -1, -1, -1},
    {DSI_STMT_MAX_LENGTH_MIN_LIMIT, u"DSI_STMT_MAX_LENGTH_MIN_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_MAX_ROWS_MAX_LIMIT, u"DSI_STMT_MAX_ROWS_MAX_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_MAX_ROWS_MIN_LIMIT, u"DSI_STMT_MAX_ROWS_MIN_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, u"DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, u"DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_ROWSET_SIZE_MAX_LIMIT, u"DSI_STMT_ROWSET_SIZE_MAX_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_ROWSET_SIZE_MIN_LIMIT, u"DSI_STMT_ROWSET_SIZE_MIN_LIMIT", true, false, 0, -1, -1, -1},
    {DSI_STMT_NOSCAN, u"DSI_STMT_NOSCAN", true, false, 0, 2, -1, -1},
}};

const StmtPropertyInfo* Find(std::int32_t in_key)
{
    const auto found = std::lower_bound(STMT_PROPERTIES.begin(), STMT_PROPERTIES.end(), in_key,
                                        [](const StmtPropertyInfo& in_info, std::int32_t in_value)
                                        { return in_info.m_key < in_value; });
    return ((STMT_PROPERTIES.end() != found) && (found->m_key == in_key)) ? &*found : nullptr;
}

// Every key that has a limit, a default or an attribute must have its name: checked once, when the tables
// are first used.
bool AreNamesComplete()
{
    for (const std::int32_t key : {1, 2, 3, 4, 5, 6, 100, 101, 102, 103, 104, 105, 108})
    {
        if (nullptr == Find(key))
            return false;
    }
    return true;
}
} // namespace

velmo_wstring DSIStmtProperties::GetPropertyName(std::int32_t in_key)
{
    const StmtPropertyInfo* info = Find(in_key);
    VELMO_ASSERT(nullptr != info);
    return velmo_wstring(info->m_name);
}

const DSIPropertyMap& DSIStmtProperties::GetDefaultProperties()
{
    static const DSIPropertyMap defaults = []
    {
        VELMO_ASSERT(AreNamesComplete());
        DSIPropertyMap map;
        for (const StmtPropertyInfo& info : STMT_PROPERTIES)
        {
            if (!info.m_hasDefault)
                continue;
            map.emplace(info.m_key,
                        AutoPtr<AttributeData>(
                            info.m_isUInt16 ? AttributeData::MakeNewUInt16AttrData(
                                                  static_cast<std::uint16_t>(info.m_default))
                                            : AttributeData::MakeNewUIntNativeAttrData(info.m_default)));
        }
        return map;
    }();
    return defaults;
}

bool DSIStmtProperties::GetLimitProperties(std::int32_t in_key,
                                           std::pair<std::int32_t, std::int32_t>& out_limits)
{
    const StmtPropertyInfo* info = Find(in_key);
    if ((nullptr == info) || (-1 == info->m_maxLimitKey))
        return false;
    out_limits = {info->m_maxLimitKey, info->m_minLimitKey};
    return true;
}

bool DSIStmtProperties::GetPropertyForAttribute(std::int32_t in_attribute, std::int32_t& out_key)
{
    for (const StmtPropertyInfo& info : STMT_PROPERTIES)
    {
        if ((-1 != in_attribute) && (info.m_attribute == in_attribute))
        {
            out_key = info.m_key;
            return true;
        }
    }
    return false;
}
} // namespace Velmo::DSI
