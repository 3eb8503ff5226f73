#pragma once
// Runs a callable and records the message key and parameters of the ErrorException it throws.

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

namespace Velmo::TestUtils
{
// Key and parameters of a thrown ErrorException; an empty key and thrown false when nothing was thrown.
struct Thrown
{
    std::string key;
    std::vector<std::string> params;
    bool thrown = false;
};

template <typename F> Thrown Capture(F&& in_f)
{
    Thrown result;
    try
    {
        in_f();
    }
    catch (const Velmo::Support::ErrorException& e)
    {
        result.thrown = true;
        result.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const auto& p : e.GetMessageParams())
            result.params.push_back(p.GetAsUTF8());
    }
    return result;
}
} // namespace Velmo::TestUtils
