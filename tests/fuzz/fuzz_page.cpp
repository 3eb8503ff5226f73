// Fuzz target of the reading of a server's result page: any text is the answer to a statement (columns, data,
// stats, error, warnings, nextUri); the result set takes it as its first page, builds its columns and reads
// every cell of every row into a holder of its column's type. A nextUri is followed to a last page without
// rows (never to the network), through the background fetch once the rows are used up. Only ErrorExceptions
// may come out, never a crash, a read past an array or another exception. Answers with an "updateType" belong
// to statements without output, which the statement drains; they are not read as rows here. The text taken
// and parsed in place, as the background fetch parses its pages, must read as the text copied, and the quick
// scan for its nextUri must find only the nextUri that the parse finds.

#include "DataEngine/PRResultSet.h"
#include "DataEngine/PRStatement.h"

#include "API/PRJsonValue.h"
#include "API/PRPage.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace
{
using Velmo::Ravori::PRResultSet;
using Velmo::Support::AutoPtr;

// A result whose first page is the input and whose later pages end the query.
class InputPageResult : public PRResultSet
{
  public:
    InputPageResult(Velmo::Ravori::PRStatement* in_statement, std::string_view in_page)
        : PRResultSet(in_statement), m_page(in_page)
    {
    }
    ~InputPageResult() override { CloseCursor(); }

  protected:
    void Submit(const std::string& /*in_text*/, Velmo::Ravori::PRPage& io_page,
                const Velmo::Ravori::PRPageOptions& /*in_options*/) override
    {
        io_page.m_status = 200;
        io_page.m_body.assign(m_page);
        io_page.m_headers = Velmo::Ravori::RESTResponseHeaders();
    }
    void Abandon(const std::string& /*in_uri*/) override {}
    void GetPage(const std::string& /*in_uri*/, Velmo::Ravori::PRPage& io_page,
                 const Velmo::Ravori::PRPageOptions& /*in_options*/) override
    {
        io_page.m_status = 200;
        io_page.m_body = "{\"id\":\"end\"}";
        io_page.m_headers = Velmo::Ravori::RESTResponseHeaders();
    }

  private:
    std::string_view m_page;
};

// One driver, connection (never connected) and statement for the whole run, as the driver's start-up makes
// them.
struct Driver
{
    Velmo::Support::Platform* m_platform = Velmo::Support::Platform::InitializePlatform(false, 0);
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    AutoPtr<Velmo::DSI::IStatement> m_statement = m_connection->CreateStatement();
    VelmoTest::FakeWarningListener m_warnings;

    Driver() { m_statement->SetWarningListener(&m_warnings); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    static Driver driver;
    driver.m_warnings.Clear();
    const std::string_view page(reinterpret_cast<const char*>(in_data), in_size);
    {
        // The background fetch's parse, in place in the page it takes, reads as the parse of a copy.
        Velmo::Ravori::PRJsonDocument document;
        Velmo::Ravori::PRJsonDocument taken;
        std::string text(page);
        const bool isParsed = document.Parse(page);
        if ((isParsed != taken.ParseTaken(text)) || !text.empty() ||
            (document.GetParseErrorCode() != taken.GetParseErrorCode()) ||
            (document.GetErrorOffset() != taken.GetErrorOffset()) ||
            (document.GetRoot().ToJsonText() != taken.GetRoot().ToJsonText()))
            std::abort();
        // The quick scan for the next page's address, which lets the next download begin before the page is
        // read, finds only what the read finds.
        const std::optional<std::string> scanned = Velmo::Ravori::FindNextUri(page);
        if (isParsed && scanned.has_value() &&
            (document.GetRoot().Member("nextUri").GetString() != scanned))
            std::abort();
        if (isParsed && document.GetRoot().Member("updateType").IsPresent())
            return 0;
    }
    auto& statement = dynamic_cast<Velmo::Ravori::PRStatement&>(*driver.m_statement);
    Velmo::Support::SqlDataFactory factory;
    try
    {
        InputPageResult result(&statement, page);
        try
        {
            result.Execute("SELECT 1");
            Velmo::DSI::IColumns* columns = result.GetSelectColumns();
            while (result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
            {
                for (std::uint16_t column = 0; column < columns->GetColumnCount(); ++column)
                {
                    AutoPtr<Velmo::Support::SqlData> data =
                        factory.CreateNewSqlData(columns->GetColumn(column)->GetTypeMetadata());
                    result.RetrieveData(column, data.Get(), 0, -1);
                }
            }
        }
        catch (const Velmo::Support::ErrorException&)
        {
            // A refused page or value; the result must still close cleanly.
        }
    }
    catch (...)
    {
        std::abort();
    }
    return 0;
}
