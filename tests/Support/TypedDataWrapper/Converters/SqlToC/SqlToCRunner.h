#pragma once
// The SQL-to-C side of the converter harness: metadata, value holders and application buffers made the way
// the ODBC layer makes them, converters from a factory filled by the real table filler, and one conversion
// per Case into a guarded buffer.

#include "Support/TypedDataWrapper/Converters/Harness/BehaviourTable.h"
#include "Support/TypedDataWrapper/Converters/Harness/GuardedBlock.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "Support/TypedDataWrapper/FakeConversionSettings.h"

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace ConverterTest
{
using namespace Velmo::Support;

// What a SQL-to-C test needs for its whole life: the platform (stream converters), the driver-manager
// encoding UTF-16LE, UTF-8 narrow text on both sides, and the factory the driver would use.
class SqlToCEnvironment
{
  public:
    SqlToCEnvironment()
    {
        Platform::InitializePlatform(false, 0);
        velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
        InstallConverterTableFillers();
        m_sqlMetadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities);
        m_sqlMetadataFactory.SetConversionSettings(&m_connectionSettings);
        m_cMetadataFactory.SetAppCharEncoding(ENC_UTF8);
        m_converterFactory = std::make_unique<SqlConverterFactory>(GetDefaultConverterTableFillers());
        m_converterFactory->SetTypeConversionInfo(&m_typeConversionInfo);
    }
    ~SqlToCEnvironment() { Platform::UninitializePlatform(); }

    SqlToCEnvironment(const SqlToCEnvironment&) = delete;
    SqlToCEnvironment& operator=(const SqlToCEnvironment&) = delete;

    AutoPtr<SqlTypeMetadata> MakeSqlMetadata(TDWType in_type)
    {
        const TypeName& name = TypeNameOf(in_type);
        AutoPtr<SqlTypeMetadata> metadata =
            m_sqlMetadataFactory.CreateNewSqlTypeMetadata(name.m_odbcCode, name.m_isUnsigned);
        EXPECT_EQ(in_type, metadata->GetTDWType()) << name.m_name;
        return metadata;
    }

    AutoPtr<SqlCTypeMetadata> MakeCMetadata(TDWType in_type)
    {
        // C XML and the custom C type have no standard metadata: they borrow C BINARY's.
        const std::int16_t code = TypeNameOf(in_type).m_odbcCode;
        AutoPtr<SqlCTypeMetadata> metadata =
            m_cMetadataFactory.CreateNewSqlCTypeMetadata(code ? code : SQL_C_BINARY);
        // C TINYINT, SHORT and LONG: the signed twin's metadata carrying the type's own code.
        metadata->SetTDWType(in_type);
        return metadata;
    }

    // The source value holder of a type with the value of the text (null for SQL_NULL).
    AutoPtr<SqlData> MakeSqlData(SqlTypeMetadata* in_metadata, const char* in_value)
    {
        AutoPtr<SqlData> data = m_dataFactory.CreateNewSqlData(in_metadata);
        if (SQL_NULL == in_value)
        {
            data->SetNull(true);
            return data;
        }
        const Bytes& bytes = Encoded(in_metadata->GetTDWType(), in_value, in_metadata->GetEncoding());
        data->SetLength(static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(bytes.size(), data->GetLength()) << "value " << in_value;
        if (!bytes.empty())
            std::memcpy(data->GetBuffer(), bytes.data(),
                        std::min<std::size_t>(bytes.size(), data->GetLength()));
        return data;
    }

    // The settings of the source metadata (the connection's) and of the override, as the setup says.
    void ApplySettings(const Setup& in_setup)
    {
        Set(m_connectionSettings, in_setup.m_settings);
        Set(m_override, in_setup.m_overrideSettings);
        m_converterFactory->SetContext(in_setup.m_hasOverride ? &m_override : nullptr);
    }

    SqlConverterFactory& GetConverterFactory() { return *m_converterFactory; }
    SqlCTypeMetadataFactory& GetCMetadataFactory() { return m_cMetadataFactory; }
    SqlDataFactory& GetDataFactory() { return m_dataFactory; }
    VelmoTest::FakeConversionSettings& GetConnectionSettings() { return m_connectionSettings; }

  private:
    // The bytes of a value, encoded once per type, text and encoding: the sweeps make the same source value
    // for every cell, buffer length and layout.
    const Bytes& Encoded(TDWType in_type, const char* in_value, EncodingType in_encoding)
    {
        auto key = std::make_tuple(in_type, in_encoding, std::string(in_value));
        const auto known = m_encoded.find(key);
        if (m_encoded.end() != known)
            return known->second;
        Bytes bytes = EncodeValue(in_type, in_value, in_encoding);
        return m_encoded.emplace(std::move(key), std::move(bytes)).first->second;
    }

    static void Set(VelmoTest::FakeConversionSettings& io_settings, const std::set<std::string>& in_on)
    {
        if (in_on.empty())
        {
            io_settings.m_keepNumStringLeadingZero = false;
            io_settings.m_truncateNumStringZero = false;
            io_settings.m_padLeadingIntervalField = false;
            io_settings.m_keepTimestampStringFractionZero = false;
            io_settings.m_keepTimeStringFractionZero = false;
            return;
        }
        io_settings.m_keepNumStringLeadingZero = in_on.count("lz") > 0;
        io_settings.m_truncateNumStringZero = in_on.count("tz") > 0;
        io_settings.m_padLeadingIntervalField = in_on.count("pad") > 0;
        io_settings.m_keepTimestampStringFractionZero = in_on.count("tsz") > 0;
        io_settings.m_keepTimeStringFractionZero = in_on.count("tmz") > 0;
    }

    SqlDataTypeUtilities m_sqlUtilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlMetadataFactory{ENC_UTF8, ENC_UTF16_LE};
    SqlCTypeMetadataFactory m_cMetadataFactory{&m_cUtilities};
    SqlDataFactory m_dataFactory;
    VelmoTest::FakeConversionSettings m_connectionSettings;
    VelmoTest::FakeConversionSettings m_override;
    std::unique_ptr<SqlConverterFactory> m_converterFactory;
    // Names the types of a refused pair without the process-wide services.
    TypeConversionInfo m_typeConversionInfo{&m_cUtilities, &m_sqlUtilities, nullptr};
    std::map<std::tuple<TDWType, EncodingType, std::string>, Bytes> m_encoded;
};

class SqlToCRunner
{
  public:
    explicit SqlToCRunner(SqlToCEnvironment& io_environment) : m_environment(io_environment) {}

    std::vector<TDWType> OfferedTargets(TDWType in_source) const
    {
        std::vector<TDWType> targets;
        for (std::int32_t code = TDW_C_CHAR; code <= TDW_LAST_C_TYPE_CODE; ++code)
        {
            if (m_environment.GetConverterFactory().HasSqlToCBuilder(in_source, static_cast<TDWType>(code)))
                targets.push_back(static_cast<TDWType>(code));
        }
        return targets;
    }

    std::int64_t SizeOf(TDWType in_target) { return m_environment.MakeCMetadata(in_target)->GetFixedSize(); }

    // The metadata of a case's two sides, as its setup says.
    void MakeMetadata(const Case& in_case, AutoPtr<SqlTypeMetadata>& out_source,
                      AutoPtr<SqlCTypeMetadata>& out_target)
    {
        const Setup& setup = in_case.m_setup;
        out_source = m_environment.MakeSqlMetadata(in_case.m_source);
        if (setup.m_sourceLength)
            out_source->SetLengthOrIntervalPrecision(*setup.m_sourceLength);
        if (setup.m_sourcePrecision)
            out_source->SetPrecision(*setup.m_sourcePrecision);
        if (setup.m_sourceEncoding)
            out_source->SetEncoding(*setup.m_sourceEncoding);
        out_target = m_environment.MakeCMetadata(in_case.m_target);
        if (setup.m_targetPrecision)
            out_target->SetPrecision(*setup.m_targetPrecision);
        if (setup.m_targetScale)
            out_target->SetScale(*setup.m_targetScale);
        if (setup.m_targetLeadingPrecision)
            out_target->SetLengthOrIntervalPrecision(*setup.m_targetLeadingPrecision);
        if (setup.m_targetEncoding)
            out_target->SetEncoding(*setup.m_targetEncoding);
    }

    // One conversion; the metadata and the value are made afresh for each. Without in_render only the length,
    // the result and the guard bytes are of interest.
    Outcome Run(const Case& in_case, bool in_render = true)
    {
        Converted outcome = ConvertInto(in_case, 0xFF);
        // A target that reads 0xFF throughout may have been written with 0xFF bytes: a second conversion into
        // zeros tells.
        if (in_render && outcome.m_untouched && (NO_BUFFER != in_case.m_bufferLength) &&
            (0 != outcome.m_blockSize))
            outcome.m_untouched = ConvertInto(in_case, 0x00).m_untouched;
        if (outcome.m_untouched && !outcome.m_isNull)
            outcome.m_value = "-";
        return outcome;
    }

  private:
    struct Converted : Outcome
    {
        bool m_untouched = false;
        std::size_t m_blockSize = 0;
    };

    Converted ConvertInto(const Case& in_case, unsigned char in_fill)
    {
        AutoPtr<SqlTypeMetadata> sourceMeta;
        AutoPtr<SqlCTypeMetadata> targetMeta;
        MakeMetadata(in_case, sourceMeta, targetMeta);
        m_environment.ApplySettings(in_case.m_setup);

        const bool hasBuffer = NO_BUFFER != in_case.m_bufferLength;
        const std::int32_t bufferLength = hasBuffer ? in_case.m_bufferLength : 0;
        // A fixed-size C type fills its whole size, whatever buffer length the application gave.
        const std::size_t blockSize = static_cast<std::size_t>(
            std::max(bufferLength, targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : 0));
        GuardedBlock block(blockSize, in_fill);

        AutoPtr<SqlData> source = m_environment.MakeSqlData(sourceMeta.Get(), in_case.m_value);
        SqlCData target(&m_environment.GetCMetadataFactory(), targetMeta.Get());
        target.SetBuffer(block.Data());
        target.SetBufferValid(hasBuffer);
        target.SetOutputLength(NOT_WRITTEN);
        target.SetNull(false);

        Converted outcome;
        try
        {
            targetMeta->SetOctetLength(in_case.m_setup.m_buildLength.value_or(bufferLength));
            VelmoTest::FakeWarningListener warnings;
            AutoPtr<ISqlToCConverter> converter =
                m_environment.GetConverterFactory().CreateNewSqlToCConverter(*source, target, &warnings);
            targetMeta->SetOctetLength(bufferLength);
            AutoPtr<ConversionResult> result = converter->Convert(*source, target);
            if (!result.IsNull())
                outcome.m_state = DescribeResult(*result);
        }
        catch (const std::exception&)
        {
            outcome.m_state = "throw";
        }
        outcome.m_length = target.GetOutputLength();
        outcome.m_isNull = target.IsNull();
        outcome.m_damage =
            hasBuffer ? block.DescribeDamage() : (block.IsUntouched() ? "" : "written without a buffer");
        outcome.m_untouched = block.IsUntouched();
        outcome.m_blockSize = blockSize;
        std::size_t shown = blockSize;
        if ((TDW_C_BINARY == targetMeta->GetTDWType()) && (outcome.m_length >= 0))
            shown = std::min<std::size_t>(shown, static_cast<std::size_t>(outcome.m_length));
        if ((SQL_NULL == in_case.m_value) && outcome.m_isNull)
            outcome.m_value = "NULL";
        else
            outcome.m_value = RenderTarget(targetMeta->GetTDWType(), block, shown, targetMeta->GetEncoding());
        outcome.m_hex = ValueTextDetail::Hex(block.Data(), blockSize);
        return outcome;
    }

    static std::string RenderTarget(TDWType in_type, const GuardedBlock& in_block, std::size_t in_shown,
                                    EncodingType in_encoding)
    {
        if (0 == in_block.Size())
            return "-";
        // A C DEFAULT target is read as the C type the conversion ran as; the tests name it by its value.
        if (TDW_C_DEFAULT == in_type)
            return ValueTextDetail::Hex(in_block.Data(), in_shown);
        return RenderValue(in_type, in_block.Data(), in_shown, in_encoding);
    }

    SqlToCEnvironment& m_environment;
};
} // namespace ConverterTest
