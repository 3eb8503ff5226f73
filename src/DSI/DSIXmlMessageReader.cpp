#include "DSI/DSIXmlMessageReader.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageCache.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Abort.h"

#include <expat.h>

#include <cstring>
#include <stdexcept>

namespace Velmo::DSI
{
using Support::BinaryFile;
using Support::NumberConverter;
using Support::VelmoSettingReader;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::DSI";

constexpr const char g_messagesTag[] = "Messages";
constexpr const char g_packageTag[] = "Package";
constexpr const char g_errorTag[] = "Error";
constexpr const char g_idAttribute[] = "ID";
constexpr const char g_keyAttribute[] = "Key";
constexpr const char g_componentAttribute[] = "Component";
constexpr const char g_nativeErrorCodeAttribute[] = "NativeErrorCode";
constexpr const char g_paramsAttribute[] = "Params";
constexpr const char g_defaultComponentAttribute[] = "DefaultComponent";

// The value of an attribute, compared byte for byte; null when absent.
const char* FindAttribute(const char** in_attributes, const char* in_name)
{
    for (const char** attribute = in_attributes; nullptr != attribute[0]; attribute += 2)
    {
        if (0 == std::strcmp(attribute[0], in_name))
            return attribute[1];
    }
    return nullptr;
}

velmo_wstring FromUTF8(const std::string& in_text)
{
    return velmo_wstring::FromUTF8(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

velmo_wstring Quote(const velmo_wstring& in_path)
{
    velmo_wstring quoted(in_path);
    quoted.Replace(velmo_wstring(u"\""), velmo_wstring(u"\"\""));
    return velmo_wstring(u"\"") + quoted + velmo_wstring(u"\"");
}

// Fills the cache from the parsed messages and suspends the parse at the message that was asked for.
class CacheFillingSink : public IMessageSink
{
  public:
    CacheFillingSink(DSIMessageCache::MessageTable& io_table, const velmo_wstring& in_key,
                     std::int32_t in_componentId, const velmo_wstring* in_vendorPrefix)
        : m_table(io_table), m_key(in_key), m_componentId(in_componentId), m_vendorPrefix(in_vendorPrefix)
    {
    }

    bool OnMessage(std::int32_t in_packageId, const velmo_wstring& in_key, const velmo_wstring& in_message,
                   std::int32_t in_nativeErrorCode) override
    {
        DSIMessageCache::Entry entry;
        entry.m_text = (nullptr != m_vendorPrefix) ? (*m_vendorPrefix + in_message) : in_message;
        entry.m_nativeErrorCode = in_nativeErrorCode;
        // The first message of a key wins.
        m_table[in_packageId].try_emplace(in_key, std::move(entry));
        // Suspend at the message asked for; parse on past every other.
        if ((in_packageId == m_componentId) && (in_key == m_key))
            m_isFound = true;
        return m_isFound;
    }

    bool IsFound() const noexcept { return m_isFound; }

  private:
    DSIMessageCache::MessageTable& m_table;
    const velmo_wstring& m_key;
    std::int32_t m_componentId;
    const velmo_wstring* m_vendorPrefix;
    bool m_isFound = false;
};
} // namespace

// ---- DSIXmlMessageReader

DSIXmlMessageReader::DSIXmlMessageReader(velmo_wstring in_fileName, std::string in_locale,
                                         bool in_useComponentPrefix)
    : m_fileName(std::move(in_fileName)), m_locale(std::move(in_locale)),
      m_useComponentPrefix(in_useComponentPrefix)
{
}

DSIXmlMessageReader::~DSIXmlMessageReader() = default;

std::vector<velmo_wstring> DSIXmlMessageReader::GetCandidatePaths(bool in_quoted) const
{
    IDriver* driver = DSIDriverSingleton::GetInstance();
    const std::string moduleDirectory =
        (nullptr != driver) ? driver->GetModuleDirectory().GetAsUTF8() : std::string();
    const velmo_wstring directory = FromUTF8(VelmoSettingReader::GetErrorMessagesPath(moduleDirectory));
    const velmo_wstring locale = FromUTF8(m_locale);

    std::vector<velmo_wstring> paths;
    paths.push_back(directory + locale + velmo_wstring(u"/") + m_fileName + velmo_wstring(u".xml"));
    paths.push_back(directory + m_fileName + velmo_wstring(u"_") + locale + velmo_wstring(u".xml"));
    if (in_quoted)
    {
        for (velmo_wstring& path : paths)
            path = Quote(path);
    }
    return paths;
}

AutoPtr<BinaryFile> DSIXmlMessageReader::OpenFile()
{
    if (m_isOpenAttempted)
        return AutoPtr<BinaryFile>();

    Support::ILogger* log = DSIDriverSingleton::GetDriverLog();
    AutoPtr<BinaryFile> result;
    for (const velmo_wstring& path : GetCandidatePaths(false))
    {
        try
        {
            AutoPtr<BinaryFile> file(new BinaryFile(path, Support::OPENMODE_READONLY, log, false, false));
            if (file->IsOpen())
            {
                result = std::move(file);
                m_openedFilePath = Quote(path);
                break;
            }
        }
        catch (...)
        {
            const std::string text = Support::GetCurrentExceptionMessage().GetAsUTF8();
            DEBUG_LOG(log, LOG_NAMESPACE, "DSIXmlMessageReader", "OpenFile",
                      "Exception occurred when attempting to open file '%s': %s", path.GetAsUTF8().c_str(),
                      text.c_str());
        }
    }
    m_isOpenAttempted = true;
    return result;
}

bool DSIXmlMessageReader::EnsureParser()
{
    if (m_parserContext.IsNull())
    {
        if (m_isReadToEnd)
            return true;
        AutoPtr<BinaryFile> file = OpenFile();
        if (file.IsNull())
            return false;
        m_parserContext.Reset(new ParserContext(std::move(file), m_useComponentPrefix));
    }
    return true;
}

bool DSIXmlMessageReader::ReadUntilMessage(const velmo_wstring& in_key, std::int32_t in_componentId,
                                           const velmo_wstring* in_vendorPrefix, DSIMessageCache& io_cache,
                                           bool& out_found)
{
    out_found = false;
    try
    {
        if (!EnsureParser())
            return false;
        if (m_parserContext.IsNull())
            return true;

        CacheFillingSink sink(io_cache.GetMessageTable(m_locale), in_key, in_componentId, in_vendorPrefix);
        m_parserContext->ParseXMLFile(sink);
        if (sink.IsFound())
        {
            out_found = true;
        }
        else
        {
            m_parserContext.Reset();
            m_isReadToEnd = true;
        }
        return true;
    }
    catch (...)
    {
        m_parserContext.Reset();
        VELMO_RETHROW();
    }
}

const velmo_wstring& DSIXmlMessageReader::GetOpenedFilePath()
{
    EnsureParser();
    return m_openedFilePath;
}

// ---- ParserContext

ParserContext::ParserContext(AutoPtr<BinaryFile> in_file, bool in_useComponentPrefix)
    : m_file(std::move(in_file)), m_useComponentPrefix(in_useComponentPrefix)
{
    m_parser = XML_ParserCreate(nullptr);
    if (nullptr == m_parser)
        VELMO_THROW(
            DSIException(Support::PREFORMATTED,
                         velmo_wstring(u"Cannot create XML parser (XML_ParserCreate() returned NULL)."), 0));
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &ParserContext::StartElementHandler, &ParserContext::EndElementHandler);
    XML_SetCharacterDataHandler(m_parser, &ParserContext::CharacterDataHandler);
    m_file->SetErrorMode(Support::ERROR_MODE_THROW);

    try
    {
        FillBuffer();
        if ((0 == m_bufferFilled) && m_isFileDone)
        {
            ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "ParserContext",
                      "Error message file '%s' was empty.", GetFilePath().c_str());
            VELMO_THROW(std::runtime_error("Error message file was empty."));
        }
    }
    catch (...)
    {
        XML_ParserFree(m_parser);
        VELMO_RETHROW();
    }
}

