#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace SqlCTypeMetadataTestFile
{
using namespace Velmo::Support;

namespace
{
std::string KeyOf(SupportErrorType in_error)
{
    return GetSupportErrorRecord(in_error).m_messageKey;
}

// The defaults of every standard C type, written out from the type documentation.
struct Expected
{
    std::int16_t cType;
    std::int32_t tdw;
    bool fixedLength;
    std::int32_t fixedSize;
    std::int32_t length;
    std::int16_t precision;
    std::int16_t scale;
    std::int32_t radix;
    std::uint32_t flags;
};

constexpr std::uint32_t IN = TYPE_FLAG_INTEGER;
constexpr std::uint32_t DT = TYPE_FLAG_DATETIME;
constexpr std::uint32_t FR = TYPE_FLAG_DATETIME | TYPE_FLAG_FRACTIONAL_SECONDS;
constexpr std::uint32_t IV = TYPE_FLAG_INTERVAL;

// clang-format off
const Expected EXPECTED[] = {
    {1, 0, false, 0, 1, 1, 0, 0, TYPE_FLAG_CHARACTER},
    {-8, 2, false, 0, 0, 0, 0, 0, TYPE_FLAG_WIDE_CHARACTER},
    {-2, 3, false, 0, 1, 1, 0, 0, TYPE_FLAG_BINARY},
    {99, 35, false, 0, 0, 0, 0, 0, 0},
    {-7, 1, true, 1, 0, 0, 0, 0, 0},
    {2, 4, true, 19, 38, 38, 0, 10, TYPE_FLAG_EXACT_NUMERIC},
    {-26, 5, true, 1, 0, 0, 0, 0, IN},
    {-6, 5, true, 1, 0, 0, 0, 0, IN},
    {-28, 6, true, 1, 0, 0, 0, 0, IN},
    {-15, 10, true, 2, 0, 0, 0, 0, IN},
    {5, 10, true, 2, 0, 0, 0, 0, IN},
    {-17, 11, true, 2, 0, 0, 0, 0, IN},
    {-16, 13, true, 4, 0, 0, 0, 0, IN},
    {4, 13, true, 4, 0, 0, 0, 0, IN},
    {-18, 14, true, 4, 0, 0, 0, 0, IN},
    {-25, 8, true, 8, 0, 0, 0, 0, IN},
    {-27, 9, true, 8, 0, 0, 0, 0, IN},
    {7, 16, true, 4, 24, 24, 0, 2, TYPE_FLAG_APPROXIMATE_NUMERIC},
    {8, 17, true, 8, 53, 53, 0, 2, TYPE_FLAG_APPROXIMATE_NUMERIC},
    {9, 18, true, 6, 0, 0, 0, 0, DT},
    {91, 18, true, 6, 0, 0, 0, 0, DT},
    {10, 19, true, 6, 0, 0, 0, 0, FR},
    {92, 19, true, 6, 0, 0, 0, 0, FR},
    {11, 20, true, 16, 0, 6, 6, 0, FR},
    {93, 20, true, 16, 0, 6, 6, 0, FR},
    {-11, 34, true, 16, 16, 16, 0, 0, 0},
    {101, 32, true, 28, 2, 0, 0, 0, IV},
    {102, 30, true, 28, 2, 0, 0, 0, IV},
    {103, 21, true, 28, 2, 0, 0, 0, IV},
    {104, 25, true, 28, 2, 0, 0, 0, IV},
    {105, 28, true, 28, 2, 0, 0, 0, IV},
    {106, 31, true, 28, 2, 6, 6, 0, IV},
    {107, 33, true, 28, 2, 0, 0, 0, IV},
    {108, 22, true, 28, 2, 0, 0, 0, IV},
    {109, 23, true, 28, 2, 0, 0, 0, IV},
    {110, 24, true, 28, 2, 6, 6, 0, IV},
    {111, 26, true, 28, 2, 0, 0, 0, IV},
    {112, 27, true, 28, 2, 6, 6, 0, IV},
    {113, 29, true, 28, 2, 6, 6, 0, IV},
};
// clang-format on

EncodingType g_configuredAppEncoding = ENC_LATIN1;

EncodingType ConfiguredAppEncoding()
{
    return g_configuredAppEncoding;
}

// Sets the process-wide encodings the factory reads, and puts them back.
class EncodingScope
{
  public:
    EncodingScope(EncodingType in_appEncoding, EncodingType in_dmEncoding)
        : m_oldDm(velmo_wstring::GetDriverManagerEncoding())
    {
        SetApp(in_appEncoding);
        velmo_wstring::SetDriverManagerEncoding(in_dmEncoding);
    }
    ~EncodingScope()
    {
        WStringConverterRegistry::SetAppCharEncodingSource(nullptr);
        velmo_wstring::InitializeAppCharEncoding();
        velmo_wstring::SetDriverManagerEncoding(m_oldDm);
    }
    static void SetApp(EncodingType in_encoding)
    {
        g_configuredAppEncoding = in_encoding;
        WStringConverterRegistry::SetAppCharEncodingSource(&ConfiguredAppEncoding);
        velmo_wstring::InitializeAppCharEncoding();
    }

  private:
    EncodingType m_oldDm;
};

class SqlCTypeMetadataTest : public ::testing::Test
{
  protected:
    SqlCDataTypeUtilities m_utilities;
};
} // namespace

TEST_F(SqlCTypeMetadataTest, EveryStandardCTypeHasItsDefaults)
{
    EncodingScope encodings(ENC_LATIN1, ENC_UTF16_LE);
    SqlCTypeMetadataFactory factory(&m_utilities);
    for (const Expected& e : EXPECTED)
    {
        SCOPED_TRACE(e.cType);
        AutoPtr<SqlCTypeMetadata> m = factory.CreateNewSqlCTypeMetadata(e.cType);
        EXPECT_EQ(m->GetCType(), e.cType);
        EXPECT_EQ(m->GetTDWType(), e.tdw);
        EXPECT_EQ(m->IsFixedLength(), e.fixedLength);
        EXPECT_EQ(m->GetFixedSize(), e.fixedSize);
        EXPECT_EQ(m->GetLengthOrIntervalPrecision(), e.length);
        EXPECT_EQ(m->GetPrecision(), e.precision);
        EXPECT_EQ(m->GetScale(), e.scale);
        EXPECT_EQ(m->GetNumPrecRadix(), e.radix);
        EXPECT_EQ(static_cast<std::uint32_t>(m->GetTypeFlags()), e.flags);
        EXPECT_EQ(m->GetEncoding(), e.cType == SQL_C_CHAR ? ENC_LATIN1 : ENC_UTF16_LE);
        EXPECT_EQ(m->GetOctetLength(), 0);
        EXPECT_TRUE(m->IsLengthDefault());
        EXPECT_TRUE(m->IsPrecisionDefault());
        EXPECT_NO_THROW(m->CheckValidity());
    }
}

TEST_F(SqlCTypeMetadataTest, TheDefaultsTableHasNoTypeTheTestsMiss)
{
    std::set<std::int16_t> expected;
    for (const Expected& e : EXPECTED)
        expected.insert(e.cType);
    EXPECT_EQ(expected.size(), SqlCTypeDefaults::ROWS.size());
    for (const SqlCTypeDefaults::Row& row : SqlCTypeDefaults::ROWS)
        EXPECT_TRUE(expected.count(row.cType)) << row.cType;
}

TEST_F(SqlCTypeMetadataTest, UnknownCTypeIsRefused)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    for (std::int16_t cType : {0, 3, 6, 100, -29, 0x4000})
    {
        const auto caught = TDWTest::CatchError([&] { factory.CreateNewSqlCTypeMetadata(cType); });
        EXPECT_TRUE(caught.m_thrown) << cType;
        EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_ARG_PARAM));
        ASSERT_FALSE(caught.m_params.empty());
        EXPECT_EQ(caught.m_params[0], "io_typeMetadata");
    }
}

