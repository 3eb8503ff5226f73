#pragma once
// A statement's data engine: prepares SQL text into query executors and answers the catalog functions with
// catalog results. Made by IStatement::CreateDataEngine.

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <vector>

namespace Velmo::DSI
{
class IDataEngine
{
  public:
    virtual ~IDataEngine() = default;

    // The catalog result of a table id, with the call's arguments in order as restriction values, the
    // search-pattern escape, the identifier quote and whether arguments are identifiers
    // (SQL_ATTR_METADATA_ID). Owned by the caller.
    virtual Support::AutoPtr<IResult>
    MakeNewMetadataResult(DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_restrictions,
                          const Support::velmo_wstring& in_escapeChar,
                          const Support::velmo_wstring& in_identifierQuoteChar,
                          bool in_filterAsIdentifier) = 0;

    // Prepares the text; the flag (automatic parameter description) is passed for drivers that want it and
    // ignored here: calls the one-argument form. Owned by the caller.
    virtual Support::AutoPtr<IQueryExecutor> Prepare(const Support::velmo_wstring& in_sqlQuery,
                                                     bool in_isPopulateParameters);

    // The driver's prepare; the default is a fatal "Not implemented!".
    virtual Support::AutoPtr<IQueryExecutor> Prepare(const Support::velmo_wstring& in_sqlQuery);

    // The next Prepare belongs to a direct execution.
    virtual void SetDirectExecute() = 0;
};
} // namespace Velmo::DSI
