// JSON values of result rows into SqlData, one rule per TDW type.

#include "DataEngine/PRValueReader.h"

#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWThrow.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Tools/Abort.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::ErrorException;
using Support::SqlData;
using Support::velmo_wstring;

namespace
{
// The fraction digits of day-to-second values when the column names no usable precision: milliseconds.
constexpr std::int16_t DEFAULT_INTERVAL_FRACTION_DIGITS = 3;
constexpr std::size_t MAX_FRACTION_DIGITS = 9;

[[noreturn]] void ThrowBadValue(const char* in_what)
{
    throw PRErrors::JsonParse(in_what);
}

// The string's full text (embedded NUL characters included), in the document.
std::string_view StringOf(const rapidjson::Value& in_value)
{
    return std::string_view(in_value.GetString(), in_value.GetStringLength());
}

std::string_view RequireString(const rapidjson::Value& in_value)
{
    if (!in_value.IsString())
        ThrowBadValue("a text value of another JSON type");
    return StringOf(in_value);
}

// A whole JSON number within the range of the column's integer type T.
template <class T> T RequireInteger(const rapidjson::Value& in_value)
{
    if (in_value.IsInt64())
    {
        if (std::in_range<T>(in_value.GetInt64()))
            return static_cast<T>(in_value.GetInt64());
    }
    else if (in_value.IsUint64())
    {
        if (std::in_range<T>(in_value.GetUint64()))
            return static_cast<T>(in_value.GetUint64());
    }
    else
    {
        ThrowBadValue("an integer value of another JSON type");
    }
    ThrowBadValue("an integer value outside its column's type");
}

double RequireFloating(const rapidjson::Value& in_value)
{
    if (in_value.IsNumber())
        return in_value.GetDouble();
    if (in_value.IsString())
    {
        // Not-a-number and the infinities come as words; the number conversion reads them in any case.
        bool isFailed = false;
        const double value = Support::NumberConverter::ConvertStringToFloatingPoint(
            in_value.GetString(), static_cast<std::int32_t>(in_value.GetStringLength()), false, &isFailed);
        if (!isFailed)
            return value;
    }
    ThrowBadValue("a floating-point value of another JSON type");
}

// A REAL value: a number that rounds to a finite float (or not-a-number or an infinity, which come as words).
float RequireReal(const rapidjson::Value& in_value)
{
    // The least magnitude that rounds to infinity: FLT_MAX and half a unit of its last place.
    constexpr double REAL_OVERFLOW = (2.0 - 0x1p-24) * 0x1p127;
    const double value = RequireFloating(in_value);
    if (std::isfinite(value) && (std::fabs(value) >= REAL_OVERFLOW))
        ThrowBadValue("a real value outside its column's type");
    return static_cast<float>(value);
}

// The text of a date-time value and the SQL value read from it, which must be one of its type: a text of the
// right shape whose fields are out of range ("2024-13-01", "2023-02-29", "25:00:00") is refused as the
// shapes that are not its type's are.
template <class T>
void SetDateTime(const char* in_text, std::size_t in_length, T& out_value, Support::SupportErrorType in_error)
{
    out_value.Set(in_text, in_length, true);
    if (!out_value.IsValid())
    {
        VELMO_THROW(Support::SupportException(
            Support::SupportError(in_error),
            KEL_LOCALIZABLE_STRING_VEC1(Support::Impl::MakeTextParameter(in_text, in_length))));
    }
}

// The day-to-second text with its fraction written with exactly in_digits digits (".5" at three digits is
// ".500", no fraction ".000"), as the holder reads the fraction as a whole number of units of the column's
// precision and needs all four separators.
std::string NormaliseIntervalFraction(std::string_view in_text, std::int16_t in_digits)
{
    const std::size_t point = in_text.find('.');
    if (std::string_view::npos == point)
        return std::string(in_text) + "." + std::string(static_cast<std::size_t>(in_digits), '0');
    std::size_t end = point + 1;
    while ((end < in_text.size()) && ('0' <= in_text[end]) && (in_text[end] <= '9'))
        ++end;
    std::string fraction(in_text.substr(point + 1, end - point - 1));
    fraction.resize(static_cast<std::size_t>(in_digits), '0');
    return std::string(in_text.substr(0, point + 1)) + fraction + std::string(in_text.substr(end));
}

// The end of the fraction digits after the point of a time or timestamp text, when the fraction has more
// digits than a holder keeps; npos when the text can be read as it stands.
std::size_t FindLongFractionEnd(std::string_view in_text, std::size_t& out_point)
{
    out_point = in_text.find('.');
    if (std::string_view::npos == out_point)
        return std::string_view::npos;
    std::size_t end = out_point + 1;
    while ((end < in_text.size()) && ('0' <= in_text[end]) && (in_text[end] <= '9'))
        ++end;
    return ((end - out_point - 1) <= MAX_FRACTION_DIGITS) ? std::string_view::npos : end;
}

// CutFractionToNanoseconds without a copy of a text that needs no cut: the text itself, or the cut text
// made in io_storage.
std::string_view CutFraction(std::string_view in_text, std::string& io_storage, bool& out_isCut)
{
    out_isCut = false;
    std::size_t point = 0;
    const std::size_t end = FindLongFractionEnd(in_text, point);
    if (std::string_view::npos == end)
        return in_text;
    const std::string_view dropped =
        in_text.substr(point + 1 + MAX_FRACTION_DIGITS, end - point - 1 - MAX_FRACTION_DIGITS);
    out_isCut = (std::string_view::npos != dropped.find_first_not_of('0'));
    io_storage.assign(in_text.substr(0, point + 1 + MAX_FRACTION_DIGITS));
    io_storage.append(in_text.substr(end));
    return io_storage;
}

// The whole number of the in_count characters at in_text; false when one of them is not a digit.
inline bool ReadDigits(const char* in_text, std::size_t in_count, std::uint32_t& out_value)
{
    std::uint32_t value = 0;
    bool isDigits = true;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        // Below '0' wraps to a large value.
        const std::uint32_t digit = static_cast<std::uint32_t>(static_cast<unsigned char>(in_text[i])) - '0';
        isDigits &= (digit <= 9);
        value = 10 * value + digit;
    }
    out_value = value;
    return isDigits;
}