TEST_F(SqlCTypeMetadataTest, CharKeepsTheApplicationEncodingOfItsFactoryAndWcharFollowsTheDriverManager)
{
    EncodingScope encodings(ENC_LATIN1, ENC_UTF16_LE);
    SqlCTypeMetadataFactory factory(&m_utilities);
    EXPECT_EQ(factory.GetAppCharEncoding(), ENC_LATIN1);

    EncodingScope::SetApp(ENC_CP1252);
    velmo_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    EXPECT_EQ(factory.CreateNewSqlCTypeMetadata(SQL_C_CHAR)->GetEncoding(), ENC_LATIN1);
    EXPECT_EQ(factory.CreateNewSqlCTypeMetadata(SQL_C_WCHAR)->GetEncoding(), ENC_UTF32_LE);
    EXPECT_EQ(factory.CreateNewSqlCTypeMetadata(SQL_C_LONG)->GetEncoding(), ENC_UTF32_LE);

    SqlCTypeMetadataFactory later(&m_utilities);
    EXPECT_EQ(later.CreateNewSqlCTypeMetadata(SQL_C_CHAR)->GetEncoding(), ENC_CP1252);
}

TEST_F(SqlCTypeMetadataTest, NegativeNumericPrecisionIsInvalid)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    AutoPtr<SqlCTypeMetadata> numeric = factory.CreateNewSqlCTypeMetadata(SQL_C_NUMERIC);
    numeric->SetPrecision(-1);
    EXPECT_THROW(numeric->CheckValidity(), BadPrecisionException);
    const auto caught = TDWTest::CatchError([&] { numeric->CheckValidity(); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_PREC_LESS_THAN_ZERO));

    AutoPtr<SqlCTypeMetadata> other = factory.CreateNewSqlCTypeMetadata(SQL_C_DOUBLE);
    other->SetPrecision(-1);
    EXPECT_NO_THROW(other->CheckValidity());
}

