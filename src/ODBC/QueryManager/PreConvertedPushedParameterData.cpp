#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"

#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"

#include <cstring>

namespace Velmo::ODBC
{
PreConvertedPushedParameterData::PreConvertedPushedParameterData(std::uint16_t in_parameterCount)
    : m_contexts(static_cast<std::size_t>(in_parameterCount) + 1)
{
}

void PreConvertedPushedParameterData::AddContext(std::uint16_t in_number, bool in_isVariableLength)
{
    VELMO_ASSERT(in_number < m_contexts.size());
    m_contexts[in_number].emplace();
    if (in_isVariableLength)
        m_contexts[in_number]->Length = 0;
}

bool PreConvertedPushedParameterData::HasContext(std::uint16_t in_number) const
{
    return (in_number < m_contexts.size()) && m_contexts[in_number].has_value();
}

PreConvertedPushedParameterData::Context& PreConvertedPushedParameterData::GetContext(std::uint16_t in_number)
{
    VELMO_ASSERT(HasContext(in_number));
    return *m_contexts[in_number];
}

void PreConvertedPushedParameterData::AddConvertedValue(std::uint16_t in_number,
                                                        const Support::SqlData* in_value)
{
    Context& ctxt = GetContext(in_number);
    ctxt.LastAddedValueIndex = ctxt.Data.size();
    if (nullptr == in_value)
    {
        ctxt.Data.push_back(DEFAULT_VALUE);
        return;
    }
    if (in_value->IsNull())
    {
        ctxt.Data.push_back(NULL_VALUE);
        return;
    }
    const std::uint32_t length = in_value->GetLength();
    if (!ctxt.Length.has_value())
        ctxt.Length = length;
    VELMO_ASSERT(!*ctxt.Length || (in_value->GetLength() == *ctxt.Length));
    ctxt.Data.push_back(NON_NULL_VALUE);
    if (0 == *ctxt.Length)
    {
        const auto* lengthBytes = reinterpret_cast<const std::uint8_t*>(&length);
        ctxt.Data.insert(ctxt.Data.end(), lengthBytes, lengthBytes + sizeof(length));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(in_value->GetBuffer());
    if (0 != length)
        ctxt.Data.insert(ctxt.Data.end(), bytes, bytes + length);
}

void PreConvertedPushedParameterData::AppendDataToPreviouslyAddedConvertedValue(
    std::uint16_t in_number, const Support::SqlData& in_value)
{
    Context& ctxt = GetContext(in_number);
    VELMO_ASSERT(ctxt.Length.has_value());
    VELMO_ASSERT(!*ctxt.Length);
    VELMO_ASSERT(ctxt.LastAddedValueIndex + sizeof(std::uint32_t) < ctxt.Data.size());
    VELMO_ASSERT(NON_NULL_VALUE == ctxt.Data[ctxt.LastAddedValueIndex]);
    std::uint32_t length = 0;
    std::memcpy(&length, &ctxt.Data[ctxt.LastAddedValueIndex + 1], sizeof(length));
    VELMO_ASSERT(ctxt.LastAddedValueIndex + 1 + sizeof(std::uint32_t) + length == ctxt.Data.size());
    const std::uint32_t added = in_value.GetLength();
    const auto* bytes = static_cast<const std::uint8_t*>(in_value.GetBuffer());
    if (0 != added)
        ctxt.Data.insert(ctxt.Data.end(), bytes, bytes + added);
    length += added;
    std::memcpy(&ctxt.Data[ctxt.LastAddedValueIndex + 1], &length, sizeof(length));
}

PreConvertedPushedParameterData::Flag PreConvertedPushedParameterData::ReadHeader(Context& io_context,
                                                                                  std::uint32_t& out_length)
{
    VELMO_ASSERT(io_context.ReadIndex < io_context.Data.size());
    const std::uint8_t flag = io_context.Data[io_context.ReadIndex++];
    if ((NULL_VALUE == flag) || (DEFAULT_VALUE == flag))
        return static_cast<Flag>(flag);
    if (NON_NULL_VALUE != flag)
        VELMO_FATAL("Invalid flag value %d", static_cast<int>(flag));
    out_length = io_context.Length.value_or(0);
    if (0 == out_length)
    {
        VELMO_ASSERT(io_context.ReadIndex + sizeof(out_length) <= io_context.Data.size());
        std::memcpy(&out_length, &io_context.Data[io_context.ReadIndex], sizeof(out_length));
        io_context.ReadIndex += sizeof(out_length);
    }
    VELMO_ASSERT(io_context.ReadIndex + out_length <= io_context.Data.size());
    return NON_NULL_VALUE;
}

int PreConvertedPushedParameterData::GetNextConvertedValue(std::uint16_t in_number,
                                                           Support::SqlData& io_target)
{
    Context& ctxt = GetContext(in_number);
    std::uint32_t length = 0;
    switch (ReadHeader(ctxt, length))
    {
    case DEFAULT_VALUE:
        return 0;
    case NULL_VALUE:
        io_target.SetNull(true);
        return 1;
    case NON_NULL_VALUE:
        break;
    }
    io_target.SetNull(false);
    io_target.SetLength(length);
    if (0 != length)
    {
        velmo_memcpy(io_target.GetBuffer(), io_target.GetCapacity(), &ctxt.Data[ctxt.ReadIndex], length);
    }
    ctxt.ReadIndex += length;
    return 1;
}

void PreConvertedPushedParameterData::SkipNextConvertedValue(std::uint16_t in_number)
{
    Context& ctxt = GetContext(in_number);
    std::uint32_t length = 0;
    if (NON_NULL_VALUE == ReadHeader(ctxt, length))
        ctxt.ReadIndex += length;
}
} // namespace Velmo::ODBC
