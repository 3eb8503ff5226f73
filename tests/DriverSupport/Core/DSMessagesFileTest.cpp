// The driver-support message file holds every message this library raises, with its parameters.

#include "DriverSupport/Core/DSErrors.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace Velmo::DriverSupport::DSMessagesFileTestFile
{
namespace
{
struct Message
{
    int m_params = 0;
    std::string m_text;
};

struct Reader
{
    std::map<std::string, Message> m_messages;
    std::string m_packageId;
    std::string m_key;
};

std::string Attribute(const XML_Char** in_attributes, const char* in_name)
{
    for (int i = 0; nullptr != in_attributes[i]; i += 2)
    {
        if (std::string(in_name) == in_attributes[i])
            return in_attributes[i + 1];
    }
    return std::string();
}

std::map<std::string, Message> ReadMessages(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string document = text.str();

    Reader reader;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(
        parser,
        [](void* in_data, const XML_Char* in_name, const XML_Char** in_attributes)
        {
            Reader& r = *static_cast<Reader*>(in_data);
            if (std::string("Package") == in_name)
                r.m_packageId = Attribute(in_attributes, "ID");
            if ((std::string("Error") == in_name) && (std::to_string(DS_ERROR) == r.m_packageId))
            {
                r.m_key = Attribute(in_attributes, "Key");
                const std::string params = Attribute(in_attributes, "Params");
                r.m_messages[r.m_key].m_params = params.empty() ? 0 : std::stoi(params);
            }
        },
        [](void* in_data, const XML_Char*) { static_cast<Reader*>(in_data)->m_key.clear(); });
    XML_SetCharacterDataHandler(parser,
                                [](void* in_data, const XML_Char* in_text, int in_length)
                                {
                                    Reader& r = *static_cast<Reader*>(in_data);
                                    if (!r.m_key.empty())
                                        r.m_messages[r.m_key].m_text.append(
                                            in_text, static_cast<std::size_t>(in_length));
                                });
    const bool parsed =
        XML_STATUS_OK == XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1);
    XML_ParserFree(parser);
    EXPECT_TRUE(parsed) << in_path;
    return reader.m_messages;
}

TEST(DSMessagesFileTest, EveryRaisedMessageIsThereWithItsParameters)
{
    const std::string path = VELMO_DS_MESSAGES_FILE;
    ASSERT_NE(std::string::npos, path.find(std::string(DS_MESSAGES_FILE_NAME) + "_en-US.xml"));
    const std::map<std::string, Message> messages = ReadMessages(path);

    const std::pair<const char*, int> raised[] = {
        {"DSOpenSSLOutofMemory", 1},
        {"DSOpenSSLError", 2},
        {"DSEncryptError", 1},
        {"DSDecryptError", 1},
        {"DSOpenSSLEncryptKeyMissingErr", 0},
        {"DSOpenSSLDecryptKeyMissingErr", 0},
        {"DSOpenSSLEncryptSaltMissingErr", 0},
        {"DSOpenSSLDecryptSaltMissingErr", 0},
        {"UriParseExceptionErr", 1},
        {"UriParseExceptionErrWithReason", 2},
        {"UnsupportedUriSchemeErr", 1},
        {"DSSslConnectErrorLowerThanMinTls", 2},
        {"DSSslConnectionToNonSslServerError", 1},
        {"DSSslConnectErrorSsl2AndSsl3NotAllowed", 1},
        {"DSCurlRecvError", 0},
        {"DSInvalidPortError", 1},
        {"DSSensitiveConfigUsedInTestError", 1},
        {"DSConfigValTest", 2},
        {"DSTestConfigNotPassedInError", 1},
        {"DSClientCertOrKeyFileLoadError", 0},
        {"DSCaCertsFileLoadError", 0},
        {"DSSslNoCaError", 0},
        {"DSSslErrorMessage", 1},
        {"DSSLError", 1},
        {"DSClientPrivateKeyPropsNeededError", 0},
        {"DSSslClientCertRefusedError", 1},
    };
    for (const auto& [key, params] : raised)
    {
        const auto found = messages.find(key);
        ASSERT_NE(messages.end(), found) << key;
        EXPECT_EQ(params, found->second.m_params) << key;
        for (int i = 1; i <= params; ++i)
            EXPECT_NE(std::string::npos, found->second.m_text.find("%" + std::to_string(i) + "%")) << key;
        EXPECT_EQ(std::string::npos, found->second.m_text.find("%" + std::to_string(params + 1) + "%"))
            << key;
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSMessagesFileTestFile
