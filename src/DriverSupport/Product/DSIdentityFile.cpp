#include "DriverSupport/Product/DSIdentityFile.h"

#include "DriverSupport/Core/DSOpenSSLUtils.h"
#include "DriverSupport/Product/DSIdentityFileKey.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/LibraryStatic.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Files/BinaryFile.h"
#include "Tools/Trace.h"

#include <expat.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <stdexcept>

namespace Velmo::DriverSupport
{
using Support::LibraryStatic;
using Support::velmo_wstring;

namespace
{
constexpr std::size_t CIPHER_BLOCK_SIZE = 16;

struct IdentityState
{
    Support::CriticalSection m_lock;
    // Published once loaded; lookups read it without the lock.
    std::atomic<const DSIdentityFile::PropertyMap*> m_properties{nullptr};

    ~IdentityState() { delete m_properties.load(std::memory_order_acquire); }
};

IdentityState& GetState()
{
    // Kept until the unload: lookups may run while static objects are destroyed.
    static constinit LibraryStatic<IdentityState> s_state;
    return s_state.Get();
}

const velmo_wstring& GetNullString()
{
    static constinit LibraryStatic<velmo_wstring> s_null;
    return s_null.Get();
}

velmo_wstring FromExpatText(const XML_Char* in_text, std::size_t in_length)
{
    if (in_length > static_cast<std::size_t>(INT32_MAX))
        VELMO_THROW(std::length_error("Identity-file text too long"));
    return velmo_wstring::FromUTF8(in_text, static_cast<std::int32_t>(in_length));
}

// What the handlers share. A handler never lets an exception into expat's C frames: it keeps the first one,
// stops the parser and the exception is rethrown once XML_Parse has returned.
struct ParserState
{
    XML_Parser m_parser = nullptr;
    const DSIdentityFile::PropertySink* m_sink = nullptr;
    velmo_wstring m_elementName;
    velmo_wstring m_text;
    std::exception_ptr m_error;

    template <typename F> void Guard(F&& in_handler) noexcept
    {
        if (m_error)
            return;
        try
        {
            in_handler();
        }
        catch (...)
        {
            m_error = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }
};

void XMLCALL OnStartElement(void* in_userData, const XML_Char* in_name, const XML_Char** /*in_attributes*/)
{
    ParserState& state = *static_cast<ParserState*>(in_userData);
    state.Guard(
        [&]
        {
            state.m_elementName = FromExpatText(in_name, std::char_traits<char>::length(in_name));
            // Text before a nested element belongs to no property.
            state.m_text.Clear();
        });
}

void XMLCALL OnCharacterData(void* in_userData, const XML_Char* in_data, int in_length)
{
    ParserState& state = *static_cast<ParserState*>(in_userData);
    // expat hands line ends over as pieces of their own; they are not part of a value.
    if ((in_length <= 0) || ('\n' == in_data[0]))
        return;
    state.Guard([&] { state.m_text += FromExpatText(in_data, static_cast<std::size_t>(in_length)); });
}

void XMLCALL OnEndElement(void* in_userData, const XML_Char* /*in_name*/)
{
    ParserState& state = *static_cast<ParserState*>(in_userData);
    state.Guard(
        [&]
        {
            // The end of an element that held another finds its name cleared: it yields no property.
            if (!state.m_elementName.IsNull() && !state.m_elementName.IsEmpty())
            {
                if (state.m_text.IsNull())
                {
                    (*state.m_sink)(state.m_elementName, nullptr);
                }
                else
                {
                    velmo_wstring value = state.m_text;
                    value.Trim();
                    (*state.m_sink)(state.m_elementName, &value);
                }
            }
            state.m_elementName.Clear();
            state.m_text.Clear();
        });
}

// A cipher context set up with the identity-file key, for one direction.
CipherContextPtr StartIdentityCipher(bool in_encrypt)
{
    unsigned char key[IDENTITY_FILE_KEY_LENGTH];
    unsigned char iv[IDENTITY_FILE_IV_LENGTH];
    if (!DeriveIdentityFileKey(key, iv))
        VELMO_THROW(OpenSslCallError("EVP_BytesToKey"));
    CipherContextPtr context = NewCipherContext();
    ERR_clear_error();
    if (1 != EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, in_encrypt ? 1 : 0))
        VELMO_THROW(OpenSslCallError(in_encrypt ? "EVP_EncryptInit_ex" : "EVP_DecryptInit_ex"));
    return context;
}

struct ParserDeleter
{
    void operator()(XML_ParserStruct* in_parser) const noexcept { XML_ParserFree(in_parser); }
};
} // namespace

const velmo_wstring& DSIdentityFile::GetIdentityProperty(const velmo_wstring& in_path,
                                                         const velmo_wstring& in_key)
{
    const PropertyMap* properties = GetState().m_properties.load(std::memory_order_acquire);
    if (nullptr == properties)
    {
        LoadIdentityFile(in_path);
        properties = GetState().m_properties.load(std::memory_order_acquire);
    }
    const PropertyMap::const_iterator found = properties->find(in_key);
    return (properties->end() == found) ? GetNullString() : found->second;
}

void DSIdentityFile::LoadIdentityFile(const velmo_wstring& in_path)
{
    IdentityState& state = GetState();
    Support::CriticalSectionLock lock(state.m_lock);
    if (nullptr != state.m_properties.load(std::memory_order_relaxed))
        return;

    auto properties = std::make_unique<PropertyMap>();
    std::string plainText;
    DecryptIdentityFile(in_path, plainText);
    if (!plainText.empty() && !ParseIdentityText(plainText, *properties))
        VELMO_TRACE(1, "The identity file \"%s\" is not a well-formed document", in_path.GetAsUTF8().c_str());
    state.m_properties.store(properties.release(), std::memory_order_release);
}

void DSIdentityFile::DecryptIdentityFile(const velmo_wstring& in_path, std::string& out_plainText)
{
    out_plainText.clear();
    try
    {
        if (in_path.IsNull() || in_path.IsEmpty())
            return;
        Support::BinaryFile file(in_path, Support::OPENMODE_READONLY, nullptr, false, false);
        if (!file.IsOpen())
            return;

        CipherContextPtr context = StartIdentityCipher(false);

        unsigned char in[CIPHER_BLOCK_SIZE];
        unsigned char out[2 * CIPHER_BLOCK_SIZE];
        int produced = 0;
        for (;;)
        {
            const std::int64_t count = file.Read(in, sizeof(in));
            if (count <= 0)
                break;
            produced = 0;
            if (1 != EVP_DecryptUpdate(context.get(), out, &produced, in, static_cast<int>(count)))
                VELMO_THROW(OpenSslCallError("EVP_DecryptUpdate"));
            out_plainText.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(produced));
        }
        // A damaged or foreign file fails the padding check here; what was decrypted so far stays.
        if (produced > 0)
        {
            int last = 0;
            if (1 == EVP_DecryptFinal_ex(context.get(), out, &last))
                out_plainText.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(last));
            ERR_clear_error();
        }
    }
    catch (const Support::ErrorException&)
    {
        VELMO_ERROR_TRACE();
    }
}

