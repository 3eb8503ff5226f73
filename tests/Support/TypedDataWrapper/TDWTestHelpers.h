#pragma once
// Helpers of the typed-data value tests: run a call and report the Support error it threw.

#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TDWTest
{
struct CaughtError
{
    bool m_thrown = false;
    std::string m_key;
    std::vector<std::string> m_params;
};

template <typename F> CaughtError CatchError(F&& in_call)
{
    Velmo::TestUtils::Thrown thrown = Velmo::TestUtils::Capture(in_call);
    return CaughtError{thrown.thrown, std::move(thrown.key), std::move(thrown.params)};
}
} // namespace TDWTest
