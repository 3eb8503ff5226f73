#pragma once
// A translatable error over a standard exception class: what() is the base's own text when it has one,
// otherwise GenerateMessage, built on first use and kept.

#include "DriverSupport/Core/ITranslatableException.h"

#include <string>

namespace Velmo::DriverSupport
{
template <class TStdException>
class AbstractTranslatableException : public TStdException, public ITranslatableException
{
  public:
    AbstractTranslatableException() : TStdException("") {}

    AbstractTranslatableException(const AbstractTranslatableException& in_other)
        : TStdException(in_other), ITranslatableException(in_other)
    {
        try
        {
            m_message = in_other.m_message;
        }
        catch (...)
        {
            // The copy builds its message again when asked.
        }
    }

    AbstractTranslatableException& operator=(const AbstractTranslatableException&) = delete;

    const char* what() const noexcept override
    {
        try
        {
            if (m_message.empty())
                m_message = TStdException::what();
            if (m_message.empty())
                m_message = GenerateMessage();
            return m_message.c_str();
        }
        catch (...)
        {
            return "Failed to generate message for std::exception::what().";
        }
    }

  private:
    mutable std::string m_message;
};
} // namespace Velmo::DriverSupport
