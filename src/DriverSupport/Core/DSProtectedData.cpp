#include "DriverSupport/Core/DSProtectedData.h"

#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSOpenSSLUtils.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "Tools/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace Velmo::DriverSupport
{
namespace
{
constexpr unsigned char BLOB_VERSION = 1;
constexpr std::size_t NONCE_LENGTH = 12;
constexpr std::size_t TAG_LENGTH = 16;
constexpr std::size_t KEY_LENGTH = 32;
constexpr std::size_t BLOB_OVERHEAD = 1 + NONCE_LENGTH + TAG_LENGTH;
constexpr char KEY_FILE_NAME[] = "protection.key";

std::atomic<unsigned> s_tempCounter{0};

// A key in memory, wiped when it goes.
struct Key
{
    unsigned char m_bytes[KEY_LENGTH];
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { OPENSSL_cleanse(m_bytes, sizeof(m_bytes)); }
};

struct FileDescriptor
{
    int m_fd;
    explicit FileDescriptor(int in_fd) : m_fd(in_fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
};

bool IsMachineScope(DSProtectionScope in_scope)
{
    return DS_PROTECTION_SCOPE_LOCAL_MACHINE == in_scope;
}

// The keys live in the folders of the registry's hives.
Support::RegistryHive HiveOf(DSProtectionScope in_scope)
{
    return IsMachineScope(in_scope) ? Support::REGISTRY_HIVE_LOCAL_MACHINE
                                    : Support::REGISTRY_HIVE_CURRENT_USER;
}

// Who must own the scope's key file.
uid_t KeyOwner(DSProtectionScope in_scope)
{
    return IsMachineScope(in_scope) ? 0 : ::geteuid();
}

std::string ErrnoText(int in_error)
{
    return Support::velmo_strerror(in_error);
}

// 0 and the key; ENOENT when there is no key file; another errno value (with the reason) when the file can't
// be used as a key.
int LoadKey(const std::string& in_path, DSProtectionScope in_scope, Key& out_key, std::string& out_reason)
{
    FileDescriptor file(::open(in_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.m_fd < 0)
    {
        const int error = errno;
        out_reason =
            in_path + ": " + ((ELOOP == error) ? std::string("is a symbolic link") : ErrnoText(error));
        return error;
    }
    struct stat status;
    if (0 != ::fstat(file.m_fd, &status))
    {
        const int error = errno;
        out_reason = in_path + ": " + ErrnoText(error);
        return error;
    }
    const char* problem = nullptr;
    if (!S_ISREG(status.st_mode))
        problem = "is not a regular file";
    else if (KeyOwner(in_scope) != status.st_uid)
        problem = IsMachineScope(in_scope) ? "is not owned by root" : "is not owned by the current user";
    // Every user reads the machine's key (0644); a user's key is for that user alone, as the string
    // cache's file is: one that others can read or write is refused and kept, never silently used.
    else if (!IsMachineScope(in_scope) && (0 != (status.st_mode & (S_IRWXG | S_IRWXO))))
        problem = "can be read or written by other users (its mode must be 0600)";
    else if (0 != (status.st_mode & (S_IWGRP | S_IWOTH)))
        problem = "is writable by other users";
    else if (static_cast<off_t>(KEY_LENGTH) != status.st_size)
        problem = "does not hold a 32-byte key";
    if (nullptr != problem)
    {
        out_reason = in_path + " " + problem;
        return EPERM;
    }
    std::size_t done = 0;
    while (done < KEY_LENGTH)
    {
        const ssize_t count = ::read(file.m_fd, out_key.m_bytes + done, KEY_LENGTH - done);
        if ((count < 0) && (EINTR == errno))
            continue;
        if (count <= 0)
        {
            out_reason =
                in_path + ": " + ((0 == count) ? std::string("the key is cut short") : ErrnoText(errno));
            return EIO;
        }
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

int WriteAll(int in_fd, const unsigned char* in_bytes, std::size_t in_count)
{
    for (std::size_t done = 0; done < in_count;)
    {
        const ssize_t count = ::write(in_fd, in_bytes + done, in_count - done);
        if ((count < 0) && (EINTR == errno))
            continue;
        if (count <= 0)
            return (count < 0) ? errno : EIO;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

// Makes the scope's key. Two processes may do this at once: each writes its key completely under a name of
// its own, then links it to the key's name; link never replaces a file, so the first one wins and the others
// read the winner's key.
int CreateKey(const std::string& in_path, DSProtectionScope in_scope, Key& out_key, std::string& out_reason)
{
    const std::string directory = in_path.substr(0, in_path.find_last_of('/'));
    int error = Support::Registry::CreateHiveDirectory(HiveOf(in_scope));
    if (0 != error)
    {
        out_reason = directory + ": " + ErrnoText(error);
        return error;
    }

    Key key;
    if (1 != RAND_bytes(key.m_bytes, static_cast<int>(KEY_LENGTH)))
    {
        out_reason = "no random bytes for a key: " + TakeOpenSslErrorText();
        return EIO;
    }

    const std::string tempPath = in_path + ".tmp." + std::to_string(::getpid()) + "." +
                                 std::to_string(s_tempCounter.fetch_add(1, std::memory_order_relaxed));
    {
        FileDescriptor file(
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.m_fd < 0)
        {
            error = errno;
            out_reason = tempPath + ": " + ErrnoText(error);
            return error;
        }
        // The umask must not narrow the machine key's bits: every user reads it.
        if (0 != ::fchmod(file.m_fd, IsMachineScope(in_scope) ? 0644 : 0600))
            error = errno;
        if (0 == error)
            error = WriteAll(file.m_fd, key.m_bytes, KEY_LENGTH);
        if ((0 == error) && (0 != ::fsync(file.m_fd)))
            error = errno;
        if ((0 != ::close(file.m_fd)) && (0 == error))
            error = errno;
        file.m_fd = -1;
    }
    if ((0 == error) && (0 != ::link(tempPath.c_str(), in_path.c_str())))
        error = errno;
    ::unlink(tempPath.c_str());

    if (EEXIST == error)
        return LoadKey(in_path, in_scope, out_key, out_reason);
    if (0 != error)
    {
        out_reason = in_path + ": " + ErrnoText(error);
        return error;
    }
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0)
    {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    std::memcpy(out_key.m_bytes, key.m_bytes, KEY_LENGTH);
    return 0;
}

const char* AuthenticatedData(DSProtectionScope in_scope)
{
    return IsMachineScope(in_scope) ? "machine" : "user";
}

[[noreturn]] void ThrowProtectionError(const char* in_messageKey, const std::string& in_reason)
{
    VELMO_THROW(DSError(in_messageKey, {Support::velmo_wstring::FromUTF8(in_reason.c_str())}));
}

// The scope's key file for an operation on a value of that size; the operation's error when there is none.
std::string GetUsableKeyFilePath(DSProtectionScope in_scope, std::size_t in_valueSize,
                                 const char* in_errorKey)
{
    if (in_valueSize > static_cast<std::size_t>(INT_MAX) - BLOB_OVERHEAD)
        ThrowProtectionError(in_errorKey, "the value is too long");
    const std::string path = DSProtectedData::GetKeyFilePath(in_scope);
    if (path.empty())
        ThrowProtectionError(in_errorKey, "the current user's configuration folder is unknown");
    return path;
}
} // namespace

std::string DSProtectedData::GetKeyFilePath(DSProtectionScope in_scope)
{
    const std::string directory = Support::Registry::GetHiveDirectory(HiveOf(in_scope));
    return directory.empty() ? std::string() : (directory + "/" + KEY_FILE_NAME);
}

std::vector<unsigned char> DSProtectedData::Protect(const std::string& in_plainBytes,
                                                    DSProtectionScope in_scope)
{
    constexpr char ERROR_KEY[] = "DSEncryptError";
    const std::string path = GetUsableKeyFilePath(in_scope, in_plainBytes.size(), ERROR_KEY);

    Key key;
    std::string reason;
    int error = LoadKey(path, in_scope, key, reason);
    if (ENOENT == error)
    {
        if (IsMachineScope(in_scope) && (0 != ::geteuid()))
            ThrowProtectionError(ERROR_KEY, "the machine has no data protection key (" + path +
                                                "), and only root can create it");
        error = CreateKey(path, in_scope, key, reason);
    }
    if (0 != error)
        ThrowProtectionError(ERROR_KEY, reason);

    std::vector<unsigned char> blob(BLOB_OVERHEAD + in_plainBytes.size());
    blob[0] = BLOB_VERSION;
    unsigned char* const nonce = blob.data() + 1;
    unsigned char* const cipherText = nonce + NONCE_LENGTH;
    unsigned char* const tag = cipherText + in_plainBytes.size();
    if (1 != RAND_bytes(nonce, static_cast<int>(NONCE_LENGTH)))
        ThrowProtectionError(ERROR_KEY, "no random bytes for a nonce: " + TakeOpenSslErrorText());

    const char* const aad = AuthenticatedData(in_scope);
    CipherContextPtr context = NewCipherContext();
    ERR_clear_error();
    int length = 0;
    if ((1 != EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.m_bytes, nonce)) ||
        (1 != EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad),
                                static_cast<int>(std::strlen(aad)))) ||
        (1 != EVP_EncryptUpdate(context.get(), cipherText, &length,
                                reinterpret_cast<const unsigned char*>(in_plainBytes.data()),
                                static_cast<int>(in_plainBytes.size()))) ||
        (1 != EVP_EncryptFinal_ex(context.get(), cipherText + length, &length)) ||
        (1 != EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_LENGTH), tag)))
    {
        ThrowProtectionError(ERROR_KEY, "AES-256-GCM failed: " + TakeOpenSslErrorText());
    }
    return blob;
}

std::string DSProtectedData::Unprotect(const std::vector<unsigned char>& in_blob, DSProtectionScope in_scope)
{
    constexpr char ERROR_KEY[] = "DSDecryptError";
    if ((in_blob.size() < BLOB_OVERHEAD) || (BLOB_VERSION != in_blob[0]))
        ThrowProtectionError(ERROR_KEY, "the value is not protected data");
    const std::string path = GetUsableKeyFilePath(in_scope, in_blob.size() - BLOB_OVERHEAD, ERROR_KEY);

    Key key;
    std::string reason;
    if (0 != LoadKey(path, in_scope, key, reason))
        ThrowProtectionError(ERROR_KEY, reason);

    const unsigned char* const nonce = in_blob.data() + 1;
    const unsigned char* const cipherText = nonce + NONCE_LENGTH;
    const std::size_t cipherTextLength = in_blob.size() - BLOB_OVERHEAD;
    const unsigned char* const tag = cipherText + cipherTextLength;
    const char* const aad = AuthenticatedData(in_scope);

    std::string plainBytes(cipherTextLength, '\0');
    CipherContextPtr context = NewCipherContext();
    ERR_clear_error();
    int length = 0;
    const bool opened =
        (1 == EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.m_bytes, nonce)) &&
        (1 == EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_LENGTH),
                                  const_cast<unsigned char*>(tag))) &&
        (1 == EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad),
                                static_cast<int>(std::strlen(aad)))) &&
        (1 == EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plainBytes.data()), &length,
                                cipherText, static_cast<int>(cipherTextLength))) &&
        (1 == EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plainBytes.data()) + length,
                                  &length));
    ERR_clear_error();
    if (!opened)
    {
        OPENSSL_cleanse(plainBytes.data(), plainBytes.size());
        ThrowProtectionError(ERROR_KEY,
                             "the value was protected with another key or for another scope, or it "
                             "is damaged");
    }
    return plainBytes;
}
} // namespace Velmo::DriverSupport
