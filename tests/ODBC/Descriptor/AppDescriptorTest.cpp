#include "ODBC/Descriptor/AppDescriptor.h"

#include "DescriptorTestSupport.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/IDescriptorDeleteListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace Velmo::ODBC::DescriptorTest::AppDescriptorTestFile
{
namespace
{
using AppDescriptorTest = DescriptorFixture;

// A record field set as SQLSetDescField would, checked to succeed.
void Set(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLLEN in_value)
{
    ASSERT_EQ(SQL_SUCCESS, SetInteger(io_descriptor, in_record, in_field, in_value))
        << in_field << ": " << FirstState(io_descriptor);
}

std::int64_t Get(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
{
    const IntegerRead read = GetInteger(io_descriptor, in_record, in_field);
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << in_field << ": " << FirstState(io_descriptor);
    return read.m_value;
}

TEST_F(AppDescriptorTest, NewDescriptorsReportTheirDefaults)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    std::unique_ptr<AppDescriptor> apd = MakeAPD();
    std::unique_ptr<ExplicitAppDescriptor> explicitDescriptor = MakeExplicit();
    struct Case
    {
        AppDescriptor* m_descriptor;
        SQLSMALLINT m_allocType;
        bool m_hasBookmarkRecord;
    };
    for (const Case& c :
         {Case{ard.get(), SQL_DESC_ALLOC_AUTO, true}, Case{apd.get(), SQL_DESC_ALLOC_AUTO, false},
          Case{explicitDescriptor.get(), SQL_DESC_ALLOC_USER, true}})
    {
        EXPECT_EQ(0, Get(*c.m_descriptor, 0, SQL_DESC_COUNT));
        EXPECT_EQ(1, Get(*c.m_descriptor, 0, SQL_DESC_ARRAY_SIZE));
        EXPECT_EQ(SQL_BIND_BY_COLUMN, Get(*c.m_descriptor, 0, SQL_DESC_BIND_TYPE));
        EXPECT_EQ(c.m_allocType, Get(*c.m_descriptor, 0, SQL_DESC_ALLOC_TYPE));
        EXPECT_EQ(c.m_allocType == SQL_DESC_ALLOC_USER, c.m_descriptor->IsExplicit());
        EXPECT_EQ(c.m_hasBookmarkRecord, c.m_descriptor->HasRecord(0));
    }
    // Record 0 of a descriptor without bookmarks is refused; of one with bookmarks, it is a record.
    EXPECT_EQ(SQL_ERROR, GetInteger(*apd, 0, SQL_DESC_TYPE).m_result);
    EXPECT_EQ("07009", FirstState(*apd));
    EXPECT_EQ(SQL_C_DEFAULT, Get(*ard, 0, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_C_DEFAULT, Get(*ard, 0, SQL_DESC_CONCISE_TYPE));
    // Each descriptor has an identity of its own.
    EXPECT_NE(ard->GetIdentity(), apd->GetIdentity());
}

TEST_F(AppDescriptorTest, TheRecordCountFollowsTheRecords)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    Set(*ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_SLONG);
    // Reading past the records is "no data"; setting a field creates the record and raises the count.
    EXPECT_EQ(SQL_NO_DATA, GetInteger(*ard, 5, SQL_DESC_TYPE).m_result);
    EXPECT_TRUE(ODBCTest::ReadStates(ard->GetDiagManager()).empty());
    Set(*ard, 4, SQL_DESC_TYPE, SQL_C_SHORT);
    EXPECT_EQ(4, Get(*ard, 0, SQL_DESC_COUNT));
    EXPECT_FALSE(ard->HasRecord(3));
    EXPECT_EQ(SQL_C_DEFAULT, Get(*ard, 3, SQL_DESC_TYPE));

    // Lowering the count destroys the records above it; raising it again gives default records.
    Set(*ard, 0, SQL_DESC_COUNT, 1);
    EXPECT_FALSE(ard->HasRecord(2));
    Set(*ard, 0, SQL_DESC_COUNT, 4);
    EXPECT_EQ(SQL_C_DEFAULT, Get(*ard, 4, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_C_DEFAULT, Get(*ard, 2, SQL_DESC_TYPE));

    // Dropping the last bound record lowers the count to the highest one left; dropping another does not.
    ard->BindColumn(2, SQL_C_SLONG, HighAddress<void>(), 4, nullptr);
    ard->BindColumn(4, SQL_C_SLONG, HighAddress<void>(1), 4, nullptr);
    ard->BindColumn(5, SQL_C_SLONG, HighAddress<void>(2), 4, nullptr);
    ard->DropRecord(4);
    EXPECT_EQ(5, Get(*ard, 0, SQL_DESC_COUNT));
    ard->DropRecord(5);
    EXPECT_EQ(2, Get(*ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_NO_DATA, GetInteger(*ard, 4, SQL_DESC_TYPE).m_result);
    ard->DropRecord(2);
    EXPECT_EQ(0, Get(*ard, 0, SQL_DESC_COUNT));
    EXPECT_TRUE(ard->HasRecord(0));

    // A negative count is refused.
    EXPECT_EQ(SQL_ERROR, SetInteger(*ard, 0, SQL_DESC_COUNT, -1));
    EXPECT_EQ(std::vector<std::string>{"07009"}, ODBCTest::ReadStates(ard->GetDiagManager()));
}

TEST_F(AppDescriptorTest, TypeFieldsAlwaysDescribeOneType)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    // Datetime: the subcode first, then the verbose type.
    EXPECT_EQ(SQL_ERROR, SetInteger(*ard, 1, SQL_DESC_TYPE, SQL_DATETIME));
    EXPECT_EQ("HY021", FirstState(*ard));
    Set(*ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP);
    Set(*ard, 1, SQL_DESC_TYPE, SQL_DATETIME);
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, Get(*ard, 1, SQL_DESC_CONCISE_TYPE));

    // An interval concise type sets the verbose type and the subcode.
    Set(*ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY);
    EXPECT_EQ(SQL_INTERVAL, Get(*ard, 2, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DAY, Get(*ard, 2, SQL_DESC_DATETIME_INTERVAL_CODE));

    // The length of a character record is its precision too; of an interval record it is not.
    Set(*ard, 3, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR);
    Set(*ard, 3, SQL_DESC_LENGTH, 40);
    EXPECT_EQ(40, Get(*ard, 3, SQL_DESC_PRECISION));
    const std::int64_t intervalPrecision = Get(*ard, 2, SQL_DESC_PRECISION);
    Set(*ard, 2, SQL_DESC_LENGTH, 7);
    EXPECT_EQ(intervalPrecision, Get(*ard, 2, SQL_DESC_PRECISION));

    // A code that is no type at all is an inconsistency.
    EXPECT_EQ(SQL_ERROR, SetInteger(*ard, 3, SQL_DESC_CONCISE_TYPE, 7777));
    EXPECT_EQ((std::vector<std::string>{"HY021"}), ODBCTest::ReadStates(ard->GetDiagManager()));
}

TEST_F(AppDescriptorTest, ReadOnlyFieldsAndBadValuesAreRefusedAndChangeNothing)
{
    std::unique_ptr<AppDescriptor> apd = MakeAPD();
    Set(*apd, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR);
    const std::int64_t encoding = Get(*apd, 1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE);
    struct Case
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        SQLLEN m_value;
        const char* m_sqlState;
    };
    for (const Case& c :
         {Case{1, SQL_DESC_NUM_PREC_RADIX, 10, "HY091"}, Case{0, SQL_DESC_ALLOC_TYPE, 2, "HY091"},
          Case{1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE, 141, "HY024"},
          Case{1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE, -1, "HY024"},
          Case{-1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR, "07009"}, Case{1, SQL_DESC_MAXIMUM_SCALE, 2, "HY091"}})
    {
        EXPECT_EQ(SQL_ERROR, SetInteger(*apd, c.m_record, c.m_field, c.m_value)) << c.m_field;
        EXPECT_EQ(std::vector<std::string>{c.m_sqlState}, ODBCTest::ReadStates(apd->GetDiagManager()))
            << c.m_field;
    }
    EXPECT_EQ(encoding, Get(*apd, 1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE));
    Set(*apd, 1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE, 140);
    EXPECT_EQ(140, Get(*apd, 1, DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE));

    // The radix is the layer's own business: only 0, 2 and 10.
    AppDescriptorRecord* record = apd->GetRecord(1);
    for (const SQLINTEGER radix : {0, 2, 10, 8})
    {
        DescriptorHelper::FieldValue value{};
        value.m_int32 = radix;
        EXPECT_EQ((8 == radix) ? (Failure{"HY024", "InvalidNumPrecRadix"}) : Failure{},
                  Fails([&] { record->SetField(SQL_DESC_NUM_PREC_RADIX, &value); }))
            << radix;
    }
}

TEST_F(AppDescriptorTest, TheDataPointerIsSetOnlyOnAConsistentRecord)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ard->BindColumn(1, SQL_C_INTERVAL_YEAR, HighAddress<void>(), 8, nullptr);
    Set(*ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE, 20);
    EXPECT_EQ(SQL_ERROR, ard->SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, HighAddress<void>(7), 0));
    EXPECT_EQ("HY021", FirstState(*ard));
    EXPECT_EQ(HighAddress<void>(), ard->GetRecord(1)->GetDataPtr());

    // The C types applications bind, each with its defaults, are consistent as they stand.
    SQLSMALLINT record = 1;
    for (const SQLSMALLINT cType : {SQL_C_DEFAULT, SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_BIT,
                                    SQL_C_SLONG, SQL_C_SBIGINT, SQL_C_DOUBLE, SQL_C_NUMERIC, SQL_C_TYPE_DATE,
                                    SQL_C_TYPE_TIMESTAMP, SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_GUID})
    {
        ++record;
        Set(*ard, record, SQL_DESC_CONCISE_TYPE, cType);
        EXPECT_EQ(SQL_SUCCESS, ard->SQLSetDescFieldW(record, SQL_DESC_DATA_PTR, HighAddress<void>(record), 0))
            << cType << ": " << FirstState(*ard);
    }
}

