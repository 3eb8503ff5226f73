#pragma once
// The records of a descriptor kind that owns them, indexed by record number: slot 0 is the bookmark record
// (or always empty), a slot without a record is null, and the vector has SQL_DESC_COUNT + 1 slots.

#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
template <class TRecord> using RecordSlots = std::vector<Support::AutoPtr<TRecord>>;

// The record of the number, or null when there is none.
template <class TRecord> TRecord* FindRecord(const RecordSlots<TRecord>& in_slots, std::size_t in_recNumber)
{
    return (in_recNumber < in_slots.size()) ? in_slots[in_recNumber].Get() : nullptr;
}

// The highest number at or below in_recNumber that holds a record; 0 when none does.
template <class TRecord>
std::uint16_t FindHighestRecord(const RecordSlots<TRecord>& in_slots, std::uint16_t in_recNumber)
{
    while ((in_recNumber > 0) && !FindRecord(in_slots, in_recNumber))
        --in_recNumber;
    return in_recNumber;
}
} // namespace Velmo::ODBC
