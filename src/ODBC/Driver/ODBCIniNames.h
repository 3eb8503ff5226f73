#pragma once
// Names in the ODBC installer's stores: the files of the data sources and of the drivers, and the data-source
// name that means the installer's own section.

namespace Velmo::ODBC
{
inline constexpr char16_t ODBC_INI_FILE_NAME[] = u"odbc.ini";
inline constexpr char16_t ODBCINST_INI_FILE_NAME[] = u"odbcinst.ini";
// Compared without regard to case with a data-source name.
inline constexpr char16_t ODBC_SECTION_NAME[] = u"ODBC";
} // namespace Velmo::ODBC
