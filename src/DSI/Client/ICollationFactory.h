#pragma once
// The source of a column's collator, LIKE matcher, hasher and sort-key getter. Shared by reference count.

#include "DSI/Client/ICollator.h"
#include "DSI/Client/IHasher.h"
#include "DSI/Client/ILikeMatcher.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/ISortKeyGetter.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cstdint>

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::EncodingType;

class ICollationFactory : public Support::ThreadSafeSharedObject
{
  public:
    ~ICollationFactory() override = default;

    // True when both factories collate alike (the same identifier).
    virtual bool IsEquivalent(const ICollationFactory* in_other) const = 0;

    virtual Support::velmo_wstring GetName() const = 0;
    virtual Support::TDWGuid GetIdentifier() const = 0;

    virtual AutoPtr<ICollator> CreateCollator(EncodingType in_encoding) = 0;

    // A matcher of the pattern (its bytes in the encoding) with the given escape character (its bytes).
    virtual AutoPtr<ILikeMatcher> CreateLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                                    const void* in_escape, std::uint32_t in_escapeLength,
                                                    EncodingType in_encoding) = 0;

    virtual AutoPtr<IHasher> CreateHasher(EncodingType in_encoding) = 0;
    virtual AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(EncodingType in_encoding) = 0;

    // Whether the factory serves values of the SQL type in the encoding.
    virtual bool IsSupported(std::int16_t in_sqlType, EncodingType in_encoding) = 0;
};
} // namespace Velmo::DSI
