// SQLGetInfo into an application's ANSI buffer against SQLGetInfoW on the same connection, through the
// exported functions over the test DSI driver: every information type of the ranges ODBC defines, every
// kind of buffer (none, 0, 1, 2 and odd bytes, one short of the text, exact, one more, large; with and
// without a length cell), in three ANSI encodings (UTF-8 and Latin-1, where ASCII stays one byte each, and
// EBCDIC, where it does not), over ASCII values, values with characters of two, three and four UTF-8 bytes,
// and values longer than a wide buffer's first size. The character-string types are those ODBC names as
// such; their ANSI answer is the wide answer's text in the ANSI encoding by plain ICU, cut after its last
// whole character that leaves room for the terminator, with the whole text's length in bytes and 01004 when
// cut. Every other type's answer is the wide call's, byte for byte.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/CInterface/IcuNarrowText.h"
#include "ODBC/Driver/DriverState.h"

#include "DSI/DSIConnProperties.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace GetInfoAnsiTestFile
{
namespace
{
using namespace Velmo;
using namespace Velmo::ODBC;
using namespace Velmo::ODBC::ExportsTest;
using Support::EncodingType;

// The character-string information types of ODBC's SQLGetInfo.
const std::set<SQLUSMALLINT> STRING_INFO_TYPES = {
    SQL_ACCESSIBLE_PROCEDURES,  SQL_ACCESSIBLE_TABLES,      SQL_CATALOG_NAME,
    SQL_CATALOG_NAME_SEPARATOR, SQL_CATALOG_TERM,           SQL_COLLATION_SEQ,
    SQL_COLUMN_ALIAS,           SQL_DATA_SOURCE_NAME,       SQL_DATA_SOURCE_READ_ONLY,
    SQL_DATABASE_NAME,          SQL_DBMS_NAME,              SQL_DBMS_VER,
    SQL_DESCRIBE_PARAMETER,     SQL_DM_VER,                 SQL_DRIVER_NAME,
    SQL_DRIVER_ODBC_VER,        SQL_DRIVER_VER,             SQL_EXPRESSIONS_IN_ORDERBY,
    SQL_IDENTIFIER_QUOTE_CHAR,  SQL_INTEGRITY,              SQL_KEYWORDS,
    SQL_LIKE_ESCAPE_CLAUSE,     SQL_MAX_ROW_SIZE_INCLUDES_LONG, SQL_MULT_RESULT_SETS,
    SQL_MULTIPLE_ACTIVE_TXN,    SQL_NEED_LONG_DATA_LEN,     SQL_ODBC_VER,
    SQL_ORDER_BY_COLUMNS_IN_SELECT, SQL_OUTER_JOINS,        SQL_PROCEDURE_TERM,
    SQL_PROCEDURES,             SQL_ROW_UPDATES,            SQL_SCHEMA_TERM,
    SQL_SEARCH_PATTERN_ESCAPE,  SQL_SERVER_NAME,            SQL_SPECIAL_CHARACTERS,
    SQL_TABLE_TERM,             SQL_USER_NAME,              SQL_XOPEN_CLI_YEAR};

// The ranges of ODBC's information types (ODBC 1 to 3.8, the X/Open ones and ODBC 2's outer joins), with
// unknown types between them.
std::vector<SQLUSMALLINT> InfoTypesToTry()
{
    std::vector<SQLUSMALLINT> types;
    for (int type = 0; type <= 200; ++type)
        types.push_back(static_cast<SQLUSMALLINT>(type));
    for (int type = 1750; type <= 1760; ++type)
        types.push_back(static_cast<SQLUSMALLINT>(type));
    for (int type = 10000; type <= 10030; ++type)
        types.push_back(static_cast<SQLUSMALLINT>(type));
    for (int type = 65000; type <= 65010; ++type)
        types.push_back(static_cast<SQLUSMALLINT>(type));
    return types;
}

// What one SQLGetInfo call gave: its code, the length cell, the buffer (filled with 0xAA before) and the
// connection's states after it.
struct Answer
{
    SQLRETURN m_result = 0;
    SQLSMALLINT m_length = -7;
    std::vector<unsigned char> m_bytes;
    std::vector<std::string> m_states;

    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& io_stream, const Answer& in_answer)
{
    io_stream << "code " << in_answer.m_result << ", length " << in_answer.m_length << ", states {";
    for (const std::string& state : in_answer.m_states)
        io_stream << state << " ";
    io_stream << "}, bytes";
    for (unsigned char byte : in_answer.m_bytes)
        io_stream << " " << static_cast<int>(byte);
    return io_stream;
}

constexpr std::size_t SLACK = 8;

// A buffer form: no target (nullopt) or one of that many bytes; with or without the length cell.
struct Form
{
    std::optional<SQLSMALLINT> m_bufferLength;
    bool m_isLengthWanted;
};

Answer Call(bool in_isAnsi, SQLHDBC in_connection, SQLUSMALLINT in_infoType, const Form& in_form)
{
    Answer answer;
    std::vector<unsigned char> buffer(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(in_form.m_bufferLength.value_or(0), 0)) + SLACK, 0xAA);
    SQLPOINTER target = in_form.m_bufferLength ? buffer.data() : nullptr;
    const SQLSMALLINT bufferLength = in_form.m_bufferLength.value_or(0);
    SQLSMALLINT* length = in_form.m_isLengthWanted ? &answer.m_length : nullptr;
    answer.m_result = in_isAnsi ? SQLGetInfo(in_connection, in_infoType, target, bufferLength, length)
                                : SQLGetInfoW(in_connection, in_infoType, target, bufferLength, length);
    answer.m_bytes = buffer;
    answer.m_states = ReadStates(SQL_HANDLE_DBC, in_connection);
    return answer;
}

using IcuNarrowText::Narrow;
using IcuNarrowText::WholeCharacterPrefix;

// The ANSI answer ODBC asks for, from the whole text: the longest prefix of whole characters that leaves room
// for the terminator, the whole length in bytes, and 01004 when cut.
Answer ExpectedAnsi(const std::u16string& in_text, EncodingType in_encoding, const Form& in_form)
{
    const std::string narrow = Narrow(in_text, in_encoding);
    Answer expected;
    expected.m_result = SQL_SUCCESS;
    expected.m_length = in_form.m_isLengthWanted ? static_cast<SQLSMALLINT>(narrow.size()) : -7;
    const SQLSMALLINT bufferLength = in_form.m_bufferLength.value_or(0);
    expected.m_bytes.assign(static_cast<std::size_t>(std::max<SQLSMALLINT>(bufferLength, 0)) + SLACK, 0xAA);
    if (!in_form.m_bufferLength)
        return expected;
    if (narrow.size() + 1 > static_cast<std::size_t>(bufferLength))
    {
        expected.m_result = SQL_SUCCESS_WITH_INFO;
        expected.m_states = {"01004"};
    }
    if (0 == bufferLength)
        return expected;
    const std::string prefix =
        WholeCharacterPrefix(in_text, in_encoding, static_cast<std::size_t>(bufferLength));
    std::copy(prefix.begin(), prefix.end(), expected.m_bytes.begin());
    expected.m_bytes[prefix.size()] = 0;
    return expected;
}

// The buffer forms tried for a text of in_ansiLength bytes.
std::vector<Form> FormsFor(std::size_t in_ansiLength)
{
    const auto exact = static_cast<SQLSMALLINT>(in_ansiLength);
    std::vector<Form> forms = {{std::nullopt, true}, {std::nullopt, false}};
    for (SQLSMALLINT size : {SQLSMALLINT{0}, SQLSMALLINT{1}, SQLSMALLINT{2}, SQLSMALLINT{7}, exact,
                             static_cast<SQLSMALLINT>(exact + 1), static_cast<SQLSMALLINT>(exact + 2),
                             SQLSMALLINT{4097}, SQLSMALLINT{16000}})
    {
        forms.push_back({size, true});
        forms.push_back({size, false});
    }
    forms.push_back({SQLSMALLINT{-1}, true});
    return forms;
}

std::string Describe(const Form& in_form)
{
    return (in_form.m_bufferLength ? "buffer " + std::to_string(*in_form.m_bufferLength) : "no buffer") +
           (in_form.m_isLengthWanted ? ", length wanted" : ", no length");
}

// The whole wide text of a string type, read with a buffer that holds it.
std::optional<std::u16string> WideText(SQLHDBC in_connection, SQLUSMALLINT in_infoType)
{
    std::vector<SQLWCHAR> text(16383, 0);
    SQLSMALLINT length = 0;
    if (SQL_SUCCESS != SQLGetInfoW(in_connection, in_infoType, text.data(),
                                   static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR)), &length))
        return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()),
                          static_cast<std::size_t>(length) / sizeof(SQLWCHAR));
}

