#pragma once
// One JSON value of a result row into the SqlData of its column: the per-type rules of the result set's
// RetrieveData. Every read checks the JSON type first; a missing value (a row shorter than its columns), a
// value of the wrong type, or a number or boolean outside its column's type is "PRJSONParseError", never a
// read past the row, a wrong-type getter or a value cut to fit; a date, time or timestamp whose fields are
// out of range is an invalid value of its type (22007).

#include "API/PRJsonValue.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmo::Support
{
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
// Writes the value (JSON null: a NULL) into io_data, whose metadata's TDW type selects the rule; character
// and binary values from in_offset, at most in_maxSize bytes (-1 for all). True when more data remains. A
// type without a rule is a bad column (in_column, 0-based).
bool ReadRavoriValue(const PRJsonValue& in_value, std::uint16_t in_column, Support::SqlData* io_data,
                     std::intptr_t in_offset, std::intptr_t in_maxSize);

// A character or binary value that the application reads in pieces. Every piece but the whole value is cut
// from the value made whole once in its holder's form (text in the holder's encoding, binary decoded) and
// kept until the row changes, so that reading a value in pieces costs about one conversion of it whatever the
// size of the pieces. Text that is a JSON string read into a holder that keeps UTF-8 needs nothing kept: its
// pieces come from the string itself.
class PRValuePieces
{
  public:
    // ReadRavoriValue's result for the value, its piece taken from the kept whole value where that is needed.
    bool Read(const PRJsonValue& in_value, std::uint16_t in_column, Support::SqlData* io_data,
              std::intptr_t in_offset, std::intptr_t in_maxSize);
    // The current row changed (or the result did): nothing kept serves it.
    void Forget() noexcept;

  private:
    std::uint16_t m_column = 0;
    const Support::SqlTypeMetadata* m_metadata = nullptr;
    Support::AutoPtr<Support::SqlData> m_whole;
};

// The fraction of a time or timestamp text cut to nine digits, the most a value holder keeps (the server
// sends up to twelve); out_isCut tells whether a non-zero digit was dropped.
std::string CutFractionToNanoseconds(std::string_view in_text, bool& out_isCut);
} // namespace Velmo::Ravori
