#pragma once
// The hashers of the binary collation and of the SQL value types: MurmurHash3 (x64, 128-bit, first half) of a
// value's bytes, or of the part of a value structure that takes part in its equality.

#include "DSI/Client/IHasher.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/RightTrimmer.h"

#include <cstdint>

namespace Velmo::DSI
{
class IColumn;

// Every byte of the value.
class DSIBinaryHasher : public IHasher
{
  public:
    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;
    void SetSeed(std::uint32_t in_seed) override { m_seed = in_seed; }

  protected:
    std::uint32_t m_seed = 0;
};

// Text without its trailing blanks and tabs, so that values the binary collator finds equal hash alike.
class DSIBinaryHasherWithRightTrimmer : public IHasher
{
  public:
    // ENC_INVALID is fatal.
    explicit DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding);
    ~DSIBinaryHasherWithRightTrimmer() override;

    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;
    void SetSeed(std::uint32_t in_seed) override { m_seed = in_seed; }

  private:
    std::uint32_t m_seed = 0;
    Support::AutoPtr<Support::RightTrimmer> m_trimmer;
};

// An integer of N bytes; another length is fatal.
template <std::uint32_t N> class IntegerTypeHasher : public DSIBinaryHasher
{
  public:
    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;
};

// A value structure T hashed by its own Hash (the fields that take part in its equality); another length is
// fatal.
template <class T> class FixedLenTypeHasher : public DSIBinaryHasher
{
  public:
    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;
};

// An exact numeric value (68 bytes), hashed by its canonical decimal text; null gives the seed.
class ExactNumericHasher : public DSIBinaryHasher
{
  public:
    std::uint64_t Hash(const void* in_data, std::uint32_t in_length) override;
};

// The hasher of a column's values, seeded; null for custom types, approximate numerics and other types
// without one. Character columns get their collation's hasher for the column's encoding.
Support::AutoPtr<IHasher> DSIHasherFactory(IColumn& in_column, std::uint32_t in_seed);
} // namespace Velmo::DSI
