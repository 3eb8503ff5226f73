#include "DSI/Client/DSIBinaryCollationFactory.h"

#include "DSI/Client/DSIBinaryCollator.h"
#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/DSIBinaryLikeHelper.h"
#include "DSI/Client/DSIBinarySortKeyGetter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"

namespace Velmo::DSI
{
using Support::SharedPtr;

namespace
{
constexpr char BINARY_IDENTIFIER[] = "2AD49772-9E07-4671-8B5E-957A00EA36C7";

// The process-wide default, made on first use and kept until the process ends.
struct DefaultFactory
{
    Support::CriticalSection m_lock;
    SharedPtr<ICollationFactory> m_factory{new DSIBinaryCollationFactory()};
};

DefaultFactory& GetDefaultFactory()
{
    static DefaultFactory s_default;
    return s_default;
}
} // namespace

SharedPtr<ICollationFactory> DSIBinaryCollationFactory::GetDefault()
{
    DefaultFactory& holder = GetDefaultFactory();
    Support::CriticalSectionLock lock(holder.m_lock);
    return holder.m_factory;
}

bool DSIBinaryCollationFactory::IsEquivalent(const ICollationFactory* in_other) const
{
    return (nullptr != in_other) && (in_other->GetIdentifier() == GetIdentifier());
}

Support::velmo_wstring DSIBinaryCollationFactory::GetName() const
{
    return Support::velmo_wstring(u"BINARY");
}

Support::TDWGuid DSIBinaryCollationFactory::GetIdentifier() const
{
    static const Support::TDWGuid identifier(BINARY_IDENTIFIER, true);
    return identifier;
}

AutoPtr<ICollator> DSIBinaryCollationFactory::CreateCollator(EncodingType in_encoding)
{
    return AutoPtr<ICollator>(new DSIBinaryCollator(in_encoding));
}

AutoPtr<ILikeMatcher> DSIBinaryCollationFactory::CreateLikeMatcher(const void* in_pattern,
                                                                   std::uint32_t in_patternLength,
                                                                   const void* in_escape,
                                                                   std::uint32_t in_escapeLength,
                                                                   EncodingType in_encoding)
{
    const auto* pattern = static_cast<const std::uint8_t*>(in_pattern);
    const auto* escape = static_cast<const std::uint8_t*>(in_escape);
    LikeCharacters chars = DSIBinaryLikeHelper::EncodeLikeCharacters(in_encoding);
    LikeBytes patternBytes = pattern ? LikeBytes(pattern, pattern + in_patternLength) : LikeBytes();
    const LikeBytes escapeBytes = escape ? LikeBytes(escape, escape + in_escapeLength) : LikeBytes();
    std::vector<LikeSegment> segments =
        DSIBinaryLikeHelper::CompileLikePattern(patternBytes, escapeBytes, chars, in_encoding);
    return AutoPtr<ILikeMatcher>(
        new BinaryLikeMatcher(std::move(chars), std::move(patternBytes), std::move(segments)));
}

AutoPtr<IHasher> DSIBinaryCollationFactory::CreateHasher(EncodingType in_encoding)
{
    return AutoPtr<IHasher>(new DSIBinaryHasherWithRightTrimmer(in_encoding));
}

AutoPtr<Support::ISortKeyGetter> DSIBinaryCollationFactory::CreateSortKeyGetter(EncodingType /*in_encoding*/)
{
    return AutoPtr<Support::ISortKeyGetter>(new DSIBinarySortKeyGetter());
}

bool DSIBinaryCollationFactory::IsSupported(std::int16_t /*in_sqlType*/, EncodingType /*in_encoding*/)
{
    return true;
}
} // namespace Velmo::DSI
