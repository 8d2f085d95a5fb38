// Axis queries by name against the reference of a hash-map lookup of the same
// names (std::unordered_map<std::string, float>::find), and one frame of axis
// updates of the default axes.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/InputManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

namespace
{
const char* const kNames[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Mouse X", "Submit", "Cancel", "Unknown"};

struct ObjectModel
{
    ObjectModel() { InitializeObjectModel(); }
    ~ObjectModel() { CleanupObjectModel(); }
};
} // namespace

static void BM_Reference_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<std::string, float> axes;
    for (const char* n : kNames)
        axes[n] = 0.5f;
    std::string names[8];
    for (int i = 0; i < 8; ++i)
        names[i] = kNames[i];
    for (auto _ : state)
        for (const std::string& n : names)
            benchmark::DoNotOptimize(axes.find(n));
}
BENCHMARK(BM_Reference_UnorderedMapFind);

static void BM_InputManagerGetAxis(benchmark::State& state)
{
    ObjectModel model;
    InputManager* input = Object::Produce<InputManager>();
    core::string names[8];
    for (int i = 0; i < 8; ++i)
        names[i] = kNames[i];
    for (auto _ : state)
        for (const core::string& n : names)
            benchmark::DoNotOptimize(input->GetAxis(n));
    Object::Delete(input);
}
BENCHMARK(BM_InputManagerGetAxis);

static void BM_InputManagerProcessInput(benchmark::State& state)
{
    ObjectModel model;
    InputManager* input = Object::Produce<InputManager>();
    input->SetKeyState(StringToKey("right"), true);
    for (auto _ : state)
    {
        input->ProcessInput();
        benchmark::ClobberMemory();
    }
    Object::Delete(input);
}
BENCHMARK(BM_InputManagerProcessInput);
