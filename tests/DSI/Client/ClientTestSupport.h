#pragma once
// Type metadata, values and result columns for the tests of results, columns and hashing. Character types
// are UTF-8, wide character types UTF-16LE.

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/ICollationFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <vector>

namespace Velmo::DSI::ClientTest
{
using Support::AutoPtr;

class TypeMaker
{
  public:
    TypeMaker() { m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities); }

    // Metadata of an ODBC SQL type, owning its buffers.
    AutoPtr<Support::SqlTypeMetadata> Metadata(std::int16_t in_sqlType, bool in_isUnsigned = false)
    {
        return m_metadataFactory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
    }

    // A column of the type with the name (the unnamed flag cleared).
    AutoPtr<IColumn> Column(const velmo_wstring& in_name, std::int16_t in_sqlType = SQL_INTEGER,
                            bool in_isUnsigned = false)
    {
        AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
        record->m_name = in_name;
        record->m_unnamed = false;
        return AutoPtr<IColumn>(new DSISimpleColumn(Metadata(in_sqlType, in_isUnsigned), std::move(record)));
    }

    // An empty value of a type; the metadata lives as long as the maker.
    AutoPtr<Support::SqlData> Data(std::int16_t in_sqlType)
    {
        m_kept.push_back(Metadata(in_sqlType));
        return m_dataFactory.CreateNewSqlData(m_kept.back().Get());
    }

  private:
    Support::SqlDataTypeUtilities m_sqlUtilities;
    Support::SqlTypeMetadataFactory m_metadataFactory{Support::ENC_UTF8, Support::ENC_UTF16_LE};
    Support::SqlDataFactory m_dataFactory;
    std::vector<AutoPtr<Support::SqlTypeMetadata>> m_kept;
};
} // namespace Velmo::DSI::ClientTest