bool DSIdentityFile::ParseIdentityText(const std::string& in_plainText, PropertyMap& io_properties,
                                       std::string* out_error)
{
    return ParseIdentityText(
        in_plainText,
        [&](const velmo_wstring& in_name, const velmo_wstring* in_value)
        {
            const auto entry = io_properties.try_emplace(in_name).first;
            if (nullptr != in_value)
                entry->second = *in_value;
        },
        out_error);
}

bool DSIdentityFile::ParseIdentityText(const std::string& in_plainText, const PropertySink& in_sink,
                                       std::string* out_error)
{
    if (in_plainText.size() > static_cast<std::size_t>(INT_MAX))
        VELMO_THROW(std::length_error("Identity-file document too long"));
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser)
        VELMO_THROW(std::bad_alloc());

    ParserState state;
    state.m_parser = parser.get();
    state.m_sink = &in_sink;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &OnStartElement, &OnEndElement);
    XML_SetCharacterDataHandler(parser.get(), &OnCharacterData);

    const XML_Status status =
        XML_Parse(parser.get(), in_plainText.data(), static_cast<int>(in_plainText.size()), XML_TRUE);
    if (state.m_error)
        std::rethrow_exception(state.m_error);
    if (XML_STATUS_OK == status)
        return true;
    if (nullptr != out_error)
    {
        *out_error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                     std::to_string(XML_GetCurrentLineNumber(parser.get()));
    }
    return false;
}

std::string DSIdentityFile::EncryptIdentityText(const std::string& in_plainText)
{
    if (in_plainText.size() > static_cast<std::size_t>(INT_MAX) - CIPHER_BLOCK_SIZE)
        VELMO_THROW(std::length_error("Identity-file document too long"));
    CipherContextPtr context = StartIdentityCipher(true);

    std::string cipherText(in_plainText.size() + CIPHER_BLOCK_SIZE, '\0');
    unsigned char* const out = reinterpret_cast<unsigned char*>(cipherText.data());
    int length = 0;
    if (1 != EVP_EncryptUpdate(context.get(), out, &length,
                               reinterpret_cast<const unsigned char*>(in_plainText.data()),
                               static_cast<int>(in_plainText.size())))
        VELMO_THROW(OpenSslCallError("EVP_EncryptUpdate"));
    int finalLength = 0;
    if (1 != EVP_EncryptFinal_ex(context.get(), out + length, &finalLength))
        VELMO_THROW(OpenSslCallError("EVP_EncryptFinal_ex"));
    cipherText.resize(static_cast<std::size_t>(length + finalLength));
    return cipherText;
}

void DSIdentityFile::Reset()
{
    IdentityState& state = GetState();
    Support::CriticalSectionLock lock(state.m_lock);
    delete state.m_properties.exchange(nullptr, std::memory_order_acq_rel);
}
} // namespace Velmo::DriverSupport
