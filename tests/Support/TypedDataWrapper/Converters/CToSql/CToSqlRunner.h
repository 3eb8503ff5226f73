#pragma once
// The C-to-SQL side of the converter harness: application buffers and SQL value holders made the way the
// ODBC layer makes them for a parameter, converters from the factory filled by the real table fillers, and
// one conversion per Case. The source is an exactly sized heap block, so that reading past it fails under
// AddressSanitizer; each case runs into a holder filled with 0xFF and into one filled with 0, which tells the
// bytes written from those left alone.
//
// The column length of a row (its buffer-length field) is the target's length for character and binary
// columns; an interval column's leading precision is its tlp token.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCRunner.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include <cstring>
#include <exception>
#include <memory>

namespace ConverterTest
{
using namespace Velmo::Support;

class CToSqlRunner
{
  public:
    // Room a variable-length holder is given before the call, so that the call does not move its buffer.
    static constexpr std::uint32_t HOLDER_ROOM = 1024;

    explicit CToSqlRunner(SqlToCEnvironment& io_environment) : m_environment(io_environment) {}

    std::vector<TDWType> OfferedTargets(TDWType in_source) const
    {
        std::vector<TDWType> targets;
        for (std::int32_t code = TDW_SQL_CHAR; code <= TDW_SQL_CUSTOM; ++code)
        {
            if (m_environment.GetConverterFactory().HasCToSqlBuilder(in_source, static_cast<TDWType>(code)))
                targets.push_back(static_cast<TDWType>(code));
        }
        return targets;
    }

    std::int64_t SizeOf(TDWType in_target) const { return SqlValueSize(in_target); }

    // The metadata of a case's two sides, as its setup says.
    void MakeMetadata(const Case& in_case, AutoPtr<SqlCTypeMetadata>& out_source,
                      AutoPtr<SqlTypeMetadata>& out_target)
    {
        const Setup& setup = in_case.m_setup;
        out_source = m_environment.MakeCMetadata(in_case.m_source);
        if (setup.m_sourcePrecision)
            out_source->SetPrecision(*setup.m_sourcePrecision);
        if (setup.m_sourceScale)
            out_source->SetScale(*setup.m_sourceScale);
        if (setup.m_sourceEncoding)
            out_source->SetEncoding(*setup.m_sourceEncoding);
        if (setup.m_sourceLength)
            out_source->SetLengthOrIntervalPrecision(static_cast<std::int32_t>(*setup.m_sourceLength));
        out_target = m_environment.MakeSqlMetadata(in_case.m_target);
        if (setup.m_targetPrecision)
            out_target->SetPrecision(*setup.m_targetPrecision);
        if (setup.m_targetScale)
            out_target->SetScale(*setup.m_targetScale);
        if (setup.m_targetLeadingPrecision)
            out_target->SetLengthOrIntervalPrecision(
                static_cast<std::uint32_t>(*setup.m_targetLeadingPrecision));
        else if ((0 == SqlValueSize(in_case.m_target)) && (NO_BUFFER != in_case.m_bufferLength))
            out_target->SetLengthOrIntervalPrecision(static_cast<std::uint32_t>(in_case.m_bufferLength));
        if (setup.m_targetEncoding)
            out_target->SetEncoding(*setup.m_targetEncoding);
    }

    // Converts the case twice, into a holder filled with 0xFF and into one filled with 0: bytes that differ
    // were not written. A value written whole renders as its text, one left alone as "-", a partly written
    // one as its hexadecimal bytes with "??" for each byte left alone (also in m_hex).
    Outcome Run(const Case& in_case, bool = true)
    {
        const Pass ones = Convert(in_case, 0xFF);
        const Pass zeros = Convert(in_case, 0x00);
        Outcome outcome = ones.m_outcome;
        EXPECT_EQ(ones.m_outcome.m_state, zeros.m_outcome.m_state)
            << "the state depends on the holder's bytes";
        EXPECT_EQ(ones.m_outcome.m_length, zeros.m_outcome.m_length)
            << "the length depends on the holder's bytes";
        if (outcome.m_isNull || (ones.m_bytes.size() != zeros.m_bytes.size()))
            return outcome;
        std::string hex;
        std::size_t valueBytes = 0;
        std::size_t untouched = 0;
        for (std::size_t i = 0; i < ones.m_bytes.size(); ++i)
        {
            if (IsPadding(in_case.m_target, i))
            {
                hex += "..";
                continue;
            }
            const bool written = ones.m_bytes[i] == zeros.m_bytes[i];
            ++valueBytes;
            untouched += written ? 0 : 1;
            hex += written ? ValueTextDetail::Hex(&ones.m_bytes[i], 1) : "??";
        }
        outcome.m_hex = hex;
        if (0 == untouched)
            outcome.m_value =
                RenderValue(in_case.m_target, ones.m_bytes.data(), ones.m_bytes.size(), ones.m_encoding);
        else
            outcome.m_value = (untouched == valueBytes) ? "-" : hex;
        return outcome;
    }

