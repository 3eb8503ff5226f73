#pragma once
// The error of the set-up code: a code 0-9 that selects a string-table message and the installer error code
// the set-up entry posts.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DriverSupport
{
enum DSSetupErrorCode : std::int32_t
{
    DS_SETUP_INVALID_HWND = 0,
    DS_SETUP_INVALID_KEYWORD_VALUE = 1,
    DS_SETUP_INVALID_NAME = 2,
    DS_SETUP_INVALID_REQUEST_TYPE = 3,
    DS_SETUP_REQUEST_FAILED = 4,
    DS_SETUP_DRIVER_SPECIFIC_ERROR = 5,
    DS_SETUP_REGISTRY_WRITE_FAILED = 6,
    DS_SETUP_INVALID_DSN = 7,
    DS_SETUP_INVALID_LOG_FILE_COUNT = 8,
    DS_SETUP_INVALID_LOG_FILE_SIZE = 9
};

class DSSetupException
{
  public:
    explicit DSSetupException(std::int32_t in_code) : m_code(in_code) {}
    virtual ~DSSetupException() = default;

    std::int32_t GetCode() const noexcept { return m_code; }

    // The string-table message of the code ("Error loading the string." for an unknown code).
    Support::velmo_wstring GetErrorMessage() const;

    // The installer error code (ODBC_ERROR_*); 11 (request failed) for an unknown code.
    std::int32_t GetErrorCode() const noexcept;

  private:
    std::int32_t m_code;
};
} // namespace Velmo::DriverSupport
