#include "DriverSupport/Product/DSIdentityFileKey.h"

#include <openssl/evp.h>

#include <array>

#if !defined(VELMO_IDENTITY_PASS_PHRASE_HEX) || !defined(VELMO_IDENTITY_SALT_HEX)
#error "The identity-file pass phrase and salt come from cmake/IdentityFile.cmake"
#endif

namespace Velmo::DriverSupport
{
namespace
{
constexpr unsigned char HexDigitValue(char in_digit)
{
    if (('0' <= in_digit) && ('9' >= in_digit))
        return static_cast<unsigned char>(in_digit - '0');
    if (('a' <= in_digit) && ('f' >= in_digit))
        return static_cast<unsigned char>(in_digit - 'a' + 10);
    if (('A' <= in_digit) && ('F' >= in_digit))
        return static_cast<unsigned char>(in_digit - 'A' + 10);
    throw "not a hexadecimal digit"; // only ever evaluated at compile time
}

template <std::size_t N>
constexpr std::array<unsigned char, (N - 1) / 2> BytesFromHex(const char (&in_hex)[N])
{
    static_assert(1 == (N % 2), "an even number of hexadecimal digits");
    std::array<unsigned char, (N - 1) / 2> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((HexDigitValue(in_hex[2 * i]) << 4) |
                                              HexDigitValue(in_hex[2 * i + 1]));
    return bytes;
}

constexpr auto PASS_PHRASE = BytesFromHex(VELMO_IDENTITY_PASS_PHRASE_HEX);
constexpr auto SALT = BytesFromHex(VELMO_IDENTITY_SALT_HEX);
static_assert(32 == PASS_PHRASE.size());
static_assert(8 == SALT.size());
} // namespace

bool DeriveIdentityFileKey(unsigned char (&out_key)[IDENTITY_FILE_KEY_LENGTH],
                           unsigned char (&out_iv)[IDENTITY_FILE_IV_LENGTH])
{
    return static_cast<int>(IDENTITY_FILE_KEY_LENGTH) ==
           EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), SALT.data(), PASS_PHRASE.data(),
                          static_cast<int>(PASS_PHRASE.size()), 5, out_key, out_iv);
}
} // namespace Velmo::DriverSupport
