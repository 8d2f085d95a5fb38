#include "Platform/Security/Keychain.h"

#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/AESCrypt.h"

#include <mbedtls/gcm.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char kMagic[4] = {'Q', 'K', 'C', '1'};
constexpr std::size_t kNonce = 12, kTag = 16, kKey = 32;

std::mutex g_DefaultMutex;
std::unique_ptr<Keychain> g_Default;
std::string g_DefaultDir;

std::string DefaultDirectory() { return NSHomeDirectory() + "/Library/Keychains"; }
} // namespace

Keychain::Keychain(std::string directory) : m_Directory(std::move(directory)) {}

Keychain& Keychain::Default()
{
    std::lock_guard<std::mutex> lock(g_DefaultMutex);
    if (!g_Default)
        g_Default = std::make_unique<Keychain>(g_DefaultDir.empty() ? DefaultDirectory() : g_DefaultDir);
    return *g_Default;
}

void Keychain::SetDefaultDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(g_DefaultMutex);
    g_DefaultDir = directory;
    g_Default.reset();
}

std::optional<std::string> Keychain::Key(bool create) const
{
    std::string path = m_Directory + "/keychain.key";
    if (auto bytes = ReadWholeFile(path)) {
        if (bytes->size() != kKey)
            return std::nullopt;
        ::chmod(path.c_str(), 0600); // never leave the key readable by others
        return bytes;
    }
    if (!create)
        return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(m_Directory, ec);
    ::chmod(m_Directory.c_str(), 0700);
    std::string key = AESCrypt::RandomBytes(kKey);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return key;
}

Keychain::Status Keychain::Load(std::vector<Item>& items) const
{
    items.clear();
    std::string path = m_Directory + "/keychain.items";
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return Status::Success; // no store yet: no items
    auto key = Key(false);
    if (!key || bytes->size() < sizeof kMagic + kNonce + kTag || bytes->compare(0, 4, kMagic, 4) != 0)
        return Status::StoreUnreadable;
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes->data() + 4);
    std::size_t len = bytes->size() - 4 - kNonce - kTag;
    const auto* cipher = reinterpret_cast<const unsigned char*>(bytes->data() + 4 + kNonce);
    const auto* tag = cipher + len;
    std::string plain(len, '\0');
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    int rc = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, reinterpret_cast<const unsigned char*>(key->data()), 256);
    if (rc == 0)
        rc = mbedtls_gcm_auth_decrypt(&gcm, len, nonce, kNonce, reinterpret_cast<const unsigned char*>(kMagic), 4, tag,
                                      kTag, cipher, reinterpret_cast<unsigned char*>(plain.data()));
    mbedtls_gcm_free(&gcm);
    if (rc != 0)
        return Status::StoreUnreadable;
    nlohmann::json doc = nlohmann::json::parse(plain, nullptr, false);
    if (!doc.is_array())
        return Status::StoreUnreadable;
    for (const auto& e : doc) {
        if (!e.is_object() || !e.value("svce", nlohmann::json()).is_string() ||
            !e.value("acct", nlohmann::json()).is_string() || !e.value("v_Data", nlohmann::json()).is_string())
            return Status::StoreUnreadable;
        auto value = AESCrypt::Base64Decode(e["v_Data"].get<std::string>());
        if (!value)
            return Status::StoreUnreadable;
        items.push_back({e["svce"].get<std::string>(), e["acct"].get<std::string>(), *value});
    }
    return Status::Success;
}

Keychain::Status Keychain::Save(const std::vector<Item>& items) const
{
    auto key = Key(true);
    if (!key)
        return Status::WriteFailed;
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& item : items)
        doc.push_back({{"svce", item.service}, {"acct", item.account}, {"v_Data", AESCrypt::Base64Encode(item.value)}});
    std::string plain = doc.dump();
    std::string nonce = AESCrypt::RandomBytes(kNonce);
    std::string out(kMagic, 4);
    out += nonce;
    std::string cipher(plain.size(), '\0');
    unsigned char tag[kTag];
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    int rc = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, reinterpret_cast<const unsigned char*>(key->data()), 256);
    if (rc == 0)
        rc = mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, plain.size(),
                                       reinterpret_cast<const unsigned char*>(nonce.data()), kNonce,
                                       reinterpret_cast<const unsigned char*>(kMagic), 4,
                                       reinterpret_cast<const unsigned char*>(plain.data()),
                                       reinterpret_cast<unsigned char*>(cipher.data()), kTag, tag);
    mbedtls_gcm_free(&gcm);
    if (rc != 0)
        return Status::WriteFailed;
    out += cipher;
    out.append(reinterpret_cast<const char*>(tag), kTag);
    return WriteFileAtomically(m_Directory + "/keychain.items", out, 0600) ? Status::Success : Status::WriteFailed;
}

Keychain::Status Keychain::setPassword(const std::string& password, const std::string& service,
                                       const std::string& account)
{
    if (service.empty() && account.empty())
        return Status::BadParameter;
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Item> items;
    // An unreadable store is left as it is rather than overwritten.
    if (Status s = Load(items); s != Status::Success)
        return s;
    bool replaced = false;
    for (auto& item : items)
        if (item.service == service && item.account == account) {
            item.value = password;
            replaced = true;
        }
    if (!replaced)
        items.push_back({service, account, password});
    return Save(items);
}

std::optional<std::string> Keychain::passwordForService(const std::string& service, const std::string& account,
                                                        Status* status) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Item> items;
    Status s = Load(items);
    if (s == Status::Success) {
        for (const auto& item : items)
            if (item.service == service && item.account == account) {
                if (status)
                    *status = Status::Success;
                return item.value;
            }
        s = Status::ItemNotFound;
    }
    if (status)
        *status = s;
    return std::nullopt;
}

Keychain::Status Keychain::deletePassword(const std::string& service, const std::string& account)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Item> items;
    if (Status s = Load(items); s != Status::Success)
        return s;
    auto before = items.size();
    std::erase_if(items, [&](const Item& i) { return i.service == service && i.account == account; });
    if (items.size() == before)
        return Status::ItemNotFound;
    return Save(items);
}

std::vector<std::map<std::string, std::string>> Keychain::itemsForService(const std::string& service,
                                                                          Status* status) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Item> items;
    std::vector<std::map<std::string, std::string>> out;
    Status s = Load(items);
    if (s == Status::Success)
        for (const auto& item : items)
            if (item.service == service)
                out.push_back({{"svce", item.service}, {"acct", item.account}});
    if (status)
        *status = s;
    return out;
}

} // namespace platform
