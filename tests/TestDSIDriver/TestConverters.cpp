#include "TestDSIDriver/TestConverters.h"

#include "TestDSIDriver/TestCToSqlConverters.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <array>
#include <cstring>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// A functor that bounds its writes by a length of its own takes the length of this call.
template <class F> void SetTargetLength(F& io_functor, std::int32_t in_length)
{
    if constexpr (requires { io_functor.m_targetLength; })
        io_functor.m_targetLength = in_length;
}

// One value: the target's length is read from its metadata at every call.
template <class F> class TestSqlToCConverter final : public ISqlToCConverter
{
  public:
    explicit TestSqlToCConverter(F&& in_functor) : m_functor(static_cast<F&&>(in_functor)) {}

    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) override
    {
        io_target.SetNull(in_source.IsNull());
        if (in_source.IsNull())
            return AutoPtr<ConversionResult>();
        const SqlCTypeMetadata* metadata = io_target.GetMetadata();
        std::int32_t length =
            metadata->IsFixedLength() ? metadata->GetFixedSize() : metadata->GetOctetLength();
        SetTargetLength(m_functor, length);
        ConversionResultListener listener;
        m_functor(in_source.GetBuffer(), static_cast<std::int32_t>(in_source.GetLength()),
                  io_target.IsBufferValid() ? io_target.GetBufferAtOffset() : nullptr, &length, listener);
        io_target.SetOutputLength(length);
        return listener.TakeResult();
    }

  private:
    F m_functor;
};

template <template <class> class TConverter, class TBase, class F>
AutoPtr<TBase> NewConverter(const SqlToCFunctorInputs& in_inputs)
{
    return AutoPtr<TBase>(new TConverter<F>(F::Make(in_inputs)));
}

// Text into text: a copy when both sides share the encoding, else a transcoding.
template <template <class> class TConverter, class TBase>
AutoPtr<TBase> NewCharToCharConverter(const SqlToCFunctorInputs& in_inputs)
{
    if (in_inputs.m_sourceEncoding != in_inputs.m_targetEncoding)
        return NewConverter<TConverter, TBase, CharToFromWCharCvtFunctor>(in_inputs);
    switch (EncodingInfo::GetNumBytesInCodeUnit(in_inputs.m_targetEncoding))
    {
    case 1:
        return NewConverter<TConverter, TBase, CharToCharIdentEncCvtFunctor<1>>(in_inputs);
    case 2:
        return NewConverter<TConverter, TBase, CharToCharIdentEncCvtFunctor<2>>(in_inputs);
    default:
        return NewConverter<TConverter, TBase, CharToCharIdentEncCvtFunctor<4>>(in_inputs);
    }
}

template <class F>
AutoPtr<ISqlToCConverter> BuildConverter(SqlTypeMetadata* in_source, SqlCTypeMetadata* in_target,
                                         IConversionSettings* in_context)
{
    return NewConverter<TestSqlToCConverter, ISqlToCConverter, F>(
        SqlToCFunctorInputs::FromMetadata(*in_source, *in_target, in_context));
}

AutoPtr<ISqlToCConverter> BuildCharToCharConverter(SqlTypeMetadata* in_source, SqlCTypeMetadata* in_target,
                                                   IConversionSettings* in_context)
{
    return NewCharToCharConverter<TestSqlToCConverter, ISqlToCConverter>(
        SqlToCFunctorInputs::FromMetadata(*in_source, *in_target, in_context));
}

struct TestCell
{
    TDWType m_source;
    TDWType m_target;
    SqlToCConverterBuilder m_builder;
};

template <TDWType S, TDWType C> constexpr TestCell Cell()
{
    static_assert(HasSqlToCFunctor<S, C>);
    return {S, C, &BuildConverter<SqlToCFunctor<S, C>>};
}

template <TDWType S> constexpr TestCell TextCell(TDWType in_target)
{
    return {S, in_target, &BuildCharToCharConverter};
}