// The forms the server writes of dates and times with a four-digit year and a fraction of at most nine
// digits, read without the general parse: "YYYY-MM-DD" and "HH:MM:SS[.f{1,9}]". Each reader gives true only
// for a text of its form whose fields are valid, and then the value the general parse gives; any other text
// (signed or five-digit years, longer fractions, fields out of range, other shapes) is left to the general
// parse and its error records.
bool ReadUsualDate(const char* in_text, std::size_t in_length, Support::TDWDate& out_date)
{
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    if ((10 != in_length) || ('-' != in_text[4]) || ('-' != in_text[7]) || !ReadDigits(in_text, 4, year) ||
        !ReadDigits(in_text + 5, 2, month) || !ReadDigits(in_text + 8, 2, day))
        return false;
    const Support::TDWDate date(static_cast<std::int16_t>(year), static_cast<std::uint16_t>(month),
                                static_cast<std::uint16_t>(day));
    if (!Support::IsValidDate(date.m_year, date.m_month, date.m_day))
        return false;
    out_date = date;
    return true;
}

bool ReadUsualTime(const char* in_text, std::size_t in_length, Support::TDWTime& out_time)
{
    constexpr std::uint32_t SCALE[MAX_FRACTION_DIGITS + 1] = {
        1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t fraction = 0;
    if ((in_length < 8) || (':' != in_text[2]) || (':' != in_text[5]) || !ReadDigits(in_text, 2, hour) ||
        !ReadDigits(in_text + 3, 2, minute) || !ReadDigits(in_text + 6, 2, second))
        return false;
    std::size_t digits = 0;
    if (8 != in_length)
    {
        digits = in_length - 9;
        if (('.' != in_text[8]) || (0 == digits) || (digits > MAX_FRACTION_DIGITS) ||
            !ReadDigits(in_text + 9, digits, fraction))
            return false;
    }
    const Support::TDWTime time(static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                                static_cast<std::uint16_t>(second), fraction * SCALE[digits]);
    if (!Support::IsValidTime(time.m_hour, time.m_minute, time.m_second, time.m_fraction))
        return false;
    out_time = time;
    return true;
}

bool ReadUsualTimestamp(const char* in_text, std::size_t in_length, Support::TDWTimestamp& out_timestamp)
{
    Support::TDWDate date;
    Support::TDWTime time;
    if ((in_length < 19) || (' ' != in_text[10]) || !ReadUsualDate(in_text, 10, date) ||
        !ReadUsualTime(in_text + 11, in_length - 11, time))
        return false;
    out_timestamp = Support::TDWTimestamp(date.m_year, date.m_month, date.m_day, time.m_hour, time.m_minute,
                                          time.m_second, time.m_fraction);
    return true;
}

// A DATE value's text into out_date.
void ReadDate(const rapidjson::Value& in_raw, Support::TDWDate& out_date)
{
    const std::string_view text = RequireString(in_raw);
    if (!ReadUsualDate(text.data(), text.size(), out_date))
        SetDateTime(text.data(), text.size(), out_date, Support::VE_ERR_INVALID_DATE_VALUE);
}

// A TIME value's text into out_time, its fraction cut to nanoseconds; whether a non-zero digit was dropped.
bool ReadTime(const rapidjson::Value& in_raw, Support::TDWTime& out_time)
{
    const std::string_view whole = RequireString(in_raw);
    if (ReadUsualTime(whole.data(), whole.size(), out_time))
        return false;
    bool isCut = false;
    std::string storage;
    const std::string_view text = CutFraction(whole, storage, isCut);
    SetDateTime(text.data(), text.size(), out_time, Support::VE_ERR_INVALID_TIME_VALUE);
    return isCut;
}

// A TIMESTAMP value's text into out_timestamp, as ReadTime.
bool ReadTimestamp(const rapidjson::Value& in_raw, Support::TDWTimestamp& out_timestamp)
{
    const std::string_view whole = RequireString(in_raw);
    if (ReadUsualTimestamp(whole.data(), whole.size(), out_timestamp))
        return false;
    bool isCut = false;
    std::string storage;
    const std::string_view text = CutFraction(whole, storage, isCut);
    // A timestamp has both its date and its time: the holder would take a date or a time alone.
    const std::size_t blank = text.find(' ');
    if ((std::string_view::npos == blank) || (blank + 1 == text.size()))
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIMESTAMP_FORMAT, text.data(), text.size());
    SetDateTime(text.data(), text.size(), out_timestamp, Support::VE_ERR_INVALID_TIMESTAMP_VALUE);
    return isCut;
}
} // namespace

