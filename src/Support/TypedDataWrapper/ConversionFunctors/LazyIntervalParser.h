#pragma once
// The interval-literal parser of a text-to-interval functor, created on the first text that needs it and kept
// for every later value of that functor. A functor that owns one must not convert on two threads at once, and
// a converter that owns such a functor must not be shared across statements or threads.

#include "Support/AutoPtr.h"

#include <cstddef>

namespace Velmo::Support
{
class IntervalParser;
struct IntervalData;

class LazyIntervalParser
{
  public:
    LazyIntervalParser() noexcept;
    ~LazyIntervalParser();

    LazyIntervalParser(LazyIntervalParser&& in_other) noexcept;
    LazyIntervalParser& operator=(LazyIntervalParser&& in_other) noexcept;
    LazyIntervalParser(const LazyIntervalParser&) = delete;
    LazyIntervalParser& operator=(const LazyIntervalParser&) = delete;

    // True when the whole text is one interval literal. Text the parser refuses, also with a precision too
    // large for it, answers false; only a lack of memory throws.
    bool Parse(const char* in_text, std::size_t in_length, IntervalData& io_data);

    bool HasParser() const noexcept { return !m_parser.IsNull(); }

  private:
    AutoPtr<IntervalParser> m_parser;
};
} // namespace Velmo::Support
