#pragma once
// SQL search patterns ("%" any sequence, "_" one code unit, an optional escape character that makes the next
// "%", "_" or escape literal), compiled once and matched on the encoded bytes of values without converting
// them. Matching is byte for byte, so case-sensitive; trailing blanks of a value are ignored once the pattern
// is fully matched, trailing blanks of the pattern are not.

#include "DSI/Client/ILikeMatcher.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
using LikeBytes = std::vector<std::uint8_t>;

// The three special characters, each one code unit in the pattern's encoding.
struct LikeCharacters
{
    std::size_t m_unitSize = 1;
    LikeBytes m_percent;
    LikeBytes m_underscore;
    LikeBytes m_blank;
};

// An unescaped "%" or "_" of a pattern, by code-unit index.
struct LikeWildcard
{
    std::size_t m_position;
    bool m_isPercent;
};

enum LikeSegmentKind : std::int32_t
{
    // The literal must stand at the current position.
    LIKE_EXACT = 0,
    // "%" then its literal, searched from the current position on; empty only as the last segment.
    LIKE_SEARCH = 1,
    // The underscores of one run of wildcards.
    LIKE_SKIP = 2
};

// One step of a match; the literal is a byte range of the unescaped pattern.
struct LikeSegment
{
    LikeSegmentKind m_kind;
    std::size_t m_start;
    std::size_t m_length;
    std::size_t m_skipCount;
    // The most recent search segment before an exact or skip segment, where a failed match resumes; -1 for
    // none and for search segments.
    std::int32_t m_backIndex;
};

class DSIBinaryLikeHelper
{
  public:
    // The code-unit size of the encoding and the special characters encoded in it.
    static LikeCharacters EncodeLikeCharacters(Support::EncodingType in_encoding);

    // Checks and removes the escape characters of the pattern (changed in place) and lists the wildcards that
    // remain, in order. An escape that is not one code unit, or is "%" or "_", throws "InvalidEscapeChar"
    // (22019); an escape at the end or before another character throws "InvalidEscapeSequence" (22025). An
    // empty escape disables escaping.
    static void FindIndexesInString(LikeBytes& io_pattern, const LikeBytes& in_escapeChar,
                                    std::vector<LikeWildcard>& out_wildcards, const LikeCharacters& in_chars,
                                    Support::EncodingType in_encoding);

    // The segments of the pattern, which is left unescaped in place.
    static std::vector<LikeSegment> CompileLikePattern(LikeBytes& io_pattern, const LikeBytes& in_escapeChar,
                                                       const LikeCharacters& in_chars,
                                                       Support::EncodingType in_encoding);
};

class BinaryLikeMatcher : public ILikeMatcher
{
  public:
    BinaryLikeMatcher(LikeCharacters in_chars, LikeBytes in_pattern, std::vector<LikeSegment> in_segments);

    bool IsMatch(const void* in_value, std::uint32_t in_length) override;

  private:
    bool IsLiteralAt(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_position,
                     const LikeSegment& in_segment) const;
    bool IsBlankTail(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_position) const;
    // The first (last) start of the literal at or after in_from; false when there is none.
    bool FindForward(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_from,
                     const LikeSegment& in_segment, std::size_t& out_position) const;
    bool FindBackward(const std::uint8_t* in_value, std::size_t in_length, std::size_t in_from,
                      const LikeSegment& in_segment, std::size_t& out_position) const;

    LikeCharacters m_chars;
    LikeBytes m_pattern;
    std::vector<LikeSegment> m_segments;
};
} // namespace Velmo::DSI
