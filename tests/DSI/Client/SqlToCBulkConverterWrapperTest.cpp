#include "DSI/Client/SqlToCBulkConverterWrapper.h"

#include "DSI/Client/ClientTestSupport.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::DSI::SqlToCBulkConverterWrapperTestFile
{
namespace
{
using namespace Support;

// Copies text into fixed-size text targets (cut with a terminator, the whole length reported and string
// truncation posted), in the pairs layout only; NULL values get SQL_NULL_DATA.
class TextBulkConverter : public ISqlToCBulkConverter
{
  public:
    std::uint32_t Convert(const BulkSourceSegment& in_segment, void* out_target, std::int64_t in_targetLength,
                          std::int64_t in_targetStride, std::int64_t* io_lengths,
                          std::int64_t in_lengthStride, BulkConversionListener& in_listener) override
    {
        std::uint32_t* row = in_listener.GetCurrentRow();
        for (std::uint32_t index = 0; index < in_segment.m_rowCount; ++index, ++*row)
        {
            std::int64_t* cell = reinterpret_cast<std::int64_t*>(reinterpret_cast<char*>(io_lengths) +
                                                                 index * in_lengthStride);
            const BulkSourceValue& value = in_segment.m_values[index];
            if (BULK_SOURCE_NULL_LENGTH == value.m_length)
            {
                *cell = -1;
                continue;
            }
            char* target = static_cast<char*>(out_target) + index * in_targetStride;
            const std::int64_t copied = std::min<std::int64_t>(value.m_length, in_targetLength - 1);
            std::memcpy(target, value.m_data, static_cast<std::size_t>(copied));
            target[copied] = 0;
            *cell = value.m_length;
            if (copied < value.m_length)
                in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
        }
        return in_segment.m_rowCount;
    }
    bool WritesODBCIndicators() const override { return true; }
};

class TextBulkConverterFactory : public DSISqlToCBulkConverterFactory
{
  public:
    explicit TextBulkConverterFactory(bool in_offers) : m_offers(in_offers) {}
    AutoPtr<ISqlToCBulkConverter>& Create(AutoPtr<ISqlToCBulkConverter>& out_converter, SqlTypeMetadata*,
                                          SqlCTypeMetadata*, IWarningListener*) override
    {
        out_converter.Reset(m_offers ? new TextBulkConverter() : nullptr);
        return out_converter;
    }

  private:
    bool m_offers;
};

// Hands the values to the wrapper in segments of at most two rows.
void Deliver(SqlToCBulkConverterWrapper& io_wrapper, const std::vector<std::optional<std::string>>& in_values)
{
    for (std::size_t start = 0; start < in_values.size(); start += 2)
    {
        std::vector<BulkSourceValue> values;
        for (std::size_t row = start; row < std::min(in_values.size(), start + 2); ++row)
        {
            values.push_back(in_values[row].has_value()
                                 ? BulkSourceValue{in_values[row]->data(),
                                                   static_cast<std::int32_t>(in_values[row]->size())}
                                 : BulkSourceValue{nullptr, BULK_SOURCE_NULL_LENGTH});
        }
        BulkSourceSegment segment;
        segment.m_layout = BULK_SEGMENT_PAIRS;
        segment.m_rowCount = static_cast<std::uint32_t>(values.size());
        segment.m_values = values.data();
        EXPECT_EQ(segment.m_rowCount, io_wrapper.ConvertSegment(segment));
    }
}

class SqlToCBulkConverterWrapperTest : public ::testing::Test
{
  protected:
    SqlToCBulkConverterWrapperTest()
        : m_source(m_types.Metadata(SQL_VARCHAR)), m_target(m_cTypes.CreateNewSqlCTypeMetadata(SQL_C_CHAR))
    {
    }

    ClientTest::TypeMaker m_types;
    SqlCTypeMetadataFactory m_cTypes;
    // The type services that name the types of a refused pair.
    SqlDataTypeUtilities m_sqlUtilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlConverterFactory m_converters;
    TypeConversionInfo m_typeConversionInfo{&m_cUtilities, &m_sqlUtilities, &m_converters};
    AutoPtr<SqlTypeMetadata> m_source;
    AutoPtr<SqlCTypeMetadata> m_target;
    VelmoTest::FakeWarningListener m_listener;
};

// Where the lengths go and how NULL values are reported depends on which arrays the application bound.
TEST_F(SqlToCBulkConverterWrapperTest, LengthsAndIndicatorsGoWhereTheApplicationBoundThem)
{
    enum Arrays
    {
        SAME_ARRAY,
        SEPARATE_ARRAYS,
        LENGTHS_ONLY,
        INDICATORS_ONLY,
        NEITHER
    };
    struct Case
    {
        const char* m_name;
        Arrays m_arrays;
        std::vector<std::int64_t> m_lengths;
        std::vector<std::int64_t> m_indicators;
        bool m_isNullAnError;
    };
    const std::vector<Case> cases = {
        // As the row path leaves them: a NULL value sets only the indicator, a value clears it; without an
        // indicator a NULL value is an error of its row and its cells stay as they were.
        {"one array for both", SAME_ARRAY, {3, -1, 12}, {3, -1, 12}, false},
        {"separate arrays", SEPARATE_ARRAYS, {3, 99, 12}, {0, -1, 0}, false},
        {"lengths only", LENGTHS_ONLY, {3, 99, 12}, {}, true},
        {"indicators only", INDICATORS_ONLY, {}, {0, -1, 0}, false},
        {"neither", NEITHER, {}, {}, true},
    };
    const std::vector<std::optional<std::string>> values = {std::string("abc"), std::nullopt,
                                                            std::string("toolongvalue")};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_listener.Clear();
        char data[3][6];
        std::memset(data, 0x7F, sizeof(data));
        std::int64_t lengths[3] = {99, 99, 99};
        std::int64_t indicators[3] = {99, 99, 99};
        std::int64_t* lengthArray =
            ((NEITHER == c.m_arrays) || (INDICATORS_ONLY == c.m_arrays)) ? nullptr : lengths;
        std::int64_t* indicatorArray = (SAME_ARRAY == c.m_arrays) ? lengths
                                       : ((SEPARATE_ARRAYS == c.m_arrays) || (INDICATORS_ONLY == c.m_arrays))
                                           ? indicators
                                           : nullptr;
        TextBulkConverterFactory factory(true);
        SqlToCBulkConverterWrapper wrapper(4, m_source.Get(), m_target.Get(), data, 6, 6, lengthArray,
                                           indicatorArray, sizeof(std::int64_t), &m_listener,
                                           &m_typeConversionInfo, &factory);
        EXPECT_EQ(4, wrapper.GetColumnIndex());
        Deliver(wrapper, values);
        EXPECT_EQ(3u, wrapper.GetRowsConverted());

        EXPECT_STREQ("abc", data[0]);
        EXPECT_EQ(std::string(6, '\x7F'), std::string(data[1], 6));
        EXPECT_STREQ("toolo", data[2]);
        if (nullptr != lengthArray)
        {
            EXPECT_EQ(c.m_lengths, std::vector<std::int64_t>(lengths, lengths + 3));
        }
        if (nullptr != indicatorArray)
        {
            EXPECT_EQ(c.m_indicators, std::vector<std::int64_t>(indicatorArray, indicatorArray + 3));
        }

        // Warnings (the truncation here) are held, not posted; a NULL value without an indicator is an
        // error of its row, posted at once.
        ASSERT_EQ(1u, wrapper.GetHeldWarnings().size());
        EXPECT_EQ(3u, wrapper.GetHeldWarnings()[0].m_row);
        EXPECT_EQ(CONV_STR_RIGHT_TRUNC, wrapper.GetHeldWarnings()[0].m_result->GetConversionState());
        EXPECT_EQ(std::set<std::uint32_t>{3}, wrapper.GetWarningRows());
        EXPECT_EQ(c.m_isNullAnError ? std::set<std::uint32_t>{2} : std::set<std::uint32_t>(),
                  wrapper.GetErrorRows());
        ASSERT_EQ(c.m_isNullAnError ? 1u : 0u, m_listener.GetPostings().size());
        if (c.m_isNullAnError)
        {
            const VelmoTest::Posting& posting = m_listener.GetPostings().front();
            EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, posting.m_diagState);
            EXPECT_EQ(2, posting.m_row);
            EXPECT_EQ(5, posting.m_column);
        }
        // Posted when the cursor asks, with its row and column.
        wrapper.PostHeldWarning(wrapper.GetHeldWarnings()[0]);
        ASSERT_EQ(c.m_isNullAnError ? 2u : 1u, m_listener.GetPostings().size());
        EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, m_listener.GetPostings().back().m_diagState);
        EXPECT_EQ(3, m_listener.GetPostings().back().m_row);
        EXPECT_EQ(5, m_listener.GetPostings().back().m_column);

        // A new row set starts from its first row and forgets the recorded rows.
        char next[2][6] = {};
        wrapper.Rebind(next, 6, 6, lengthArray, indicatorArray, sizeof(std::int64_t));
        EXPECT_EQ(0u, wrapper.GetRowsConverted());
        Deliver(wrapper, {std::string("xy")});
        EXPECT_STREQ("xy", next[0]);
        EXPECT_TRUE(wrapper.GetHeldWarnings().empty());
        EXPECT_TRUE(wrapper.GetWarningRows().empty());
    }
}

TEST_F(SqlToCBulkConverterWrapperTest, APairWithoutAConverterIsRefused)
{
    m_converters.SetTypeConversionInfo(&m_typeConversionInfo);
    TextBulkConverterFactory factory(false);
    char data[6];
    try
    {
        SqlToCBulkConverterWrapper wrapper(0, m_source.Get(), m_target.Get(), data, 6, 6, nullptr, nullptr, 8,
                                           &m_listener, &m_typeConversionInfo, &factory);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
    }
}
} // namespace
} // namespace Velmo::DSI::SqlToCBulkConverterWrapperTestFile
