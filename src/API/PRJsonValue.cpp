#include "API/PRJsonValue.h"

#include "Support/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velmo::Ravori
{
namespace
{
// The reader's events go to the document as they come, with the numbers converted here rather than by
// RapidJSON, whose full-precision conversion (1.1) gives wrong values for a zero with a large exponent
// ("0e+300" reads as -2.2e-75) and for some numbers past the largest double ("9e308" as -2.8e-308). An
// integer keeps RapidJSON's rule (64 bits, else a double); any other number is rounded correctly, and one
// past the largest double ends the parse as RapidJSON ends it for an exponent too large.
class NumberFilter
{
  public:
    explicit NumberFilter(rapidjson::Document& io_document) : m_document(io_document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool in_value) { return m_document.Bool(in_value); }
    bool Int(int in_value) { return m_document.Int(in_value); }
    bool Uint(unsigned in_value) { return m_document.Uint(in_value); }
    bool Int64(std::int64_t in_value) { return m_document.Int64(in_value); }
    bool Uint64(std::uint64_t in_value) { return m_document.Uint64(in_value); }
    bool Double(double in_value) { return m_document.Double(in_value); }
    bool String(const char* in_text, rapidjson::SizeType in_length, bool in_copy)
    {
        return m_document.String(in_text, in_length, in_copy);
    }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char* in_text, rapidjson::SizeType in_length, bool in_copy)
    {
        return m_document.Key(in_text, in_length, in_copy);
    }
    bool EndObject(rapidjson::SizeType in_count) { return m_document.EndObject(in_count); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType in_count) { return m_document.EndArray(in_count); }

    // The text of a number as the JSON grammar has it (the reader checked it).
    bool RawNumber(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        const char* const end = in_text + in_length;
        const bool isNegative = ('-' == *in_text);
        const char* const digits = in_text + (isNegative ? 1 : 0);
        if (std::none_of(digits, end, [](char in_c) { return '.' == in_c || 'e' == in_c || 'E' == in_c; }))
        {
            std::uint64_t magnitude = 0;
            const std::from_chars_result read = std::from_chars(digits, end, magnitude);
            if ((std::errc() == read.ec) && (end == read.ptr))
            {
                if (!isNegative)
                    return m_document.Uint64(magnitude);
                if (magnitude <= (std::uint64_t{1} << 63))
                    return m_document.Int64(static_cast<std::int64_t>(0 - magnitude));
            }
        }
        const double value = Support::velmo_strtod(in_text, end);
        if (std::isinf(value))
        {
            m_isTooBig = true;
            return false;
        }
        return m_document.Double(value);
    }

    bool IsTooBig() const noexcept { return m_isTooBig; }

  private:
    rapidjson::Document& m_document;
    bool m_isTooBig = false;
};
} // namespace

PRJsonValue PRJsonValue::Member(std::string_view in_name) const
{
    if (!IsObject())
        return PRJsonValue();
    const rapidjson::Value name(rapidjson::StringRef(in_name.data(), in_name.size()));
    const rapidjson::Value::ConstMemberIterator found = m_value->FindMember(name);
    return (m_value->MemberEnd() == found) ? PRJsonValue() : PRJsonValue(&found->value);
}

std::optional<std::string> PRJsonValue::GetString() const
{
    if (!IsString())
        return std::nullopt;
    return std::string(m_value->GetString(), m_value->GetStringLength());
}

std::optional<std::int32_t> PRJsonValue::GetInt32() const
{
    if (!IsInt32())
        return std::nullopt;
    return m_value->GetInt();
}

