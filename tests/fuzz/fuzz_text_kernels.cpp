// Fuzz target of the text kernels: any text into every value C type, narrow and wide, and through the number,
// date and interval text kernels and back to text. Input: a selector byte (the target, and bit 7 for wide
// text), a capacity byte, then the text. Every target lies between guard bytes that must stay untouched;
// problems may only come out as posted results, never as an exception or a write out of bounds. A text that a
// result's value could be copied from as it stands must give exactly what reading and writing the value
// gives.

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace Velmo::Support;

// Results are counted, never kept; a listener that sees one has done its job.
class CountingListener : public IConversionListener
{
  public:
    void PostResult(const ConversionResult&) override { ++m_count; }
    int m_count = 0;
};

// The last result posted: whether the text was refused as no number, or posted out of range and which way.
class LastResultListener : public IConversionListener
{
  public:
    void PostResult(const ConversionResult& in_result) override
    {
        m_state = in_result.GetConversionState();
        m_overflow = in_result.GetOverflowInfo();
    }
    ConversionState m_state = CONV_LOGIC_ERROR;
    OverflowInfo m_overflow = OVERFLOW_UNKNOWN;
};

// A buffer between guard bytes; Check ends the run when a guard changed.
class Fenced
{
  public:
    static constexpr std::size_t GUARD = 32;
    explicit Fenced(std::size_t in_size) : m_bytes(in_size + 2 * GUARD, 0xA5), m_size(in_size) {}
    void* Data() { return m_bytes.data() + GUARD; }
    char* Text() { return reinterpret_cast<char*>(Data()); }
    void Check() const
    {
        for (std::size_t i = 0; i < GUARD; ++i)
        {
            if ((0xA5 != m_bytes[i]) || (0xA5 != m_bytes[GUARD + m_size + i]))
                std::abort();
        }
    }

  private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_size;
};

// Every value C type a character source converts to.
constexpr TDWType VALUE_TARGETS[] = {TDW_C_BIT,
                                     TDW_C_NUMERIC,
                                     TDW_C_STINYINT,
                                     TDW_C_UTINYINT,
                                     TDW_C_SBIGINT,
                                     TDW_C_UBIGINT,
                                     TDW_C_SSHORT,
                                     TDW_C_USHORT,
                                     TDW_C_SLONG,
                                     TDW_C_ULONG,
                                     TDW_C_FLOAT,
                                     TDW_C_DOUBLE,
                                     TDW_C_TYPE_DATE,
                                     TDW_C_TYPE_TIME,
                                     TDW_C_TYPE_TIMESTAMP,
                                     TDW_C_INTERVAL_DAY,
                                     TDW_C_INTERVAL_DAY_TO_HOUR,
                                     TDW_C_INTERVAL_DAY_TO_MINUTE,
                                     TDW_C_INTERVAL_DAY_TO_SECOND,
                                     TDW_C_INTERVAL_HOUR,
                                     TDW_C_INTERVAL_HOUR_TO_MINUTE,
                                     TDW_C_INTERVAL_HOUR_TO_SECOND,
                                     TDW_C_INTERVAL_MINUTE,
                                     TDW_C_INTERVAL_MINUTE_TO_SECOND,
                                     TDW_C_INTERVAL_MONTH,
                                     TDW_C_INTERVAL_SECOND,
                                     TDW_C_INTERVAL_YEAR,
                                     TDW_C_INTERVAL_YEAR_TO_MONTH,
                                     TDW_C_GUID};

void ConvertToValue(TDWType in_target, bool in_isWide, const char* in_text, std::uint32_t in_length,
                    std::uint8_t in_capacity)
{
    TextToValueState state;
    state.m_sourceEncoding = ENC_UTF16_LE;
    state.m_precision = static_cast<std::int16_t>(static_cast<int>(in_capacity % 40) - 10);
    state.m_scale = static_cast<std::int16_t>(static_cast<int>(in_capacity % 13) - 3);
    state.m_leadingPrecision = in_capacity % 12;
    std::vector<char> wide;
    const void* source = in_text;
    std::int32_t sourceLength = static_cast<std::int32_t>(in_length);
    if (in_isWide)
    {
        for (std::uint32_t i = 0; i < in_length; ++i)
        {
            wide.push_back(in_text[i]);
            wide.push_back((0 == (i % 7)) ? static_cast<char>(in_capacity & 1) : 0);
        }
        source = wide.data();
        sourceLength = static_cast<std::int32_t>(wide.size());
    }
    Fenced target(sizeof(SQL_INTERVAL_STRUCT));
    CountingListener listener;
    LazyIntervalParser parser;
    std::int32_t length = sizeof(SQL_INTERVAL_STRUCT);
    ConvertTextToValue(in_target, state, in_isWide, source, sourceLength, target.Data(), &length, listener,
                       &parser);
    target.Check();
    length = 0;
    ConvertTextToValue(in_target, state, in_isWide, source, sourceLength, nullptr, &length, listener,
                       &parser);
}

