#pragma once
// A target or source buffer between guard bytes: the block and 32 bytes on each side start as one fill byte
// (0xFF unless said otherwise), and a conversion may change only the bytes it was given.

#include <cstddef>
#include <string>
#include <vector>

namespace ConverterTest
{
class GuardedBlock
{
  public:
    static constexpr std::size_t GUARD = 32;

    explicit GuardedBlock(std::size_t in_size, unsigned char in_fill = 0xFF)
        : m_bytes(in_size + 2 * GUARD, in_fill), m_size(in_size), m_fill(in_fill)
    {
    }

    unsigned char* Data() noexcept { return m_bytes.data() + GUARD; }
    const unsigned char* Data() const noexcept { return m_bytes.data() + GUARD; }
    std::size_t Size() const noexcept { return m_size; }

    // "" when every guard byte is intact, else where the first changed byte lies relative to the block.
    std::string DescribeDamage() const
    {
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
        {
            if ((m_fill != m_bytes[i]) && ((i < GUARD) || (i >= GUARD + m_size)))
            {
                const long offset = static_cast<long>(i) - static_cast<long>(GUARD);
                return "byte " + std::to_string(offset) + " of a " + std::to_string(m_size) +
                       "-byte block changed";
            }
        }
        return "";
    }

    bool IsUntouched() const noexcept
    {
        for (const unsigned char byte : m_bytes)
        {
            if (m_fill != byte)
                return false;
        }
        return true;
    }

  private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_size;
    unsigned char m_fill;
};
} // namespace ConverterTest
