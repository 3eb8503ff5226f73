#pragma once
// The single-value C-to-SQL converter: one class template over the functor family of a cell
// (CToSqlFunctor.h), and the builder that the cells of the C-to-SQL table name. Everything that does not
// depend on the family (preconditions, the NULL rule, the source length, the target's sizing, the length and
// result after the call) is done by the non-template CToSqlConversionFrame, so an instance adds little more
// than the functor's call.
//
// A converter serves one thread at a time: functors that keep an interval parser or a stream converter
// change on their first conversion, and those sized from the source keep that size for the call.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctorInputs.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"

#include <cstdint>

namespace Velmo::Support
{
class ConversionResult;
class IConversionSettings;
class SqlCData;
class SqlCTypeMetadata;
class SqlData;
class SqlTypeMetadata;

// One Convert call, around the functor.
class CToSqlConversionFrame
{
  public:
    // Fatal when either side lacks metadata, a non-NULL source has no address or the target no buffer. A
    // NULL source sets the target's null flag and nothing else; otherwise the flag is cleared. A source
    // length above 2147483647 throws "InvalidStrOrBuffLen" (HY090): the functors count in signed 32 bits.
    CToSqlConversionFrame(SqlCData& in_source, SqlData& io_target);
    ~CToSqlConversionFrame();

    CToSqlConversionFrame(const CToSqlConversionFrame&) = delete;
    CToSqlConversionFrame& operator=(const CToSqlConversionFrame&) = delete;

    bool IsSourceNull() const noexcept { return m_isSourceNull; }
    const void* GetSource() const noexcept { return m_source; }
    std::int32_t GetSourceLength() const noexcept { return m_sourceLength; }

    // Gives the target its length for the call (a fixed-size value keeps its own) and returns its buffer;
    // the written length starts as the length the target then reports.
    void* SizeTarget(SqlData& io_target, std::uint32_t in_maxLength);

    std::int32_t* GetWrittenLength() noexcept { return &m_writtenLength; }
    ConversionResultListener& GetListener() noexcept { return m_listener; }

    // Stores the written length as the target's converted length (a negated count as its magnitude, the
    // reserved markers as 0), shrinks the target to it when it is below the length given, and hands over
    // the last posted result (null when none).
    AutoPtr<ConversionResult> Finish(SqlData& io_target);

  private:
    const void* m_source = nullptr;
    std::int32_t m_sourceLength = 0;
    std::uint32_t m_maxLength = 0;
    std::int32_t m_writtenLength = 0;
    bool m_isSourceNull = false;
    ConversionResultListener m_listener;
};

template <class F> class KelCToSqlConverter final : public ICToSqlConverter
{
  public:
    explicit KelCToSqlConverter(F&& in_functor) : m_functor(static_cast<F&&>(in_functor)) {}

    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
    {
        CToSqlConversionFrame frame(in_source, io_target);
        if (frame.IsSourceNull())
            return AutoPtr<ConversionResult>();
        void* target = frame.SizeTarget(io_target, m_functor.MaxTargetSize(frame.GetSourceLength()));
        m_functor(frame.GetSource(), frame.GetSourceLength(), target, frame.GetWrittenLength(),
                  frame.GetListener());
        return frame.Finish(io_target);
    }

    const F& GetFunctor() const noexcept { return m_functor; }

  private:
    F m_functor;
};

// The inputs every C-to-SQL builder makes its functor from (CToSqlFunctorInputs::FromMetadata).
CToSqlFunctorInputs MakeCToSqlFunctorInputs(SqlCTypeMetadata* in_sourceMetadata,
                                            SqlTypeMetadata* in_targetMetadata,
                                            IConversionSettings* in_override);

// The builder of every cell whose functor family is F: a settings query that throws leaves nothing behind.
template <class F>
AutoPtr<ICToSqlConverter> BuildCToSqlConverter(SqlCTypeMetadata* in_sourceMetadata,
                                               SqlTypeMetadata* in_targetMetadata,
                                               IConversionSettings* in_override)
{
    return AutoPtr<ICToSqlConverter>(new KelCToSqlConverter<F>(
        F::Make(MakeCToSqlFunctorInputs(in_sourceMetadata, in_targetMetadata, in_override))));
}
} // namespace Velmo::Support