std::u16string Number(int in_value)
{
    const std::string digits = std::to_string(in_value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string LongAscii(std::size_t in_words)
{
    std::u16string text;
    for (std::size_t i = 0; i < in_words; ++i)
        text += (i ? u"," : u"") + std::u16string(u"KEYWORD") + static_cast<char16_t>(u'A' + i % 26);
    return text;
}

struct Round
{
    EncodingType m_encoding;
    // The DBMS name, beside the test driver's ASCII values.
    std::u16string m_dbmsName;
    bool m_isEveryType;
};

TEST(GetInfoAnsiTest, EveryInformationTypeAnswersInAnsiWhatItAnswersWide)
{
    const Round rounds[] = {
        {Support::ENC_UTF8, u"Base de donn\u00e9es \u6570\u636e\u5e93 \U0001F600 end", true},
        {Support::ENC_LATIN1, u"Base de donn\u00e9es \u00e0 \u00df", false},
        // The only character beyond ASCII last, past the last whole group of eight units.
        {Support::ENC_LATIN1, u"Velmo DBMS version \u00e9", false},
        {Support::ENC_IBM037, u"Velmo DBMS", false}};
    // A user name longer than a first wide buffer, keywords longer than any fast copy.
    const std::u16string userName = LongAscii(40);
    const std::u16string keywords = LongAscii(600);
    for (const Round& round : rounds)
    {
        SCOPED_TRACE(Support::ICUUtils::GetEncoding(round.m_encoding));
        ExportsScope scope;
        const SQLHDBC connection = scope.AllocConnection(scope.AllocEnvironment());
        const std::u16string connectionString =
            u"DSN=velmo;ConnectionProperty." + Number(DSI::DSI_CONN_APP_CHAR_ENCODING) + u"=" +
            Number(round.m_encoding) + u";ConnectionProperty." + Number(DSI::DSI_CONN_DBMS_NAME) +
            u"=" + round.m_dbmsName + u";ConnectionProperty." + Number(DSI::DSI_CONN_USER_NAME) + u"=" +
            userName + u";ConnectionProperty." + Number(DSI::DSI_CONN_KEYWORDS) + u"=" + keywords;
        std::vector<SQLWCHAR> text(connectionString.begin(), connectionString.end());
        text.push_back(0);
        ASSERT_EQ(SQL_SUCCESS, SQLDriverConnectW(connection, nullptr, text.data(), SQL_NTS, nullptr, 0,
                                                 nullptr, SQL_DRIVER_NOPROMPT));
        ASSERT_EQ(round.m_encoding, ExportsScope::GetConnection(connection)->GetAnsiEncoding());
        ASSERT_EQ(std::optional<std::u16string>(round.m_dbmsName), WideText(connection, SQL_DBMS_NAME));
        ASSERT_EQ(std::optional<std::u16string>(keywords), WideText(connection, SQL_KEYWORDS));

        int strings = 0;
        for (const SQLUSMALLINT infoType : InfoTypesToTry())
        {
            const bool isString = (0 != STRING_INFO_TYPES.count(infoType));
            if (!round.m_isEveryType && !isString)
                continue;
            SCOPED_TRACE(::testing::Message() << "information type " << infoType);
            const std::optional<std::u16string> whole =
                isString ? WideText(connection, infoType) : std::nullopt;
            if (isString && whole)
                ++strings;
            for (const Form& form : FormsFor(whole ? Narrow(*whole, round.m_encoding).size() : 4))
            {
                SCOPED_TRACE(Describe(form));
                const Answer wide = Call(false, connection, infoType, form);
                const Answer ansi = Call(true, connection, infoType, form);
                if (!SQL_SUCCEEDED(wide.m_result) || !isString || !whole)
                {
                    // Integers, and failures (unknown types, a negative buffer length): as the wide call.
                    if (SQL_SUCCEEDED(wide.m_result))
                    {
                        EXPECT_EQ(wide, ansi);
                    }
                    else
                    {
                        EXPECT_EQ(wide.m_result, ansi.m_result);
                        // A type the driver does not answer with a negative buffer length: the ANSI call
                        // checks the length first.
                        const bool isLengthRefused = (form.m_bufferLength < 0) &&
                                                     (std::vector<std::string>{"HY090"} == ansi.m_states);
                        if (!isLengthRefused)
                        {
                            EXPECT_EQ(wide.m_states, ansi.m_states);
                        }
                    }
                    continue;
                }
                EXPECT_EQ(ExpectedAnsi(*whole, round.m_encoding, form), ansi);
            }
        }
        // The driver answers most of ODBC's string types.
        EXPECT_GE(strings, 30);
    }
}

// A cheap read of a connection runs on its thread's call word, or, when that word is taken, through the
// entry point's full shell: both give the same code, bytes, length and records. Seeded random reads of
// information types and connection attributes, ANSI and wide, at random buffer and length forms, each made
// on the word and again with the word held so that it goes the other way.
TEST(GetInfoAnsiTest, AReadOnItsCallWordAnswersAsTheFullShell)
{
    struct Attribute
    {
        SQLINTEGER m_attribute;
        bool m_isText;
    };
    const Attribute attributes[] = {{SQL_ATTR_AUTOCOMMIT, false},      {SQL_ATTR_ACCESS_MODE, false},
                                    {SQL_ATTR_LOGIN_TIMEOUT, false},   {SQL_ATTR_TXN_ISOLATION, false},
                                    {SQL_ATTR_CONNECTION_DEAD, false}, {SQL_ATTR_CURRENT_CATALOG, true},
                                    {SQL_ATTR_TRACEFILE, true},        {987654, false}};
    const std::vector<SQLUSMALLINT> infoTypes = InfoTypesToTry();
    const std::u16string names[] = {u"Velmo DBMS", u"Base de donn\u00e9es \u00e0", LongAscii(40)};
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t in_count)
    { return std::uniform_int_distribution<std::size_t>(0, in_count - 1)(random); };
    const std::size_t slot = Support::GetThreadSlot();
    for (int configuration = 0; configuration < 4; ++configuration)
    {
        const EncodingType encoding = pick(2) ? Support::ENC_UTF8 : Support::ENC_LATIN1;
        const std::u16string& name = names[pick(3)];
        ExportsScope scope;
        const SQLHDBC connection = scope.AllocConnection(scope.AllocEnvironment());
        const std::u16string connectionString =
            u"DSN=velmo;ConnectionProperty." + Number(DSI::DSI_CONN_APP_CHAR_ENCODING) + u"=" +
            Number(encoding) + u";ConnectionProperty." + Number(DSI::DSI_CONN_DBMS_NAME) + u"=" + name;
        std::vector<SQLWCHAR> text(connectionString.begin(), connectionString.end());
        text.push_back(0);
        ASSERT_EQ(SQL_SUCCESS, SQLDriverConnectW(connection, nullptr, text.data(), SQL_NTS, nullptr, 0,
                                                 nullptr, SQL_DRIVER_NOPROMPT));
        for (int read = 0; read < 400; ++read)
        {
            const bool isAnsi = (0 != pick(2));
            const SQLSMALLINT lengths[] = {-1, 0, 1, 2, 3, 5, 8, 11, 16, 31, 64, 200};
            Form form{std::nullopt, 0 != pick(2)};
            if (0 != pick(6))
                form.m_bufferLength = lengths[pick(std::size(lengths))];
            // Reads the information type or the attribute, on the word or with it held.
            std::function<Answer()> call;
            std::string what;
            if (0 != pick(2))
            {
                const SQLUSMALLINT infoType = infoTypes[pick(infoTypes.size())];
                what = "information type " + std::to_string(infoType);
                call = [&, infoType] { return Call(isAnsi, connection, infoType, form); };
            }
            else
            {
                const Attribute& attribute = attributes[pick(std::size(attributes))];
                what = "attribute " + std::to_string(attribute.m_attribute);
                call = [&, attribute]
                {
                    Answer answer;
                    const SQLINTEGER bufferLength =
                        attribute.m_isText ? form.m_bufferLength.value_or(0) : SQL_IS_UINTEGER;
                    answer.m_bytes.assign(
                        static_cast<std::size_t>(std::max<SQLINTEGER>(bufferLength, 0)) + 16, 0xAA);
                    SQLPOINTER target = form.m_bufferLength ? answer.m_bytes.data() : nullptr;
                    SQLINTEGER length = -7;
                    SQLINTEGER* lengthTarget = form.m_isLengthWanted ? &length : nullptr;
                    answer.m_result = isAnsi ? SQLGetConnectAttr(connection, attribute.m_attribute, target,
                                                                 bufferLength, lengthTarget)
                                             : SQLGetConnectAttrW(connection, attribute.m_attribute, target,
                                                                  bufferLength, lengthTarget);
                    answer.m_length = static_cast<SQLSMALLINT>(length);
                    answer.m_states = ReadStates(SQL_HANDLE_DBC, connection);
                    return answer;
                };
            }
            SCOPED_TRACE(what + (isAnsi ? ", ANSI, " : ", wide, ") + Describe(form));
            const Answer onWord = call();
            ASSERT_TRUE(ODBC::DriverState::s_callSlots.TryTake(slot));
            const Answer throughShell = call();
            ODBC::DriverState::s_callSlots.Free(slot);
            ASSERT_EQ(throughShell, onWord);
        }
    }
}
} // namespace
} // namespace GetInfoAnsiTestFile