TEST_F(SqlCTypeMetadataTest, ResetRefillsTheDefaultsOfTheOwnCType)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    AutoPtr<SqlCTypeMetadata> m = factory.CreateNewSqlCTypeMetadata(SQL_C_INTERVAL_SECOND);
    m->SetPrecision(2);
    m->SetLengthOrIntervalPrecision(9);
    m->SetLengthDefault(false);
    m->SetPrecisionDefault(false);
    m->SetTypeFlags(TYPE_FLAG_CHARACTER | TYPE_FLAG_INTERVAL);
    factory.ResetTypeMetadata(m.Get());
    EXPECT_EQ(m->GetPrecision(), 6);
    EXPECT_EQ(m->GetLengthOrIntervalPrecision(), 2);
    EXPECT_EQ(m->GetTypeFlags(), TYPE_FLAG_INTERVAL);
    EXPECT_TRUE(m->IsLengthDefault());
    EXPECT_TRUE(m->IsPrecisionDefault());
}

namespace
{
class DriverCUtilities : public SqlCDataTypeUtilities
{
  public:
    bool IsSupportedCustomCType(std::int16_t in_cType) override { return in_cType == 0x4000; }
};

class DriverCFactory : public SqlCTypeMetadataFactory
{
  public:
    using SqlCTypeMetadataFactory::SqlCTypeMetadataFactory;
    void CreateNewCustomSqlCTypeMetadata(AutoPtr<SqlCTypeMetadata>& out_metadata,
                                         std::int16_t in_cType) override
    {
        out_metadata.Attach(new SqlCTypeMetadata(in_cType));
        out_metadata->SetTDWType(TDW_C_CUSTOM);
    }
    // Fills SQL_C_SLONG its own way.
    bool SetupCustomTypeDefaults(SqlCTypeMetadata* io_metadata) override
    {
        if (io_metadata->GetCType() != SQL_C_SLONG)
            return false;
        io_metadata->SetTDWType(TDW_C_LONG);
        return true;
    }
};
} // namespace

