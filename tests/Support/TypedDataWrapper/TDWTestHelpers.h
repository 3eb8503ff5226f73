#pragma once
// Helpers of the typed-data value tests: run a call and report the Support error it threw.

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <string>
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
    CaughtError result;
    try
    {
        in_call();
    }
    catch (const Velmo::Support::ErrorException& e)
    {
        result.m_thrown = true;
        result.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const auto& param : e.GetMessageParams())
        {
            result.m_params.push_back(param.GetAsUTF8());
        }
    }
    return result;
}
} // namespace TDWTest
