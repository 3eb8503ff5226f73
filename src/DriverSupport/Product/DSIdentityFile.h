#pragma once
// The driver identity file: an XML document of product properties (each element that holds no other element
// is one property: its name is the key, its trimmed text the value), stored encrypted with AES-256-CBC under
// the build's identity-file key. It is read once per process; lookups then never lock.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <functional>
#include <map>
#include <string>

namespace Velmo::DriverSupport
{
class DSIdentityFile
{
  public:
    // Keys compared with case, in code-unit order.
    using PropertyMap = std::map<Support::velmo_wstring, Support::velmo_wstring>;

    // The property of the identity file; the file is loaded on the first call of the process and any later
    // path is ignored. A null string when the key is absent. The reference stays valid until Reset.
    static const Support::velmo_wstring& GetIdentityProperty(const Support::velmo_wstring& in_path,
                                                             const Support::velmo_wstring& in_key);

    // Decrypts and parses the file unless a file was loaded already. A missing, unreadable or undecryptable
    // file gives no properties; an XML error keeps those parsed before it.
    static void LoadIdentityFile(const Support::velmo_wstring& in_path);

    // The decrypted bytes of the file; empty when it can't be opened, what was decrypted so far when reading
    // or decrypting fails.
    static void DecryptIdentityFile(const Support::velmo_wstring& in_path, std::string& out_plainText);

    // Receives the properties of a document in order: the element's name and its trimmed text, or null for an
    // element without text.
    using PropertySink =
        std::function<void(const Support::velmo_wstring& in_name, const Support::velmo_wstring* in_value)>;

    // Hands the properties of the document (element names and text are UTF-8) to the sink. True when the
    // document parsed; false on an XML error, with expat's text and line in out_error, after the properties
    // before it. An exception of the sink (or of a handler) stops the parser and is rethrown here.
    static bool ParseIdentityText(const std::string& in_plainText, const PropertySink& in_sink,
                                  std::string* out_error = nullptr);

    // The same into a map: a repeated name takes the later text, an element without text adds its name with
    // a null value and never clears a stored one.
    static bool ParseIdentityText(const std::string& in_plainText, PropertyMap& io_properties,
                                  std::string* out_error = nullptr);

    // The file content for a document (the identity-file writer's half). Throws "DSOpenSSLOutofMemory" or
    // "DSOpenSSLError".
    static std::string EncryptIdentityText(const std::string& in_plainText);

    // Forgets the loaded file, so the next lookup loads again. For tests: no other thread may look up
    // properties meanwhile.
    static void Reset();
};
} // namespace Velmo::DriverSupport
