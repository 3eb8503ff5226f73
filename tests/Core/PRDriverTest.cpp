// The library's driver factory and the Trino driver object: its properties, its environments and connections,
// its hooks on ODBC behaviour.

#include "Core/PRConnection.h"
#include "Core/PRDriver.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Product/DSIdentityFile.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace PRDriverTestFile
{
namespace
{
using Velmo::Support::AutoPtr;
using Velmo::Support::velmo_wstring;

// A statement of the connection, for the hooks that ask one.
class CatalogStatement : public Velmo::DSI::DSIStatement
{
  public:
    using DSIStatement::DSIStatement;
    AutoPtr<Velmo::DSI::IDataEngine> CreateDataEngine() override
    {
        return AutoPtr<Velmo::DSI::IDataEngine>();
    }
};

void ForgetIdentity()
{
    Velmo::DriverSupport::DSProductHelper::Reset();
    Velmo::DriverSupport::DSIdentityFile::Reset();
    Velmo::Support::VelmoSettingReader::Clear();
}

TEST(PRDriverTest, TheFactoryMakesTheTrinoDriverWithItsProperties)
{
    ForgetIdentity();
    {
        Velmo::Support::ModuleHandle handle = nullptr;
        AutoPtr<Velmo::DSI::IDriver> driver = Velmo::DSI::CreateDSIDriver(handle);
        ASSERT_NE(nullptr, driver.Get());
        EXPECT_NE(nullptr, handle);
        EXPECT_EQ(handle, Velmo::DriverSupport::DSProductHelper::GetModuleHandle());
        // No identity file beside the test program: the registered identity.
        EXPECT_EQ("Quintaris ODBC Driver",
                  Velmo::DriverSupport::DSProductHelper::GetDriverName().GetAsUTF8());
        EXPECT_EQ("2.1.10.1014",
                  driver->GetProperty(Velmo::DSI::DSI_DRIVER_DRIVER_VER)->GetWStringValue().GetAsUTF8());
        EXPECT_EQ(Velmo::DriverSupport::DSProductHelper::GetDriverFileName(),
                  driver->GetProperty(Velmo::DSI::DSI_DRIVER_DRIVER_NAME)->GetWStringValue());
        EXPECT_EQ(0, driver->GetProperty(Velmo::DSI::DSI_DRIVER_STRING_DATA_ENCODING)->GetInt16Value());
        EXPECT_EQ(0, driver->GetProperty(Velmo::DSI::DSI_DRIVER_WIDE_STRING_DATA_ENCODING)->GetInt16Value());
        EXPECT_EQ(1, driver->GetProperty(Velmo::DSI::DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL)->GetInt32Value());
        EXPECT_EQ(1u, driver->GetProperty(Velmo::DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS)->GetUInt32Value());
        EXPECT_NE(nullptr, driver->GetDriverLog());
        EXPECT_NE(nullptr, driver->CreateCredentialFactory().Get());

        AutoPtr<Velmo::DSI::DSIEnvironment> environment = driver->CreateEnvironment();
        ASSERT_NE(nullptr, environment.Get());
        AutoPtr<Velmo::DSI::IConnection> connection = environment->CreateConnection();
        auto* trino = dynamic_cast<Velmo::Ravori::PRConnection*>(connection.Get());
        ASSERT_NE(nullptr, trino);
        EXPECT_EQ(nullptr, trino->GetSettings().m_localCredentials);
        EXPECT_EQ("HTTP", trino->GetSettings().m_krbServiceName);
        // A connect without a Host fails with the settings error.
        try
        {
            trino->HandleConnect(Velmo::DSI::DSIConnSettingRequestMap());
            ADD_FAILURE() << "the connect succeeded";
        }
        catch (const Velmo::Support::ErrorException& e)
        {
            EXPECT_NE("PRConnectNotAvailable", e.GetMessageKeyOrText().GetAsUTF8());
        }

        AutoPtr<Velmo::DSI::ODBCSemantics> semantics = driver->CreateODBCSemantics();
        ASSERT_NE(nullptr, dynamic_cast<Velmo::Ravori::PRODBCSemantics*>(semantics.Get()));
        // A Trino connection does not read IgnoreTransactions: autocommit stays on without transactions.
        Velmo::DSI::DSIConnSettingRequestMap ignoring;
        ignoring[velmo_wstring(u"IgnoreTransactions")] = Velmo::Support::Variant(velmo_wstring(u"1"));
        trino->ReadIgnoreTransactions(ignoring, Velmo::DriverSupport::DSConnSettingProperties());
        EXPECT_FALSE(trino->AreTransactionsIgnored());
        EXPECT_FALSE(semantics->AllowAutoCommitOffWithoutTransactions(trino));

        // A null catalog argument stands for the current catalog, or for no filter when there is none.
        CatalogStatement statement(trino);
        const std::pair<const char16_t*, bool> catalogs[] = {{u"", true}, {u"hive", false}};
        for (const auto& [catalog, isNull] : catalogs)
        {
            trino->SetProperty(
                Velmo::DSI::DSI_CONN_CURRENT_CATALOG,
                AutoPtr<Velmo::Support::AttributeData>(
                    Velmo::Support::AttributeData::MakeNewWStringAttrData(velmo_wstring(catalog))));
            velmo_wstring filter(u"untouched");
            semantics->GetNullCatalogFilter(filter, 0, &statement);
            EXPECT_EQ(isNull, filter.IsNull());
            if (!isNull)
            {
                EXPECT_EQ(velmo_wstring(catalog), filter);
            }
        }
    }
    ForgetIdentity();
}

TEST(PRDriverTest, TurkishAndAzeriDefaultLocalesSelectTheirCaseRules)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* m_locale;
        int m_exitCode; // 1 when the hook answers true
    };
    const Case cases[] = {{"tr_TR", 1}, {"az_AZ", 1}, {"en_US", 0}};
    for (const Case& row : cases)
    {
        EXPECT_EXIT(
            {
                UErrorCode status = U_ZERO_ERROR;
                icu::Locale::setDefault(icu::Locale(row.m_locale), status);
                Velmo::Ravori::PRODBCSemantics semantics;
                std::exit(semantics.IsTurkishOrAzeriLocale(nullptr) ? 1 : 0);
            },
            ::testing::ExitedWithCode(row.m_exitCode), "")
            << row.m_locale;
    }
}
} // namespace
} // namespace PRDriverTestFile
