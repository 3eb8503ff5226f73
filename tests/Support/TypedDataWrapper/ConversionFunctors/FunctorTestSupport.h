#pragma once
// Helpers of the SQL-to-C functor tests: the platform for each test, a listener that records what was
// posted, target buffers fenced by 0xFF guard bytes, and a runner that checks the fence after every call.

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace FunctorTest
{
using namespace Velmo::Support;

// A result as the tests spell it: the message key, and the kind for the results that carry one
// ("NumericValOutOfRange:2", "FractionalTrunc:1", "StrRightTrunc").
inline std::string Describe(const ConversionResult& in_result)
{
    std::string text = in_result.GetMessageKey().GetAsAnsiString();
    switch (in_result.GetConversionState())
    {
    case CONV_NUMERIC_OUT_OF_RANGE:
    case CONV_INTERVAL_FIELD_OVERFLOW:
        text += ":" + std::to_string(static_cast<int>(in_result.GetOverflowInfo()));
        break;
    case CONV_FRACTIONAL_TRUNC:
        text += ":" + std::to_string(static_cast<int>(in_result.GetFractionalTruncationInfo()));
        break;
    default:
        break;
    }
    return text;
}

class RecordingListener : public IConversionListener
{
  public:
    void PostResult(const ConversionResult& in_result) override { m_results.push_back(Describe(in_result)); }
    // The results joined by ",", "" when none.
    std::string Joined() const
    {
        std::string text;
        for (const std::string& result : m_results)
            text += (text.empty() ? "" : ",") + result;
        return text;
    }
    std::vector<std::string> m_results;
};

// The platform's converters, started for one test.
class PlatformFixture : public ::testing::Test
{
  protected:
    PlatformFixture() { Platform::InitializePlatform(false, 0); }
    ~PlatformFixture() override { Platform::UninitializePlatform(); }
};

// A target of in_capacity bytes between 0xFF guard bytes.
class GuardedTarget
{
  public:
    static constexpr std::size_t GUARD = 16;

    explicit GuardedTarget(std::size_t in_capacity)
        : m_bytes(in_capacity + 2 * GUARD, 0xFF), m_capacity(in_capacity)
    {
    }
    void* Data() { return m_bytes.data() + GUARD; }
    const unsigned char* Bytes() const { return m_bytes.data() + GUARD; }
    bool GuardsIntact() const
    {
        for (std::size_t i = 0; i < GUARD; ++i)
        {
            if ((0xFF != m_bytes[i]) || (0xFF != m_bytes[GUARD + m_capacity + i]))
                return false;
        }
        return true;
    }
    bool Untouched() const
    {
        for (unsigned char byte : m_bytes)
        {
            if (0xFF != byte)
                return false;
        }
        return true;
    }
    // The narrow text up to its terminator (or the whole capacity without one).
    std::string Text() const
    {
        const char* text = reinterpret_cast<const char*>(Bytes());
        return std::string(text, strnlen(text, m_capacity));
    }
    // The code units of a UTF-16LE text up to its terminator, as ASCII (empty for an untouched buffer).
    std::string WideText() const
    {
        std::string text;
        for (std::size_t i = 0; i + 1 < m_capacity; i += 2)
        {
            const unsigned unit = Bytes()[i] | (Bytes()[i + 1] << 8);
            if ((0 == unit) || (0xFFFF == unit))
                break;
            text += static_cast<char>(unit);
        }
        return text;
    }
    template <class T> T As() const
    {
        T value;
        std::memcpy(&value, Bytes(), sizeof(T));
        return value;
    }

  private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_capacity;
};

// What one call left: the length, the results, and whether the guards held.
struct Outcome
{
    std::int32_t m_length = 0;
    std::string m_results;
};

// The results and the guard check of a run, outside the template: compiled once, not once per functor.
inline void FinishRun(Outcome& io_outcome, const RecordingListener& in_listener, const GuardedTarget& in_target,
                      std::int32_t in_capacity, bool in_nullTarget)
{
    io_outcome.m_results = in_listener.Joined();
    EXPECT_TRUE(in_nullTarget ? in_target.Untouched() : in_target.GuardsIntact()) << "capacity " << in_capacity;
}

// Calls a functor on a source value into a guarded target; the length passed in is in_capacity. A failed
// guard check fails the test.
template <class F>
Outcome RunInto(F& io_functor, GuardedTarget& io_target, const void* in_source, std::int32_t in_sourceLength,
                std::int32_t in_capacity, bool in_nullTarget = false)
{
    RecordingListener listener;
    Outcome outcome;
    outcome.m_length = in_capacity;
    io_functor(in_source, in_sourceLength, in_nullTarget ? nullptr : io_target.Data(), &outcome.m_length,
               listener);
    FinishRun(outcome, listener, io_target, in_capacity, in_nullTarget);
    return outcome;
}

// Inputs of a functor's Make: the target buffer length, UTF-16LE wide and UTF-8 narrow text, and the
// precisions a test names.
inline SqlToCFunctorInputs MakeInputs(std::int32_t in_targetLength, std::int16_t in_targetPrecision = 0,
                                      std::int16_t in_targetScale = 0,
                                      std::uint32_t in_targetLeadingPrecision = 9,
                                      std::int16_t in_sourcePrecision = 0,
                                      std::uint32_t in_sourceLeadingPrecision = 9)
{
    SqlToCFunctorInputs inputs;
    inputs.m_targetLength = in_targetLength;
    inputs.m_sourceEncoding = ENC_UTF16_LE;
    inputs.m_targetEncoding = ENC_UTF16_LE;
    inputs.m_targetPrecision = in_targetPrecision;
    inputs.m_targetScale = in_targetScale;
    inputs.m_targetLeadingPrecision = in_targetLeadingPrecision;
    inputs.m_sourcePrecision = in_sourcePrecision;
    inputs.m_sourceLeadingPrecision = in_sourceLeadingPrecision;
    return inputs;
}
// Makes the functor of the cell (S, C) from the inputs and runs it on a typed value; the length passed in is
// in_capacity.
template <TDWType S, TDWType C, class V>
Outcome RunCell(const V& in_value, GuardedTarget& io_target, std::int32_t in_capacity,
                const SqlToCFunctorInputs& in_inputs, bool in_nullTarget = false)
{
    auto functor = SqlToCFunctor<S, C>::Make(in_inputs);
    return RunInto(functor, io_target, &in_value, static_cast<std::int32_t>(sizeof(V)), in_capacity,
                   in_nullTarget);
}

// The same with the capacity as the target length of the inputs.
template <TDWType S, TDWType C, class V>
Outcome RunCell(const V& in_value, GuardedTarget& io_target, std::int32_t in_capacity,
                bool in_nullTarget = false)
{
    return RunCell<S, C>(in_value, io_target, in_capacity, MakeInputs(in_capacity), in_nullTarget);
}
} // namespace FunctorTest

// RunCell<S, C> for use inside the assertion macros, whose arguments may not hold a comma outside
// parentheses: the pair travels as one number.
namespace FunctorTest
{
constexpr int Cell(TDWType in_source, TDWType in_target)
{
    return in_source * TDW_TYPE_COUNT + in_target;
}
template <int Id, class... Args> Outcome RunCellId(Args&&... in_args)
{
    return RunCell<static_cast<TDWType>(Id / TDW_TYPE_COUNT), static_cast<TDWType>(Id % TDW_TYPE_COUNT)>(
        std::forward<Args>(in_args)...);
}
} // namespace FunctorTest
#define RUN_CELL(S, C) ::FunctorTest::RunCellId<::FunctorTest::Cell(S, C)>
