#pragma once
// Settings that cannot be read at start-up.

#include "Support/Exceptions/ProductException.h"

namespace Velmo::Support
{
class StartupInitException : public ProductException
{
  public:
    // Its callers describe the problem in a sentence of their own, which is no message key: it is carried as
    // a ready text (native error code 0), so that the application sees the sentence itself.
    explicit StartupInitException(velmo_wstring in_messageText);
};
} // namespace Velmo::Support
