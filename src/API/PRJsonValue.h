#pragma once
// The checked way to read the server's JSON: every read names the type it expects, and a value of another
// type reads as absent, so that no RapidJSON getter ever meets a value of the wrong type. Views are cheap
// copies that borrow the document; they must not outlive it.

#include "Support/Include/VelmoRapidJson.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::Ravori
{
class PRJsonValue
{
  public:
    // An absent value.
    PRJsonValue() = default;
    explicit PRJsonValue(const rapidjson::Value* in_value) : m_value(in_value) {}

    bool IsPresent() const noexcept { return nullptr != m_value; }
    bool IsObject() const noexcept { return IsPresent() && m_value->IsObject(); }
    bool IsArray() const noexcept { return IsPresent() && m_value->IsArray(); }
    bool IsString() const noexcept { return IsPresent() && m_value->IsString(); }
    // A number that fits a signed 32-bit integer without loss.
    bool IsInt32() const noexcept { return IsPresent() && m_value->IsInt(); }

    // The member of an object; absent when this is no object or has no such member.
    PRJsonValue Member(std::string_view in_name) const;
    bool HasMember(std::string_view in_name) const { return Member(in_name).IsPresent(); }

    // The elements of an array: none when this is no array; an index past the end reads as absent.
    std::size_t Size() const noexcept { return IsArray() ? m_value->Size() : 0; }
    PRJsonValue At(std::size_t in_index) const
    {
        return (in_index < Size()) ? PRJsonValue(&(*m_value)[static_cast<rapidjson::SizeType>(in_index)])
                                   : PRJsonValue();
    }

    // The value when it has the type, else nothing.
    std::optional<std::string> GetString() const;
    std::optional<std::int32_t> GetInt32() const;

    // The compact JSON text of the value; empty when absent.
    std::string ToJsonText() const;

    const rapidjson::Value* GetRaw() const noexcept { return m_value; }

  private:
    const rapidjson::Value* m_value = nullptr;
};

// One parsed answer. Parse keeps the error code and its offset; a text that did not parse has an absent root.
class PRJsonDocument
{
  public:
    // The whole text as one JSON value; blanks only, or anything but blanks after the value, is an error. A
    // NUL byte, which RapidJSON would take for the end of the text, is an error too
    // (kParseErrorDocumentRootNotSingular at its offset). Integers within 64 bits are integers; every other
    // number is the double nearest to its decimal value, and one beyond the largest double is an error
    // (kParseErrorNumberTooBig). Nesting is parsed without recursion. True when the text parsed.
    bool Parse(std::string_view in_text);
    // Parse, with the text taken rather than copied: the document parses io_text in place and keeps it, and
    // io_text is left empty with the room of the text the document held before.
    bool ParseTaken(std::string& io_text);
    // Drops the parsed value and its memory pool, and hands the room of its text to out_room (what out_room
    // held is freed): a page no longer read keeps one text's memory, the room its next answer is written
    // into, rather than its text, a second room and a pool. The next parse makes a block of the size this
    // one would have kept. The document is then as before any parse.
    void Forget(std::string& out_room);

    bool HasParseError() const noexcept { return rapidjson::kParseErrorNone != m_errorCode; }
    // RapidJSON's error code (0 when the text parsed) and the offset of the error.
    std::int32_t GetParseErrorCode() const noexcept { return static_cast<std::int32_t>(m_errorCode); }
    std::size_t GetErrorOffset() const noexcept { return m_errorOffset; }

    PRJsonValue GetRoot() const
    {
        return (HasParseError() || !m_pool) ? PRJsonValue() : PRJsonValue(&m_pool->m_document);
    }
    // The bytes of the memory pool that hold the parsed value.
    std::size_t GetHeldBytes() const { return m_pool ? m_pool->m_allocator.Size() : 0; }

  private:
    // The document, the memory pool its values live in and the copy of the text its strings live in (parsed
    // in place, so that neither strings nor numbers are copied again). The pool's first block and the text's
    // room are kept from parse to parse, so that a document that parses page after page does not give its
    // memory back to the heap and take it again for every page; what a parse needs beyond that block comes
    // in chunks that the next parse gives back. Declared in this order so that the block and the text
    // outlive the allocator and the document.
    struct Pool
    {
        explicit Pool(std::size_t in_blockSize);
        std::string m_text;
        std::unique_ptr<char[]> m_block;
        std::size_t m_blockSize;
        rapidjson::MemoryPoolAllocator<> m_allocator;
        rapidjson::Document m_document;
    };

    // Before a parse: the previous value gone, and the pool emptied (its block kept), or made anew with a
    // block that holds what the previous parse needed when that outgrew the block.
    void PreparePool();
    // The size of the block the next parse's pool starts with: the pool's, or room for what the last parse
    // held when that outgrew it.
    std::size_t NextBlockSize() const;
    // Parses the pool's text in place; in_nul is the offset of the text's first NUL byte (npos: none).
    bool ParseHeldText(std::size_t in_nul);

    std::unique_ptr<Pool> m_pool;
    // The block size the next pool is made with when none is kept (0: the first block's).
    std::size_t m_nextBlockSize = 0;
    rapidjson::ParseErrorCode m_errorCode = rapidjson::kParseErrorDocumentEmpty;
    std::size_t m_errorOffset = 0;
};
} // namespace Velmo::Ravori