std::string CutFractionToNanoseconds(std::string_view in_text, bool& out_isCut)
{
    std::string storage;
    return std::string(CutFraction(in_text, storage, out_isCut));
}

namespace
{
// Calls in_visit with the reader of a value of a fixed-length type GetFixedRavoriSize names: a function of
// the value (not NULL) that gives it as its holder keeps it, or throws. False for the other types.
template <class Visit> bool VisitFixedReader(Support::TDWType in_type, const Visit& in_visit)
{
    switch (in_type)
    {
    case Support::TDW_SQL_BIT:
        in_visit(
            [](const rapidjson::Value& in_raw)
            {
                if (!in_raw.IsBool())
                    ThrowBadValue("a boolean value of another JSON type");
                return static_cast<std::uint8_t>(in_raw.GetBool() ? 1 : 0);
            });
        return true;
    case Support::TDW_SQL_STINYINT:
        in_visit([](const rapidjson::Value& in_raw) { return RequireInteger<std::int8_t>(in_raw); });
        return true;
    case Support::TDW_SQL_SSMALLINT:
        in_visit([](const rapidjson::Value& in_raw) { return RequireInteger<std::int16_t>(in_raw); });
        return true;
    case Support::TDW_SQL_SINTEGER:
        in_visit([](const rapidjson::Value& in_raw) { return RequireInteger<std::int32_t>(in_raw); });
        return true;
    case Support::TDW_SQL_SBIGINT:
        in_visit([](const rapidjson::Value& in_raw) { return RequireInteger<std::int64_t>(in_raw); });
        return true;
    case Support::TDW_SQL_REAL:
        in_visit([](const rapidjson::Value& in_raw) { return RequireReal(in_raw); });
        return true;
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        in_visit([](const rapidjson::Value& in_raw) { return RequireFloating(in_raw); });
        return true;
    case Support::TDW_SQL_TYPE_DATE:
        in_visit(
            [](const rapidjson::Value& in_raw)
            {
                Support::TDWDate date;
                ReadDate(in_raw, date);
                return date;
            });
        return true;
    default:
        return false;
    }
}

// A value of the fixed-length types GetFixedRavoriSize names (not NULL), stored as their holders keep it.
void StoreFixedValue(const rapidjson::Value& in_raw, Support::TDWType in_type, void* out_bytes)
{
    const bool isFixed = VisitFixedReader(in_type,
                                          [&](const auto& in_read)
                                          {
                                              const auto value = in_read(in_raw);
                                              static_assert(std::is_trivially_copyable_v<decltype(value)>);
                                              std::memcpy(out_bytes, &value, sizeof(value));
                                          });
    if (!isFixed)
        VELMO_FATAL("Not a fixed-length type: %ld", static_cast<long>(in_type));
}

// A character column's value (not NULL): strings as they are (bytes after a NUL character are data too),
// arrays and objects (and anything else) as compact JSON text. A string read into a holder of UTF-8 is
// copied in place, so that a piece costs its own length; the wide types' other holders take the text in
// their own encoding. Kept out of ReadRavoriValue, whose other types need none of its locals.
[[gnu::noinline]] bool ReadCharacterValue(const PRJsonValue& in_value, SqlData* io_data,
                                          std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    const rapidjson::Value& raw = *in_value.GetRaw();
    Support::SqlTypeMetadata* const metadata = io_data->GetMetadata();
    const std::string json = raw.IsString() ? std::string() : in_value.ToJsonText();
    const std::string_view text =
        raw.IsString() ? std::string_view(raw.GetString(), raw.GetStringLength()) : std::string_view(json);
    if (IsStringKeptAsItStands(*metadata))
        return DSI::DSITypeUtilities::OutputVarCharStringData(text, io_data, in_offset, in_maxSize);
    const velmo_wstring wide = PRUtils::ToWide(text);
    return DSI::DSITypeUtilities::OutputWVarCharStringData(&wide, io_data, in_offset, in_maxSize);
}
} // namespace

