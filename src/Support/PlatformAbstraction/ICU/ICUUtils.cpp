#include "Support/PlatformAbstraction/ICU/ICUUtils.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <unicode/ucnv.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace Velmo::Support
{
namespace
{
// ICU converter name of each value. 119 to 139 belong to another vendor's character sets that this
// driver does not carry: their names open no ICU converter, so using them fails like any other
// converter that ICU lacks.
constexpr std::array<const char*, ENC_MAX + 1> s_converterNames = {
    "UTF-8",
    "UTF-16LE",
    "UTF-16BE",
    "UTF-32LE",
    "UTF-32BE",
    "latin1",
    "cp1252",
    "US-ASCII",
    "ISO-8859-2",
    "ISO-8859-3",
    "ISO-8859-4",
    "ISO-8859-5",
    "ISO-8859-6",
    "ISO-8859-7",
    "ISO-8859-8",
    "ISO-8859-9",
    "ISO-8859-10",
    "ISO_2022,locale=ja,version=1",
    "SJIS",
    "EUC-JP",
    "ISO_646.irv:1991",
    "KS-C-5601",
    "ISO_2022,locale=ko,version=0",
    "EUC-KR",
    "ISO_2022,locale=ja,version=0",
    "ISO_2022,locale=ja,version=2",
    "GB-2312",
    "ISO-2022-CN",
    "ISO-2022-CN-EXT",
    "ISO-8859-13",
    "ISO-8859-14",
    "ISO-8859-15",
    "GBK",
    "HP-ROMAN8",
    "CP850",
    "IBM852",
    "IBM437",
    "Windows-31J",
    "GB2312",
    "BIG5",
    "macintosh",
    "IBM037",
    "IBM273",
    "IBM277",
    "IBM278",
    "IBM280",
    "IBM284",
    "IBM285",
    "IBM290",
    "IBM297",
    "IBM420",
    "IBM424",
    "IBM500",
    "IBM851",
    "IBM855",
    "IBM857",
    "IBM860",
    "IBM861",
    "IBM863",
    "IBM864",
    "IBM865",
    "IBM869",
    "IBM870",
    "IBM871",
    "IBM918",
    "IBM1026",
    "KOI8-R",
    "HZ-GB-2312",
    "IBM866",
    "IBM775",
    "IBM00858",
    "IBM01140",
    "IBM01141",
    "IBM01142",
    "IBM01143",
    "IBM01144",
    "IBM01145",
    "IBM01146",
    "IBM01147",
    "IBM01148",
    "IBM01149",
    "IBM1047",
    "cp1250",
    "cp1251",
    "cp1253",
    "cp1254",
    "cp1255",
    "cp1256",
    "cp1257",
    "cp1258",
    "windows-874",
    "ibm-1250",
    "ibm-5346",
    "ibm-1251",
    "ibm-5347",
    "ibm-1252",
    "ibm-5348",
    "ibm-1253",
    "ibm-5349",
    "ibm-1254",
    "ibm-5350",
    "ibm-9447",
    "ibm-5351",
    "ibm-9448",
    "ibm-5352",
    "ibm-9449",
    "ibm-5353",
    "ibm-1258",
    "ibm-5354",
    "MS874",
    "ibm-874",
    "windows-949-2000",
    "ibm-1363_P11B-1998",
    "windows-936-2000",
    "ibm-1386",
    "windows-950-2000",
    "ibm-1373",
    "IBM862",
    "IBM868",
    "x-velmo-unassigned-119",
    "x-velmo-unassigned-120",
    "x-velmo-unassigned-121",
    "x-velmo-unassigned-122",
    "x-velmo-unassigned-123",
    "x-velmo-unassigned-124",
    "x-velmo-unassigned-125",
    "x-velmo-unassigned-126",
    "x-velmo-unassigned-127",
    "x-velmo-unassigned-128",
    "x-velmo-unassigned-129",
    "x-velmo-unassigned-130",
    "x-velmo-unassigned-131",
    "x-velmo-unassigned-132",
    "x-velmo-unassigned-133",
    "x-velmo-unassigned-134",
    "x-velmo-unassigned-135",
    "x-velmo-unassigned-136",
    "x-velmo-unassigned-137",
    "x-velmo-unassigned-138",
    "x-velmo-unassigned-139",
    "CESU-8",
};

struct ExtraName
{
    const char* m_name;
    EncodingType m_encoding;
};

// Names accepted besides the upper-cased converter names.
constexpr ExtraName s_extraNames[] = {
    {"ISO-2022-JP-1", ENC_ISO_2022_LOCALE_JA_VERSION_1},
    {"JIS_ENCODING", ENC_ISO_2022_LOCALE_JA_VERSION_1},
    {"SHIFT-JIS", ENC_SJIS},
    {"ISO-646-IRV", ENC_ISO_646_IRV_1991},
    {"ISO-2022-KR", ENC_ISO_2022_LOCALE_KO_VERSION_0},
    {"ISO-2022-JP", ENC_ISO_2022_LOCALE_JA_VERSION_0},
    {"ISO-2022-JP-2", ENC_ISO_2022_LOCALE_JA_VERSION_2},
    {"TIS-620", ENC_WINDOWS_874},
    {"WINDOWS-949", ENC_WINDOWS_949_2000},
    {"IBM-1363", ENC_IBM_1363_P11B_1998},
    {"WINDOWS-936", ENC_WINDOWS_936_2000},
    {"WINDOWS-950", ENC_WINDOWS_950_2000},
};

constexpr bool IsUnassigned(std::int32_t in_value)
{
    return (119 <= in_value) && (in_value <= 139);
}

std::string ToUpperAscii(std::string_view in_name)
{
    std::string upper(in_name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

using NameTable = std::map<std::string, EncodingType, std::less<>>;

NameTable BuildNameTable()
{
    NameTable table;
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        if (!IsUnassigned(value))
            table.emplace(ToUpperAscii(s_converterNames[value]), static_cast<EncodingType>(value));
    }
    for (const ExtraName& extra : s_extraNames)
        table.emplace(extra.m_name, extra.m_encoding);
    return table;
}

// Built during static initialisation and only read afterwards.
const NameTable s_nameTable = BuildNameTable();
} // namespace

const char* ICUUtils::GetEncoding(EncodingType in_encType)
{
    VELMO_ASSERT(ENC_MAX >= in_encType);
    VELMO_ASSERT(0 <= static_cast<std::int32_t>(in_encType));
    return s_converterNames[static_cast<std::size_t>(in_encType)];
}

EncodingType ICUUtils::GetEncodingEnum_Internal(const char* in_name) noexcept
{
    if (nullptr == in_name)
        return ENC_INVALID;
    try
    {
        const auto found = s_nameTable.find(ToUpperAscii(in_name));
        if (found != s_nameTable.end())
            return found->second;
    }
    catch (...)
    {
        // Out of memory for the upper-cased copy: treated as an unknown name.
    }
    VELMO_TRACE(1, "Invalid converter name: %s", in_name);
    return ENC_INVALID;
}

EncodingType ICUUtils::GetEncodingEnum(const char* in_name)
{
    EncodingType encoding = GetEncodingEnum_Internal(in_name);
    if (ENC_INVALID != encoding)
        return encoding;

    if (nullptr != in_name)
    {
        UErrorCode status = U_ZERO_ERROR;
        const std::uint16_t aliasCount = ucnv_countAliases(in_name, &status);
        for (std::uint16_t index = 0; index < aliasCount; ++index)
        {
            status = U_ZERO_ERROR;
            const char* alias = ucnv_getAlias(in_name, index, &status);
            if (U_FAILURE(status) || (nullptr == alias))
                continue;
            encoding = GetEncodingEnum_Internal(alias);
            if (ENC_INVALID != encoding)
            {
                VELMO_TRACE(1, "Found alias \"%s\"/%s", alias, GetEncoding(encoding));
                return encoding;
            }
        }
    }
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "EncodingNotRecog"));
}

EncodingType ICUUtils::GetDefaultEncoding()
{
    return GetEncodingEnum(ucnv_getDefaultName());
}
} // namespace Velmo::Support
