#pragma once
// Switches the trace on (level 1 unless given, flushed) into one file per test process and reads what was traced since.
// The trace opens its file once per process, so every test of the process shares the file and reads from its
// own starting offset.

#include "Tools/Trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace VelmoTest
{
class TraceCapture
{
  public:
    explicit TraceCapture(int in_level = 1) : m_path(testing::TempDir() + "velmo_exceptions_trace")
    {
        Velmo::_velmo_trace_check((std::to_string(in_level) + "fn:" + m_path).c_str());
        m_start = Size();
    }

    ~TraceCapture() { Velmo::_velmo_trace_check(nullptr); }

    std::string Text() const
    {
        std::ifstream file(m_path + ".log", std::ios::binary);
        file.seekg(static_cast<std::streamoff>(m_start));
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

  private:
    std::size_t Size() const
    {
        std::ifstream file(m_path + ".log", std::ios::binary | std::ios::ate);
        return file ? static_cast<std::size_t>(file.tellg()) : 0;
    }

    std::string m_path;
    std::size_t m_start = 0;
};
} // namespace VelmoTest
