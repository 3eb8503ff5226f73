#pragma once
// The converter tests' data files: tab-separated tables and the hand-written support matrices, found in
// tests/data (or the folder that VELMO_TEST_DATA names).

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ConverterTest
{
inline std::string DataPath(const std::string& in_relative)
{
    const char* root = std::getenv("VELMO_TEST_DATA");
    const std::string directory = ((nullptr != root) && ('\0' != root[0])) ? root : VELMO_TEST_DATA_DIR;
    return directory + "/" + in_relative;
}

// Every line of a data file, without the lines that are empty or start with "#".
inline std::vector<std::string> ReadDataLines(const std::string& in_relative)
{
    std::ifstream file(DataPath(in_relative));
    if (!file.good())
        throw std::runtime_error("cannot read " + DataPath(in_relative));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && ('#' != line.front()))
            lines.push_back(line);
    }
    return lines;
}

// The rows of a tab-separated table; an empty last field counts.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& in_relative)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : ReadDataLines(in_relative))
    {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        if ('\t' == line.back())
            fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}
} // namespace ConverterTest
