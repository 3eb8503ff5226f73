#pragma once
// The objects a catalog call needs, over UTF-16 wide text: the platform, a driver, an environment of the ODBC
// client interface, a connection and a statement whose data engine takes its metadata sources from a
// callback. Values are fed into filters and read from results as text.

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSITestSupport.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/VectorMetadataSource.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::DSI::CatalogTest
{
using Support::AutoPtr;
using Support::Variant;

struct PlatformScope
{
    PlatformScope() { Support::Platform::InitializePlatform(false, 0); }
    ~PlatformScope() { Support::Platform::UninitializePlatform(); }
};

// The platform and the type services catalog results take from the process, installed for one test.
class TypeServicesScope
{
  public:
    TypeServicesScope()
    {
        Support::Platform::InitializePlatform(false, 0);
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::SetInstance(
            new Support::SqlDataTypeUtilities());
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
        Support::SingletonWrapperT<Support::SqlDataFactory>::SetInstance(new Support::SqlDataFactory());
    }
    ~TypeServicesScope()
    {
        Support::SingletonWrapperT<Support::SqlDataFactory>::DeleteInstance();
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::DeleteInstance();
        Support::Platform::UninitializePlatform();
    }
};

// Wide text is UTF-16LE, as once the driver is started.
struct WideTextScope
{
    WideTextScope() { velmo_wstring::SetDefaultDatabaseWCharEncoding(Support::ENC_UTF16_LE); }
    ~WideTextScope() { velmo_wstring::SetDefaultDatabaseWCharEncoding(m_previous); }
    Support::EncodingType m_previous = velmo_wstring::GetDefaultDatabaseWCharEncoding();
};

using SourceMaker =
    std::function<AutoPtr<DSIMetadataSource>(DSIMetadataTableID, const DSIMetadataRestrictions&)>;

class CatalogDataEngine : public DSIDataEngine
{
  public:
    CatalogDataEngine(IStatement* in_statement, const SourceMaker& in_maker)
        : DSIDataEngine(in_statement), m_maker(in_maker)
    {
    }

    using DSIDataEngine::MakeNewMetadataTable;
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                    const DSIMetadataRestrictions& in_restrictions,
                                                    const velmo_wstring& /*in_escapeChar*/,
                                                    const velmo_wstring& /*in_identifierQuoteChar*/,
                                                    bool /*in_filterAsIdentifier*/) override
    {
        m_restrictions = in_restrictions;
        return m_maker ? m_maker(in_tableId, in_restrictions) : AutoPtr<DSIMetadataSource>();
    }

    bool IsDirectExecute() const { return m_isDirectExecute; }

    SourceMaker m_maker;
    // The restrictions of the last catalog call.
    DSIMetadataRestrictions m_restrictions;
};

class CatalogStatement : public DSIStatement
{
  public:
    using DSIStatement::DSIStatement;
    AutoPtr<IDataEngine> CreateDataEngine() override
    {
        return AutoPtr<IDataEngine>(new CatalogDataEngine(this, m_maker));
    }
    SourceMaker m_maker;
};

// A source of the rows under the tags.
inline SourceMaker Rows(std::vector<std::int32_t> in_tags,
                        std::vector<TestUtils::VectorMetadataSource::Row> in_rows)
{
    return [in_tags, in_rows](DSIMetadataTableID, const DSIMetadataRestrictions& in_restrictions)
    {
        return AutoPtr<DSIMetadataSource>(
            new TestUtils::VectorMetadataSource(in_restrictions, in_tags, in_rows));
    };
}

// A text value; nullptr is a null string.
inline velmo_wstring Text(const char16_t* in_text)
{
    return in_text ? velmo_wstring(in_text) : velmo_wstring();
}

class CatalogTestBase : public ::testing::Test
{
  protected:
    CatalogTestBase() { SetClientInterface(DSI_CLIENT_ODBC); }

    void SetClientInterface(std::uint16_t in_clientInterface)
    {
        m_environment.SetProperty(
            DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_clientInterface)));
    }
    void SetODBCVersion(std::int32_t in_version)
    {
        m_environment.SetProperty(DSI_ENV_ODBC_VERSION,
                                  AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(in_version)));
    }
    void SetDriverProperty(std::int32_t in_key, AttributeData* in_value)
    {
        m_driver.SetProperty(in_key, AutoPtr<AttributeData>(in_value));
    }

    CatalogDataEngine MakeEngine() { return CatalogDataEngine(&m_statement, m_statement.m_maker); }

    // An empty value of a type made with the connection's factories.
    AutoPtr<Support::SqlData> MakeData(std::int16_t in_sqlType)
    {
        m_kept.push_back(m_connection.GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType, false));
        return m_connection.GetDataFactory()->CreateNewSqlData(m_kept.back().Get());
    }

    // A result column read as text; nullopt for NULL.
    std::optional<std::u16string> ReadText(IResult& in_result, std::uint16_t in_column)
    {
        AutoPtr<Support::SqlData> data = MakeData(SQL_WVARCHAR);
        in_result.RetrieveData(in_column, data.Get(), std::int64_t{0}, RETRIEVE_ALL_DATA);
        if (data->IsNull())
            return std::nullopt;
        return velmo_wstring(*data).GetAsU16String();
    }

    // Every remaining row's columns as text ("<NULL>" for NULL).
    std::vector<std::vector<std::u16string>> ReadRows(IResult& in_result,
                                                      std::vector<std::uint16_t> in_columns)
    {
        std::vector<std::vector<std::u16string>> rows;
        while (in_result.Move(DSI_DIR_NEXT, 0))
        {
            rows.emplace_back();
            for (const std::uint16_t column : in_columns)
                rows.back().push_back(ReadText(in_result, column).value_or(u"<NULL>"));
        }
        return rows;
    }

    DSITest::SettingsScope m_settings;
    PlatformScope m_platform;
    WideTextScope m_wideText;
    DSITest::TestDriver m_driver;
    DSITest::TestEnvironment m_environment{&m_driver};
    DSITest::TestConnection m_connection{&m_environment};
    CatalogStatement m_statement{&m_connection};
    std::vector<AutoPtr<Support::SqlTypeMetadata>> m_kept;
};
} // namespace Velmo::DSI::CatalogTest