// A record's counter counts the changes of its values, once each; the descriptor's counter counts every set
// of a record field besides, a value set again and a pointer too, since either may move the record's cells.
TEST_F(AppDescriptorTest, ValueChangesCountOnceOnTheRecordAndEverySetOnTheDescriptor)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ard->BindColumn(1, SQL_C_CHAR, HighAddress<void>(), 20, nullptr);
    const std::uint64_t record = ard->GetRecordChangeCounter(1);
    const std::uint64_t descriptor = ard->GetChangeCounter();
    Set(*ard, 1, SQL_DESC_OCTET_LENGTH, 30);
    Set(*ard, 1, SQL_DESC_OCTET_LENGTH, 30);
    ASSERT_EQ(SQL_SUCCESS, ard->SQLSetDescFieldW(1, SQL_DESC_INDICATOR_PTR, HighAddress<SQLLEN>(), 0));
    EXPECT_EQ(record + 1, ard->GetRecordChangeCounter(1));
    EXPECT_EQ(descriptor + 3, ard->GetChangeCounter());
    // Lowering the count changes the positions it removes.
    Set(*ard, 0, SQL_DESC_COUNT, 0);
    EXPECT_EQ(record + 2, ard->GetRecordChangeCounter(1));
    EXPECT_EQ(descriptor + 4, ard->GetChangeCounter());
}