TEST_F(SqlCTypeMetadataTest, DriverCTypesGoToTheCustomFactoryOperation)
{
    DriverCUtilities utilities;
    SqlCTypeMetadataFactory plain(&utilities);
    EXPECT_TRUE(plain.IsCustomCType(0x4000));
    EXPECT_FALSE(plain.IsCustomCType(0x4001));
    EXPECT_FALSE(plain.IsCustomCType(SQL_C_CHAR));
    const auto caught = TDWTest::CatchError([&] { plain.CreateNewSqlCTypeMetadata(0x4000); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_OPR));
    ASSERT_FALSE(caught.m_params.empty());
    EXPECT_EQ(caught.m_params[0], "SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata");

    DriverCFactory driver(&utilities);
    EXPECT_EQ(driver.CreateNewSqlCTypeMetadata(0x4000)->GetTDWType(), TDW_C_CUSTOM);
    // The defaults hook replaces the standard defaults.
    EXPECT_EQ(driver.CreateNewSqlCTypeMetadata(SQL_C_SLONG)->GetTDWType(), TDW_C_LONG);
    EXPECT_EQ(driver.CreateNewSqlCTypeMetadata(SQL_C_SLONG)->GetFixedSize(), 0);
    EXPECT_EQ(driver.CreateNewSqlCTypeMetadata(SQL_C_ULONG)->GetTDWType(), TDW_C_ULONG);
}

TEST_F(SqlCTypeMetadataTest, ProcessWideCUtilitiesServeAFactoryWithoutItsOwn)
{
    SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(new DriverCUtilities());
    SqlCTypeMetadataFactory factory;
    EXPECT_TRUE(factory.IsCustomCType(0x4000));
    SingletonWrapperT<SqlCDataTypeUtilities>::DeleteInstance();
}

TEST_F(SqlCTypeMetadataTest, SqlCDataOwnsOnlyMetadataItCreated)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCTypeMetadata external(SQL_C_LONG);
    factory.SetupStandardTypeDefaults(&external);
    {
        SqlCData borrowed(&factory, &external);
        EXPECT_FALSE(borrowed.OwnsMetadata());
        EXPECT_EQ(borrowed.GetMetadata(), &external);
        // Re-typing to another C type gives the holder metadata of its own; the borrowed one is untouched.
        borrowed.SetCType(SQL_C_DOUBLE);
        EXPECT_TRUE(borrowed.OwnsMetadata());
        EXPECT_NE(borrowed.GetMetadata(), &external);
        EXPECT_EQ(borrowed.GetMetadata()->GetTDWType(), TDW_C_DOUBLE);
    }
    EXPECT_EQ(external.GetTDWType(), TDW_C_SLONG);

    SqlCData owned(&factory, SQL_C_TYPE_DATE);
    EXPECT_TRUE(owned.OwnsMetadata());
    EXPECT_EQ(owned.GetMetadata()->GetTDWType(), TDW_C_TYPE_DATE);
    EXPECT_TRUE(owned.IsBufferValid());
    EXPECT_FALSE(owned.IsNull());
}

TEST_F(SqlCTypeMetadataTest, SetCTypeClearsTheBufferState)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    char buffer[32] = {};
    SqlCData data(&factory, SQL_C_CHAR);
    data.SetBuffer(buffer);
    data.SetOffset(8);
    EXPECT_EQ(data.GetBufferAtOffset(), buffer + 8);
    data.SetOutputLength(5);
    data.SetNull(true);
    data.SetBufferValid(false);
    data.GetMetadata()->SetOctetLength(32);
    SqlCTypeMetadata* before = data.GetMetadata();

    data.SetCType(SQL_C_CHAR);
    EXPECT_EQ(data.GetMetadata(), before); // same C type: reset in place
    EXPECT_EQ(data.GetBuffer(), nullptr);
    EXPECT_EQ(data.GetBufferAtOffset(), nullptr);
    EXPECT_EQ(data.GetOffset(), 0);
    EXPECT_EQ(data.GetOutputLength(), 0);
    EXPECT_FALSE(data.IsNull());
    EXPECT_TRUE(data.IsBufferValid());
    EXPECT_EQ(data.GetMetadata()->GetLengthOrIntervalPrecision(), 1);

    data.SetCType(SQL_C_GUID);
    EXPECT_EQ(data.GetMetadata()->GetTDWType(), TDW_C_GUID);
}

