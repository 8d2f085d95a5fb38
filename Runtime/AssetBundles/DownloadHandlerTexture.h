#pragma once
// Collects a download and decodes it into a Texture2D on the transport's
// thread; the texture is finished (instance id, upload, awake) on the main
// thread. Decoding images belongs to the texture area, reached through
// TextureDecodeHooks; without a decoder the texture stays null.
#include <cstdint>
#include <vector>

#include "Runtime/AssetBundles/DownloadHandler.h"

class Texture2D;

struct TextureDecodeHooks
{
    // A new texture decoded from the image bytes, marked non-readable when
    // asked; null when the bytes do not decode. Any thread.
    Texture2D* (*createFromImage)(const uint8_t* bytes, size_t size, bool nonReadable) = nullptr;
    // Main thread: hands the pixels to the graphics device.
    void (*upload)(Texture2D& texture) = nullptr;
};
void SetTextureDecodeHooks(const TextureDecodeHooks& hooks);
const TextureDecodeHooks& GetTextureDecodeHooks();

class DownloadHandlerTexture : public DownloadHandler
{
public:
    // The reservation a server's announced length may make at once; more
    // memory is taken only as bytes arrive.
    static constexpr uint64_t kMaxInitialReservation = 4u << 20;

    explicit DownloadHandlerTexture(bool readable);
    ~DownloadHandlerTexture() override;

    uint32_t OnReceiveData(const void* bytes, uint32_t count) override;
    void OnContentLength(uint64_t count) override;
    void OnPreCompletion() override;
    void OnCompleteContent() override;
    bool CompleteOnMainThread() override { return true; }
    const uint8_t* GetData() override { return m_Data.data(); }
    uint64_t GetCapacity() override { return m_Data.capacity(); }
    uint64_t GetDataLength() override { return m_Data.size(); }
    float GetProgress() override { return ComputeDownloadProgress(IsDone(), m_Data.size(), m_Data.capacity()); }

    // The texture of a finished download (null when it did not decode); the
    // caller checks IsDone first.
    Texture2D* GetTexture();

private:
    std::vector<uint8_t> m_Data;
    Texture2D* m_Texture = nullptr;
    bool m_NonReadable;
};