bool ReadRavoriValue(const PRJsonValue& in_value, std::uint16_t in_column, SqlData* io_data,
                     std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    if (!in_value.IsPresent())
        ThrowBadValue("data row shorter than its columns");
    const rapidjson::Value& raw = *in_value.GetRaw();
    if (raw.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    io_data->SetNull(false);
    Support::SqlTypeMetadata* const metadata = io_data->GetMetadata();
    switch (metadata->GetTDWType())
    {
    case Support::TDW_SQL_CHAR:
    case Support::TDW_SQL_VARCHAR:
    case Support::TDW_SQL_WCHAR:
    case Support::TDW_SQL_WVARCHAR:
        return ReadCharacterValue(in_value, io_data, in_offset, in_maxSize);
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_STINYINT:
    case Support::TDW_SQL_SSMALLINT:
    case Support::TDW_SQL_SINTEGER:
    case Support::TDW_SQL_SBIGINT:
    case Support::TDW_SQL_REAL:
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
    case Support::TDW_SQL_TYPE_DATE:
        StoreFixedValue(raw, metadata->GetTDWType(), io_data->GetBuffer());
        return false;
    case Support::TDW_SQL_VARBINARY:
    {
        std::vector<std::uint8_t> bytes;
        if (!DecodeBase64Binary(RequireString(raw), bytes))
            ThrowBadValue("binary value that is not base64");
        static const std::uint8_t NO_BYTES = 0;
        return DSI::DSITypeUtilities::OutputVarBinaryData(bytes.empty() ? &NO_BYTES : bytes.data(),
                                                          static_cast<std::uint32_t>(bytes.size()), io_data,
                                                          in_offset, in_maxSize);
    }
    case Support::TDW_SQL_DECIMAL:
    case Support::TDW_SQL_NUMERIC:
    {
        // The document's strings end with a NUL character, as the holder reads them.
        std::string number;
        const char* text = nullptr;
        if (raw.IsString())
            text = raw.GetString();
        else if (raw.IsNumber())
            text = (number = in_value.ToJsonText()).c_str();
        else
            ThrowBadValue("a decimal value of another JSON type");
        static_cast<Support::TDWExactNumericType*>(io_data->GetBuffer())->Set(text, true);
        return false;
    }
    case Support::TDW_SQL_TYPE_TIME:
        io_data->SetFractionCut(ReadTime(raw, *static_cast<Support::TDWTime*>(io_data->GetBuffer())));
        return false;
    case Support::TDW_SQL_TYPE_TIMESTAMP:
        io_data->SetFractionCut(
            ReadTimestamp(raw, *static_cast<Support::TDWTimestamp*>(io_data->GetBuffer())));
        return false;
    case Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
    {
        std::int16_t digits = metadata->GetPrecision();
        if ((digits <= 0) || (digits > static_cast<std::int16_t>(MAX_FRACTION_DIGITS)))
            digits = DEFAULT_INTERVAL_FRACTION_DIGITS;
        const std::string text = NormaliseIntervalFraction(RequireString(raw), digits);
        static_cast<Support::TDWDaySecondInterval*>(io_data->GetBuffer())
            ->Set(text.c_str(), text.size(), true);
        return false;
    }
    case Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
    {
        const std::string_view text = RequireString(raw);
        static_cast<Support::TDWYearMonthInterval*>(io_data->GetBuffer())
            ->Set(text.data(), text.size(), true);
        return false;
    }
    default:
        DSI::ThrowBadColumnException(in_column);
    }
}

void ReadFixedRavoriValue(const PRJsonValue& in_value, Support::TDWType in_type, void* out_bytes,
                          bool& out_isNull)
{
    if (!in_value.IsPresent())
        ThrowBadValue("data row shorter than its columns");
    const rapidjson::Value& raw = *in_value.GetRaw();
    out_isNull = raw.IsNull();
    if (!out_isNull)
        StoreFixedValue(raw, in_type, out_bytes);
}

bool PRValuePieces::Read(const PRJsonValue& in_value, std::uint16_t in_column, SqlData* io_data,
                         std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    const bool isWholeAsked = (0 == in_offset) && (DSI::RETRIEVE_ALL_DATA == in_maxSize);
    const rapidjson::Value* raw = in_value.GetRaw();
    if (isWholeAsked || (nullptr == raw) || raw->IsNull())
        return ReadRavoriValue(in_value, in_column, io_data, in_offset, in_maxSize);
    Support::SqlTypeMetadata* const metadata = io_data->GetMetadata();
    const Support::TDWType type = metadata->GetTDWType();
    const bool isNarrow = (Support::TDW_SQL_CHAR == type) || (Support::TDW_SQL_VARCHAR == type);
    const bool isWide = (Support::TDW_SQL_WCHAR == type) || (Support::TDW_SQL_WVARCHAR == type);
    const bool isBinary = (Support::TDW_SQL_VARBINARY == type);
    // Strings whose pieces are copied from the JSON text as they stand, and values that are not pieced.
    const bool isInPlace = raw->IsString() && IsStringKeptAsItStands(*metadata);
    if (isInPlace || !(isNarrow || isWide || isBinary))
        return ReadRavoriValue(in_value, in_column, io_data, in_offset, in_maxSize);

    if (m_whole.IsNull() || (m_column != in_column) || (m_metadata != metadata))
    {
        m_whole.Reset();
        AutoPtr<SqlData> whole(new Support::SqlVarLengthOwnedType(metadata));
        ReadRavoriValue(in_value, in_column, whole.Get(), 0, DSI::RETRIEVE_ALL_DATA);
        m_whole = std::move(whole);
        m_column = in_column;
        m_metadata = metadata;
    }
    // An empty holder may have no buffer at all; its value is still not NULL.
    const char* const bytes =
        (nullptr != m_whole->GetBuffer()) ? static_cast<const char*>(m_whole->GetBuffer()) : "";
    if (isBinary)
        return DSI::DSITypeUtilities::OutputVarBinaryData(bytes, m_whole->GetLength(), io_data, in_offset,
                                                          in_maxSize);
    if (isNarrow)
        return DSI::DSITypeUtilities::OutputVarCharStringData(std::string_view(bytes, m_whole->GetLength()),
                                                              io_data, in_offset, in_maxSize);
    return DSI::DSITypeUtilities::OutputConvertedStringData(
        bytes, m_whole->GetLength(), metadata->GetEncoding(), io_data, in_offset, in_maxSize);
}

void PRValuePieces::Forget() noexcept
{
    m_whole.Reset();
    m_metadata = nullptr;
}

namespace
{
constexpr std::size_t NOT_KEPT = std::numeric_limits<std::size_t>::max();
constexpr std::size_t ARENA_ALIGNMENT = sizeof(std::max_align_t);
} // namespace

void PRColumnSegmentReader::Grow(std::size_t in_bytes)
{
    const std::size_t cells = (in_bytes + ARENA_ALIGNMENT - 1) / ARENA_ALIGNMENT;
    m_arena.resize(std::max(cells, 2 * m_arena.size()));
}

template <class ReadCell>
void PRColumnSegmentReader::ReadCells(const rapidjson::Value& in_rows, std::size_t in_first,
                                      std::size_t in_count, std::uint16_t in_column,
                                      const ErrorHandler& in_onError, const ReadCell& in_readCell)
{
    for (std::size_t index = 0; index < in_count; ++index)
    {
        try
        {
            const rapidjson::Value& row = in_rows[static_cast<rapidjson::SizeType>(in_first + index)];
            if (!row.IsArray())
                ThrowBadValue("data row is no array");
            if (in_column >= row.Size())
                ThrowBadValue("data row shorter than its columns");
            const rapidjson::Value& raw = row[in_column];
            if (!raw.IsNull())
                in_readCell(index, raw);
        }
        catch (const ErrorException& error)
        {
            m_values[index] = Support::BulkSourceValue{nullptr, Support::BULK_SOURCE_NULL_LENGTH};
            m_offsets[index] = NOT_KEPT;
            in_onError(static_cast<std::uint32_t>(index), error);
        }
    }
}

const Support::BulkSourceSegment& PRColumnSegmentReader::Read(const PRJsonValue& in_rows,
                                                              std::size_t in_first, std::size_t in_count,
                                                              std::uint16_t in_column, SqlData& io_holder,
                                                              const ErrorHandler& in_onError)
{
    // The caller's rows are rows of the array.
    VELMO_ASSERT(in_first + in_count <= in_rows.Size());
    const rapidjson::Value& rows = *in_rows.GetRaw();
    m_values.assign(in_count, Support::BulkSourceValue{nullptr, Support::BULK_SOURCE_NULL_LENGTH});
    m_offsets.assign(in_count, NOT_KEPT);
    m_cutRows.clear();
    m_arenaUsed = 0;
    if (m_arena.empty())
        m_arena.resize(in_count * 2 + 1);
    Support::SqlTypeMetadata* const metadata = io_holder.GetMetadata();
    const Support::TDWType type = metadata->GetTDWType();
    // One loop per type: the numbers, booleans, dates, times and timestamps as ReadRavoriValue stores them,
    // without a holder; the others through the holder.
    const auto read = [&](const auto& in_readCell)
    { ReadCells(rows, in_first, in_count, in_column, in_onError, in_readCell); };
    // Keeps a value of a time or timestamp, its row among the cut rows if a non-zero fraction digit was
    // dropped.
    const auto keepFraction = [this](std::size_t in_index, const auto& in_value, bool in_isCut)
    {
        KeepValue(in_index, in_value);
        if (in_isCut)
            m_cutRows.push_back(static_cast<std::uint32_t>(in_index));
    };
    const auto keepFixed = [&](const auto& in_readValue)
    {
        read([this, &in_readValue](std::size_t in_index, const rapidjson::Value& in_raw)
             { KeepValue(in_index, in_readValue(in_raw)); });
    };
    if (!VisitFixedReader(type, keepFixed))
    {
        switch (type)
        {
        case Support::TDW_SQL_TYPE_TIME:
            read(
                [&keepFraction](std::size_t in_index, const rapidjson::Value& in_raw)
                {
                    Support::TDWTime time;
                    const bool isCut = ReadTime(in_raw, time);
                    keepFraction(in_index, time, isCut);
                });
            break;
        case Support::TDW_SQL_TYPE_TIMESTAMP:
            read(
                [&keepFraction](std::size_t in_index, const rapidjson::Value& in_raw)
                {
                    Support::TDWTimestamp timestamp;
                    const bool isCut = ReadTimestamp(in_raw, timestamp);
                    keepFraction(in_index, timestamp, isCut);
                });
            break;
        default:
        {
            // Strings that a holder would keep as the bytes they are in the page.
            const bool isTextInPlace = IsStringKeptAsItStands(*metadata);
            read(
                [&](std::size_t in_index, const rapidjson::Value& in_raw)
                {
                    if (isTextInPlace && in_raw.IsString() &&
                        (in_raw.GetStringLength() <= static_cast<rapidjson::SizeType>(INT32_MAX)))
                    {
                        m_values[in_index] = Support::BulkSourceValue{
                            in_raw.GetString(), static_cast<std::int32_t>(in_raw.GetStringLength())};
                        return;
                    }
                    ReadRavoriValue(PRJsonValue(&in_raw), in_column, &io_holder, 0, DSI::RETRIEVE_ALL_DATA);
                    if (io_holder.IsNull())
                        return;
                    const std::uint32_t length = io_holder.GetLength();
                    if (length > static_cast<std::uint32_t>(INT32_MAX))
                        ThrowBadValue("a value too long for a column-wise fetch");
                    m_offsets[in_index] = Keep(io_holder.GetBuffer(), length);
                    m_values[in_index].m_length = static_cast<std::int32_t>(length);
                });
            break;
        }
        }
    }
    // The arena is in place now: the values kept point into it.
    const char* const arena = reinterpret_cast<const char*>(m_arena.data());
    for (std::size_t index = 0; index < in_count; ++index)
    {
        if (NOT_KEPT != m_offsets[index])
            m_values[index].m_data = arena + m_offsets[index];
    }
    m_segment = Support::BulkSourceSegment();
    m_segment.m_layout = Support::BULK_SEGMENT_PAIRS;
    m_segment.m_rowCount = static_cast<std::uint32_t>(in_count);
    m_segment.m_values = m_values.data();
    return m_segment;
}
} // namespace Velmo::Ravori
