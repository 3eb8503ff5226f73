#include "DSI/Client/DSIColumnMetadata.h"

#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
DSIColumnMetadata::DSIColumnMetadata(Support::SharedPtr<ICollationFactory> in_collationFactory)
    : m_collationFactory(in_collationFactory.IsNull() ? DSIBinaryCollationFactory::GetDefault()
                                                      : std::move(in_collationFactory)),
      m_name(velmo_wstring::GetEmptyString()), m_tableName(velmo_wstring::GetEmptyString()),
      m_schemaName(velmo_wstring::GetEmptyString()), m_catalogName(velmo_wstring::GetEmptyString())
{
}

DSIColumnMetadata::~DSIColumnMetadata() = default;

Support::AutoPtr<DSIColumnMetadata> DSIColumnMetadata::Clone() const
{
    return Support::AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata(*this));
}

std::int32_t DSIColumnMetadata::GetType() const
{
    return 0;
}

bool DSIColumnMetadata::operator==(const DSIColumnMetadata& in_other) const
{
    VELMO_ASSERT(GetType() >= 0 && GetType() <= VELMO_RESERVED_TYPE_UPPER && in_other.GetType() >= 0 &&
                 in_other.GetType() <= VELMO_RESERVED_TYPE_UPPER);
    return (GetType() == in_other.GetType()) &&
           m_collationFactory->IsEquivalent(in_other.m_collationFactory.Get()) &&
           (m_label == in_other.m_label) && (m_baseColumnName == in_other.m_baseColumnName) &&
           (m_name == in_other.m_name) && (m_baseTableName == in_other.m_baseTableName) &&
           (m_tableName == in_other.m_tableName) && (m_schemaName == in_other.m_schemaName) &&
           (m_catalogName == in_other.m_catalogName) && (m_nullable == in_other.m_nullable) &&
           (m_searchable == in_other.m_searchable) && (m_updatable == in_other.m_updatable) &&
           (m_extraCode == in_other.m_extraCode) && (m_columnLength == in_other.m_columnLength) &&
           (m_autoUnique == in_other.m_autoUnique) && (m_caseSensitive == in_other.m_caseSensitive) &&
           (m_unnamed == in_other.m_unnamed) && (m_extraFlag == in_other.m_extraFlag);
}
} // namespace Velmo::DSI