ParserContext::~ParserContext()
{
    VELMO_ASSERT(nullptr == m_sink);
    try
    {
        if (1 == m_parseStatus)
            StopParser();
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    XML_ParserFree(m_parser);
}

std::string ParserContext::GetFilePath() const
{
    return m_file.IsNull() ? std::string() : m_file->GetName().GetAsUTF8();
}

std::uint64_t ParserContext::GetCurrentLine() const
{
    return static_cast<std::uint64_t>(XML_GetCurrentLineNumber(m_parser));
}

void ParserContext::FillBuffer()
{
    VELMO_ASSERT(!m_isFileDone);
    std::int64_t count = m_file->Read(m_buffer, static_cast<std::size_t>(BUFFER_SIZE));
    if (0 == count)
    {
        m_bufferFilled = 0;
        m_isFileDone = true;
    }
    else
    {
        m_bufferFilled = static_cast<std::uint32_t>(count);
        if (m_bufferFilled < BUFFER_SIZE)
        {
            count = m_file->Read(m_buffer + m_bufferFilled,
                                 static_cast<std::size_t>(BUFFER_SIZE - m_bufferFilled));
            if (0 == count)
                m_isFileDone = true;
            else
                m_bufferFilled += static_cast<std::uint32_t>(count);
        }
    }
    if (m_isFileDone)
        m_file->Close();
}

bool ParserContext::ParseXMLFile(IMessageSink& io_sink)
{
    VELMO_ASSERT(nullptr == m_sink);
    struct SinkScope
    {
        IMessageSink*& m_slot;
        ~SinkScope() { m_slot = nullptr; }
    } sinkScope{m_sink};
    m_sink = &io_sink;

    for (;;)
    {
        if (STOPPED == m_state)
            return false;
        // A file whose length is a multiple of the chunk size ends with an empty final chunk.
        if ((0 == m_bufferFilled) && !m_isFileDone)
        {
            m_state = STOPPED;
            VELMO_THROW(std::runtime_error("unexpected EOF while parsing error message file."));
        }

        const XML_Status status =
            (0 == m_parseStatus)
                ? XML_Parse(m_parser, m_buffer, static_cast<int>(m_bufferFilled), m_isFileDone ? 1 : 0)
                : XML_ResumeParser(m_parser);

        if (m_handlerException)
        {
            m_state = STOPPED;
            std::rethrow_exception(std::exchange(m_handlerException, nullptr));
        }
        if (XML_STATUS_ERROR == status)
        {
            m_state = STOPPED;
            const XML_Error code = XML_GetErrorCode(m_parser);
            ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "ParseXMLFile",
                      "Parsing error occurred at line %llu of file \"%s\": (%d) %s",
                      static_cast<unsigned long long>(GetCurrentLine()), GetFilePath().c_str(),
                      static_cast<int>(code), XML_ErrorString(code));
            VELMO_THROW(std::runtime_error("XML_Parse() failed while parsing error message file."));
        }
        if (XML_STATUS_SUSPENDED == status)
        {
            m_parseStatus = 1;
            m_isStopped = false;
            return true;
        }

        m_isStopped = false;
        if (m_isFileDone)
        {
            if (!m_packageSeen)
                VELMO_THROW(std::runtime_error("Error message file contained no package tag."));
            m_state = STOPPED;
        }
        else
        {
            FillBuffer();
        }
        m_parseStatus = 0;
    }
}