// The number and date kernels that read text, and the text kernels that write what they read.
void ReadAndWrite(const char* in_text, std::uint32_t in_length, std::uint8_t in_capacity)
{
    CountingListener listener;
    TDWExactNumericType exact;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (NumericTypesConversion::ConvertCharToExactNumeric(in_text, in_length, exact, listener, first, last))
    {
        for (const bool keep : {false, true})
        {
            Fenced narrow(in_capacity);
            std::int32_t length = in_capacity;
            NumericTypesConversion::ConvertExactNumericToChar(exact, narrow.Data(), &length, listener, keep,
                                                              !keep, true);
            narrow.Check();
            Fenced wide(in_capacity);
            length = in_capacity;
            NumericTypesConversion::ConvertExactNumericToWChar(exact, wide.Data(), &length, ENC_UTF16_LE,
                                                               listener, keep, keep, true);
            wide.Check();
        }
    }
    // A float reads exactly the texts a double reads: the two refuse the same texts, and a text beyond the
    // double range is beyond the float range the same way.
    double approximate = 0;
    LastResultListener asDouble;
    NumericTypesConversion::ConvertCharToApproxNum(in_text, in_length, &approximate, asDouble, true);
    float single = 0;
    LastResultListener asFloat;
    NumericTypesConversion::ConvertCharToApproxNum(in_text, in_length, &single, asFloat, false);
    if ((CONV_INVALID_CHAR_VAL_FOR_CAST == asDouble.m_state) !=
        (CONV_INVALID_CHAR_VAL_FOR_CAST == asFloat.m_state))
        std::abort();
    if ((CONV_NUMERIC_OUT_OF_RANGE == asDouble.m_state) &&
        ((CONV_NUMERIC_OUT_OF_RANGE != asFloat.m_state) || (asDouble.m_overflow != asFloat.m_overflow)))
        std::abort();
    Fenced text(in_capacity);
    std::int32_t length = in_capacity;
    NumericTypesConversion::ConvertApproxNumericToChar(approximate, false, text.Data(), &length, listener);
    text.Check();
    Fenced real(in_capacity);
    length = in_capacity;
    NumericTypesConversion::ConvertApproxNumericToChar(single, true, real.Data(), &length, listener);
    real.Check();

    for (const bool strict : {false, true})
    {
        TDWTimestamp stamp;
        if (DateTimeTypesConversion::ConvertCharToTimestamp(in_text, in_length, strict, in_capacity % 11,
                                                            stamp, listener))
        {
            Fenced out(in_capacity);
            length = in_capacity;
            DateTimeTypesConversion::ConvertTimestampToChar(stamp, in_capacity % 11, out.Text(), &length,
                                                            listener, strict);
            out.Check();
        }
        TDWTime time;
        if (DateTimeTypesConversion::ConvertCharToTime(in_text, in_length, strict, in_capacity % 11, time,
                                                       listener))
        {
            Fenced out(in_capacity);
            length = in_capacity;
            DateTimeTypesConversion::ConvertTimeToChar(time, in_capacity % 11, out.Text(), &length, listener,
                                                       strict);
            out.Check();
        }
        TDWDate date;
        DateTimeTypesConversion::ConvertCharToDate(in_text, in_length, strict, date, listener);
    }

    // Interval text of every kind, written back as text of the kind.
    for (int code = INTERVAL_TYPE_MONTH; code <= INTERVAL_TYPE_MINUTE_TO_SECOND; ++code)
    {
        const IntervalTypeCode kind = static_cast<IntervalTypeCode>(code);
        SQL_INTERVAL_STRUCT parsed;
        length = 0;
        DateTimeTypesConversion::ConvertCharToInterval(in_text, in_length, kind, &parsed, &length,
                                                       in_capacity % 12, in_capacity % 11, listener, nullptr);
        ParsedDayTimeInterval dayTime;
        DateTimeTypesConversion::ParseDayTimeIntervalValue(in_text, in_length, dayTime, kind,
                                                           in_capacity % 12);
        ParsedYearMonthInterval yearMonth;
        DateTimeTypesConversion::ParseYearMonthIntervalValue(in_text, in_length, yearMonth, kind);
        // The value's fields as a TDW value of the kind: its fields, the fraction, then the sign.
        std::uint32_t value[6] = {parsed.intval.day_second.day,      parsed.intval.day_second.hour,
                                  parsed.intval.day_second.minute,   parsed.intval.day_second.second,
                                  parsed.intval.day_second.fraction, parsed.interval_sign & 1U};
        Fenced out(in_capacity);
        length = 0;
        DateTimeTypesConversion::ConvertIntervalToChar(value, kind, in_capacity % 13, in_capacity % 10,
                                                       0 != (in_capacity & 1), in_capacity, out.Data(),
                                                       &length, listener);
        out.Check();
        Fenced wide(in_capacity);
        DateTimeTypesConversion::ConvertIntervalToWChar(value, kind, in_capacity % 13, in_capacity % 10,
                                                        0 != (in_capacity & 2), in_capacity, ENC_UTF16_LE,
                                                        wide.Data(), &length, listener);
        wide.Check();
    }
}

