// Writes a driver identity file: encrypts an XML document of product properties with the identity-file key
// this build was configured with, so the driver built alongside can read it.
//
//     velmo_write_identity_file INPUT.xml OUTPUT
//
// The document is checked first: one that the driver could not parse is refused. The properties found are
// listed on standard output.

#include "DriverSupport/Product/DSIdentityFile.h"
#include "Support/Exceptions/ErrorException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
using Velmo::DriverSupport::DSIdentityFile;

bool ReadDocument(const char* in_path, std::string& out_text)
{
    std::ifstream in(in_path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out_text = text.str();
    return !in.bad();
}

// Replaces the output in one step, so a reader never sees half a file.
bool WriteIdentityFile(const std::string& in_path, const std::string& in_content)
{
    const std::string tempPath = in_path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = (0 == ::fchmod(fd, 0644));
    for (std::size_t written = 0; ok && (written < in_content.size());)
    {
        const ssize_t count = ::write(fd, in_content.data() + written, in_content.size() - written);
        if ((count < 0) && (EINTR == errno))
            continue;
        ok = (count > 0);
        if (ok)
            written += static_cast<std::size_t>(count);
    }
    ok = (0 == ::close(fd)) && ok;
    ok = ok && (0 == ::rename(tempPath.c_str(), in_path.c_str()));
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (3 != argc)
    {
        std::cerr << "usage: " << argv[0] << " INPUT.xml OUTPUT\n";
        return 2;
    }
    try
    {
        std::string document;
        if (!ReadDocument(argv[1], document))
        {
            std::cerr << argv[1] << ": cannot read: " << std::strerror(errno) << '\n';
            return 1;
        }
        DSIdentityFile::PropertyMap properties;
        std::string error;
        if (!DSIdentityFile::ParseIdentityText(document, properties, &error))
        {
            std::cerr << argv[1] << ": not a well-formed document: " << error << '\n';
            return 1;
        }
        if (!WriteIdentityFile(argv[2], DSIdentityFile::EncryptIdentityText(document)))
        {
            std::cerr << argv[2] << ": cannot write: " << std::strerror(errno) << '\n';
            return 1;
        }
        for (const auto& [key, value] : properties)
            std::cout << key.GetAsUTF8() << " = " << value.GetAsUTF8() << '\n';
        return 0;
    }
    catch (const Velmo::Support::ErrorException& e)
    {
        std::cerr << "error: " << e.ToString().GetAsUTF8() << '\n';
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << '\n';
    }
    return 1;
}
