#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/EncryptionTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSEncryptionUtilsTestFile
{
namespace
{
using EncryptionTest::CanCreateMachineKey;
using EncryptionTest::ThrownKey;

const unsigned char KEY[] = "k3y-of-the-test";
const unsigned char SALT[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The driver's options for encrypted settings: data protection, "_" in front, "_" behind a value for every
// user.
const DSEncryptionOptions SETTING_OPTIONS("_", "_", "_", nullptr, nullptr, 32,
                                          DS_ENCRYPTION_MODE_DATA_PROTECTION, false, true);
// AES with the OpenSSL prefix in use.
const DSEncryptionOptions AES_OPTIONS("", "", "Enc:", KEY, SALT, 15, DS_ENCRYPTION_MODE_AES, true, true);
// AES without prefix and without salt.
const DSEncryptionOptions AES_NO_SALT_OPTIONS("", "", "", KEY, nullptr, 15, DS_ENCRYPTION_MODE_AES, false,
                                              false);

bool IsUpperHex(const std::string& in_text)
{
    return in_text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

class DSEncryptionUtilsTest : public ::testing::Test
{
  protected:
    static std::string Encrypt(const DSEncryptionOptions& in_options, const std::string& in_value,
                               bool in_forAllUsers)
    {
        std::string text;
        DSEncryptionUtils::EncryptValue(text, in_options, in_value, in_forAllUsers);
        return text;
    }

    static std::string Decrypt(const DSEncryptionOptions& in_options, const std::string& in_text,
                               bool* out_forAllUsers = nullptr)
    {
        std::string value;
        const bool forAllUsers = DSEncryptionUtils::DecryptValue(value, in_options, in_text);
        if (nullptr != out_forAllUsers)
            *out_forAllUsers = forAllUsers;
        return value;
    }

    Support::RegistryTest::HiveGuard m_hives;
};

TEST_F(DSEncryptionUtilsTest, ValuesOfEveryLengthComeBack)
{
    std::vector<bool> scopes = {false};
    if (CanCreateMachineKey())
        scopes.push_back(true);
    for (std::size_t length = 0; length <= 33; ++length)
    {
        std::string value;
        for (std::size_t i = 0; i < length; ++i)
            value.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
        for (const bool forAllUsers : scopes)
        {
            const std::string text = Encrypt(SETTING_OPTIONS, value, forAllUsers);
            if (value.empty())
            {
                EXPECT_EQ("", text);
                continue;
            }
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ('_', text.front());
            const std::string hex = text.substr(1, text.size() - (forAllUsers ? 2 : 1));
            EXPECT_TRUE(IsUpperHex(hex)) << text;
            EXPECT_EQ(forAllUsers, '_' == text.back()) << text;
            // A random nonce per value: the same value never gives the same text twice.
            EXPECT_NE(text, Encrypt(SETTING_OPTIONS, value, forAllUsers));
            bool decryptedForAllUsers = !forAllUsers;
            EXPECT_EQ(value, Decrypt(SETTING_OPTIONS, text, &decryptedForAllUsers)) << length;
            EXPECT_EQ(forAllUsers, decryptedForAllUsers);
        }

        for (const DSEncryptionOptions* options : {&AES_OPTIONS, &AES_NO_SALT_OPTIONS})
        {
            const std::string text = Encrypt(*options, value, false);
            EXPECT_EQ(text, Encrypt(*options, value, false));
            const std::size_t prefixLength = value.empty() ? 0 : options->GetOpenSslPrefix().size();
            EXPECT_EQ(0u, text.rfind(options->GetOpenSslPrefix().substr(0, prefixLength), 0));
            EXPECT_TRUE(IsUpperHex(text.substr(prefixLength))) << text;
            EXPECT_EQ(prefixLength + 2 * length, text.size());
            EXPECT_EQ(value, Decrypt(*options, text)) << length;
        }
    }
}

TEST_F(DSEncryptionUtilsTest, StoredTextsFromOutside)
{
    const std::string userText = Encrypt(SETTING_OPTIONS, "secret", false);
    const std::string aesText = Encrypt(AES_OPTIONS, "secret", false);
    std::string flipped = userText;
    flipped[5] = ('0' == flipped[5]) ? '1' : '0';

    struct Case
    {
        const char* m_name;
        const DSEncryptionOptions* m_options;
        std::string m_text;
        std::string m_expectedValue;
        std::string m_expectedError;
    };
    std::vector<Case> cases = {
        {"empty", &SETTING_OPTIONS, "", "", ""},
        {"user value", &SETTING_OPTIONS, userText, "secret", ""},
        {"user value with a suffix added", &SETTING_OPTIONS, userText + "_", "", "DSDecryptError"},
        {"damaged", &SETTING_OPTIONS, flipped, "", "DSDecryptError"},
        {"too short for a blob", &SETTING_OPTIONS, "_0102", "", "DSDecryptError"},
        {"odd length", &SETTING_OPTIONS, "_ABC", "", "DSIHexToBinaryConversionOddLengthError"},
        {"not hex", &SETTING_OPTIONS, "_0G", "", "DSIHexToBinaryConversionInvalidCharacterError"},
        {"not hex either", &SETTING_OPTIONS, "_zz", "", "DSIHexToBinaryConversionInvalidCharacterError"},
        {"not ASCII", &SETTING_OPTIONS, "_0\xC3", "", "DSIHexToBinaryConversionInvalidCharacterError"},
        {"odd and not ASCII", &SETTING_OPTIONS, "_\xC3\xA9\xC3", "",
         "DSIHexToBinaryConversionOddLengthError"},
        // Without the prefix the text is taken for AES, which the setting options have no key for.
        {"no prefix", &SETTING_OPTIONS, userText.substr(1), "", "DSOpenSSLDecryptKeyMissingErr"},
        {"AES prefix", &AES_OPTIONS, aesText, "secret", ""},
        {"AES prefix in other letters", &AES_OPTIONS, "ENC:" + aesText.substr(4), "secret", ""},
        {"no AES prefix: hex as it is", &AES_OPTIONS, "736563726574", "secret", ""},
        {"no AES prefix, odd", &AES_OPTIONS, "73656", "", "DSIHexToBinaryConversionOddLengthError"},
        {"AES prefix, odd", &AES_OPTIONS, "Enc:736", "", "DSIHexToBinaryConversionOddLengthError"},
        {"AES without prefix", &AES_NO_SALT_OPTIONS, Encrypt(AES_NO_SALT_OPTIONS, "secret", false), "secret",
         ""},
    };
    if (CanCreateMachineKey())
    {
        const std::string machineText = Encrypt(SETTING_OPTIONS, "shared", true);
        cases.push_back({"machine value", &SETTING_OPTIONS, machineText, "shared", ""});
        cases.push_back({"machine value without its suffix", &SETTING_OPTIONS,
                         machineText.substr(0, machineText.size() - 1), "", "DSDecryptError"});
    }
    for (const Case& c : cases)
    {
        std::string value = "stale";
        const std::string error =
            ThrownKey([&] { DSEncryptionUtils::DecryptValue(value, *c.m_options, c.m_text); });
        EXPECT_EQ(c.m_expectedError, error) << c.m_name;
        if (c.m_expectedError.empty())
        {
            EXPECT_EQ(c.m_expectedValue, value) << c.m_name;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"G"}),
              TestUtils::Capture([&] { Decrypt(SETTING_OPTIONS, "_0G"); }).params);
}

TEST_F(DSEncryptionUtilsTest, WithoutASuffixTheUsersKeyThenTheMachinesOpensAValue)
{
    const DSEncryptionOptions noSuffix("_", "", "_", nullptr, nullptr, 0, DS_ENCRYPTION_MODE_DATA_PROTECTION,
                                       false, true);
    bool forAllUsers = true;
    EXPECT_EQ("mine", Decrypt(noSuffix, Encrypt(noSuffix, "mine", false), &forAllUsers));
    EXPECT_FALSE(forAllUsers);
    if (!CanCreateMachineKey())
        GTEST_SKIP() << "only root makes the machine's key";
    const std::string machineText = Encrypt(noSuffix, "ours", true);
    EXPECT_EQ('_', machineText.front());
    EXPECT_TRUE(IsUpperHex(machineText.substr(1)));
    EXPECT_EQ("ours", Decrypt(noSuffix, machineText, &forAllUsers));
    EXPECT_FALSE(forAllUsers);
    std::string damaged = machineText;
    damaged[3] = ('0' == damaged[3]) ? '1' : '0';
    EXPECT_EQ("DSDecryptError", ThrownKey([&] { Decrypt(noSuffix, damaged); }));
}

TEST_F(DSEncryptionUtilsTest, MissingKeyOrSalt)
{
    const DSEncryptionOptions noKey("", "", "", nullptr, SALT, 15, DS_ENCRYPTION_MODE_AES, false, true);
    EXPECT_EQ(0, noKey.GetKeyLength());
    const DSEncryptionOptions noSalt("", "", "", KEY, nullptr, 15, DS_ENCRYPTION_MODE_AES, false, true);
    EXPECT_EQ("DSOpenSSLEncryptKeyMissingErr", ThrownKey([&] { Encrypt(noKey, "x", false); }));
    EXPECT_EQ("DSOpenSSLDecryptKeyMissingErr", ThrownKey([&] { Decrypt(noKey, "AB"); }));
    EXPECT_EQ("DSOpenSSLEncryptSaltMissingErr", ThrownKey([&] { Encrypt(noSalt, "x", false); }));
    EXPECT_EQ("DSOpenSSLDecryptSaltMissingErr", ThrownKey([&] { Decrypt(noSalt, "AB"); }));
    // An empty value never reaches OpenSSL.
    EXPECT_EQ("", Encrypt(noKey, "", false));
}

TEST_F(DSEncryptionUtilsTest, CounterModeAddsNoPadding)
{
    std::string cipherText;
    DSEncryptionUtils::EncryptWithOpenSSL("seventeen bytes!!", cipherText, KEY, SALT, 15, true);
    EXPECT_EQ(17u, cipherText.size());
    std::string plainText;
    DSEncryptionUtils::DecryptWithOpenSSL(cipherText, plainText, KEY, SALT, 15, true);
    EXPECT_EQ("seventeen bytes!!", plainText);
    // Another key length is another key.
    DSEncryptionUtils::DecryptWithOpenSSL(cipherText, plainText, KEY, SALT, 14, true);
    EXPECT_NE("seventeen bytes!!", plainText);
}
} // namespace
} // namespace Velmo::DriverSupport::DSEncryptionUtilsTestFile
