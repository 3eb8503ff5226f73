#pragma once
// Data-at-execution values of the parameters that are not streamed, converted as SQLPutData delivered them
// and kept until the input parameter iterator reads them back, in the same order, while the data source
// executes. Each parameter's values follow one another in one byte buffer: a flag byte (0 a value, 1 NULL,
// 2 the default) and, for a value, its 32-bit length when the parameter's values vary in length, then its
// bytes. A parameter of fixed length stores its length once, from its first value.

#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::ODBC
{
class PreConvertedPushedParameterData
{
  public:
    // in_parameterCount contexts, none present until AddContext.
    explicit PreConvertedPushedParameterData(std::uint16_t in_parameterCount);

    // Parameter in_number (from 1) keeps values; in_isVariableLength for character and binary SQL types.
    void AddContext(std::uint16_t in_number, bool in_isVariableLength);
    bool HasContext(std::uint16_t in_number) const;

    // A new value: its bytes (null: the default value); a NULL SqlData stores NULL.
    void AddConvertedValue(std::uint16_t in_number, const Support::SqlData* in_value);
    // More bytes of the value added last, which must be a variable-length value at the end of the buffer.
    void AppendDataToPreviouslyAddedConvertedValue(std::uint16_t in_number, const Support::SqlData& in_value);

    // The next value into the target (its length set): 1 for a value or NULL, 0 for the default.
    int GetNextConvertedValue(std::uint16_t in_number, Support::SqlData& io_target);
    // Passes over the next value.
    void SkipNextConvertedValue(std::uint16_t in_number);

  private:
    enum Flag : std::uint8_t
    {
        NON_NULL_VALUE = 0,
        NULL_VALUE = 1,
        DEFAULT_VALUE = 2
    };

    struct Context
    {
        std::vector<std::uint8_t> Data;
        std::optional<std::uint32_t> Length;
        std::size_t LastAddedValueIndex = 0;
        std::size_t ReadIndex = 0;
    };

    Context& GetContext(std::uint16_t in_number);
    // Reads the flag and, for a value, its length; ReadIndex ends on the value's first byte.
    Flag ReadHeader(Context& io_context, std::uint32_t& out_length);

    std::vector<std::optional<Context>> m_contexts;
};
} // namespace Velmo::ODBC
