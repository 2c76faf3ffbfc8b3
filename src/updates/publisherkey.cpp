/*
 * Checks detached Ed25519 signatures with OpenSSL. fromBase64 makes the key from text; signs maps
 * the signature and the signed file into memory and verifies one against the other. Each failure
 * in signs logs a warning and gives false.
 */
#include "updates/publisherkey.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <algorithm>
#include <glib.h>
#include <openssl/evp.h>

namespace zoobrix {

namespace {

// Gives null after logging the reason, so callers need only return.
GMappedFilePtr mapped(const std::filesystem::path& path)
{
    GErrorPtr error;
    GMappedFilePtr file(g_mapped_file_new(path.c_str(), FALSE, outPtr(error)));
    if (!file) {
        logWarning("%s cannot be read: %s", path.c_str(), messageOf(error));
    }
    return file;
}

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<PublisherKey> PublisherKey::fromBase64(std::string_view text)
{
    // 32 bytes are 43 characters and one "=".
    constexpr std::size_t length = (keySize + 2) / 3 * 4;
    // (32 + 2) / 3 * 4 is 11 * 4 = 44. The characters are tested here because g_base64_decode
    // skips unknown ones instead of failing.
    if (text.size() != length || text.back() != '=' ||
        !std::all_of(text.begin(), text.end() - 1, isBase64Character)) {
        return std::nullopt;
    }
    const std::string copy(text);
    gsize size = 0;
    const GMemoryPtr<guchar> bytes(g_base64_decode(copy.c_str(), &size));
    if (!bytes || size != keySize) {
        return std::nullopt;
    }
    std::array<unsigned char, keySize> key{};
    std::copy_n(bytes.get(), keySize, key.begin());
    return PublisherKey(key);
}

bool PublisherKey::signs(const std::filesystem::path& file, const std::filesystem::path& signatureFile) const
{
    const GMappedFilePtr signature = mapped(signatureFile);
    if (!signature) {
        return false;
    }
    // Must come before the verification, which is told to read signatureSize bytes from this
    // mapping.
    if (g_mapped_file_get_length(signature.get()) != signatureSize) {
        logWarning("%s is no Ed25519 signature", signatureFile.c_str());
        return false;
    }
    const GMappedFilePtr content = mapped(file);
    if (!content) {
        return false;
    }
    const OwnedPtr<EVP_PKEY, EVP_PKEY_free> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, m_key.data(), m_key.size()));
    const OwnedPtr<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    // The digest stays null because Ed25519 does its own hashing; OpenSSL refuses a digest here.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        logWarning("the signature check could not be set up");
        return false;
    }
    // An empty file maps to no contents at all; its signature is over no bytes.
    static const unsigned char nothing = 0;
    const char* bytes = g_mapped_file_get_contents(content.get());
    const unsigned char* data = bytes != nullptr ? reinterpret_cast<const unsigned char*>(bytes) : &nothing;
    // Ed25519 is verified in one call over the whole content, not piece by piece, which is why the
    // file is mapped.
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(g_mapped_file_get_contents(signature.get())),
        signatureSize, data, g_mapped_file_get_length(content.get()));
    // Only 1 means a match; 0 is a mismatch and a negative value an error.
    if (verified != 1) {
        logWarning("%s does not carry the publisher's signature", file.c_str());
        return false;
    }
    return true;
}

} // namespace zoobrix
