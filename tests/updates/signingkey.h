#pragma once

#include "base/glibptr.h"

#include <glib.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zoobrix::test {

// An Ed25519 key pair made for one test: the publisher's key as the configuration file holds it, and
// signatures made with it.
class SigningKey
{
public:
    SigningKey()
    {
        const OwnedPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
        EVP_PKEY* key = nullptr;
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
            EVP_PKEY_keygen(context.get(), &key) != 1) {
            throw std::runtime_error("no Ed25519 key could be made");
        }
        m_key.reset(key);
    }

    // The public key's 32 bytes in base64.
    std::string publicKeyBase64() const
    {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        if (EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size) != 1 || size != sizeof raw) {
            throw std::runtime_error("the public key cannot be read");
        }
        return GCharPtr(g_base64_encode(raw, size)).get();
    }

    // The 64 bytes of the signature of bytes.
    std::string sign(std::string_view bytes) const
    {
        const OwnedPtr<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
        std::string signature(64, '\0');
        std::size_t size = signature.size();
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
            size != 64) {
            throw std::runtime_error("the bytes cannot be signed");
        }
        return signature;
    }

private:
    OwnedPtr<EVP_PKEY, EVP_PKEY_free> m_key;
};

// A harmless installer: a shell script that writes its arguments, one per line, and its session's id and
// its own process id into record.
inline std::string recordingInstaller(const std::string& record)
{
    return "#!/bin/sh\n"
           "{ for argument in \"$@\"; do echo \"$argument\"; done\n"
           "  echo \"session $(cut -d' ' -f6 /proc/$$/stat) pid $$\"; } > '" +
           record +
           ".part'\n"
           "mv '" +
           record + ".part' '" + record + "'\n";
}

} // namespace zoobrix::test
