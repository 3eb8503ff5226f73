#pragma once
// The test driver's driver-defined descriptor field: TEST_CUSTOM_FIELD, a signed 32-bit value that values of
// code 1 (SQL_CHAR, and SQL_C_CHAR of an application record) and 12 (SQL_VARCHAR) have. The connection's
// SQL type metadata keeps such fields, so that they can be set and read back.

#include "DSI/DSIConnection.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstdint>
#include <map>
#include <set>

namespace Velmo::TestDSIDriver
{
inline constexpr std::int16_t TEST_CUSTOM_FIELD = 20000;

// SQL type metadata with a store of driver-defined fields.
class TestSqlTypeMetadata : public Support::SqlTypeMetadata
{
  public:
    explicit TestSqlTypeMetadata(Support::SqlTypeMetadataFactory* in_factory);
    ~TestSqlTypeMetadata() override;

    void SetField(std::int32_t in_fieldId, const Support::AttributeData* in_value) override;
    Support::AttributeData* GetField(std::int32_t in_fieldId) const override;
    const std::set<std::int32_t>& GetFieldSet() const override;
    Support::AutoPtr<Support::SqlTypeMetadata> Clone() const override;

  private:
    TestSqlTypeMetadata(const TestSqlTypeMetadata& in_other);

    std::map<std::int32_t, Support::AutoPtr<Support::AttributeData>> m_fields;
    std::set<std::int32_t> m_fieldSet;
};

// Makes every SQL type's metadata a TestSqlTypeMetadata.
class TestSqlTypeMetadataFactory : public Support::SqlTypeMetadataFactory
{
  public:
    using SqlTypeMetadataFactory::SqlTypeMetadataFactory;

    Support::AutoPtr<Support::SqlTypeMetadata>
    CreateCustomSqlTypeMetadata(std::int16_t in_sqlType, bool in_isUnsigned,
                                Support::TDWBufferOwnership in_bufferOwnership) override;
};

// The part of the test connection that declares the field and keeps the metadata factory.
class TestCustomFieldConnection : public DSI::DSIConnection
{
  public:
    explicit TestCustomFieldConnection(DSI::DSIEnvironment* in_environment);
    ~TestCustomFieldConnection() override;

    std::int32_t GetCustomDescriptorFieldType(std::int16_t in_fieldIdentifier) override;
    bool IsCustomDescriptorField(std::int16_t in_type, std::int16_t in_fieldIdentifier) override;
    Support::SqlTypeMetadataFactory* GetTypeMetadataFactory() override;

  private:
    Support::AutoPtr<TestSqlTypeMetadataFactory> m_typeMetadataFactory;
};
} // namespace Velmo::TestDSIDriver
