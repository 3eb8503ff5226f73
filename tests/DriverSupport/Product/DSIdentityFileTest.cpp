#include "DriverSupport/Product/ProductTestUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::DriverSupport::DSIdentityFileTestFile
{
namespace
{
using ProductTest::IdentityDocument;
using ProductTest::ProductFixture;
using ProductTest::W;
using Support::velmo_wstring;

// Property as UTF-8, "<null>" for a null value, "<absent>" for a missing key.
std::string Lookup(const DSIdentityFile::PropertyMap& in_properties, const std::string& in_key)
{
    const auto found = in_properties.find(W(in_key));
    if (in_properties.end() == found)
        return "<absent>";
    return found->second.IsNull() ? "<null>" : found->second.GetAsUTF8();
}

TEST(DSIdentityFileTest, DocumentsBecomeProperties)
{
    struct Case
    {
        const char* m_document;
        const char* m_key;
        const char* m_expected;
        bool m_isWellFormed;
    };
    const Case cases[] = {
        {"<p><vendor-name> Sample </vendor-name></p>", "vendor-name", "Sample", true},
        {"<p><v>\n   Sample   \n  </v></p>", "v", "Sample", true},
        {"<p><v>first</v><v>last</v></p>", "v", "last", true},
        {"<p><vendor-name>x</vendor-name></p>", "Vendor-Name", "<absent>", true},
        {"<p><v a=\"ignored\">x</v></p>", "v", "x", true},
        // The root holds another element: it is no property, whatever text surrounds its children.
        {"<p>\n <v>x</v>\n</p>", "p", "<absent>", true},
        {"<p>before<v>x</v>after</p>", "v", "x", true},
        {"<p><a><v>deep</v></a></p>", "v", "deep", true},
        {"<p><empty/></p>", "empty", "<null>", true},
        {"<p><v>kept</v><v/></p>", "v", "kept", true},
        {"<p><v>   </v></p>", "v", "", true},
        {"<p><v>caf\xC3\xA9</v></p>", "v", "caf\xC3\xA9", true},
        // A broken document keeps what came before the damage.
        {"<p><v>kept</v><w>lost</p>", "v", "kept", false},
        {"<p><v>kept</v><w>lost</p>", "w", "<absent>", false},
        {"not xml", "v", "<absent>", false},
    };
    for (const Case& c : cases)
    {
        DSIdentityFile::PropertyMap properties;
        std::string error;
        EXPECT_EQ(c.m_isWellFormed, DSIdentityFile::ParseIdentityText(c.m_document, properties, &error))
            << c.m_document;
        EXPECT_EQ(c.m_isWellFormed, error.empty()) << c.m_document;
        EXPECT_EQ(c.m_expected, Lookup(properties, c.m_key)) << c.m_document;
    }
}

TEST(DSIdentityFileTest, AFailingHandlerStopsTheParserAndIsRethrownAfterIt)
{
    std::vector<std::string> seen;
    const DSIdentityFile::PropertySink failOnSecond = [&](const velmo_wstring& in_name, const velmo_wstring*)
    {
        seen.push_back(in_name.GetAsUTF8());
        if (2 == seen.size())
            throw std::runtime_error("sink failed");
    };
    EXPECT_THROW(DSIdentityFile::ParseIdentityText("<p><a>1</a><b>2</b><c>3</c><d>4</d></p>", failOnSecond),
                 std::runtime_error);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), seen);
}

