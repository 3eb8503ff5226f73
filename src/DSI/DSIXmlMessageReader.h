#pragma once
// One XML message file (a base name in one locale), opened on first need and parsed incrementally with expat:
// a lookup parses only until the message it wants, caching every message it passes, and the next lookup
// resumes there.
//
// File format: root "Messages", elements "Package" (attributes "ID", the component ID, and
// "DefaultComponent", its name in brackets) holding "Error" elements (attributes "Key", "NativeErrorCode",
// optional "Component" and "Params") whose text is the message. A message is stored as
// "[component] (code) text". For base name B and locale L the file is looked for at <dir>/L/B.xml, then at
// <dir>/B_L.xml, where <dir> is the setting "ERRORMESSAGESPATH" applied to the driver's module directory.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Files/BinaryFile.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <expat.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::velmo_wstring;

class DSIMessageCache;
class ParserContext;

// Receives each message the parser completes; true suspends the parse right after it.
class IMessageSink
{
  public:
    virtual ~IMessageSink() = default;
    virtual bool OnMessage(std::int32_t in_packageId, const velmo_wstring& in_key,
                           const velmo_wstring& in_message, std::int32_t in_nativeErrorCode) = 0;
};

class DSIXmlMessageReader
{
  public:
    // Opens nothing yet. With in_useComponentPrefix each message starts with "[component] ".
    DSIXmlMessageReader(velmo_wstring in_fileName, std::string in_locale, bool in_useComponentPrefix);
    ~DSIXmlMessageReader();

    DSIXmlMessageReader(const DSIXmlMessageReader&) = delete;
    DSIXmlMessageReader& operator=(const DSIXmlMessageReader&) = delete;

    // The two places the file is looked for, in order; quoted: each in double quotes, inner quotes doubled.
    std::vector<velmo_wstring> GetCandidatePaths(bool in_quoted) const;

    // Parses until the message (key, component) is cached or the file ends. False when the file could not be
    // opened; out_found tells whether the message is now in the cache. A parse failure drops the parser and
    // passes the exception on; the file is never opened again.
    bool ReadUntilMessage(const velmo_wstring& in_key, std::int32_t in_componentId,
                          const velmo_wstring* in_vendorPrefix, DSIMessageCache& io_cache, bool& out_found);

    // The quoted path of the file opened, or a null string when none could be.
    const velmo_wstring& GetOpenedFilePath();

    const std::string& GetLocale() const noexcept { return m_locale; }

  private:
    AutoPtr<Support::BinaryFile> OpenFile();
    bool EnsureParser();

    velmo_wstring m_fileName;
    std::string m_locale;
    bool m_useComponentPrefix;
    AutoPtr<ParserContext> m_parserContext;
    velmo_wstring m_openedFilePath;
    bool m_isOpenAttempted = false;
    bool m_isReadToEnd = false;
};

// The expat parse of one open message file, fed in chunks of 8,192 bytes.
class ParserContext
{
  public:
    static constexpr std::uint32_t BUFFER_SIZE = 8192;

    // Reads the first chunk; an empty file throws std::runtime_error "Error message file was empty.".
    ParserContext(AutoPtr<Support::BinaryFile> in_file, bool in_useComponentPrefix);
    ~ParserContext();

    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;

    // Parses on, handing each message to the sink. True when the sink suspended the parse after a message,
    // false when the file is finished. Malformed files throw std::runtime_error; an exception raised while
    // handling an element is rethrown here once expat has returned.
    bool ParseXMLFile(IMessageSink& io_sink);

  private:
    enum State
    {
        NO_TAG = 0,
        MESSAGES_TAG = 1,
        PACKAGE_TAG = 2,
        ERROR_TAG = 3,
        STOPPED = 4
    };

    // expat callbacks: no exception ever leaves them.
    static void StartElementHandler(void* in_userData, const char* in_name, const char** in_attributes);
    static void EndElementHandler(void* in_userData, const char* in_name);
    static void CharacterDataHandler(void* in_userData, const char* in_data, int in_length);

    void OnStartElement(const char* in_name, const char** in_attributes);
    void OnEndElement(const char* in_name);
    void ProcessPackage(const char** in_attributes);
    void ProcessError(const char** in_attributes);
    void DeliverMessage();
    // The attribute's value; when the element lacks it, logs the error, stops the parser and returns null.
    const char* RequireAttribute(const char** in_attributes, const char* in_method, const char* in_element,
                                 const char* in_attribute);
    void OnHandlerException();

    void FillBuffer();
    void StopParser();
    void SuspendParser();
    std::string GetFilePath() const;
    std::uint64_t GetCurrentLine() const;

    AutoPtr<Support::BinaryFile> m_file;
    char m_buffer[BUFFER_SIZE];
    std::uint32_t m_bufferFilled = 0;
    IMessageSink* m_sink = nullptr;
    State m_state = NO_TAG;
    std::int32_t m_packageId = 0;
    velmo_wstring m_errorKey;
    velmo_wstring m_errorComponent;
    std::int32_t m_nativeErrorCode = 0;
    std::uint16_t m_params = 0;
    velmo_wstring m_packageDefaultComponent;
    std::string m_characterData;
    XML_Parser m_parser = nullptr;
    bool m_useComponentPrefix;
    std::int32_t m_parseStatus = 0;
    bool m_isFileDone = false;
    // Starts clear, so that a handler can stop the parse of the very first chunk.
    bool m_isStopped = false;
    bool m_packageSeen = false;
    // An exception a handler caught; expat's C frames never see it.
    std::exception_ptr m_handlerException;
};
} // namespace Velmo::DSI
