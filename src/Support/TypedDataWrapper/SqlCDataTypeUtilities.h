#pragma once
// Type-class questions about ODBC C type codes and their printed names: the C-side twin of
// SqlDataTypeUtilities. Drivers derive from it to accept C types of their own (codes from 0x4000 on).

#include <cstdint>

namespace Velmo::Support
{
class SqlCTypeMetadata;
class SqlTypeMetadata;
class velmo_wstring;

class SqlCDataTypeUtilities
{
  public:
    SqlCDataTypeUtilities() = default;
    virtual ~SqlCDataTypeUtilities();

    SqlCDataTypeUtilities(const SqlCDataTypeUtilities&) = delete;
    SqlCDataTypeUtilities& operator=(const SqlCDataTypeUtilities&) = delete;

    // SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY.
    virtual bool IsCharacterOrBinaryType(std::int16_t in_cType);
    // SQL_C_FLOAT, SQL_C_DOUBLE.
    virtual bool IsApproximateNumericType(std::int16_t in_cType);
    // SQL_C_NUMERIC.
    virtual bool IsExactNumericType(std::int16_t in_cType);
    // SQL_C_DATE, SQL_C_TYPE_DATE, or IsTimeOrTimestampType.
    virtual bool IsDateTimeType(std::int16_t in_cType);
    // Every signed, unsigned and sign-less integer type.
    virtual bool IsIntegerType(std::int16_t in_cType);
    // SQL_C_INTERVAL_YEAR (101) to SQL_C_INTERVAL_MINUTE_TO_SECOND (113).
    virtual bool IsIntervalType(std::int16_t in_cType);
    // Whether a driver-defined C type code is supported; none here.
    virtual bool IsSupportedCustomCType(std::int16_t in_cType);
    // Whether a driver-defined pair of C type codes converts; none here.
    virtual bool IsSupportedCustomConversion(std::int16_t in_sourceCType, std::int16_t in_targetCType);
    // The byte alignment a value of the C type needs in a row buffer: 4 for every code.
    virtual std::int32_t GetCTypeAlignment(std::int16_t in_cType);
    // SQL_C_TIME, SQL_C_TIMESTAMP, SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP.
    virtual bool IsTimeOrTimestampType(std::int16_t in_cType);
    // The ODBC name ("SQL_C_CHAR", ...) or, for any other code, its decimal text.
    virtual void GetStringForCType(velmo_wstring& out_string, std::int16_t in_cType);
    // False for the character, binary, sign-less and signed/unsigned integer types, the date types and
    // SQL_C_DEFAULT; true for every other code.
    virtual bool HasTypeSpecificAttributes(std::int16_t in_cType);
    // SQL_C_UTINYINT, SQL_C_UBIGINT, SQL_C_ULONG, SQL_C_USHORT.
    virtual bool IsUnsignedType(std::int16_t in_cType);
    // Decides from the C type (and for some types the SQL type) whether the value is unsigned: true with the
    // flag set when it decides, false when it does not (the flag is then left as it was, unless the C type's
    // own unsigned test is what answered).
    virtual bool ResolveUnsigned(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                 bool& out_isUnsigned);
};
} // namespace Velmo::Support