std::string PRJsonValue::ToJsonText() const
{
    if (!IsPresent())
        return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    m_value->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

namespace
{
// The largest block a document keeps between parses; a larger value takes chunks given back after it.
constexpr std::size_t MAX_KEPT_BLOCK_BYTES = std::size_t{4} << 20;
constexpr std::size_t BLOCK_GRANULE_BYTES = std::size_t{64} << 10;
// The room a text parsed in place keeps after its NUL: the reader's aligned 16-byte loads
// (VelmoRapidJson.h) may reach 15 bytes past it.
constexpr std::size_t SCAN_ROOM_BYTES = 16;
} // namespace

PRJsonDocument::Pool::Pool(std::size_t in_blockSize)
    : m_block(new char[in_blockSize]), m_blockSize(in_blockSize), m_allocator(m_block.get(), in_blockSize),
      m_document(&m_allocator)
{
}

std::size_t PRJsonDocument::NextBlockSize() const
{
    if (!m_pool)
        return (0 == m_nextBlockSize) ? BLOCK_GRANULE_BYTES : m_nextBlockSize;
    const bool isOutgrown = m_pool->m_allocator.Capacity() > m_pool->m_blockSize;
    if (!isOutgrown || (m_pool->m_blockSize >= MAX_KEPT_BLOCK_BYTES))
        return m_pool->m_blockSize;
    // Room for what the last parse held and an eighth more, in whole granules.
    const std::size_t used = m_pool->m_allocator.Size();
    const std::size_t size = used + used / 8 + BLOCK_GRANULE_BYTES;
    return std::min(MAX_KEPT_BLOCK_BYTES, size - size % BLOCK_GRANULE_BYTES);
}

void PRJsonDocument::PreparePool()
{
    const std::size_t size = NextBlockSize();
    if (!m_pool || (size != m_pool->m_blockSize))
    {
        m_pool.reset();
        m_pool = std::make_unique<Pool>(size);
        return;
    }
    // RapidJSON's Parse adds to the memory pool of the value it replaces: a document that parses page after
    // page would hold every page. The old value goes first, then the pool's chunks beyond its block.
    m_pool->m_document.SetNull();
    if (m_pool->m_text.capacity() > MAX_KEPT_BLOCK_BYTES)
        std::string().swap(m_pool->m_text);
    m_pool->m_allocator.Clear();
}

bool PRJsonDocument::Parse(std::string_view in_text)
{
    PreparePool();
    // The copy ends with a NUL character, where the in-place reader stops, as it stops at a NUL character
    // inside the text (reported after the parse).
    m_pool->m_text.reserve(in_text.size() + SCAN_ROOM_BYTES);
    m_pool->m_text.assign(in_text.data(), in_text.size());
    return ParseHeldText(in_text.find('\0'));
}

bool PRJsonDocument::ParseTaken(std::string& io_text)
{
    PreparePool();
    m_pool->m_text.swap(io_text);
    io_text.clear();
    m_pool->m_text.reserve(m_pool->m_text.size() + SCAN_ROOM_BYTES);
    // Found before the parse, which writes into the text.
    return ParseHeldText(m_pool->m_text.find('\0'));
}

void PRJsonDocument::Forget(std::string& out_room)
{
    m_errorCode = rapidjson::kParseErrorDocumentEmpty;
    m_errorOffset = 0;
    if (!m_pool)
    {
        out_room.clear();
        return;
    }
    out_room.swap(m_pool->m_text);
    out_room.clear();
    m_nextBlockSize = NextBlockSize();
    m_pool.reset();
}

bool PRJsonDocument::ParseHeldText(std::size_t in_nul)
{
    constexpr unsigned FLAGS =
        rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;
    rapidjson::Document& document = m_pool->m_document;
    rapidjson::ParseResult result;
    bool isTooBig = false;
    const auto generate = [&](rapidjson::Document& io_document)
    {
        rapidjson::InsituStringStream input(m_pool->m_text.data());
        NumberFilter filter(io_document);
        rapidjson::Reader reader;
        result = reader.Parse<FLAGS>(input, filter);
        isTooBig = filter.IsTooBig();
        return !result.IsError();
    };
    document.Populate(generate);
    m_errorCode = (isTooBig && (rapidjson::kParseErrorTermination == result.Code()))
                      ? rapidjson::kParseErrorNumberTooBig
                      : result.Code();
    m_errorOffset = result.Offset();
    if ((rapidjson::kParseErrorNone == m_errorCode) && (std::string::npos != in_nul))
    {
        m_errorCode = rapidjson::kParseErrorDocumentRootNotSingular;
        m_errorOffset = in_nul;
    }
    return !HasParseError();
}
} // namespace Velmo::Ravori