// Binding a type again gives back its default precision and scale: a change of the record when the
// application had set them, so that a converter built with them is built again; none when nothing was set.
TEST_F(AppDescriptorTest, ATypeBoundAgainChangesTheRecordWhenItResetsWhatTheApplicationSet)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ard->BindColumn(1, SQL_C_NUMERIC, HighAddress<void>(), 19, nullptr);
    Set(*ard, 1, SQL_DESC_PRECISION, 10);
    Set(*ard, 1, SQL_DESC_SCALE, 2);
    const std::uint64_t set = ard->GetRecordChangeCounter(1);
    ard->BindColumn(1, SQL_C_NUMERIC, HighAddress<void>(), 19, nullptr);
    EXPECT_EQ(0, Get(*ard, 1, SQL_DESC_SCALE));
    EXPECT_LT(set, ard->GetRecordChangeCounter(1));
    const std::uint64_t rebound = ard->GetRecordChangeCounter(1);
    ard->BindColumn(1, SQL_C_NUMERIC, HighAddress<void>(), 19, nullptr);
    EXPECT_EQ(rebound, ard->GetRecordChangeCounter(1));
}

TEST_F(AppDescriptorTest, AHugeBufferLengthIsClampedToThirtyTwoBits)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ard->BindColumn(1, SQL_C_BINARY, HighAddress<void>(), (SQLLEN{1} << 32) + 5, nullptr);
    EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), Get(*ard, 1, SQL_DESC_OCTET_LENGTH));
}

