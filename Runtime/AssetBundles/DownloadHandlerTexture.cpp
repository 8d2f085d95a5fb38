#include "Runtime/AssetBundles/DownloadHandlerTexture.h"

#include <algorithm>

#include "Runtime/Misc/BuiltinResourceClasses.h"

namespace
{
TextureDecodeHooks s_Hooks;
const uint32_t kHideFlagDontUnload = 32;
} // namespace

void SetTextureDecodeHooks(const TextureDecodeHooks& hooks) { s_Hooks = hooks; }
const TextureDecodeHooks& GetTextureDecodeHooks() { return s_Hooks; }

DownloadHandlerTexture::DownloadHandlerTexture(bool readable) : DownloadHandler(kMemWebRequest), m_NonReadable(!readable) {}

DownloadHandlerTexture::~DownloadHandlerTexture() = default;

uint32_t DownloadHandlerTexture::OnReceiveData(const void* bytes, uint32_t count)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), begin, begin + count);
    AddReceivedBytes(count);
    return count;
}

void DownloadHandlerTexture::OnContentLength(uint64_t count)
{
    // The announced length is the server's word: reserve at most a bounded
    // amount now and let the array grow with the bytes that really arrive.
    const uint64_t reservation = std::min<uint64_t>(count, kMaxInitialReservation);
    if (m_Data.capacity() < reservation)
        m_Data.reserve(size_t(reservation));
}

void DownloadHandlerTexture::OnPreCompletion()
{
    if (m_Texture == nullptr && !m_Data.empty() && s_Hooks.createFromImage != nullptr)
        m_Texture = s_Hooks.createFromImage(m_Data.data(), m_Data.size(), m_NonReadable);
}

void DownloadHandlerTexture::OnCompleteContent()
{
    if (m_Texture != nullptr)
    {
        m_Texture->SetHideFlags(m_Texture->GetHideFlags() | kHideFlagDontUnload);
        if (m_Texture->GetInstanceID() == 0)
            Object::AssignNewInstanceID(m_Texture);
        if (s_Hooks.upload != nullptr)
            s_Hooks.upload(*m_Texture);
        m_Texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    DownloadHandler::OnCompleteContent();
}

Texture2D* DownloadHandlerTexture::GetTexture()
{
    if (m_Texture != nullptr)
        m_Texture->SetHideFlags(m_Texture->GetHideFlags() & ~kHideFlagDontUnload);
    return m_Texture;
}
