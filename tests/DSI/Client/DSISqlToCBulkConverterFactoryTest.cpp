// The connection's column-wise range factories over the cells the converter library registers: C DEFAULT
// resolved for the lookup only, the pairs without a cell, a new converter per request, and one factory per
// connection when two statements ask for it at once.

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"

#include "DSI/DSITestSupport.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"
#include "DSI/DSIConnProperties.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace Velmo::DSI::DSISqlToCBulkConverterFactoryTestFile
{
namespace
{
using namespace Support;

class DSISqlToCBulkConverterFactoryTest : public DSITest::ConnectionTestBase
{
  protected:
    void SetUp() override { InstallConverterTableFillers(); }

    // A converter of the connection's factory for the pair, or null.
    AutoPtr<ISqlToCBulkConverter> Create(TDWType in_source, TDWType in_target)
    {
        SqlTypeMetadata source(m_connection.GetTypeMetadataFactory());
        source.SetTDWType(in_source);
        AutoPtr<SqlCTypeMetadata> target = m_targets.CreateNewSqlCTypeMetadata(SQL_C_BINARY);
        target->SetTDWType(in_target);
        target->SetOctetLength(16);
        AutoPtr<ISqlToCBulkConverter> converter;
        m_connection.GetBulkConverterFactory()->Create(converter, &source, target.Get(), nullptr);
        return converter;
    }

    SqlCTypeMetadataFactory m_targets;
};

TEST_F(DSISqlToCBulkConverterFactoryTest, CellsOfTheMatrixAndNoOthers)
{
    struct Pair
    {
        TDWType m_source;
        TDWType m_target;
        bool m_offered;
    };
    constexpr Pair PAIRS[] = {{TDW_SQL_CHAR, TDW_C_LONG, false},
                              {TDW_SQL_LONGVARCHAR, TDW_C_LONG, true},
                              {TDW_SQL_NUMERIC, TDW_C_LONG, false},
                              {TDW_SQL_DECIMAL, TDW_C_SLONG, true},
                              {TDW_SQL_BINARY, TDW_C_SLONG, false},
                              {TDW_SQL_VARBINARY, TDW_C_WCHAR, true},
                              {TDW_SQL_BIT, TDW_C_TYPE_DATE, false},
                              {TDW_SQL_BIT, TDW_C_INTERVAL_YEAR, true},
                              {TDW_SQL_WCHAR, TDW_C_GUID, true},
                              {TDW_SQL_CHAR, TDW_C_XML, false},
                              {TDW_SQL_WLONGVARCHAR, TDW_C_CUSTOM, false},
                              {TDW_SQL_NOTYPE, TDW_C_CHAR, false},
                              {TDW_SQL_CUSTOM, TDW_C_BINARY, false},
                              {TDW_SQL_DOUBLE, TDW_C_LONG, true},
                              {TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIME, false},
                              {TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME, true},
                              {TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT, false},
                              {TDW_SQL_INTERVAL_SECOND, TDW_C_TINYINT, true},
                              {TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_DAY, false},
                              {TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_SLONG, false},
                              {TDW_SQL_GUID, TDW_C_GUID, true},
                              {TDW_SQL_GUID, TDW_C_TYPE_DATE, false}};
    for (const Pair& pair : PAIRS)
        EXPECT_EQ(pair.m_offered, !Create(pair.m_source, pair.m_target).IsNull())
            << pair.m_source << " -> " << pair.m_target;
}

TEST_F(DSISqlToCBulkConverterFactoryTest, CDefaultTakesTheCellOfTheDefaultCType)
{
    const AutoPtr<ISqlToCBulkConverter> byDefault = Create(TDW_SQL_VARBINARY, TDW_C_DEFAULT);
    const AutoPtr<ISqlToCBulkConverter> byName = Create(TDW_SQL_VARBINARY, TDW_C_BINARY);
    ASSERT_FALSE(byDefault.IsNull());
    ASSERT_FALSE(byName.IsNull());
    EXPECT_EQ(typeid(*byName), typeid(*byDefault));
    EXPECT_EQ(typeid(*Create(TDW_SQL_NUMERIC, TDW_C_CHAR)), typeid(*Create(TDW_SQL_DECIMAL, TDW_C_DEFAULT)));
    // A source without a default C type.
    EXPECT_THROW(Create(TDW_SQL_NOTYPE, TDW_C_DEFAULT), InvalidArgumentException);
}

// The integer, REAL and FLOAT sources: C DEFAULT builds the converter of the source's default C type, and
// the signed 32-bit source alone has no C INTERVAL MINUTE TO SECOND cell.
TEST_F(DSISqlToCBulkConverterFactoryTest, IntegerAndApproximateSourcesTakeTheirDefaultCType)
{
    const std::pair<TDWType, TDWType> DEFAULTS[] = {
        {TDW_SQL_STINYINT, TDW_C_STINYINT}, {TDW_SQL_UTINYINT, TDW_C_UTINYINT},
        {TDW_SQL_SSMALLINT, TDW_C_SSHORT},  {TDW_SQL_USMALLINT, TDW_C_USHORT},
        {TDW_SQL_SINTEGER, TDW_C_SLONG},    {TDW_SQL_UINTEGER, TDW_C_ULONG},
        {TDW_SQL_SBIGINT, TDW_C_SBIGINT},   {TDW_SQL_UBIGINT, TDW_C_UBIGINT},
        {TDW_SQL_REAL, TDW_C_FLOAT},        {TDW_SQL_FLOAT, TDW_C_DOUBLE}};
    for (const auto& [source, cType] : DEFAULTS)
    {
        const AutoPtr<ISqlToCBulkConverter> byDefault = Create(source, TDW_C_DEFAULT);
        const AutoPtr<ISqlToCBulkConverter> byName = Create(source, cType);
        ASSERT_FALSE(byDefault.IsNull()) << source;
        ASSERT_FALSE(byName.IsNull()) << source;
        EXPECT_EQ(typeid(*byName), typeid(*byDefault)) << source;
        EXPECT_EQ(source == TDW_SQL_SINTEGER, Create(source, TDW_C_INTERVAL_MINUTE_TO_SECOND).IsNull())
            << source;
        EXPECT_TRUE(Create(source, TDW_C_TYPE_DATE).IsNull()) << source;
        EXPECT_TRUE(Create(source, TDW_C_GUID).IsNull()) << source;
    }
    // Cells sharing a functor share a class; REAL and FLOAT text differ.
    EXPECT_NE(typeid(*Create(TDW_SQL_REAL, TDW_C_CHAR)), typeid(*Create(TDW_SQL_FLOAT, TDW_C_CHAR)));
    EXPECT_EQ(typeid(*Create(TDW_SQL_SBIGINT, TDW_C_STINYINT)),
              typeid(*Create(TDW_SQL_SBIGINT, TDW_C_TINYINT)));
}

TEST_F(DSISqlToCBulkConverterFactoryTest, EveryRequestGetsItsOwnConverter)
{
    const AutoPtr<ISqlToCBulkConverter> first = Create(TDW_SQL_CHAR, TDW_C_SLONG);
    const AutoPtr<ISqlToCBulkConverter> second = Create(TDW_SQL_CHAR, TDW_C_SLONG);
    ASSERT_FALSE(first.IsNull());
    EXPECT_NE(first.Get(), second.Get());
    // Cells that convert alike share one converter class.
    EXPECT_EQ(typeid(*first), typeid(*Create(TDW_SQL_VARCHAR, TDW_C_SLONG)));
    EXPECT_EQ(typeid(*first), typeid(*Create(TDW_SQL_LONGVARCHAR, TDW_C_LONG)));
    EXPECT_TRUE(first->WritesODBCIndicators());
}

// The text one converter writes for a 1-row segment holding the value.
template <class T> std::string ConvertToText(ISqlToCBulkConverter& io_converter, const T& in_value)
{
    const std::int32_t length = static_cast<std::int32_t>(sizeof(T));
    BulkSourceSegment segment;
    segment.m_rowCount = 1;
    segment.m_data = &in_value;
    segment.m_dataStride = length;
    segment.m_lengths = &length;
    segment.m_lengthStride = sizeof(length);
    char text[40] = {};
    std::int64_t cell = 0;
    std::uint32_t row = 1;
    BulkConversionListener listener(0, &row, nullptr);
    EXPECT_EQ(1U,
              io_converter.Convert(segment, text, sizeof(text), sizeof(text), &cell, sizeof(cell), listener));
    return std::string(text, static_cast<std::size_t>(std::max<std::int64_t>(cell, 0)));
}

// Padding the leading interval field and keeping zero fractions of times and timestamps are the
// connection's answers when the converter is built: converters built before the properties change keep the
// old answers.
TEST_F(DSISqlToCBulkConverterFactoryTest, ConvertersTakeTheConnectionSettingsWhenBuilt)
{
    struct Converters
    {
        AutoPtr<ISqlToCBulkConverter> m_interval;
        AutoPtr<ISqlToCBulkConverter> m_timestamp;
        AutoPtr<ISqlToCBulkConverter> m_time;
    };
    const auto build = [&](TDWType in_source, std::int16_t in_precision, std::uint32_t in_leading)
    {
        SqlTypeMetadata source(m_connection.GetTypeMetadataFactory());
        source.SetTDWType(in_source);
        source.SetPrecision(in_precision);
        source.SetLengthOrIntervalPrecision(in_leading);
        AutoPtr<SqlCTypeMetadata> target = m_targets.CreateNewSqlCTypeMetadata(SQL_C_CHAR);
        target->SetOctetLength(40);
        AutoPtr<ISqlToCBulkConverter> converter;
        m_connection.GetBulkConverterFactory()->Create(converter, &source, target.Get(), nullptr);
        EXPECT_FALSE(converter.IsNull()) << in_source;
        return converter;
    };
    const auto buildAll = [&]
    {
        return Converters{build(TDW_SQL_INTERVAL_DAY, 0, 4), build(TDW_SQL_TYPE_TIMESTAMP, 3, 0),
                          build(TDW_SQL_TYPE_TIME, 3, 0)};
    };
    const TDWSingleFieldInterval interval{5, true};
    const TDWTimestamp timestamp(2024, 1, 2, 3, 4, 5, 0);
    const TDWTime time{3, 4, 5, 0};

    Converters before = buildAll();
    for (const DSIConnPropertyKey property :
         {DSI_CONN_PAD_LEADING_INTERVAL_FIELD, DSI_CONN_KEEP_TIMESTAMPSTRING_FRACTION_ZERO,
          DSI_CONN_KEEP_TIMESTRING_FRACTION_ZERO})
        m_connection.SetProperty(property, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(1)));
    Converters after = buildAll();

    EXPECT_EQ("-0005", ConvertToText(*after.m_interval, interval));
    EXPECT_EQ("2024-01-02 03:04:05.000", ConvertToText(*after.m_timestamp, timestamp));
    EXPECT_EQ("03:04:05.000", ConvertToText(*after.m_time, time));
    EXPECT_EQ("-5", ConvertToText(*before.m_interval, interval));
    EXPECT_EQ("2024-01-02 03:04:05", ConvertToText(*before.m_timestamp, timestamp));
    EXPECT_EQ("03:04:05", ConvertToText(*before.m_time, time));
}

// A low range factory whose creation waits until the test lets it go.
struct Gate
{
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline int s_entered = 0;
    static inline bool s_open = false;

    static AutoPtr<DSISqlToCBulkConverterFactory> Create(DSIConnection* in_owner)
    {
        std::unique_lock<std::mutex> lock(s_mutex);
        ++s_entered;
        s_changed.notify_all();
        s_changed.wait(lock, [] { return s_open; });
        return GetDefaultBulkRangeFactoryCreators().m_low(in_owner);
    }
};

class GatedConnection : public DSITest::TestConnection
{
  public:
    using TestConnection::TestConnection;

  protected:
    BulkRangeFactoryCreators GetBulkRangeFactoryCreators() override
    {
        BulkRangeFactoryCreators creators = GetDefaultBulkRangeFactoryCreators();
        creators.m_low = &Gate::Create;
        return creators;
    }
};

TEST_F(DSISqlToCBulkConverterFactoryTest, TwoFirstRequestsAtOnceMakeOneFactory)
{
    GatedConnection connection(&m_environment);
    std::atomic<DSISqlToCBulkConverterFactory*> first{nullptr};
    std::atomic<DSISqlToCBulkConverterFactory*> second{nullptr};
    std::thread one([&] { first = connection.GetBulkConverterFactory(); });
    {
        std::unique_lock<std::mutex> lock(Gate::s_mutex);
        Gate::s_changed.wait(lock, [] { return 1 == Gate::s_entered; });
    }
    // The second statement asks while the first is still making the factory.
    std::thread two([&] { second = connection.GetBulkConverterFactory(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(Gate::s_mutex);
        Gate::s_open = true;
    }
    Gate::s_changed.notify_all();
    one.join();
    two.join();
    EXPECT_EQ(1, Gate::s_entered);
    EXPECT_NE(nullptr, first.load());
    EXPECT_EQ(first.load(), second.load());
}
} // namespace
} // namespace Velmo::DSI::DSISqlToCBulkConverterFactoryTestFile