TEST(DSIdentityFileTest, FilesDecryptWithTheBuildKey)
{
    Support::FileTest::TempDir dir;
    const std::string document =
        IdentityDocument({{"vendor-name", "Sample"}, {"driver-name", "Sample Driver"}});
    const std::string cipherText = DSIdentityFile::EncryptIdentityText(document);
    ASSERT_EQ(0u, cipherText.size() % 16);
    ASSERT_NE(std::string::npos, document.find("Sample"));
    EXPECT_EQ(std::string::npos, cipherText.find("Sample"));

    struct Case
    {
        const char* m_name;
        std::string m_content;
        std::string m_expected;
    };
    const Case cases[] = {
        {"whole.did", cipherText, document},
        // One block decrypts to nothing: the only update holds it back for the padding check.
        {"one-block.did", DSIdentityFile::EncryptIdentityText("<p/>"), ""},
        // Cut short: the blocks before the cut stay.
        {"cut.did", cipherText.substr(0, 40), document.substr(0, 32)},
        {"empty.did", "", ""},
    };
    for (const Case& c : cases)
    {
        Support::RegistryTest::WriteFile(dir.File(c.m_name), c.m_content);
        std::string plainText = "stale";
        DSIdentityFile::DecryptIdentityFile(dir.WFile(c.m_name), plainText);
        EXPECT_EQ(c.m_expected, plainText) << c.m_name;
    }

    // Foreign bytes fail the padding check and give garbage at most, never a crash.
    Support::RegistryTest::WriteFile(dir.File("foreign.did"), std::string(64, 'x'));
    std::string plainText;
    DSIdentityFile::DecryptIdentityFile(dir.WFile("foreign.did"), plainText);
    EXPECT_LE(plainText.size(), 64u);
    DSIdentityFile::DecryptIdentityFile(dir.WFile("missing.did"), plainText);
    EXPECT_TRUE(plainText.empty());
}

class DSIdentityFileLoadTest : public ProductFixture
{
};

TEST_F(DSIdentityFileLoadTest, TheFirstFileStaysForTheProcess)
{
    const std::string first = WriteDriverFile(
        UniqueName("first.did"), DSIdentityFile::EncryptIdentityText(IdentityDocument({{"k", "first"}})));
    const std::string second = WriteDriverFile(
        UniqueName("second.did"), DSIdentityFile::EncryptIdentityText(IdentityDocument({{"k", "second"}})));

    EXPECT_EQ("first", DSIdentityFile::GetIdentityProperty(W(first), W("k")).GetAsUTF8());
    EXPECT_EQ("first", DSIdentityFile::GetIdentityProperty(W(second), W("k")).GetAsUTF8());
    EXPECT_TRUE(DSIdentityFile::GetIdentityProperty(W(second), W("absent")).IsNull());
}

TEST_F(DSIdentityFileLoadTest, AMissingFileLoadsOnceAsEmpty)
{
    const velmo_wstring missing = W(DriverDirectory() + UniqueName("missing.did"));
    EXPECT_TRUE(DSIdentityFile::GetIdentityProperty(missing, W("vendor-name")).IsNull());
    // Writing the file now changes nothing for this process.
    WriteDriverFile(missing.GetAsUTF8().substr(DriverDirectory().size()),
                    DSIdentityFile::EncryptIdentityText(IdentityDocument({{"vendor-name", "Late"}})));
    EXPECT_TRUE(DSIdentityFile::GetIdentityProperty(missing, W("vendor-name")).IsNull());
}

TEST_F(DSIdentityFileLoadTest, ConcurrentFirstLookupsAllSeeTheWholeFile)
{
    std::vector<std::pair<std::string, std::string>> properties;
    for (int i = 0; i < 200; ++i)
        properties.emplace_back("key" + std::to_string(i), "value" + std::to_string(i));
    const velmo_wstring path = W(WriteDriverFile(
        UniqueName("many.did"), DSIdentityFile::EncryptIdentityText(IdentityDocument(properties))));

    std::atomic<bool> start{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!start.load())
                    std::this_thread::yield();
                for (int i = t; i < 200; i += 8)
                {
                    const std::string key = "key" + std::to_string(i);
                    if (("value" + std::to_string(i)) !=
                        DSIdentityFile::GetIdentityProperty(path, W(key)).GetAsUTF8())
                        ++mismatches;
                }
            });
    }
    start = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}
} // namespace
} // namespace Velmo::DriverSupport::DSIdentityFileTestFile
