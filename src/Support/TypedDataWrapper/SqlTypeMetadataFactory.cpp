#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeDefaults.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
namespace
{
constexpr std::u16string_view ODBC_NAME_PREFIX = u"SQL_";

velmo_wstring ToWString(std::u16string_view in_text)
{
    return velmo_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

std::u16string_view WithoutOdbcPrefix(std::u16string_view in_name)
{
    return in_name.starts_with(ODBC_NAME_PREFIX) ? in_name.substr(ODBC_NAME_PREFIX.size()) : in_name;
}

// The factory's own utilities, else the process-wide ones; having neither is a start-up fault.
SqlDataTypeUtilities* ResolveUtilities(SqlDataTypeUtilities* in_own)
{
    SqlDataTypeUtilities* sqlDataUtilities = in_own;
    if (!sqlDataUtilities && SingletonWrapperT<SqlDataTypeUtilities>::HasInstance())
        sqlDataUtilities = SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
    VELMO_ASSERT(sqlDataUtilities);
    return sqlDataUtilities;
}

[[noreturn]] void ThrowInvalidSqlType(SqlDataTypeUtilities* in_utilities, std::int16_t in_sqlType)
{
    VELMO_THROW(
        SupportException(VE_ERR_INVALID_SQL_TYPE,
                         KEL_LOCALIZABLE_STRING_VEC2(in_utilities->GetStringForSqlType(in_sqlType),
                                                     NumberConverter::ConvertInt16ToWString(in_sqlType))));
}
} // namespace

SqlTypeMetadataFactory::SqlTypeMetadataFactory(EncodingType in_narrowEncoding,
                                               EncodingType in_wideEncoding) noexcept
    : m_narrowEncoding(in_narrowEncoding), m_wideEncoding(in_wideEncoding)
{
}

AutoPtr<SqlTypeMetadata> SqlTypeMetadataFactory::CreateCustomSqlTypeMetadata(std::int16_t, bool,
                                                                             TDWBufferOwnership)
{
    return AutoPtr<SqlTypeMetadata>();
}

bool SqlTypeMetadataFactory::ChangeCustomSqlType(std::int16_t, SqlTypeMetadata*)
{
    return false;
}

bool SqlTypeMetadataFactory::SetCustomSignedness(SqlTypeMetadata*, bool)
{
    return false;
}

bool SqlTypeMetadataFactory::IsUnsignedByDefault(std::int16_t in_sqlType)
{
    return in_sqlType == SQL_TINYINT;
}

AutoPtr<SqlTypeMetadata>
SqlTypeMetadataFactory::CreateNewSqlTypeMetadata(std::int16_t in_sqlType, bool in_isUnsigned,
                                                 TDWBufferOwnership in_bufferOwnership)
{
    AutoPtr<SqlTypeMetadata> custom =
        CreateCustomSqlTypeMetadata(in_sqlType, in_isUnsigned, in_bufferOwnership);
    if (!custom.IsNull())
        return custom;

    AutoPtr<SqlTypeMetadata> metadata(new SqlTypeMetadata(this));
    SetupStandardMetadata(metadata.Get(), in_sqlType, in_isUnsigned, in_bufferOwnership);
    return metadata;
}

void SqlTypeMetadataFactory::SetupStandardMetadata(SqlTypeMetadata* io_metadata, std::int16_t in_sqlType,
                                                   bool in_isUnsigned, TDWBufferOwnership in_bufferOwnership)
{
    VELMO_ASSERT(io_metadata);
    io_metadata->SetSqlType(in_sqlType);
    io_metadata->SetCustomTypeId(0);
    io_metadata->ClearTypeFlags();
    io_metadata->StoreUnsigned(true);

    SqlDataTypeUtilities* utilities = ResolveUtilities(m_sqlDataTypeUtilities);
    io_metadata->SetIntervalCode(SqlDataTypeUtilities::GetIntervalCode(in_sqlType));
    io_metadata->SetVerboseType(SqlDataTypeUtilities::GetVerboseType(in_sqlType));

    const SqlTypeDefaults::Row* row = SqlTypeDefaults::Find(in_sqlType);
    if (!row)
        ThrowInvalidSqlType(utilities, in_sqlType);

    // Type and flags first: the checked setters below decide by them.
    io_metadata->SetTDWType(row->tdwType);
    io_metadata->SetTypeFlags(row->flags);
    io_metadata->SetFixedPrecScale(false);
    io_metadata->SetEncoding(row->isWide ? m_wideEncoding : m_narrowEncoding);
    io_metadata->SetUnicode(row->isWide);
    io_metadata->SetBufferOwnership(row->ownershipGiven ? in_bufferOwnership : TDW_BUFFER_OWNED);
    io_metadata->SetTypeName(ToWString(WithoutOdbcPrefix(row->typeName)));
    io_metadata->SetLocalTypeName(ToWString(row->localTypeName));
    io_metadata->SetCreateParams(ToWString(row->createParams));
    io_metadata->SetLiteralPrefix(ToWString(row->literalPrefix));
    io_metadata->SetLiteralSuffix(ToWString(row->literalSuffix));
    if (row->columnSize != SqlTypeDefaults::KEEP)
        io_metadata->SetColumnSize(row->columnSize);
    if (row->displaySize != SqlTypeDefaults::KEEP)
        io_metadata->SetDisplaySize(row->displaySize);
    if (row->octetLength != SqlTypeDefaults::KEEP)
        io_metadata->SetOctetLength(row->octetLength);
    io_metadata->SetNumPrecRadix(row->radix);
    io_metadata->StoreScale(row->scale);
    io_metadata->SetPrecision(row->precision);
    io_metadata->SetLengthOrIntervalPrecision(row->length);

    switch (row->signedness)
    {
    case SqlTypeDefaults::Signedness::SIGNED:
        io_metadata->StoreUnsigned(false);
        break;
    case SqlTypeDefaults::Signedness::UNSIGNED:
        io_metadata->StoreUnsigned(true);
        break;
    case SqlTypeDefaults::Signedness::GIVEN:
        ApplyStandardSignedness(io_metadata, in_isUnsigned);
        break;
    }
}

void SqlTypeMetadataFactory::SetStandardTypeDefaults(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata)
{
    VELMO_ASSERT(io_metadata);
    const std::uint32_t oldLength = io_metadata->GetLengthOrIntervalPrecision();
    const std::int16_t oldScale = io_metadata->GetScale();
    const std::int16_t oldPrecision = io_metadata->GetPrecision();

    SetupStandardMetadata(io_metadata, in_sqlType, IsUnsignedByDefault(in_sqlType),
                          io_metadata->GetBufferOwnership());

    const SqlTypeDefaults::Row* row = SqlTypeDefaults::Find(in_sqlType);
    VELMO_ASSERT(row);
    switch (row->restore)
    {
    case SqlTypeDefaults::Restore::LENGTH_PRECISION_SCALE:
        io_metadata->StoreLengthOrIntervalPrecision(oldLength);
        io_metadata->StorePrecision(oldPrecision);
        io_metadata->StoreScale(oldScale);
        break;
    case SqlTypeDefaults::Restore::SCALE:
        io_metadata->StoreScale(oldScale);
        break;
    case SqlTypeDefaults::Restore::LENGTH:
        io_metadata->StoreLengthOrIntervalPrecision(oldLength);
        break;
    case SqlTypeDefaults::Restore::NOTHING:
        break;
    case SqlTypeDefaults::Restore::REFUSE:
        ThrowInvalidSqlType(ResolveUtilities(m_sqlDataTypeUtilities), in_sqlType);
    }
}

void SqlTypeMetadataFactory::ChangeSqlType(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata)
{
    if (!ChangeCustomSqlType(in_sqlType, io_metadata))
        SetStandardTypeDefaults(in_sqlType, io_metadata);
}

void SqlTypeMetadataFactory::ApplyStandardSignedness(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
{
    VELMO_ASSERT(io_metadata);
    io_metadata->StoreUnsigned(in_isUnsigned);
    const SqlTypeDefaults::SignednessRow* rule = SqlTypeDefaults::FindSignedness(io_metadata->GetSqlType());
    if (!rule)
        return;
    io_metadata->SetTDWType(in_isUnsigned ? rule->unsignedType : rule->signedType);
    const std::int32_t displaySize = in_isUnsigned ? rule->unsignedDisplaySize : rule->signedDisplaySize;
    if (displaySize != SqlTypeDefaults::KEEP)
        io_metadata->SetDisplaySize(displaySize);
    const std::int32_t columnSize = in_isUnsigned ? rule->unsignedColumnSize : rule->signedColumnSize;
    if (columnSize != SqlTypeDefaults::KEEP)
    {
        io_metadata->SetColumnSize(columnSize);
        io_metadata->StorePrecision(static_cast<std::int16_t>(columnSize));
    }
    io_metadata->SetLocalTypeName(ToWString(in_isUnsigned ? rule->unsignedLocalName : rule->signedLocalName));
}
} // namespace Velmo::Support
