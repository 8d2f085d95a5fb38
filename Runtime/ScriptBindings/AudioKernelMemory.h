#pragma once
// The audio module's memory for its kernels, as native-memory release reaches
// it: the service answers whether it freed the block (false: the block is not
// from its current context). None is registered until the audio module sets one.
typedef bool (*AudioKernelMemoryFree)(void* block);
void SetAudioKernelMemoryService(AudioKernelMemoryFree service);
