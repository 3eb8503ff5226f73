#include "DSI/Client/DSIBinaryLikeHelper.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWStringConverter.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cstring>
#include <utility>

namespace Velmo::DSI
{
using Support::EncodingType;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
LikeBytes EncodeAscii(Support::IWStringConverter& in_converter, const char* in_character,
                      std::size_t in_unitSize, EncodingType in_encoding)
{
    LikeBytes bytes(in_unitSize, 0);
    const bool isComplete = in_converter.ConvertFromASCIIString(
        in_character, 1, bytes.data(), static_cast<std::int32_t>(in_unitSize), in_encoding, false);
    VELMO_ASSERT(isComplete);
    return bytes;
}

bool IsUnit(const LikeBytes& in_pattern, std::size_t in_unit, const LikeBytes& in_character)
{
    return 0 == std::memcmp(in_pattern.data() + in_unit * in_character.size(), in_character.data(),
                            in_character.size());
}
} // namespace

LikeCharacters DSIBinaryLikeHelper::EncodeLikeCharacters(EncodingType in_encoding)
{
    Support::IWStringConverter* converter = Support::WStringConverterRegistry::GetConverter();
    VELMO_ASSERT(converter);
    LikeCharacters chars;
    chars.m_unitSize = Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    chars.m_percent = EncodeAscii(*converter, "%", chars.m_unitSize, in_encoding);
    chars.m_underscore = EncodeAscii(*converter, "_", chars.m_unitSize, in_encoding);
    chars.m_blank = EncodeAscii(*converter, " ", chars.m_unitSize, in_encoding);
    return chars;
}

void DSIBinaryLikeHelper::FindIndexesInString(LikeBytes& io_pattern, const LikeBytes& in_escapeChar,
                                              std::vector<LikeWildcard>& out_wildcards,
                                              const LikeCharacters& in_chars, EncodingType in_encoding)
{
    const std::size_t unit = in_chars.m_unitSize;
    VELMO_ASSERT(0 == io_pattern.size() % unit);
    std::vector<bool> isLiteral(io_pattern.size() / unit, false);

    if (!in_escapeChar.empty())
    {
        if ((in_escapeChar.size() != unit) || (in_escapeChar == in_chars.m_percent) ||
            (in_escapeChar == in_chars.m_underscore))
        {
            const velmo_wstring escapeText(in_escapeChar.data(),
                                           static_cast<std::int32_t>(in_escapeChar.size()), in_encoding);
            VELMO_THROW(ErrorException(
                Support::DIAG_INVALID_ESC_CHAR,
                Support::LocalizableDiagnostic(Support::DSI_ERROR, velmo_wstring(u"InvalidEscapeChar"),
                                               std::vector<velmo_wstring>{escapeText})));
        }

        const std::size_t units = io_pattern.size() / unit;
        LikeBytes unescaped;
        unescaped.reserve(io_pattern.size());
        std::vector<bool> unescapedLiteral;
        unescapedLiteral.reserve(units);
        for (std::size_t index = 0; index < units; ++index)
        {
            bool isEscaped = false;
            if (IsUnit(io_pattern, index, in_escapeChar))
            {
                ++index;
                if ((index == units) || !(IsUnit(io_pattern, index, in_chars.m_percent) ||
                                          IsUnit(io_pattern, index, in_chars.m_underscore) ||
                                          IsUnit(io_pattern, index, in_escapeChar)))
                {
                    VELMO_THROW(ErrorException(Support::DIAG_INVALID_ESC_SQNCE, Support::DSI_ERROR,
                                               velmo_wstring(u"InvalidEscapeSequence"), -1, -1));
                }
                isEscaped = true;
            }
            const auto first = io_pattern.begin() + static_cast<std::ptrdiff_t>(index * unit);
            unescaped.insert(unescaped.end(), first, first + static_cast<std::ptrdiff_t>(unit));
            unescapedLiteral.push_back(isEscaped);
        }
        io_pattern.swap(unescaped);
        isLiteral.swap(unescapedLiteral);
    }

    out_wildcards.clear();
    for (std::size_t index = 0; index < isLiteral.size(); ++index)
    {
        if (isLiteral[index])
            continue;
        if (IsUnit(io_pattern, index, in_chars.m_percent))
            out_wildcards.push_back({index, true});
        else if (IsUnit(io_pattern, index, in_chars.m_underscore))
            out_wildcards.push_back({index, false});
    }
}

std::vector<LikeSegment> DSIBinaryLikeHelper::CompileLikePattern(LikeBytes& io_pattern,
                                                                 const LikeBytes& in_escapeChar,
                                                                 const LikeCharacters& in_chars,
                                                                 EncodingType in_encoding)
{
    std::vector<LikeWildcard> wildcards;
    FindIndexesInString(io_pattern, in_escapeChar, wildcards, in_chars, in_encoding);

    const std::size_t unit = in_chars.m_unitSize;
    const std::size_t units = io_pattern.size() / unit;
    std::vector<LikeSegment> segments;
    const auto addLiteral = [&](LikeSegmentKind in_kind, std::size_t in_from, std::size_t in_to) {
        segments.push_back({in_kind, in_from * unit, (in_to - in_from) * unit, 0, -1});
    };

    const std::size_t firstRun = wildcards.empty() ? units : wildcards.front().m_position;
    if (wildcards.empty() || (0 < firstRun))
        addLiteral(LIKE_EXACT, 0, firstRun);

    // Each run of adjacent wildcards becomes its underscores, then at most one percent, whatever their order.
    for (std::size_t next = 0; next < wildcards.size();)
    {
        std::size_t runEnd = wildcards[next].m_position;
        std::size_t underscores = 0;
        bool hasPercent = false;
        for (; (next < wildcards.size()) && (wildcards[next].m_position == runEnd); ++next, ++runEnd)
        {
            if (wildcards[next].m_isPercent)
                hasPercent = true;
            else
                ++underscores;
        }
        const std::size_t textEnd = (next < wildcards.size()) ? wildcards[next].m_position : units;
        if (0 < underscores)
            segments.push_back({LIKE_SKIP, 0, 0, underscores, -1});
        if (hasPercent)
            addLiteral(LIKE_SEARCH, runEnd, textEnd);
        else if (runEnd < textEnd)
            addLiteral(LIKE_EXACT, runEnd, textEnd);
    }

    std::int32_t lastSearch = -1;
    for (std::size_t index = 0; index < segments.size(); ++index)
    {
        if (LIKE_SEARCH == segments[index].m_kind)
            lastSearch = static_cast<std::int32_t>(index);
        else
            segments[index].m_backIndex = lastSearch;
    }
    return segments;
}

