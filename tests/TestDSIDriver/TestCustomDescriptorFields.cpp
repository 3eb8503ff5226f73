#include "TestDSIDriver/TestCustomDescriptorFields.h"

#include "DSI/IConnection.h"

#include <sql.h>

namespace Velmo::TestDSIDriver
{
using namespace Support;

TestSqlTypeMetadata::TestSqlTypeMetadata(SqlTypeMetadataFactory* in_factory) : SqlTypeMetadata(in_factory) {}

TestSqlTypeMetadata::TestSqlTypeMetadata(const TestSqlTypeMetadata& in_other)
    : SqlTypeMetadata(in_other), m_fieldSet(in_other.m_fieldSet)
{
    for (const auto& [field, value] : in_other.m_fields)
        m_fields[field] = AutoPtr<AttributeData>(value->Clone());
}

TestSqlTypeMetadata::~TestSqlTypeMetadata() = default;

void TestSqlTypeMetadata::SetField(std::int32_t in_fieldId, const AttributeData* in_value)
{
    m_fields[in_fieldId] = AutoPtr<AttributeData>(in_value->Clone());
    m_fieldSet.insert(in_fieldId);
}

AttributeData* TestSqlTypeMetadata::GetField(std::int32_t in_fieldId) const
{
    const auto found = m_fields.find(in_fieldId);
    return (m_fields.end() == found) ? nullptr : found->second.Get();
}

const std::set<std::int32_t>& TestSqlTypeMetadata::GetFieldSet() const
{
    return m_fieldSet;
}

AutoPtr<SqlTypeMetadata> TestSqlTypeMetadata::Clone() const
{
    return AutoPtr<SqlTypeMetadata>(new TestSqlTypeMetadata(*this));
}

AutoPtr<SqlTypeMetadata>
TestSqlTypeMetadataFactory::CreateCustomSqlTypeMetadata(std::int16_t in_sqlType, bool in_isUnsigned,
                                                        TDWBufferOwnership in_bufferOwnership)
{
    AutoPtr<SqlTypeMetadata> metadata(new TestSqlTypeMetadata(this));
    SetupStandardMetadata(metadata.Get(), in_sqlType, in_isUnsigned, in_bufferOwnership);
    return metadata;
}

TestCustomFieldConnection::TestCustomFieldConnection(DSI::DSIEnvironment* in_environment)
    : DSIConnection(in_environment)
{
    SqlTypeMetadataFactory* standard = DSIConnection::GetTypeMetadataFactory();
    m_typeMetadataFactory = AutoPtr<TestSqlTypeMetadataFactory>(
        new TestSqlTypeMetadataFactory(standard->GetNarrowEncoding(), standard->GetWideEncoding()));
    m_typeMetadataFactory->SetSqlDataTypeUtilities(standard->GetSqlDataTypeUtilities());
    m_typeMetadataFactory->SetConversionSettings(standard->GetConversionSettings());
}

TestCustomFieldConnection::~TestCustomFieldConnection() = default;

std::int32_t TestCustomFieldConnection::GetCustomDescriptorFieldType(std::int16_t in_fieldIdentifier)
{
    return (TEST_CUSTOM_FIELD == in_fieldIdentifier) ? ATTR_INT32 : DSI::DSI_UNKNOWN_CUSTOM_FIELD;
}

bool TestCustomFieldConnection::IsCustomDescriptorField(std::int16_t in_type, std::int16_t in_fieldIdentifier)
{
    return (TEST_CUSTOM_FIELD == in_fieldIdentifier) && ((SQL_CHAR == in_type) || (SQL_VARCHAR == in_type));
}

SqlTypeMetadataFactory* TestCustomFieldConnection::GetTypeMetadataFactory()
{
    return m_typeMetadataFactory.Get();
}
} // namespace Velmo::TestDSIDriver
