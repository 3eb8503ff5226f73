#include "FakeWarningListener.h"

#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace BulkConversionListenerTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeWarningListener;
using VelmoTest::PostKind;

namespace
{
using Rows = std::set<std::uint32_t>;
} // namespace

TEST(BulkConversionListenerTest, PostsWithColumnNumberAndCurrentRow)
{
    FakeWarningListener diag;
    std::uint32_t row = 5;
    BulkConversionListener listener(0, &row, &diag);
    EXPECT_EQ(1, listener.GetColumnNumber());
    EXPECT_EQ(&row, listener.GetCurrentRow());

    listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
    row = 6;
    // Errors are posted, never thrown, so that the fetch goes on.
    listener.PostResult(*ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_LARGE));

    ASSERT_EQ(2u, diag.GetPostings().size());
    EXPECT_EQ(PostKind::WARNING_DIAG_KEY, diag.GetPostings()[0].m_kind);
    EXPECT_EQ(5, diag.GetPostings()[0].m_row);
    EXPECT_EQ(1, diag.GetPostings()[0].m_column);
    EXPECT_EQ(PostKind::ERROR_DIAG_KEY_PARAMS, diag.GetPostings()[1].m_kind);
    EXPECT_EQ(6, diag.GetPostings()[1].m_row);
    EXPECT_EQ((std::vector<std::string>{"1", "6"}), diag.GetPostings()[1].m_params);

    EXPECT_EQ(Rows{5}, listener.GetWarningRows());
    EXPECT_EQ(Rows{6}, listener.GetErrorRows());
}

TEST(BulkConversionListenerTest, RowSetsKeepEachRowOnce)
{
    struct Post
    {
        std::uint32_t row;
        const ConversionResult* result;
    };
    const ConversionResult* warning = ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FRAC_TRUNC_ROUNDED_DOWN);
    const ConversionResult* error = ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST();
    struct Case
    {
        std::vector<Post> posts;
        Rows warnings;
        Rows errors;
    };
    const Case cases[] = {
        {{{3, warning}, {3, warning}}, {3}, {}},
        {{{3, warning}, {3, error}}, {3}, {3}},
        {{{1, error}, {2, error}, {1, error}}, {}, {1, 2}},
        {{{9, warning}, {2, warning}, {4, error}}, {2, 9}, {4}},
    };
    for (const Case& c : cases)
    {
        FakeWarningListener diag;
        std::uint32_t row = 0;
        BulkConversionListener listener(2, &row, &diag);
        for (const Post& post : c.posts)
        {
            listener.SetCurrentRow(&post.row);
            EXPECT_EQ(post.row, row);
            listener.PostResult(*post.result);
        }
        EXPECT_EQ(c.warnings, listener.GetWarningRows());
        EXPECT_EQ(c.errors, listener.GetErrorRows());
        EXPECT_EQ(c.posts.size(), diag.GetPostings().size());
        for (const auto& posting : diag.GetPostings())
            EXPECT_EQ(3, posting.m_column);
    }
}

TEST(BulkConversionListenerTest, ResetEmptiesBothSetsAndLeavesTheCounter)
{
    FakeWarningListener diag;
    std::uint32_t row = 12;
    BulkConversionListener listener(4, &row, &diag);
    listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
    listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    listener.Reset();
    EXPECT_TRUE(listener.GetWarningRows().empty());
    EXPECT_TRUE(listener.GetErrorRows().empty());
    EXPECT_EQ(12u, row);
}

TEST(BulkConversionListenerTest, RecordWarningRowPostsNothing)
{
    FakeWarningListener diag;
    std::uint32_t row = 8;
    BulkConversionListener listener(0, &row, &diag);
    listener.RecordWarningRow();
    listener.RecordWarningRow();
    EXPECT_EQ(Rows{8}, listener.GetWarningRows());
    EXPECT_TRUE(diag.GetPostings().empty());
}

TEST(BulkConversionListenerTest, FailedPostingLeavesTheRowUnrecorded)
{
    FakeWarningListener diag;
    diag.m_beforePost = [] { throw std::runtime_error("diagnostics full"); };
    std::uint32_t row = 2;
    BulkConversionListener listener(0, &row, &diag);
    EXPECT_THROW(listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC()), std::runtime_error);
    EXPECT_TRUE(listener.GetWarningRows().empty());
    EXPECT_TRUE(listener.GetErrorRows().empty());
}

TEST(BulkConversionListenerTest, DerivedListenerCanReplaceThePosting)
{
    // The ODBC wrapper overrides PostResult and records rows itself.
    class Wrapper : public BulkConversionListener
    {
      public:
        using BulkConversionListener::BulkConversionListener;
        void PostResult(const ConversionResult& in_result) override
        {
            if (CONV_STR_RIGHT_TRUNC == in_result.GetConversionState())
                RecordWarningRow();
            else
                BulkConversionListener::PostResult(in_result);
        }
    };
    FakeWarningListener diag;
    std::uint32_t row = 1;
    Wrapper listener(0, &row, &diag);
    IConversionListener& base = listener;
    base.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
    row = 2;
    base.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
    EXPECT_EQ(Rows{1}, listener.GetWarningRows());
    EXPECT_EQ(Rows{2}, listener.GetErrorRows());
    EXPECT_EQ(1u, diag.GetPostings().size());
}
} // namespace BulkConversionListenerTestFile
