#pragma once
// A text that can still be rendered in any locale: a literal, or a diagnostic rendered through a message
// source.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadSafeSharedObject.h"

#include <string>

namespace Velmo::Support
{
class IMessageSource;

// A handle: copies share one immutable, reference-counted implementation.
class LocalizableString
{
  public:
    class Impl : public ThreadSafeSharedObject
    {
      public:
        // The text as the application should see it, in the given locale.
        virtual velmo_wstring GetString(IMessageSource* in_messageSource,
                                        const std::string& in_locale) const = 0;

        // The text without any message source, for traces and descriptions.
        virtual velmo_wstring ToString() const = 0;

        virtual bool IsDiagnostic() const = 0;
    };

    // A literal: takes the text over (a null text stays null).
    explicit LocalizableString(velmo_wstring in_string);

    // Shares the given implementation, which must not be null.
    explicit LocalizableString(Impl* in_impl);

    LocalizableString(const LocalizableString& in_other) = default;
    LocalizableString& operator=(const LocalizableString& in_other) = default;
    virtual ~LocalizableString() = default;

    virtual bool IsDiagnostic() const { return false; }

    velmo_wstring GetString(IMessageSource* in_messageSource, const std::string& in_locale) const;
    velmo_wstring ToString() const;

  protected:
    SharedPtr<Impl> m_impl;
};
} // namespace Velmo::Support