// ---- expat callbacks

void ParserContext::StartElementHandler(void* in_userData, const char* in_name, const char** in_attributes)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        context->OnStartElement(in_name, in_attributes);
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

void ParserContext::EndElementHandler(void* in_userData, const char* in_name)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        context->OnEndElement(in_name);
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

void ParserContext::CharacterDataHandler(void* in_userData, const char* in_data, int in_length)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        // expat may still report what it has already read after a stop; it belongs to the abandoned parse.
        if (context->m_isStopped)
            return;
        VELMO_ASSERT(STOPPED != context->m_state);
        if (ERROR_TAG == context->m_state)
            context->m_characterData.append(in_data, static_cast<std::size_t>(in_length));
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

void ParserContext::OnHandlerException()
{
    const std::string text = Support::GetCurrentExceptionMessage().GetAsUTF8();
    const long long line = (STOPPED == m_state) ? -1 : static_cast<long long>(GetCurrentLine());
    ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "HandlerGuard",
              "Exception occured at line %lld of file '%s': %s", line, GetFilePath().c_str(), text.c_str());
    if (!m_handlerException)
        m_handlerException = std::current_exception();
    StopParser();
}

void ParserContext::OnStartElement(const char* in_name, const char** in_attributes)
{
    if (m_isStopped)
        return;
    if (STOPPED == m_state)
        VELMO_FATAL("Shouldn't be stopped at this point.");

    switch (m_state)
    {
    case NO_TAG:
        if (0 == std::strcmp(in_name, g_messagesTag))
            m_state = MESSAGES_TAG;
        break;
    case MESSAGES_TAG:
        if (0 == std::strcmp(in_name, g_packageTag))
        {
            m_state = PACKAGE_TAG;
            m_packageSeen = true;
            ProcessPackage(in_attributes);
        }
        break;
    case PACKAGE_TAG:
        if (0 == std::strcmp(in_name, g_errorTag))
        {
            m_state = ERROR_TAG;
            ProcessError(in_attributes);
        }
        break;
    default:
        ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "StartElementHandler",
                  "Unexpected nested element '%s' found under '%s' element in file '%s' line %llu", in_name,
                  g_errorTag, GetFilePath().c_str(), static_cast<unsigned long long>(GetCurrentLine()));
        StopParser();
        break;
    }
}