TEST(RowBindingTest, RowsLieWhereTheBindingSays)
{
    struct Case
    {
        SQLINTEGER m_bindType;
        SQLLEN m_bindOffset;
        SQLULEN m_row;
        SQLLEN m_columnStride;
        RowOffsets m_expected;
    };
    for (const Case& c : {
             // Column-wise: values a value apart, length and indicator cells one SQLLEN apart.
             Case{SQL_BIND_BY_COLUMN, 100, 3, 4, {108, 4, 116, 8}},
             Case{SQL_BIND_BY_COLUMN, 0, 1, 50, {0, 50, 0, 8}},
             // Row-wise: everything one row structure apart.
             Case{24, 16, 3, 4, {64, 24, 64, 24}},
         })
    {
        const RowOffsets offsets = GetRowOffsets(c.m_bindType, c.m_bindOffset, c.m_row, c.m_columnStride);
        EXPECT_EQ(c.m_expected.m_dataOffset, offsets.m_dataOffset);
        EXPECT_EQ(c.m_expected.m_dataStride, offsets.m_dataStride);
        EXPECT_EQ(c.m_expected.m_lengthIndicatorOffset, offsets.m_lengthIndicatorOffset);
        EXPECT_EQ(c.m_expected.m_lengthIndicatorStride, offsets.m_lengthIndicatorStride);
    }
    EXPECT_EQ(nullptr, OffsetBoundPointer(static_cast<SQLLEN*>(nullptr), 64));
}

TEST_F(AppDescriptorTest, AColumnWiseThreeRowBindingWritesIndicatorsEightBytesApart)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    std::array<SQLINTEGER, 3> values{};
    std::array<SQLLEN, 4> indicators;
    indicators.fill(static_cast<SQLLEN>(0xAAAAAAAAAAAAAAAA));
    ard->BindColumn(1, SQL_C_SLONG, values.data(), sizeof(SQLINTEGER), indicators.data());
    Set(*ard, 0, SQL_DESC_ARRAY_SIZE, 3);
    AppDescriptorRecord* record = ard->GetRecord(1);
    for (SQLULEN row = 1; row <= ard->GetArraySize(); ++row)
    {
        record->SetOffset(ard->GetBindType(), ard->GetCurrentBindOffset(), row);
        *static_cast<SQLINTEGER*>(record->GetRowDataPtr()) = static_cast<SQLINTEGER>(row * 10);
        *record->GetRowIndicatorPtr() = static_cast<SQLLEN>(row) - 2;
    }
    EXPECT_EQ((std::array<SQLINTEGER, 3>{10, 20, 30}), values);
    EXPECT_EQ((std::array<SQLLEN, 4>{-1, 0, 1, static_cast<SQLLEN>(0xAAAAAAAAAAAAAAAA)}), indicators);
}

