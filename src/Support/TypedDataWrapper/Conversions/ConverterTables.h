#pragma once
// The three builder tables of the converter factory and the functions that fill them. A cell is addressed by
// source TDWType x TDW_TYPE_COUNT + target TDWType; a null cell means the pair is not supported. Each
// converter family owns the fill function of its table; the factory only calls it once, on an all-null table.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <cstddef>

namespace Velmo::Support
{
class IConversionSettings;
class SqlCTypeMetadata;
class SqlTypeMetadata;

inline constexpr std::size_t CONVERTER_TABLE_SIZE =
    static_cast<std::size_t>(TDW_TYPE_COUNT) * static_cast<std::size_t>(TDW_TYPE_COUNT);

// The cell of a pair; both codes must be valid TDW codes (0 to 80).
constexpr std::size_t GetConverterTableCell(TDWType in_sourceType, TDWType in_targetType) noexcept
{
    return static_cast<std::size_t>(in_sourceType) * static_cast<std::size_t>(TDW_TYPE_COUNT) +
           static_cast<std::size_t>(in_targetType);
}

// Builders: (source metadata, target metadata, the factory's conversion settings, possibly null) -> a new
// converter owned by the caller.
using SqlToCConverterBuilder = AutoPtr<ISqlToCConverter> (*)(SqlTypeMetadata* in_sourceMetadata,
                                                             SqlCTypeMetadata* in_targetMetadata,
                                                             IConversionSettings* in_context);
using CToSqlConverterBuilder = AutoPtr<ICToSqlConverter> (*)(SqlCTypeMetadata* in_sourceMetadata,
                                                             SqlTypeMetadata* in_targetMetadata,
                                                             IConversionSettings* in_context);
using SqlToSqlConverterBuilder = AutoPtr<ISqlToSqlConverter> (*)(SqlTypeMetadata* in_sourceMetadata,
                                                                 SqlTypeMetadata* in_targetMetadata,
                                                                 IConversionSettings* in_context);

using SqlToCConverterTable = std::array<SqlToCConverterBuilder, CONVERTER_TABLE_SIZE>;
using CToSqlConverterTable = std::array<CToSqlConverterBuilder, CONVERTER_TABLE_SIZE>;
using SqlToSqlConverterTable = std::array<SqlToSqlConverterBuilder, CONVERTER_TABLE_SIZE>;

// A column-wise SQL-to-C builder: puts a new converter for the pair into out_converter and returns it. The
// owner is the connection whose conversion settings the text cells read.
using SqlToCBulkBuilderFunc = AutoPtr<ISqlToCBulkConverter>& (*)(AutoPtr<ISqlToCBulkConverter>& out_converter,
                                                                 IConversionSettings* in_owner,
                                                                 SqlTypeMetadata* in_sourceMetadata,
                                                                 SqlCTypeMetadata* in_targetMetadata);

// Fill functions: store a builder in the cell of every supported pair and leave every other cell alone. The
// settings are the factory's (null while a factory is being constructed); fill functions do not read them.
using SqlToCTableFiller = void (*)(IConversionSettings* in_context, SqlToCConverterTable& io_table);
using CToSqlTableFiller = void (*)(IConversionSettings* in_context, CToSqlConverterTable& io_table);
using SqlToSqlTableFiller = void (*)(IConversionSettings* in_context, SqlToSqlConverterTable& io_table);
// The column-wise fill function stores the builders of the source types in_first to in_last: io_rows holds
// one row of TDW_TYPE_COUNT cells per source type, the cell of a pair at
// (source - in_first) x TDW_TYPE_COUNT + target.
using SqlToCBulkTableFiller = void (*)(TDWType in_first, TDWType in_last, SqlToCBulkBuilderFunc* io_rows);

// The fill functions a factory runs; a null filler leaves its table empty.
struct ConverterTableFillers
{
    SqlToCTableFiller m_sqlToC = nullptr;
    SqlToSqlTableFiller m_sqlToSql = nullptr;
    CToSqlTableFiller m_cToSql = nullptr;
    // Read by the connections' column-wise range factories, not by the converter factory.
    SqlToCBulkTableFiller m_sqlToCBulk = nullptr;
};

// The fill functions every factory is built with unless it is given others: the process-wide factory and
// every connection's factory. The SQL-to-SQL filler is this library's unless another is registered; the
// SQL-to-C, C-to-SQL and column-wise SQL-to-C fillers are those registered by the converter library
// (velmo_converters), null until one is registered.
ConverterTableFillers GetDefaultConverterTableFillers();

// Registers the fill functions of a converter library as defaults: each non-null member replaces the
// registered filler of its table, a null member leaves it alone. A program registers once at start-up,
// before its first factory is built (a driver does it in its CreateDSIDriver), so this library does not
// depend on the converter library.
void RegisterDefaultConverterTableFillers(const ConverterTableFillers& in_fillers) noexcept;
} // namespace Velmo::Support
