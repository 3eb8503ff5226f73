#include "Support/TypedDataWrapper/ISortKeyGetter.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
namespace
{
// A byte as eight characters '0'/'1', most significant bit first.
struct BitText
{
    explicit BitText(std::uint8_t in_byte)
    {
        for (int i = 0; i < 8; ++i)
            m_text[i] = static_cast<char>('0' + ((in_byte >> (7 - i)) & 1));
        m_text[8] = '\0';
    }
    char m_text[9];
};

inline bool TraceOn(int in_level)
{
    return velmo_trace_maybe_on() && velmo_trace_level() >= in_level;
}
} // namespace

ISortKeyGetter::~ISortKeyGetter() = default;

bool ISortKeyGetter::GetSortKeyProperty(std::int32_t /*in_property*/)
{
    return false;
}

bool ISortKeyGetter::RetrieveData(const std::uint8_t* /*in_sortKey*/, std::uint32_t /*in_sortKeyLength*/,
                                  std::uint8_t* /*out_data*/, std::uint32_t /*in_dataCapacity*/,
                                  std::uint32_t& /*out_dataLength*/)
{
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, velmo_wstring("NotImplYet"), -1, -1));
}

std::uint32_t ISortKeyGetter::GetEncodeNullsBufferLength(const std::uint8_t* in_variableSortKeyBuffer,
                                                         std::uint32_t in_length)
{
    VELMO_ASSERT(in_variableSortKeyBuffer);
    // floor(8n/7) plus one for a partial group: n = 7q + r gives 8q + r + 1 when r != 0.
    const std::uint32_t rest = in_length % 7;
    return (in_length / 7) * 8 + (0 != rest ? rest + 1 : 0);
}

std::uint32_t ISortKeyGetter::GetDecodeNullsBufferLength(const std::uint8_t* in_nonNullSortKeyBuffer,
                                                         std::uint32_t in_length)
{
    VELMO_ASSERT(in_nonNullSortKeyBuffer);
    // floor(7m/8): m = 8q + r gives 7q + r - 1 when r != 0.
    const std::uint32_t rest = in_length % 8;
    return (in_length / 8) * 7 + (0 != rest ? rest - 1 : 0);
}

std::uint32_t ISortKeyGetter::EncodeNulls(const std::uint8_t* in_variableSortKeyBuffer,
                                          std::uint32_t in_length, std::uint8_t* out_nonNullSortKeyBuffer,
                                          std::uint32_t in_nonNullSortKeyBufferLength)
{
    VELMO_ASSERT(in_variableSortKeyBuffer);
    VELMO_ASSERT(out_nonNullSortKeyBuffer);
    VELMO_ASSERT(in_length != 0 && in_nonNullSortKeyBufferLength != 0);
    VELMO_ASSERT(in_nonNullSortKeyBufferLength >=
                 ISortKeyGetter::GetEncodeNullsBufferLength(in_variableSortKeyBuffer, in_length));

    const bool trace = TraceOn(4);
    const std::uint8_t* currBuff = in_variableSortKeyBuffer;
    const std::uint8_t* const endBuff = in_variableSortKeyBuffer + in_length;
    std::uint8_t* currNonNullBuff = out_nonNullSortKeyBuffer;
    std::uint8_t* const endNonNullBuff = out_nonNullSortKeyBuffer + in_nonNullSortKeyBufferLength;

    // Leftover input bits, left-aligned, and how many there are.
    std::uint8_t residue = 0;
    int residueSize = 0;
    while (currBuff < endBuff || 0 != residueSize)
    {
        VELMO_ASSERT(residueSize >= 0 && residueSize <= 7);
        VELMO_ASSERT(currNonNullBuff < endNonNullBuff);
        std::uint8_t currByte;
        if (7 == residueSize || currBuff == endBuff)
        {
            currByte = currBuff[-1];
            *currNonNullBuff = static_cast<std::uint8_t>((residue >> 1) | 0x80);
            residue = 0;
            residueSize = 0;
        }
        else
        {
            currByte = *currBuff++;
            *currNonNullBuff =
                static_cast<std::uint8_t>((currByte >> (residueSize + 1)) | (residue >> 1) | 0x80);
            residue = static_cast<std::uint8_t>(currByte << (7 - residueSize));
            ++residueSize;
        }
        if (trace)
        {
            velmo_trace(4, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                        "Curr Byte [%s], Residue [%s], ResidueLength[%d], NonNullByte[%s]",
                        BitText(currByte).m_text, BitText(residue).m_text, residueSize,
                        BitText(*currNonNullBuff).m_text);
        }
        ++currNonNullBuff;
    }
    return static_cast<std::uint32_t>(currNonNullBuff - out_nonNullSortKeyBuffer);
}