TEST_F(AppDescriptorTest, ARowWiseBindingWithABindOffsetAddressesEachRowStructure)
{
    struct Row
    {
        SQLINTEGER m_value;
        SQLLEN m_indicator;
    };
    std::array<Row, 4> rows{};
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    // The application bound row 0 and moves the binding one row on with the bind offset.
    SQLLEN bindOffset = sizeof(Row);
    ard->BindColumn(1, SQL_C_SLONG, &rows[0].m_value, sizeof(SQLINTEGER), &rows[0].m_indicator);
    Set(*ard, 0, SQL_DESC_BIND_TYPE, sizeof(Row));
    ASSERT_EQ(SQL_SUCCESS, ard->SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR, &bindOffset, 0));
    AppDescriptorRecord* record = ard->GetRecord(1);
    for (SQLULEN row = 1; row <= 3; ++row)
    {
        record->SetOffset(ard->GetBindType(), ard->GetCurrentBindOffset(), row);
        *static_cast<SQLINTEGER*>(record->GetRowDataPtr()) = static_cast<SQLINTEGER>(row);
        *record->GetRowOctetLengthPtr() = static_cast<SQLLEN>(row) * 100;
    }
    EXPECT_EQ(0, rows[0].m_value);
    EXPECT_EQ(0, rows[0].m_indicator);
    for (std::size_t row = 1; row <= 3; ++row)
    {
        EXPECT_EQ(static_cast<SQLINTEGER>(row), rows[row].m_value);
        EXPECT_EQ(static_cast<SQLLEN>(row) * 100, rows[row].m_indicator);
    }
}

TEST_F(AppDescriptorTest, ParametersMustBeBoundWithoutGaps)
{
    std::unique_ptr<AppDescriptor> apd = MakeAPD();
    EXPECT_EQ(Failure{}, Fails([&] { apd->CheckRecordsSequential(0); }));
    apd->BindColumn(2, SQL_C_SLONG, HighAddress<void>(), 4, nullptr);
    EXPECT_EQ(0, apd->GetContiguousRecordCount());
    EXPECT_EQ((Failure{"07002", "DescRecNotSeq"}), Fails([&] { apd->CheckRecordsSequential(2); }));
    apd->BindColumn(1, SQL_C_SLONG, HighAddress<void>(), 4, nullptr);
    EXPECT_EQ(2, apd->GetContiguousRecordCount());
    EXPECT_EQ(Failure{}, Fails([&] { apd->CheckRecordsSequential(2); }));
    EXPECT_EQ((Failure{"07002", "DescRecNotSeq"}), Fails([&] { apd->CheckRecordsSequential(3); }));
}

TEST_F(AppDescriptorTest, DataAtExecutionRowsAreFoundFromTheIteratorsRow)
{
    struct Case
    {
        std::array<SQLLEN, 4> m_lengths;
        std::array<SQLLEN, 4> m_indicators;
        std::vector<SQLUSMALLINT> m_operations;
        bool m_found;
        std::uint32_t m_row; // 0-based row the iterator is left on
    };
    const SQLLEN AT_EXEC_100 = SQL_LEN_DATA_AT_EXEC(0);
    for (const Case& c : {
             Case{{5, SQL_DATA_AT_EXEC, 5, 5}, {0, 0, 0, 0}, {}, true, 1},
             Case{{5, 5, 5, AT_EXEC_100}, {0, 0, 0, 0}, {}, true, 3},
             Case{{-99, 5, 5, 5}, {0, 0, 0, 0}, {}, false, 0},
             // A NULL row is never data-at-execution, whatever its length cell holds.
             Case{{SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, 5, 5},
                  {SQL_NULL_DATA, SQL_NULL_DATA, 0, 0},
                  {},
                  false,
                  0},
             // Ignored rows are skipped.
             Case{{5, SQL_DATA_AT_EXEC, 5, SQL_DATA_AT_EXEC},
                  {0, 0, 0, 0},
                  {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED},
                  true,
                  3},
         })
    {
        std::array<SQLLEN, 4> lengths = c.m_lengths;
        std::array<SQLLEN, 4> indicators = c.m_indicators;
        std::unique_ptr<AppDescriptor> apd = MakeAPD();
        apd->BindColumn(1, SQL_C_CHAR, HighAddress<void>(), 10, lengths.data());
        ASSERT_EQ(SQL_SUCCESS, apd->SQLSetDescFieldW(1, SQL_DESC_INDICATOR_PTR, indicators.data(), 0));
        const ParameterSets sets(4, c.m_operations.empty() ? nullptr : c.m_operations.data(), true);
        ParameterSets::Iterator rows(sets, true);
        EXPECT_EQ(c.m_found, apd->LocateDataAtExecRow(1, rows)) << lengths[0] << lengths[1] << lengths[3];
        if (c.m_found)
        {
            EXPECT_EQ(c.m_row, rows.GetCurrentRow());
        }
    }
    // Without a length pointer nothing is data-at-execution.
    std::unique_ptr<AppDescriptor> apd = MakeAPD();
    apd->BindColumn(1, SQL_C_CHAR, HighAddress<void>(), 10, nullptr);
    const ParameterSets sets(1, nullptr, true);
    ParameterSets::Iterator rows(sets, true);
    EXPECT_FALSE(apd->LocateDataAtExecRow(1, rows));
}