BinaryLikeMatcher::BinaryLikeMatcher(LikeCharacters in_chars, LikeBytes in_pattern,
                                     std::vector<LikeSegment> in_segments)
    : m_chars(std::move(in_chars)), m_pattern(std::move(in_pattern)), m_segments(std::move(in_segments))
{
    VELMO_ASSERT(!m_segments.empty());
}

bool BinaryLikeMatcher::IsLiteralAt(const std::uint8_t* in_value, std::size_t in_length,
                                    std::size_t in_position, const LikeSegment& in_segment) const
{
    return (in_position <= in_length) && (in_segment.m_length <= in_length - in_position) &&
           ((0 == in_segment.m_length) ||
            (0 == std::memcmp(in_value + in_position, m_pattern.data() + in_segment.m_start,
                              in_segment.m_length)));
}

bool BinaryLikeMatcher::IsBlankTail(const std::uint8_t* in_value, std::size_t in_length,
                                    std::size_t in_position) const
{
    const std::size_t unit = m_chars.m_unitSize;
    for (std::size_t position = in_position; position < in_length; position += unit)
    {
        if ((in_length - position < unit) ||
            (0 != std::memcmp(in_value + position, m_chars.m_blank.data(), unit)))
            return false;
    }
    return true;
}

bool BinaryLikeMatcher::FindForward(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_from,
                                    const LikeSegment& in_segment, std::size_t& out_position) const
{
    for (std::size_t position = in_from;
         (position <= in_length) && (in_segment.m_length <= in_length - position);
         position += m_chars.m_unitSize)
    {
        if (IsLiteralAt(in_value, in_length, position, in_segment))
        {
            out_position = position;
            return true;
        }
    }
    return false;
}

bool BinaryLikeMatcher::FindBackward(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_from,
                                     const LikeSegment& in_segment, std::size_t& out_position) const
{
    const std::size_t unit = m_chars.m_unitSize;
    if ((in_length < in_segment.m_length) || (in_length - in_segment.m_length < in_from))
        return false;
    std::size_t position = in_from + ((in_length - in_segment.m_length - in_from) / unit) * unit;
    for (;; position -= unit)
    {
        if (IsLiteralAt(in_value, in_length, position, in_segment))
        {
            out_position = position;
            return true;
        }
        if (position < in_from + unit)
            return false;
    }
}

bool BinaryLikeMatcher::IsMatch(const void* in_value, std::uint32_t in_length)
{
    const auto* value = static_cast<const std::uint8_t*>(in_value);
    const std::size_t length = (nullptr == value) ? 0 : in_length;
    const std::size_t unit = m_chars.m_unitSize;
    const std::size_t last = m_segments.size() - 1;

    std::size_t position = 0;
    // Where the most recent search found its literal: a backtrack always returns to that search.
    std::size_t lastFound = 0;
    bool isResuming = false;
    for (std::size_t index = 0;;)
    {
        const LikeSegment& segment = m_segments[index];
        bool isFailed = false;
        switch (segment.m_kind)
        {
        case LIKE_EXACT:
            isFailed = !IsLiteralAt(value, length, position, segment);
            if (!isFailed)
            {
                position += segment.m_length;
                if (last == index)
                {
                    if (IsBlankTail(value, length, position))
                        return true;
                    isFailed = true;
                }
            }
            break;
        case LIKE_SEARCH:
        {
            const std::size_t from = isResuming ? lastFound + unit : position;
            isResuming = false;
            std::size_t found = 0;
            if (last == index)
            {
                if (0 == segment.m_length)
                    return true;
                return FindBackward(value, length, from, segment, found) &&
                       IsBlankTail(value, length, found + segment.m_length);
            }
            if (!FindForward(value, length, from, segment, found))
                return false;
            lastFound = found;
            position = found + segment.m_length;
            break;
        }
        case LIKE_SKIP:
        {
            // A later start of the previous search only moves the position further on, so a run that does
            // not fit never fits.
            const std::size_t bytes = segment.m_skipCount * unit;
            if ((length < position) || (length - position < bytes))
                return false;
            position += bytes;
            if (last == index)
            {
                if (IsBlankTail(value, length, position))
                    return true;
                isFailed = true;
            }
            break;
        }
        default:
            VELMO_FATAL("Invalid enum value %ld", static_cast<long>(segment.m_kind));
        }

        if (isFailed)
        {
            if (segment.m_backIndex < 0)
                return false;
            index = static_cast<std::size_t>(segment.m_backIndex);
            isResuming = true;
            continue;
        }
        ++index;
    }
}
} // namespace Velmo::DSI