std::uint32_t ISortKeyGetter::DecodeNulls(const std::uint8_t* in_nonNullSortKeyBuffer,
                                          std::uint32_t in_nonNullSortKeyBufferLength,
                                          std::uint8_t* out_variableSortKeyBuffer, std::uint32_t in_length)
{
    VELMO_ASSERT(in_nonNullSortKeyBuffer);
    VELMO_ASSERT(out_variableSortKeyBuffer);
    VELMO_ASSERT(in_length >= ISortKeyGetter::GetDecodeNullsBufferLength(in_nonNullSortKeyBuffer,
                                                                         in_nonNullSortKeyBufferLength));

    const bool trace = TraceOn(3);
    const std::uint8_t* currNonNullBuff = in_nonNullSortKeyBuffer;
    const std::uint8_t* const endNonNullBuff = in_nonNullSortKeyBuffer + in_nonNullSortKeyBufferLength;
    std::uint8_t* currBuff = out_variableSortKeyBuffer;
    std::uint8_t* const endBuff = out_variableSortKeyBuffer + in_length;

    std::uint8_t residue = 0;
    int residueSize = 0;
    for (;;)
    {
        if (currNonNullBuff == endNonNullBuff && 0 == residueSize)
            break;
        VELMO_ASSERT(residueSize >= 0 && residueSize <= 6);
        VELMO_ASSERT(currBuff <= endBuff);
        if (currNonNullBuff == endNonNullBuff)
        {
            // What is left is padding, which EncodeNulls always writes as zero bits.
            if (0 != residue)
                VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR,
                                           velmo_wstring("InvalidArgument"), -1, -1));
            if (trace)
            {
                velmo_trace(3, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                            "Ignored Residue [%s], ResidueLength[%d]", BitText(residue).m_text, residueSize);
            }
            break;
        }
        // The seven data bits of the byte at the top.
        const std::uint8_t shifted = static_cast<std::uint8_t>(*currNonNullBuff << 1);
        VELMO_ASSERT(currBuff < endBuff);
        if (0 == residueSize)
        {
            if (trace)
                velmo_trace(3, __PRETTY_FUNCTION__, __FILE__, __LINE__, "Zero Residue!");
            const std::uint8_t first = *currNonNullBuff++;
            VELMO_ASSERT(currNonNullBuff != endNonNullBuff);
            const std::uint8_t second = *currNonNullBuff++;
            *currBuff = static_cast<std::uint8_t>(shifted | ((second >> 6) & 1));
            residue = static_cast<std::uint8_t>(second << 2);
            residueSize = 6;
            if (trace)
            {
                velmo_trace(
                    3, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                    "Curr NonNullByte1 [%s], currNonNUllByte2[%s], Residue [%s], ResidueLength[%d], Byte[%s]",
                    BitText(first).m_text, BitText(second).m_text, BitText(residue).m_text, residueSize,
                    BitText(*currBuff).m_text);
            }
        }
        else
        {
            const std::uint8_t current = *currNonNullBuff++;
            *currBuff = static_cast<std::uint8_t>(residue | (shifted >> residueSize));
            residue = static_cast<std::uint8_t>(current << (9 - residueSize));
            --residueSize;
            if (trace)
            {
                velmo_trace(3, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                            "Curr NonNullByte [%s], Residue [%s], ResidueLength[%d], Byte[%s]",
                            BitText(current).m_text, BitText(residue).m_text, residueSize,
                            BitText(*currBuff).m_text);
            }
        }
        ++currBuff;
    }
    return static_cast<std::uint32_t>(currBuff - out_variableSortKeyBuffer);
}
} // namespace Velmo::Support