TEST_F(AppDescriptorTest, SetDescRecWritesEveryFieldAndGetDescRecReadsThemBack)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    SQLLEN length = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, ard->SQLSetDescRec(1, SQL_DATETIME, SQL_CODE_TIMESTAMP, 16, 3, 3,
                                              HighAddress<void>(), &length, &indicator));
    ASSERT_EQ(SQL_SUCCESS,
              ard->SQLSetDescRec(2, SQL_C_CHAR, 0, 64, 0, 0, HighAddress<void>(1), &length, nullptr));
    SQLSMALLINT type = 0;
    SQLSMALLINT subType = 0;
    SQLLEN octetLength = 0;
    SQLSMALLINT precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = -7;
    ASSERT_EQ(SQL_SUCCESS, ard->SQLGetDescRecW(1, nullptr, 0, nullptr, &type, &subType, &octetLength,
                                               &precision, &scale, &nullable));
    EXPECT_EQ(SQL_DATETIME, type);
    EXPECT_EQ(SQL_CODE_TIMESTAMP, subType);
    EXPECT_EQ(16, octetLength);
    EXPECT_EQ(3, precision);
    EXPECT_EQ(-7, nullable);
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, Get(*ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(HighAddress<void>(), ard->GetRecord(1)->GetDataPtr());
    EXPECT_EQ(&indicator, ard->GetRecord(1)->GetIndicatorPtr());
    EXPECT_EQ(&length, ard->GetRecord(2)->GetOctetLengthPtr());
    EXPECT_EQ(nullptr, ard->GetRecord(2)->GetIndicatorPtr());
    EXPECT_EQ(SQL_NO_DATA, ard->SQLGetDescRecW(3, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr,
                                               nullptr, nullptr));
    // A bad subtype leaves the record unusable for data and reports the inconsistency.
    EXPECT_EQ(SQL_ERROR, ard->SQLSetDescRec(3, SQL_INTERVAL, 14, 8, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ("HY021", FirstState(*ard));
}

// A statement's choice between its implicit descriptor and an explicit one, as the statement keeps it.
class StatementDescriptors : public IDescriptorDeleteListener
{
  public:
    explicit StatementDescriptors(AppDescriptor* in_implicit)
        : m_implicit(in_implicit), m_current(in_implicit)
    {
    }

    void Use(AppDescriptor* in_descriptor)
    {
        if (m_current->IsExplicit())
            m_current->UnregisterListener(this);
        m_current = in_descriptor;
        if (m_current->IsExplicit())
            m_current->RegisterListener(this);
    }

    void DropDescriptor(AppDescriptor* in_descriptor) override
    {
        if (in_descriptor == m_current)
            m_current = m_implicit;
    }

    AppDescriptor* GetCurrent() const { return m_current; }

  private:
    AppDescriptor* m_implicit;
    AppDescriptor* m_current;
};

// A listener that no longer knows the descriptor, as a statement in a broken state would answer.
class RefusingListener : public IDescriptorDeleteListener
{
  public:
    void DropDescriptor(AppDescriptor*) override
    {
        ++m_calls;
        ThrowODBCInternalException(ODBCInternalException(u"ExplAppDescNotFound"));
    }

    int m_calls = 0;
};

TEST_F(AppDescriptorTest, FreeingAnExplicitDescriptorGivesItsStatementsTheirImplicitOnesBack)
{
    RefusingListener refusing;
    std::unique_ptr<AppDescriptor> firstARD = MakeARD();
    std::unique_ptr<AppDescriptor> secondARD = MakeARD();
    StatementDescriptors first(firstARD.get());
    StatementDescriptors second(secondARD.get());
    std::unique_ptr<ExplicitAppDescriptor> shared = MakeExplicit();
    first.Use(shared.get());
    shared->RegisterListener(&refusing);
    second.Use(shared.get());
    second.Use(secondARD.get());
    EXPECT_EQ((Failure{"HY000", "CannotAssocNonExpDescWithDeleteListener"}),
              Fails([&] { firstARD->RegisterListener(&first); }));

    // The refusal of one listener neither escapes the free nor keeps the others from being told.
    shared.reset();
    EXPECT_EQ(1, refusing.m_calls);
    EXPECT_EQ(firstARD.get(), first.GetCurrent());
    EXPECT_EQ(secondARD.get(), second.GetCurrent());
}

TEST_F(AppDescriptorTest, CopiesRunBetweenExplicitAndImplicitDescriptors)
{
    std::unique_ptr<ExplicitAppDescriptor> explicitDescriptor = MakeExplicit();
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    std::unique_ptr<AppDescriptor> apd = MakeAPD();
    SQLLEN indicator = 0;
    SQLLEN bindOffset = 0;
    SQLUSMALLINT statuses[5] = {};
    explicitDescriptor->BindColumn(0, SQL_C_VARBOOKMARK, HighAddress<void>(9), 8, nullptr);
    explicitDescriptor->BindColumn(1, SQL_C_SLONG, HighAddress<void>(), 4, &indicator);
    explicitDescriptor->BindColumn(3, SQL_C_CHAR, HighAddress<void>(1), 33, nullptr);
    Set(*explicitDescriptor, 0, SQL_DESC_ARRAY_SIZE, 5);
    Set(*explicitDescriptor, 0, SQL_DESC_BIND_TYPE, 48);
    ASSERT_EQ(SQL_SUCCESS, explicitDescriptor->SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR, &bindOffset, 0));
    ASSERT_EQ(SQL_SUCCESS, explicitDescriptor->SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    // The target's own records go.
    ard->BindColumn(7, SQL_C_DOUBLE, HighAddress<void>(3), 8, nullptr);

    ASSERT_EQ(SQL_SUCCESS, ard->SQLCopyDesc(explicitDescriptor.get()));
    EXPECT_EQ(3, Get(*ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(5, Get(*ard, 0, SQL_DESC_ARRAY_SIZE));
    EXPECT_EQ(48, Get(*ard, 0, SQL_DESC_BIND_TYPE));
    EXPECT_EQ(&bindOffset, ard->GetBindOffsetPtr());
    EXPECT_EQ(statuses, ard->GetArrayStatusPtr());
    EXPECT_EQ(SQL_C_VARBOOKMARK, Get(*ard, 0, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_C_SLONG, Get(*ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(HighAddress<void>(), ard->GetRecord(1)->GetDataPtr());
    EXPECT_EQ(&indicator, ard->GetRecord(1)->GetIndicatorPtr());
    EXPECT_FALSE(ard->HasRecord(2));
    EXPECT_EQ(33, Get(*ard, 3, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(SQL_NO_DATA, GetInteger(*ard, 7, SQL_DESC_TYPE).m_result);

    // And back, from an implicit descriptor without a bookmark record to the explicit one.
    apd->BindColumn(2, SQL_C_WCHAR, HighAddress<void>(4), 20, nullptr);
    ASSERT_EQ(SQL_SUCCESS, explicitDescriptor->SQLCopyDesc(apd.get()));
    EXPECT_EQ(2, Get(*explicitDescriptor, 0, SQL_DESC_COUNT));
    EXPECT_EQ(1, Get(*explicitDescriptor, 0, SQL_DESC_ARRAY_SIZE));
    EXPECT_FALSE(explicitDescriptor->HasRecord(1));
    EXPECT_EQ(SQL_C_WCHAR, Get(*explicitDescriptor, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(HighAddress<void>(4), explicitDescriptor->GetRecord(2)->GetDataPtr());
    EXPECT_EQ(SQL_DESC_ALLOC_USER, Get(*explicitDescriptor, 0, SQL_DESC_ALLOC_TYPE));
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::AppDescriptorTestFile