void ParserContext::OnEndElement(const char* in_name)
{
    if (m_isStopped)
        return;
    if (STOPPED == m_state)
        VELMO_FATAL("Shouldn't be stopped at this point.");

    switch (m_state)
    {
    case NO_TAG:
    {
        const XML_Error code = XML_GetErrorCode(m_parser);
        ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "EndElementHandler",
                  "Unexpected end tag '%s' occurred on line %llu of file \"%s\": (%d) %s", in_name,
                  static_cast<unsigned long long>(GetCurrentLine()), GetFilePath().c_str(),
                  static_cast<int>(code), XML_ErrorString(code));
        VELMO_THROW(std::runtime_error("Unexpected end tag."));
    }
    // An end tag that closes nothing here belongs to an element the start handler skipped.
    case MESSAGES_TAG:
        if (0 == std::strcmp(in_name, g_messagesTag))
            m_state = NO_TAG;
        break;
    case PACKAGE_TAG:
        if (0 == std::strcmp(in_name, g_packageTag))
            m_state = MESSAGES_TAG;
        break;
    default:
        // Elements nested in "Error" stop the parse at their start tag.
        if (0 != std::strcmp(in_name, g_errorTag))
            VELMO_FATAL("Unexpected end tag '%s' in an Error element.", in_name);
        m_state = PACKAGE_TAG;
        DeliverMessage();
        break;
    }
}

void ParserContext::ProcessPackage(const char** in_attributes)
{
    const char* defaultComponent =
        RequireAttribute(in_attributes, "ProcessPackage", g_packageTag, g_defaultComponentAttribute);
    if (nullptr == defaultComponent)
        return;
    m_packageDefaultComponent = velmo_wstring::FromUTF8(defaultComponent);

    const char* id = RequireAttribute(in_attributes, "ProcessPackage", g_packageTag, g_idAttribute);
    if (nullptr == id)
        return;
    m_packageId = NumberConverter::ConvertStringToInt32(id, true);
}

void ParserContext::ProcessError(const char** in_attributes)
{
    m_characterData.clear();
    const char* key = RequireAttribute(in_attributes, "ProcessError", g_errorTag, g_keyAttribute);
    if (nullptr == key)
        return;
    m_errorKey = velmo_wstring::FromUTF8(key);

    const char* nativeErrorCode =
        RequireAttribute(in_attributes, "ProcessError", g_errorTag, g_nativeErrorCodeAttribute);
    if (nullptr == nativeErrorCode)
        return;
    m_nativeErrorCode = NumberConverter::ConvertStringToInt32(nativeErrorCode, true);

    const char* component = FindAttribute(in_attributes, g_componentAttribute);
    m_errorComponent = (nullptr != component) ? velmo_wstring::FromUTF8(component) : velmo_wstring();

    const char* params = FindAttribute(in_attributes, g_paramsAttribute);
    m_params = (nullptr != params) ? NumberConverter::ConvertStringToUInt16(params, true) : 0;
}

void ParserContext::DeliverMessage()
{
    velmo_wstring message(velmo_wstring::GetEmptyString());
    if (m_useComponentPrefix)
    {
        message += velmo_wstring(u"[");
        message += m_errorComponent.IsNull() ? m_packageDefaultComponent : m_errorComponent;
        message += velmo_wstring(u"] ");
    }
    message += velmo_wstring(u"(") + NumberConverter::ConvertInt32ToWString(m_nativeErrorCode) +
               velmo_wstring(u") ");
    if (m_characterData.empty())
    {
        DEBUG_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", "EndElementHandler",
                  "Message for messagekey '%s' in file '%s' is empty.", m_errorKey.GetAsUTF8().c_str(),
                  GetFilePath().c_str());
    }
    else
    {
        message += FromUTF8(m_characterData);
    }

    VELMO_ASSERT(nullptr != m_sink);
    if (m_sink->OnMessage(m_packageId, m_errorKey, message, m_nativeErrorCode))
        SuspendParser();
}

const char* ParserContext::RequireAttribute(const char** in_attributes, const char* in_method,
                                            const char* in_element, const char* in_attribute)
{
    const char* value = FindAttribute(in_attributes, in_attribute);
    if (nullptr != value)
        return value;
    ERROR_LOG(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, "ParserContext", in_method,
              "'%s' element with no '%s' attribute found in file '%s' line %llu", in_element, in_attribute,
              GetFilePath().c_str(), static_cast<unsigned long long>(GetCurrentLine()));
    StopParser();
    return nullptr;
}

void ParserContext::StopParser()
{
    if (m_isStopped)
        return;
    const XML_Status result = XML_StopParser(m_parser, XML_FALSE);
    if (XML_STATUS_OK != result)
        VELMO_TRACE(1, "Unexpected result from XML_StopParser: %d", static_cast<int>(result));
    if (!m_file.IsNull() && m_file->IsOpen())
        m_file->Close();
    m_isStopped = true;
}

void ParserContext::SuspendParser()
{
    const XML_Status result = XML_StopParser(m_parser, XML_TRUE);
    if (XML_STATUS_OK != result)
        VELMO_FATAL("XML_StopParser(%p, 1) failed: %d", static_cast<void*>(m_parser),
                    static_cast<int>(result));
}
} // namespace Velmo::DSI
