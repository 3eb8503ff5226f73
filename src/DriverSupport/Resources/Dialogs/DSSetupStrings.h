#pragma once
// The set-up code's string table, compiled into the library, and its two loaders.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DriverSupport
{
enum DSSetupStringId : std::uint32_t
{
    DS_STRING_HOST = 110,
    DS_STRING_PORT = 111,
    DS_STRING_USER = 112,
    DS_STRING_CATALOG = 113,
    DS_STRING_DSN_SETUP = 115,
    DS_STRING_DATA_SOURCE_NAME = 116,
    DS_STRING_DESCRIPTION = 117,
    DS_STRING_BITNESS_SUFFIX = 118,
    DS_STRING_TEST = 120,
    DS_STRING_CONNECTION_DIALOG = 121,
    DS_STRING_SCHEMA = 122,
    DS_STRING_SERVICE_NAME = 123,
    DS_STRING_DRIVER_INFO_ODBC_VERSION = 1088,
    DS_STRING_DRIVER_INFO_DRIVER_VERSION = 1089,
    DS_STRING_DRIVER_INFO_BITNESS = 1090,
    DS_STRING_DRIVER_INFO_BITNESS_64 = 1091,
    DS_STRING_DRIVER_INFO_LOCALE = 1092,
    DS_STRING_TEST_RESULTS = 1093,
    DS_STRING_TEST_FAILED = 1094,
    DS_STRING_TEST_SUCCEEDED = 1095,
    DS_STRING_IMPORT_CONFIGURATION = 1096,
    DS_STRING_EXPORT_CONFIGURATION = 1097,
    DS_STRING_CHOOSE_EXPORT_FILE = 1098,
    DS_STRING_CHOOSE_IMPORT_FILE = 1099,
    DS_STRING_DSN_CONFIGURATION_ERROR = 9101,
    DS_STRING_INVALID_WINDOW_HANDLE = 9102,
    DS_STRING_INVALID_KEYWORD_VALUE = 9103,
    DS_STRING_INVALID_NAME = 9104,
    DS_STRING_INVALID_REQUEST_TYPE = 9105,
    DS_STRING_REQUEST_FAILED = 9106,
    DS_STRING_DRIVER_SPECIFIC_ERROR = 9107,
    DS_STRING_INVALID_DSN = 9109,
    DS_STRING_REGISTRY_WRITE_FAILED = 9110,
    DS_STRING_INVALID_LOG_FILE_COUNT = 9111,
    DS_STRING_INVALID_LOG_FILE_SIZE = 9112,
    DS_STRING_BROWSE = 9113,
    DS_STRING_OK = 9114,
    DS_STRING_CANCEL = 9115,
    DS_STRING_MAX_NUMBER_FILES = 9116,
    DS_STRING_MAX_FILE_SIZE = 9117,
    DS_STRING_LOG_ROTATION = 9118,
    DS_STRING_CHOOSE_LOG_DIRECTORY = 9119,
    DS_STRING_LOGGING_OPTIONS = 9124,
    DS_STRING_LOG_LEVEL = 9125,
    DS_STRING_LOG_PATH = 9126
};

// The text of the id; "Error loading the string." when the table has no text (or an empty one) for it.
Support::velmo_wstring LoadResourceString(std::uint32_t in_id);

// The text of the id; throws "DSStringResourceError" with the id in decimal when the table has no text (or
// an empty one) for it.
Support::velmo_wstring LoadResourceStringChecked(std::uint32_t in_id);

// The fallback text of LoadResourceString.
const Support::velmo_wstring& GetStringLoadErrorText();
} // namespace Velmo::DriverSupport
