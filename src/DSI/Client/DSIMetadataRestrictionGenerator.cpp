#include "DSI/Client/DSIMetadataRestrictionGenerator.h"

#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"

namespace Velmo::DSI
{
using Support::NumberConverter;
using Support::Variant;

namespace
{
void CheckFilter(const void* in_filter)
{
    if (nullptr == in_filter)
        ThrowGeneralError(velmo_wstring(u"InvalidFilterInMetadataRestrictionGenerator"));
}

const Variant& ValueAt(const std::vector<Variant>& in_values, std::size_t in_index)
{
    if (in_values.size() <= in_index)
        ThrowGeneralError(velmo_wstring(u"CatFnTooFewFilters"));
    return in_values[in_index];
}

velmo_wstring UInt16Text(const std::vector<Variant>& in_values, std::size_t in_index)
{
    return NumberConverter::ConvertUInt16ToWString(ValueAt(in_values, in_index).GetUInt16Value());
}
} // namespace

DSIMetadataRestrictionGenerator::DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_restrictions,
                                                                 bool in_filterInResult)
    : m_restrictions(&io_restrictions), m_filterInResult(in_filterInResult)
{
}

void DSIMetadataRestrictionGenerator::GenerateRestrictions(DSIMetadataTableID in_tableId,
                                                           const std::vector<Variant>& in_values,
                                                           const DSIMetadataFilters& in_filters)
{
    for (const auto& filter : in_filters)
        filter->Accept(this);

    switch (in_tableId)
    {
    case DSI_SPECIAL_COLUMNS_METADATA:
        Put(DSI_TAG_IDENTIFIER_TYPE, UInt16Text(in_values, 0));
        Put(DSI_TAG_NULLABLE_ARGUMENT, UInt16Text(in_values, 5));
        break;
    case DSI_STATISTICS_METADATA:
        Put(DSI_TAG_UNIQUE_ARGUMENT, UInt16Text(in_values, 3));
        Put(DSI_TAG_RESERVED_ARGUMENT, UInt16Text(in_values, 4));
        break;
    case DSI_SCHEMAONLY_METADATA:
        Put(DSI_TAG_TABLE_CAT, ValueAt(in_values, 0).GetWStringValue());
        break;
    default:
        break;
    }
}

void DSIMetadataRestrictionGenerator::Put(std::int32_t in_tag, const velmo_wstring& in_value)
{
    (*m_restrictions)[in_tag] = in_value;
}

template <class TFilter> void DSIMetadataRestrictionGenerator::PutFilterValue(TFilter* in_filter)
{
    velmo_wstring value;
    in_filter->GetFilterValue(value);
    if (!value.IsNull())
        Put(in_filter->GetColumnTag(), value);
}

void DSIMetadataRestrictionGenerator::Visit(IDMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    PutFilterValue(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(OAMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    PutFilterValue(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(PVMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    if (!(m_filterInResult && in_filter->HasWildcards()))
        PutFilterValue(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(VLMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    if (!m_filterInResult)
        PutFilterValue(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(IsNullOrEmptyMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    Put(in_filter->GetColumnTag(), velmo_wstring());
}

void DSIMetadataRestrictionGenerator::Visit(SmallIntMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    Put(in_filter->GetColumnTag(), NumberConverter::ConvertInt16ToWString(in_filter->GetFilterValue()));
}

void DSIMetadataRestrictionGenerator::Visit(IntegerSetMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    velmo_wstring values;
    in_filter->GetFilterValueList(values);
    Put(in_filter->GetColumnTag(), values);
}
} // namespace Velmo::DSI
