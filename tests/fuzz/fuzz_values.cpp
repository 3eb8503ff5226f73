// Fuzz target of the reading of result values: any text, parsed as a JSON row, whose every element is read
// into a holder of every column type a result set has. Only ErrorExceptions may come out (a value of the
// wrong type, an unreadable text), never a crash, a read past the row or another exception. Character and
// binary values are also read in pieces, which must add up to the whole.

#include "DataEngine/PRValueReader.h"

#include "API/PRJsonValue.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
constexpr std::int16_t COLUMN_TYPES[] = {
    SQL_BIT,
    SQL_TINYINT,
    SQL_SMALLINT,
    SQL_INTEGER,
    SQL_BIGINT,
    SQL_REAL,
    SQL_DOUBLE,
    SQL_DECIMAL,
    SQL_CHAR,
    SQL_VARCHAR,
    SQL_WCHAR,
    SQL_WVARCHAR,
    SQL_VARBINARY,
    SQL_TYPE_DATE,
    SQL_TYPE_TIME,
    SQL_TYPE_TIMESTAMP,
    SQL_INTERVAL_YEAR_TO_MONTH,
    SQL_INTERVAL_DAY_TO_SECOND,
};

bool IsPieceType(std::int16_t in_type)
{
    return (SQL_CHAR == in_type) || (SQL_VARCHAR == in_type) || (SQL_VARBINARY == in_type);
}

// Reads the value; false when it was refused with an ErrorException.
bool Read(const Velmo::Ravori::PRJsonValue& in_value, Velmo::Support::SqlData* io_data,
          std::intptr_t in_offset, std::intptr_t in_maxSize, bool& out_hasMore)
{
    try
    {
        out_hasMore = Velmo::Ravori::ReadRavoriValue(in_value, 0, io_data, in_offset, in_maxSize);
        return true;
    }
    catch (const Velmo::Support::ErrorException&)
    {
        return false;
    }
    catch (...)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // As the driver's start-up does: error texts of rejected values are read in it.
    static const bool isEncodingReady = (Velmo::Support::velmo_wstring::InitializeAppCharEncoding(), true);
    (void)isEncodingReady;
    static Velmo::Support::SqlDataTypeUtilities sqlUtilities;
    static Velmo::Support::SqlTypeMetadataFactory metadataFactory(Velmo::Support::ENC_UTF8,
                                                                  Velmo::Support::ENC_UTF16_LE);
    metadataFactory.SetSqlDataTypeUtilities(&sqlUtilities);
    Velmo::Support::SqlDataFactory dataFactory;

    Velmo::Ravori::PRJsonDocument document;
    if (!document.Parse(std::string_view(reinterpret_cast<const char*>(in_data), in_size)))
        return 0;
    const Velmo::Ravori::PRJsonValue row = document.GetRoot();
    // One past the end too: a short row must be refused, not read.
    for (std::size_t index = 0; index <= row.Size(); ++index)
    {
        const Velmo::Ravori::PRJsonValue value = row.At(index);
        for (const std::int16_t type : COLUMN_TYPES)
        {
            Velmo::Support::AutoPtr<Velmo::Support::SqlTypeMetadata> metadata =
                metadataFactory.CreateNewSqlTypeMetadata(type);
            if (SQL_INTERVAL_DAY_TO_SECOND == type)
                metadata->SetPrecision(3);
            Velmo::Support::AutoPtr<Velmo::Support::SqlData> whole =
                dataFactory.CreateNewSqlData(metadata.Get());
            bool hasMore = false;
            const bool isRead = Read(value, whole.Get(), 0, -1, hasMore);
            if (index == row.Size() && isRead)
                std::abort();
            if (!isRead || !IsPieceType(type) || whole->IsNull())
                continue;
            if (hasMore)
                std::abort();
            // Pieces of three bytes make up the whole value.
            std::string pieces;
            Velmo::Support::AutoPtr<Velmo::Support::SqlData> piece =
                dataFactory.CreateNewSqlData(metadata.Get());
            for (std::intptr_t offset = 0;; offset += 3)
            {
                if (!Read(value, piece.Get(), offset, 3, hasMore))
                    std::abort();
                pieces.append(static_cast<const char*>(piece->GetBuffer()), piece->GetLength());
                if (!hasMore)
                    break;
            }
            if ((pieces.size() != whole->GetLength()) ||
                ((0 != whole->GetLength()) &&
                 (0 != std::memcmp(pieces.data(), whole->GetBuffer(), pieces.size()))))
                std::abort();
        }
    }
    return 0;
}
