#include "Support/PlatformAbstraction/Settings/IniFileConfigurationReader.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Trace.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Velmo::Support
{
namespace
{
constexpr char WHITE_SPACE[] = " \t\n\v\f\r";

std::string TrimWhiteSpace(const std::string& in_text)
{
    const std::size_t first = in_text.find_first_not_of(WHITE_SPACE);
    if (std::string::npos == first)
        return std::string();
    const std::size_t last = in_text.find_last_not_of(WHITE_SPACE);
    return in_text.substr(first, last - first + 1);
}
} // namespace

IniFileConfigurationReader::IniFileConfigurationReader(bool in_caseSensitiveKeys,
                                                       ModuleHandle in_moduleHandle)
    : m_caseSensitiveKeys(in_caseSensitiveKeys), m_moduleHandle(in_moduleHandle)
{
}

IniFileConfigurationReader::~IniFileConfigurationReader() = default;

IniFileConfigurationReader::LineKind IniFileConfigurationReader::ParseLine(const std::string& in_line,
                                                                           velmo_wstring& out_first,
                                                                           velmo_wstring& out_second)
{
    VELMO_TRACE(3, "Line=\"%s\"", in_line.c_str());

    // No quoting protects '#' or ';': a comment runs from either to the end of the line.
    const std::string text = TrimWhiteSpace(in_line.substr(0, in_line.find_first_of("#;")));
    if (text.empty())
    {
        VELMO_TRACE(3, "Blank line");
        return LINE_BLANK;
    }
    if ((text.size() >= 2) && ('[' == text.front()) && (']' == text.back()))
    {
        out_first = velmo_wstring(text.substr(1, text.size() - 2));
        VELMO_TRACE(3, "Section=\"%s\"", out_first.GetAsUTF8().c_str());
        return LINE_SECTION;
    }
    ParseKeyValue(text, out_first, out_second);
    VELMO_TRACE(3, "Key=\"%s\" Value=\"%s\"", out_first.GetAsUTF8().c_str(), out_second.GetAsUTF8().c_str());
    return LINE_KEY_VALUE;
}

void IniFileConfigurationReader::ParseKeyValue(const std::string& in_line, velmo_wstring& out_key,
                                               velmo_wstring& out_value)
{
    if (in_line.empty())
        VELMO_THROW(std::runtime_error("IniFileConfigurationReader::LoadConfiguration(): Line was empty!"));
    const std::size_t equals = in_line.find('=');
    if ((std::string::npos == equals) || (0 == equals))
        VELMO_THROW(std::exception());

    const std::string key = TrimWhiteSpace(in_line.substr(0, equals));
    std::string value = TrimWhiteSpace(in_line.substr(equals + 1));

    if ((value.size() >= 2) && (('\'' == value.front()) || ('"' == value.front())))
    {
        // No escape exists for the quote inside a quoted value: the next one must end the value.
        const std::size_t closing = value.find(value.front(), 1);
        if ((value.size() - 1) != closing)
        {
            VELMO_TRACE(1, "Value incorrectly quoted: %s", value.c_str());
            VELMO_THROW(std::runtime_error(
                "IniFileConfigurationReader::LoadConfiguration(): Value incorrectly quoted: " + value));
        }
        value = value.substr(1, value.size() - 2);
    }

    out_key = velmo_wstring(key);
    out_value = velmo_wstring(value);
}

bool IniFileConfigurationReader::CheckSegmentFilter(const velmo_wstring& in_currentSection,
                                                    const velmo_wstring& in_filter,
                                                    const CaseInsensitiveWStringLess& in_order)
{
    return !in_order(in_currentSection, in_filter) && !in_order(in_filter, in_currentSection);
}

AutoPtr<TextFile> IniFileConfigurationReader::OpenIniFile(const velmo_wstring& in_fileName)
{
    try
    {
        if (in_fileName.IsEmpty())
            return AutoPtr<TextFile>();
        const velmo_wstring path = (IsRelativePath(in_fileName) && (nullptr != m_moduleHandle))
                                       ? (GetModuleDirectory() + in_fileName)
                                       : in_fileName;
        AutoPtr<TextFile> file(new TextFile(path, OPENMODE_READONLY, nullptr, false, false));
        if (file->IsOpen())
            return file;
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    return AutoPtr<TextFile>();
}

bool IniFileConfigurationReader::LoadConfiguration(SectionMap& out_map, const velmo_wstring& in_fileName,
                                                   const velmo_wstring* in_sectionFilter)
{
    VELMO_TRACE(1, "%s : [%s]", in_fileName.GetAsUTF8().c_str(),
                (nullptr != in_sectionFilter) ? in_sectionFilter->GetAsUTF8().c_str() : "");

    AutoPtr<TextFile> file = OpenIniFile(in_fileName);
    if (file.IsNull())
    {
        VELMO_TRACE(1, "Couldn't open file: %s", in_fileName.GetAsUTF8().c_str());
        return false;
    }

    velmo_wstring filter = (nullptr != in_sectionFilter) ? *in_sectionFilter : velmo_wstring();
    filter.ToUpper();
    const CaseInsensitiveWStringLess order = out_map.key_comp();
    SectionMap sections(order);
    velmo_wstring currentSection;
    unsigned long long lineNumber = 0;

    try
    {
        std::string line;
        while (file->ReadLine(line))
        {
            velmo_wstring first;
            velmo_wstring second;
            switch (ParseLine(line, first, second))
            {
            case LINE_SECTION:
                first.ToUpper();
                currentSection = std::move(first);
                break;
            case LINE_KEY_VALUE:
            {
                const bool isKept = CheckSegmentFilter(currentSection, filter, order);
                VELMO_TRACE(3, "Curr=\"%s\" Filter=\"%s\" Result=%s", currentSection.GetAsUTF8().c_str(),
                            filter.GetAsUTF8().c_str(), isKept ? "True" : "False");
                if (isKept)
                {
                    if (!m_caseSensitiveKeys)
                        first.ToUpper();
                    auto sectionIt = sections.find(currentSection);
                    if (sections.end() == sectionIt)
                        sectionIt = sections.emplace(currentSection, ConfigurationMap(order)).first;
                    sectionIt->second.insert_or_assign(std::move(first), Variant(std::move(second)));
                }
                break;
            }
            case LINE_BLANK:
                break;
            }
            ++lineNumber;
        }
    }
    catch (...)
    {
        std::string message = "Unknown exception";
        try
        {
            throw;
        }
        catch (const std::exception& exception)
        {
            message = exception.what();
        }
        catch (...)
        {
        }
        const velmo_wstring& name = file->GetName();
        VELMO_TRACE(1, "Error while reading/parsing line %llu of '%s': %s", lineNumber,
                    name.GetAsUTF8().c_str(), message.c_str());
        VELMO_THROW(ProductException(
            KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "IniParseError", name, std::to_string(lineNumber))));
    }

    file->Close();
    out_map = std::move(sections);
    return true;
}

bool IniFileConfigurationReader::LoadConfiguration(ConfigurationMap& out_map,
                                                   const velmo_wstring& in_fileName,
                                                   const velmo_wstring* in_sectionFilter)
{
    const CaseInsensitiveWStringLess order = out_map.key_comp();
    SectionMap sections(order);
    velmo_wstring filter = (nullptr != in_sectionFilter) ? *in_sectionFilter : velmo_wstring();
    filter.ToUpper();
    if (!LoadConfiguration(sections, in_fileName, filter.IsNull() ? nullptr : &filter))
        return false;

    const auto sectionIt = sections.find(filter);
    if (sections.end() == sectionIt)
        out_map = ConfigurationMap(order);
    else
        out_map = std::move(sectionIt->second);
    return true;
}
} // namespace Velmo::Support
