#pragma once
// The single-value SQL-to-C converter: one class template over the functor of a cell (SqlToCFunctor.h,
// CharacterConversion.h), and the builder that every cell of the SQL-to-C table names. All work that does not
// depend on the cell (preconditions, the NULL rule, the length handed to the functor, the result) is done by
// the non-template SqlToCConversionFrame, so an instance adds little more than the functor's call.
//
// A converter serves one thread at a time; converters whose functor keeps an interval parser or a stream
// converter change on their first conversion.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"

#include <cstdint>
#include <string_view>

namespace Velmo::Support
{
class ConversionResult;
class IConversionSettings;
class SqlCData;
class SqlCTypeMetadata;
class SqlData;
class SqlTypeMetadata;

// One Convert call: checks its arguments, applies the NULL rule and forms what the functor receives.
class SqlToCConversionFrame
{
  public:
    // Fatal when the target claims a buffer it does not have or either side lacks metadata. A NULL source
    // sets the target's null flag and nothing else; otherwise the flag is cleared.
    SqlToCConversionFrame(SqlData& in_source, SqlCData& in_target);
    ~SqlToCConversionFrame();

    SqlToCConversionFrame(const SqlToCConversionFrame&) = delete;
    SqlToCConversionFrame& operator=(const SqlToCConversionFrame&) = delete;

    bool IsSourceNull() const noexcept { return m_isSourceNull; }

    const void* GetSource() const noexcept { return m_source; }
    std::int32_t GetSourceLength() const noexcept { return m_sourceLength; }
    // The target buffer at its offset, or null when the target has no valid buffer (length only).
    void* GetTarget() const noexcept { return m_target; }
    // In: the target's fixed size for a fixed-length C type, else its octet length, read from the target's
    // metadata at this call. Out: what the functor reports.
    std::int32_t* GetLength() noexcept { return &m_length; }
    ConversionResultListener& GetListener() noexcept { return m_listener; }

    // Stores the functor's length in the target and hands over the last posted result (null when none).
    AutoPtr<ConversionResult> Finish(SqlCData& in_target);

    // For a conversion from text: the target's buffer at its offset (null when it has none) and the length
    // Convert hands its functor; then the target marked not NULL with the length written.
    static char* GetTextTarget(SqlCData& in_target, std::int64_t& out_capacity);
    static void FinishText(SqlCData& io_target, std::int32_t in_length);

    // The whole of a Convert whose functor copies the source's first in_size bytes into the target as they
    // stand, sets the length to in_size and posts nothing: the same checks, NULL rule and outputs as a frame
    // with that functor.
    static void CopyPlain(SqlData& in_source, SqlCData& in_target, std::int32_t in_size);

  private:
    const void* m_source = nullptr;
    void* m_target = nullptr;
    std::int32_t m_sourceLength = 0;
    std::int32_t m_length = 0;
    bool m_isSourceNull = false;
    ConversionResultListener m_listener;
};

template <class F> class KelSqlToCConverter final : public ISqlToCConverter
{
  public:
    explicit KelSqlToCConverter(F&& in_functor) : m_functor(static_cast<F&&>(in_functor)) {}

    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) override
    {
        if constexpr (PLAIN_COPY_SIZE > 0)
        {
            SqlToCConversionFrame::CopyPlain(in_source, io_target, PLAIN_COPY_SIZE);
            return AutoPtr<ConversionResult>();
        }
        SqlToCConversionFrame frame(in_source, io_target);
        if (frame.IsSourceNull())
            return AutoPtr<ConversionResult>();
        // A functor that bounds its writes by a length of its own takes the length of this call: an
        // application may hand a smaller buffer to the next SQLGetData than to the first.
        if constexpr (requires { m_functor.m_targetLength; })
            m_functor.m_targetLength = *frame.GetLength();
        m_functor(frame.GetSource(), frame.GetSourceLength(), frame.GetTarget(), frame.GetLength(),
                  frame.GetListener());
        return frame.Finish(io_target);
    }

    bool TakesText() const noexcept override { return IS_TEXT_TAKEN; }

    std::int32_t GetPlainCopySize() const noexcept override { return PLAIN_COPY_SIZE; }

    bool ConvertText(std::string_view in_text, SqlCData& io_target) override
    {
        if constexpr (IS_TEXT_TAKEN)
        {
            std::int64_t capacity = 0;
            char* const target = SqlToCConversionFrame::GetTextTarget(io_target, capacity);
            const std::int32_t length =
                (nullptr == target) ? -1 : m_functor.FromText(in_text, target, capacity);
            if (length < 0)
                return false;
            SqlToCConversionFrame::FinishText(io_target, length);
            return true;
        }
        else
            return false;
    }

    const F& GetFunctor() const noexcept { return m_functor; }

  private:
    // Functors that copy a value's bytes as they stand: their size, else 0.
    static constexpr std::int32_t PLAIN_COPY_SIZE = []
    {
        if constexpr (requires { F::PLAIN_COPY_SIZE; })
            return F::PLAIN_COPY_SIZE;
        else
            return std::int32_t{0};
    }();

    // Functors that can write a value from the data source's text as it stands.
    static constexpr bool IS_TEXT_TAKEN =
        requires(const F& in_f, std::string_view in_t, char* out_c, std::int64_t in_n)
    {
        in_f.FromText(in_t, out_c, in_n);
    };

    F m_functor;
};

// The inputs every SQL-to-C builder makes its functor from (SqlToCFunctorInputs::FromMetadata).
SqlToCFunctorInputs MakeSqlToCFunctorInputs(SqlTypeMetadata* in_sourceMetadata,
                                            SqlCTypeMetadata* in_targetMetadata,
                                            IConversionSettings* in_override);

// The builder of every cell whose functor is F: a settings query that throws leaves nothing behind.
template <class F>
AutoPtr<ISqlToCConverter> BuildSqlToCConverter(SqlTypeMetadata* in_sourceMetadata,
                                               SqlCTypeMetadata* in_targetMetadata,
                                               IConversionSettings* in_override)
{
    return AutoPtr<ISqlToCConverter>(new KelSqlToCConverter<F>(
        F::Make(MakeSqlToCFunctorInputs(in_sourceMetadata, in_targetMetadata, in_override))));
}
} // namespace Velmo::Support