    // The padding bytes of the fixed-size values (rendered ".."): no conversion is bound to write them.
    static bool IsPadding(TDWType in_type, std::size_t in_index)
    {
        const std::uint32_t size = SqlValueSize(in_type);
        if (INTERVAL_TYPE_INVALID != IntervalKindOfType(in_type))
            return in_index + 3 >= size;
        switch (in_type)
        {
        case TDW_SQL_TYPE_TIME:
            return (6 == in_index) || (7 == in_index);
        case TDW_SQL_GUID:
            return in_index > 16;
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            // After the magnitude's word count, and after the sign and validity bytes.
            return (62 == in_index) || (63 == in_index) || (in_index >= 66);
        default:
            return false;
        }
    }

  private:
    struct Pass
    {
        Outcome m_outcome;
        Bytes m_bytes;
        EncodingType m_encoding = ENC_INVALID;
    };

    Pass Convert(const Case& in_case, unsigned char in_fill)
    {
        AutoPtr<SqlCTypeMetadata> sourceMeta;
        AutoPtr<SqlTypeMetadata> targetMeta;
        MakeMetadata(in_case, sourceMeta, targetMeta);
        m_environment.ApplySettings(in_case.m_setup);

        const Bytes bytes = (SQL_NULL == in_case.m_value)
                                ? Bytes()
                                : EncodeValue(in_case.m_source, in_case.m_value, sourceMeta->GetEncoding());
        std::unique_ptr<unsigned char[]> block(new unsigned char[bytes.size()]);
        if (!bytes.empty())
            std::memcpy(block.get(), bytes.data(), bytes.size());
        SqlCData source(&m_environment.GetCMetadataFactory(), sourceMeta.Get());
        source.SetBuffer(block.get());
        source.SetApplicationDataLength(static_cast<std::int64_t>(bytes.size()));
        source.SetNull(SQL_NULL == in_case.m_value);

        AutoPtr<SqlData> target = m_environment.MakeSqlData(targetMeta.Get(), SQL_NULL);
        Fill(*target, in_fill);

        Pass pass;
        try
        {
            VelmoTest::FakeWarningListener warnings;
            AutoPtr<ICToSqlConverter> converter =
                m_environment.GetConverterFactory().CreateNewCToSqlConverter(source, *target, &warnings);
            AutoPtr<ConversionResult> result = converter->Convert(source, *target);
            if (!result.IsNull())
                pass.m_outcome.m_state = DescribeResult(*result);
        }
        catch (const std::exception&)
        {
            pass.m_outcome.m_state = "throw";
        }
        pass.m_outcome.m_isNull = target->IsNull();
        pass.m_outcome.m_length =
            pass.m_outcome.m_isNull ? NOT_WRITTEN : static_cast<std::int64_t>(target->GetConvertedLength());
        pass.m_outcome.m_value = "NULL";
        const auto* value = static_cast<const unsigned char*>(target->GetBuffer());
        pass.m_bytes.assign(value, value + target->GetLength());
        pass.m_encoding = targetMeta->GetEncoding();
        return pass;
    }

    // Every byte the holder can take starts as in_fill; its length is its fixed size, or 0.
    static void Fill(SqlData& io_target, unsigned char in_fill)
    {
        if (0 != SqlValueSize(io_target.GetMetadata()->GetTDWType()))
        {
            std::memset(io_target.GetBuffer(), in_fill, io_target.GetLength());
            return;
        }
        io_target.SetLength(HOLDER_ROOM);
        std::memset(io_target.GetBuffer(), in_fill, io_target.GetCapacity());
        io_target.SetLength(0);
    }

    SqlToCEnvironment& m_environment;
};
} // namespace ConverterTest
