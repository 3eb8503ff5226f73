#include "Support/CurrentExceptionMessage.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace CurrentExceptionMessageTestFile
{
using namespace Velmo::Support;

namespace
{
template <class Thrower> std::string MessageOf(Thrower in_throw, bool* out_failed)
{
    try
    {
        in_throw();
    }
    catch (...)
    {
        char* text = Velmo::velmo_getCurrentExceptionMessageNoFail(out_failed);
        std::string result(text);
        if (!out_failed || !*out_failed)
            free(text);
        return result;
    }
    return "<nothing thrown>";
}

TEST(CurrentExceptionMessage, TextOfTheCurrentException)
{
    bool failed = true;
    EXPECT_EQ(MessageOf([] { throw std::runtime_error("disk full"); }, &failed), "disk full");
    EXPECT_FALSE(failed);

    failed = true;
    EXPECT_EQ(MessageOf(
                  [] {
                      throw ErrorException(PREFORMATTED, DIAG_GENERAL_ERROR, 7,
                                           velmo_wstring(u"ready text \u00e9"));
                  },
                  &failed),
              "ready text \xC3\xA9");
    EXPECT_FALSE(failed);

    // No flag pointer, and an exception of no known type.
    const std::string unknown = MessageOf([] { throw 42; }, nullptr);
    EXPECT_FALSE(unknown.empty());
}
} // namespace
} // namespace CurrentExceptionMessageTestFile
