#pragma once
// A support matrix written by hand in a data file (format in tests/data/Converters/sql_to_c_matrix.txt): per
// source type its default type, its targets and their count, the named gaps and the total. The same format
// serves both directions; the rows name the source side.

#include "Support/TypedDataWrapper/Converters/Harness/ConverterTypes.h"
#include "Support/TypedDataWrapper/Converters/Harness/DataFiles.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ConverterTest
{
struct MatrixRow
{
    TDWType m_source;
    std::optional<TDWType> m_default;
    int m_count = 0;
    std::set<TDWType> m_targets;
};

struct SupportMatrix
{
    std::vector<MatrixRow> m_rows;
    std::vector<std::pair<TDWType, TDWType>> m_gaps;
    int m_total = 0;
};

namespace SupportMatrixDetail
{
inline std::set<TDWType> Expand(const std::vector<std::string>& in_items,
                                const std::map<std::string, std::set<TDWType>>& in_groups)
{
    std::set<TDWType> types;
    for (const std::string& item : in_items)
    {
        if ('-' == item.front())
            types.erase(TypeNamed(item.substr(1)));
        else if (in_groups.count(item))
            types.insert(in_groups.at(item).begin(), in_groups.at(item).end());
        else
            types.insert(TypeNamed(item));
    }
    return types;
}
} // namespace SupportMatrixDetail

inline SupportMatrix ReadSupportMatrix(const std::string& in_relative)
{
    SupportMatrix matrix;
    std::map<std::string, std::set<TDWType>> groups;
    for (const std::string& line : ReadDataLines(in_relative))
    {
        const std::size_t equals = line.find(" = ");
        std::vector<std::string> head = SplitWords(line.substr(0, equals));
        const std::vector<std::string> items =
            (std::string::npos == equals) ? std::vector<std::string>() : SplitWords(line.substr(equals + 3));
        if (line.back() == '=')
            head = SplitWords(line.substr(0, line.size() - 1));
        if (("group" == head.at(0)) && (2 == head.size()))
            groups[head[1]] = SupportMatrixDetail::Expand(items, groups);
        else if (("row" == head.at(0)) && (4 == head.size()))
        {
            MatrixRow row;
            row.m_source = TypeNamed(head[1]);
            if ("-" != head[2])
                row.m_default = TypeNamed(head[2]);
            row.m_count = std::stoi(head[3]);
            row.m_targets = SupportMatrixDetail::Expand(items, groups);
            matrix.m_rows.push_back(row);
        }
        else if (("gap" == head.at(0)) && (3 == head.size()))
            matrix.m_gaps.emplace_back(TypeNamed(head[1]), TypeNamed(head[2]));
        else if (("total" == head.at(0)) && (2 == head.size()))
            matrix.m_total = std::stoi(head[1]);
        else
            throw std::invalid_argument(in_relative + ": cannot read the line " + line);
    }
    return matrix;
}
} // namespace ConverterTest