TEST_F(SqlCTypeMetadataTest, FailedRetypingLeavesTheHolderAsItWas)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCData data(&factory, SQL_C_SSHORT);
    SqlCTypeMetadata* before = data.GetMetadata();
    EXPECT_THROW(data.SetCType(12345), ErrorException);
    EXPECT_EQ(data.GetMetadata(), before);
    EXPECT_EQ(data.GetMetadata()->GetTDWType(), TDW_C_SSHORT);
}

TEST_F(SqlCTypeMetadataTest, PoolRecyclesObjects)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCDataPool pool(&factory);
    AutoPtr<SqlCData> first = pool.Acquire(SQL_C_LONG);
    SqlCData* address = first.Get();
    EXPECT_EQ(first->GetMetadata()->GetTDWType(), TDW_C_SLONG);
    pool.Release(first);
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(pool.GetIdleCount(), 1u);

    // Another C type: the same object, re-typed with fresh metadata.
    AutoPtr<SqlCData> second = pool.Acquire(SQL_C_WCHAR);
    EXPECT_EQ(second.Get(), address);
    EXPECT_EQ(second->GetMetadata()->GetTDWType(), TDW_C_WCHAR);
    EXPECT_EQ(pool.GetIdleCount(), 0u);

    AutoPtr<SqlCData> third = pool.Acquire(SQL_C_BIT);
    EXPECT_NE(third.Get(), address);
    pool.Release(second);
    pool.Release(third);
    EXPECT_EQ(pool.GetIdleCount(), 2u);
}

TEST_F(SqlCTypeMetadataTest, PoolKeepsAnObjectWhoseRetypingFailed)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCDataPool pool(&factory);
    AutoPtr<SqlCData> data = pool.Acquire(SQL_C_LONG);
    pool.Release(data);
    EXPECT_THROW(pool.Acquire(12345), ErrorException);
    EXPECT_EQ(pool.GetIdleCount(), 1u);
}

TEST_F(SqlCTypeMetadataTest, PoolServesManyThreads)
{
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCDataPool pool(&factory);
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200;
    std::atomic<int> wrongTypes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const std::int16_t cType = (t % 2) ? SQL_C_DOUBLE : SQL_C_CHAR;
                const TDWType expected = (t % 2) ? TDW_C_DOUBLE : TDW_C_CHAR;
                for (int i = 0; i < ROUNDS; ++i)
                {
                    AutoPtr<SqlCData> data = pool.Acquire(cType);
                    if (data->GetMetadata()->GetTDWType() != expected)
                        ++wrongTypes;
                    pool.Release(data);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongTypes.load(), 0);
    EXPECT_GE(pool.GetIdleCount(), 1u);
    EXPECT_LE(pool.GetIdleCount(), static_cast<std::size_t>(THREADS));
}

TEST_F(SqlCTypeMetadataTest, ReleasingNothingIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SqlCTypeMetadataFactory factory(&m_utilities);
    SqlCDataPool pool(&factory);
    AutoPtr<SqlCData> empty;
    EXPECT_DEATH(pool.Release(empty), "!in_data.IsNull\\(\\)");
}

TEST_F(SqlCTypeMetadataTest, PoolWithoutAFactoryTakesTheProcessWideOne)
{
    SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(new SqlCTypeMetadataFactory(&m_utilities));
    {
        SqlCDataPool pool;
        AutoPtr<SqlCData> data = pool.Acquire(SQL_C_FLOAT);
        EXPECT_EQ(data->GetFactory(), SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance());
        pool.Release(data);
    }
    SingletonWrapperT<SqlCTypeMetadataFactory>::DeleteInstance();
}
} // namespace SqlCTypeMetadataTestFile