constexpr std::array TEST_CELLS = {
    TextCell<TDW_SQL_CHAR>(TDW_C_CHAR),          TextCell<TDW_SQL_CHAR>(TDW_C_WCHAR),
    TextCell<TDW_SQL_VARCHAR>(TDW_C_CHAR),       TextCell<TDW_SQL_VARCHAR>(TDW_C_WCHAR),
    TextCell<TDW_SQL_LONGVARCHAR>(TDW_C_CHAR),   TextCell<TDW_SQL_LONGVARCHAR>(TDW_C_WCHAR),
    TextCell<TDW_SQL_WCHAR>(TDW_C_CHAR),         TextCell<TDW_SQL_WCHAR>(TDW_C_WCHAR),
    TextCell<TDW_SQL_WVARCHAR>(TDW_C_CHAR),      TextCell<TDW_SQL_WVARCHAR>(TDW_C_WCHAR),
    TextCell<TDW_SQL_WLONGVARCHAR>(TDW_C_CHAR),  TextCell<TDW_SQL_WLONGVARCHAR>(TDW_C_WCHAR),
    Cell<TDW_SQL_CHAR, TDW_C_BINARY>(),          Cell<TDW_SQL_VARCHAR, TDW_C_BINARY>(),
    Cell<TDW_SQL_LONGVARCHAR, TDW_C_BINARY>(),   Cell<TDW_SQL_WCHAR, TDW_C_BINARY>(),
    Cell<TDW_SQL_WVARCHAR, TDW_C_BINARY>(),      Cell<TDW_SQL_WLONGVARCHAR, TDW_C_BINARY>(),
    Cell<TDW_SQL_BINARY, TDW_C_BINARY>(),        Cell<TDW_SQL_VARBINARY, TDW_C_BINARY>(),
    Cell<TDW_SQL_LONGVARBINARY, TDW_C_BINARY>(), Cell<TDW_SQL_BINARY, TDW_C_CHAR>(),
    Cell<TDW_SQL_VARBINARY, TDW_C_CHAR>(),       Cell<TDW_SQL_LONGVARBINARY, TDW_C_CHAR>(),
    Cell<TDW_SQL_BINARY, TDW_C_WCHAR>(),         Cell<TDW_SQL_VARBINARY, TDW_C_WCHAR>(),
    Cell<TDW_SQL_LONGVARBINARY, TDW_C_WCHAR>(),  Cell<TDW_SQL_SINTEGER, TDW_C_CHAR>(),
    Cell<TDW_SQL_SINTEGER, TDW_C_WCHAR>(),       Cell<TDW_SQL_SINTEGER, TDW_C_SLONG>(),
    Cell<TDW_SQL_SINTEGER, TDW_C_LONG>(),        Cell<TDW_SQL_SINTEGER, TDW_C_SBIGINT>(),
    Cell<TDW_SQL_SBIGINT, TDW_C_CHAR>(),         Cell<TDW_SQL_SBIGINT, TDW_C_WCHAR>(),
    Cell<TDW_SQL_SBIGINT, TDW_C_SBIGINT>()};

// The default fillers (the converter library's, when one is registered), then the test cells.
void FillDefaultThenTestSqlToCConverterTable(IConversionSettings* in_context, SqlToCConverterTable& io_table)
{
    const SqlToCTableFiller defaultFiller = GetDefaultConverterTableFillers().m_sqlToC;
    if (nullptr != defaultFiller)
        defaultFiller(in_context, io_table);
    FillTestSqlToCConverterTable(in_context, io_table);
}
} // namespace

void FillTestSqlToCConverterTable(IConversionSettings* /*in_context*/, SqlToCConverterTable& io_table)
{
    for (const TestCell& cell : TEST_CELLS)
    {
        SqlToCConverterBuilder& builder = io_table[GetConverterTableCell(cell.m_source, cell.m_target)];
        if (nullptr == builder)
            builder = cell.m_builder;
    }
}

AutoPtr<SqlConverterFactory> TestSharedSingletonFactory::CreateConverterFactory()
{
    ConverterTableFillers fillers = GetDefaultConverterTableFillers();
    fillers.m_sqlToC = &FillDefaultThenTestSqlToCConverterTable;
    fillers.m_cToSql = &FillDefaultThenTestCToSqlConverterTable;
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory(fillers));
}

} // namespace Velmo::TestDSIDriver
