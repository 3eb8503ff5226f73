#include "Support/Exceptions/LocalizableString.h"

#include "Tools/Abort.h"

#include <utility>

namespace Velmo::Support
{
namespace
{
// The only implementation that is not a diagnostic: a fixed text, the same in every locale.
class LiteralImpl final : public LocalizableString::Impl
{
  public:
    explicit LiteralImpl(velmo_wstring in_string) : m_string(std::move(in_string)) {}

    velmo_wstring GetString(IMessageSource*, const std::string&) const override { return m_string; }
    velmo_wstring ToString() const override { return m_string; }
    bool IsDiagnostic() const override { return false; }

  private:
    velmo_wstring m_string;
};
} // namespace

LocalizableString::LocalizableString(velmo_wstring in_string) : m_impl(new LiteralImpl(std::move(in_string)))
{
}

LocalizableString::LocalizableString(Impl* in_impl) : m_impl(in_impl)
{
    VELMO_ASSERT(!m_impl.IsNull());
}

velmo_wstring LocalizableString::GetString(IMessageSource* in_messageSource,
                                           const std::string& in_locale) const
{
    return m_impl->GetString(in_messageSource, in_locale);
}

velmo_wstring LocalizableString::ToString() const
{
    return m_impl->ToString();
}
} // namespace Velmo::Support