// A data source's text copied as it stands must be what reading the value from the text and writing it gives:
// same bytes, same length, nothing posted, and a text the reader refuses is never copied.
template <class V, class Read, class Write>
void CompareCopy(const char* in_text, std::uint32_t in_length, std::int32_t in_copied, Fenced& in_copy,
                 std::uint8_t in_capacity, Read&& in_read, Write&& in_write)
{
    if (in_copied < 0)
        return;
    V value;
    try
    {
        in_read(value, std::string(in_text, in_length));
    }
    catch (...)
    {
        std::abort();
    }
    Fenced written(in_capacity);
    std::int32_t length = in_capacity;
    CountingListener listener;
    if (!in_write(value, written.Text(), &length, listener) || (0 != listener.m_count) ||
        (length != in_copied) ||
        (0 != std::memcmp(written.Text(), in_copy.Text(), static_cast<std::size_t>(in_copied) + 1)))
        std::abort();
}

void CopyAsItStands(const char* in_text, std::uint32_t in_length, std::uint8_t in_capacity)
{
    const std::string_view text(in_text, in_length);
    for (const bool keep : {false, true})
    {
        Fenced exact(in_capacity);
        CompareCopy<TDWExactNumericType>(
            in_text, in_length, NumericTypesConversion::CopyExactText(text, keep, exact.Text(), in_capacity),
            exact, in_capacity,
            [](TDWExactNumericType& out_v, const std::string& in_t) { out_v.Set(in_t.c_str(), true); },
            [keep](const TDWExactNumericType& in_v, char* out_t, std::int32_t* io_l,
                   IConversionListener& in_l) {
                return NumericTypesConversion::ConvertExactNumericToChar(in_v, out_t, io_l, in_l, keep, !keep,
                                                                         true);
            });
        exact.Check();

        const std::int16_t precision = static_cast<std::int16_t>(in_capacity % 11);
        Fenced stamp(in_capacity);
        CompareCopy<TDWTimestamp>(
            in_text, in_length,
            DateTimeTypesConversion::CopyTimestampText(text, precision, keep, stamp.Text(), in_capacity),
            stamp, in_capacity,
            [](TDWTimestamp& out_v, const std::string& in_t) { out_v.Set(in_t.data(), in_t.size(), true); },
            [precision, keep](const TDWTimestamp& in_v, char* out_t, std::int32_t* io_l,
                              IConversionListener& in_l) {
                return DateTimeTypesConversion::ConvertTimestampToChar(in_v, precision, out_t, io_l, in_l,
                                                                       keep);
            });
        stamp.Check();
    }
    Fenced date(in_capacity);
    CompareCopy<TDWDate>(
        in_text, in_length, DateTimeTypesConversion::CopyDateText(text, date.Text(), in_capacity), date,
        in_capacity,
        [](TDWDate& out_v, const std::string& in_t) { out_v.Set(in_t.data(), in_t.size(), true); },
        [](const TDWDate& in_v, char* out_t, std::int32_t* io_l, IConversionListener& in_l)
        {
            return DateTimeTypesConversion::ConvertDateToChar(in_v.m_year, in_v.m_month, in_v.m_day, out_t,
                                                              io_l, in_l, true);
        });
    date.Check();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    static Platform* const platform = Platform::InitializePlatform(false, 0);
    (void)platform;
    if ((in_size < 2) || (in_size > 4096))
        return 0;
    const std::uint8_t selector = in_data[0];
    const std::uint8_t capacity = in_data[1];
    const char* text = reinterpret_cast<const char*>(in_data + 2);
    const std::uint32_t length = static_cast<std::uint32_t>(in_size - 2);
    const std::size_t targets = sizeof(VALUE_TARGETS) / sizeof(VALUE_TARGETS[0]);
    ConvertToValue(VALUE_TARGETS[(selector & 0x7F) % targets], 0 != (selector & 0x80), text, length,
                   capacity);
    ReadAndWrite(text, length, capacity);
    CopyAsItStands(text, length, capacity);
    return 0;
}
