#pragma once
// One restriction of a catalog function, bound to the output column it restricts (by output column tag). The
// filtered catalog result fetches the row's value of that column into the filter's value holder and asks
// MatchesCurrentRow; the restriction generator asks the filter, through Accept, what it can hand to the
// driver's metadata source instead.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velmo::Support
{
class ILogger;
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::velmo_wstring;

class DSIMetadataRestrictionGenerator;
class IConnection;

// Output column tag -> restriction text that a metadata source may use to narrow its own query. A tag present
// with a null text asks for rows whose value is NULL or empty.
using DSIMetadataRestrictions = std::map<std::int32_t, velmo_wstring>;

class DSIMetadataFilter
{
  public:
    explicit DSIMetadataFilter(std::int32_t in_columnTag);
    virtual ~DSIMetadataFilter();

    DSIMetadataFilter(const DSIMetadataFilter&) = delete;
    DSIMetadataFilter& operator=(const DSIMetadataFilter&) = delete;

    // A new, independent copy owned by the caller; the base throws InvalidOperationException.
    virtual AutoPtr<DSIMetadataFilter> Clone() const;

    // Whether the value now in the value holder passes.
    virtual bool MatchesCurrentRow() = 0;

    // Where the result puts the row's value of the filtered column.
    virtual Support::SqlData* GetValueHolder() = 0;

    // One trace line describing the filter; a null log is fatal, and nothing else escapes.
    virtual void LogFilter(Support::ILogger* in_log) = 0;

    // Calls the generator's Visit for the filter's own class; a null generator is fatal.
    virtual void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) = 0;

    std::int32_t GetColumnTag() const noexcept { return m_columnTag; }

  protected:
    // Writes the line (in_format with the text in_value makes, or the method entrance without a format) at
    // trace level under the class name; a failure goes to the log's exception operation, then to the trace.
    static void LogFilterLine(Support::ILogger* in_log, const char* in_className, const char* in_format,
                              const std::function<std::string()>& in_value);

  private:
    std::int32_t m_columnTag;
};

// A filter list; the filters belong to the list.
using DSIMetadataFilters = std::vector<AutoPtr<DSIMetadataFilter>>;

// A value holder of one SQL type made with the connection's type-metadata and data factories.
class DSIMetadataFilterValue
{
  public:
    DSIMetadataFilterValue(IConnection* in_connection, std::int16_t in_sqlType);
    ~DSIMetadataFilterValue();

    DSIMetadataFilterValue(const DSIMetadataFilterValue&) = delete;
    DSIMetadataFilterValue& operator=(const DSIMetadataFilterValue&) = delete;

    Support::SqlData* GetData() const noexcept { return m_data.Get(); }
    Support::SqlTypeMetadata* GetMetadata() const noexcept { return m_metadata.Get(); }
    IConnection* GetConnection() const noexcept { return m_connection; }

    // The holder's integer value (NULL not consulted).
    std::int16_t ReadInt16() const;
    std::int32_t ReadInt32() const;

  private:
    AutoPtr<Support::SqlTypeMetadata> m_metadata;
    AutoPtr<Support::SqlData> m_data;
    IConnection* m_connection;
};
} // namespace Velmo::DSI
