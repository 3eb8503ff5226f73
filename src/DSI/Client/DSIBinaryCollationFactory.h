#pragma once
// The binary collation "BINARY", the process-wide default: strings compare byte by byte after trailing blanks
// and tabs are dropped, and hash alike exactly when they compare equal.

#include "DSI/Client/ICollationFactory.h"

namespace Velmo::DSI
{
class DSIBinaryCollationFactory : public ICollationFactory
{
  public:
    // The process-wide default factory, with one more reference for the caller.
    static Support::SharedPtr<ICollationFactory> GetDefault();

    bool IsEquivalent(const ICollationFactory* in_other) const override;
    Support::velmo_wstring GetName() const override;
    Support::TDWGuid GetIdentifier() const override;
    AutoPtr<ICollator> CreateCollator(EncodingType in_encoding) override;
    AutoPtr<ILikeMatcher> CreateLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                            const void* in_escape, std::uint32_t in_escapeLength,
                                            EncodingType in_encoding) override;
    AutoPtr<IHasher> CreateHasher(EncodingType in_encoding) override;
    AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(EncodingType in_encoding) override;
    bool IsSupported(std::int16_t in_sqlType, EncodingType in_encoding) override;
};
} // namespace Velmo::DSI
