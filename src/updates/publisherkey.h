#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zoobrix {

// The publisher's Ed25519 public key, against which the signature of an update installer is checked
// (OpenSSL). The signature is detached: the 64 bytes of an Ed25519 signature over the installer's bytes,
// in a file of their own.
class PublisherKey
{
public:
    static constexpr std::size_t keySize = 32;
    static constexpr std::size_t signatureSize = 64;

    // The key from its 32 bytes written in base64 (44 characters with the padding "="); nothing for any
    // other text.
    static std::optional<PublisherKey> fromBase64(std::string_view text);

    // Whether signatureFile holds exactly a signature of file's bytes made with this key's private key.
    // False as well when either file cannot be read.
    bool signs(const std::filesystem::path& file, const std::filesystem::path& signatureFile) const;

private:
    explicit PublisherKey(const std::array<unsigned char, keySize>& key) : m_key(key) {}
    std::array<unsigned char, keySize> m_key;
};

} // namespace zoobrix
