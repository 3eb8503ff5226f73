#pragma once
// Finds the converter for a pair of types in three builder tables (SQL to C, SQL to SQL, C to SQL) filled
// once when the factory is built. Drivers can put converters of their own in front of the tables through the
// creation hooks. After construction the factory is only read, so any number of threads may use it at once.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionSettings;
class IWarningListener;
class SqlCData;
class SqlData;
class TypeConversionInfo;
class TypeMetadata;

class SqlConverterFactory
{
  public:
    // Zeroes the three tables, then runs the fillers: SQL to C, SQL to SQL, C to SQL. The context, the
    // conversion settings, is handed to the fillers and to every builder; the process-wide factory is built
    // with none and given the DSI driver's afterwards, a connection's factory the connection's.
    explicit SqlConverterFactory(const ConverterTableFillers& in_fillers = GetDefaultConverterTableFillers(),
                                 IConversionSettings* in_context = nullptr);

    virtual ~SqlConverterFactory();

    SqlConverterFactory(const SqlConverterFactory&) = delete;
    SqlConverterFactory& operator=(const SqlConverterFactory&) = delete;

    // Whether a driver-defined C type converts to / from a SQL type; none here.
    virtual bool IsCustomCToSqlConversionSupported(std::int16_t in_cType, TDWType in_sqlType);
    virtual bool IsCustomSqlToCConversionSupported(TDWType in_sqlType, std::int16_t in_cType);

    // Hooks asked before the tables; the standard factory returns null.
    virtual AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(SqlData& in_source, SqlCData& in_target,
                                                                  IWarningListener* in_warningListener);
    virtual AutoPtr<ICToSqlConverter> CreateCustomCToSqlConverter(SqlCData& in_source, SqlData& in_target,
                                                                  IWarningListener* in_warningListener);
    virtual AutoPtr<ISqlToSqlConverter> CreateCustomSqlToSqlConverter(SqlData& in_source, SqlData& in_target,
                                                                      IWarningListener* in_warningListener);

    void SetContext(IConversionSettings* in_context) noexcept { m_context = in_context; }
    IConversionSettings* GetContext() const noexcept { return m_context; }

    // Null stands for the process-wide TypeConversionInfo::s_defaultTypeConversionInfo.
    void SetTypeConversionInfo(TypeConversionInfo* in_typeConversionInfo) noexcept
    {
        m_typeConversionInfo = in_typeConversionInfo;
    }
    TypeConversionInfo* GetTypeConversionInfo() const noexcept;

    // A new converter owned by the caller: the hook's, else the table's for the two metadata's TDW types (a
    // C target of TDW_C_DEFAULT stands for the source's default C type). An empty cell throws
    // InvalidTypeConversionException (VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED). The listener is required but only
    // handed to the hook.
    AutoPtr<ISqlToCConverter> CreateNewSqlToCConverter(SqlData& in_source, SqlCData& in_target,
                                                       IWarningListener* in_warningListener);

    // The same for parameters; a C source of TDW_C_DEFAULT stands for the target's default C type.
    AutoPtr<ICToSqlConverter> CreateNewCToSqlConverter(SqlCData& in_source, SqlData& in_target,
                                                       IWarningListener* in_warningListener);

    // Throws InvalidTypeConversionException naming both types as TypeConversionInfo prints them.
    [[noreturn]] void ThrowUnsupportedConversionException(const TypeMetadata& in_sourceMetadata,
                                                          const TypeMetadata& in_targetMetadata) const;

    // Whether a table holds a builder for a pair (codes 0 to 80).
    bool HasSqlToCBuilder(TDWType in_sourceType, TDWType in_targetType) const;
    bool HasCToSqlBuilder(TDWType in_sourceType, TDWType in_targetType) const;
    bool HasSqlToSqlBuilder(TDWType in_sourceType, TDWType in_targetType) const;

    const SqlToCConverterTable& GetSqlToCTable() const noexcept { return m_sqlToCTable; }
    const SqlToSqlConverterTable& GetSqlToSqlTable() const noexcept { return m_sqlToSqlTable; }
    const CToSqlConverterTable& GetCToSqlTable() const noexcept { return m_cToSqlTable; }

  private:
    SqlToCConverterTable m_sqlToCTable{};
    SqlToSqlConverterTable m_sqlToSqlTable{};
    CToSqlConverterTable m_cToSqlTable{};
    TypeConversionInfo* m_typeConversionInfo = nullptr;
    IConversionSettings* m_context;
};
} // namespace Velmo::Support
