// Script-side curves and gradients over their native objects, and the layer,
// native-memory and playable-handle entry points.
#include "NumericsFixture.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ScriptBindings/GradientEvaluation.h"
#include "Runtime/Director/HandleNode.h"
#include "Runtime/ScriptBindings/AudioKernelMemory.h"
#include "ScriptAPI/Core/QueltEngineCurves.h"

namespace QE = QueltEngine;
namespace sr = scriptruntime;
using SCurve = QE::AnimationCurve;
using SKey = QE::Keyframe;

namespace
{
sr::Array* Keys(std::initializer_list<SKey> keys)
{
    sr::Array* a = sr::NewArray(sr::ClassOf<SKey>::Get(), keys.size());
    std::copy(keys.begin(), keys.end(), static_cast<SKey*>(sr::ArrayElements(a)));
    return a;
}

std::vector<SKey> KeysOf(SCurve* curve)
{
    sr::Array* a = curve->get_keys();
    const SKey* first = static_cast<const SKey*>(sr::ArrayElements(a));
    return std::vector<SKey>(first, first + a->maxLength);
}

std::array<float, 4> Shape(const SKey& k) { return {k.m_Time, k.m_Value, k.m_InTangent, k.m_OutTangent}; }
} // namespace

TEST_F(NumericsTest, CurvesEditTheirKeysAndNameTheFailingOperation)
{
    SCurve* curve = SCurve::New(Keys({SKey::New(1, 10), SKey::New(0, 0), SKey::New(2, 0)}));
    ASSERT_EQ(curve->get_length(), 3);
    EXPECT_EQ(curve->get_Item(0).m_Time, 0.0f); // sorted natively
    EXPECT_EQ(curve->Evaluate(1.0f), 10.0f);

    // A key at an existing time is refused and changes nothing.
    EXPECT_EQ(curve->AddKey(1.0f, 99.0f), -1);
    EXPECT_EQ(curve->AddKey(SKey::New(2, 5)), -1);
    EXPECT_EQ(curve->get_length(), 3);
    EXPECT_EQ(curve->AddKey(0.5f, 5.0f), 1);
    EXPECT_EQ(curve->get_Item(1).m_InWeight, 1.0f / 3.0f); // native keys carry weights 1/3
    EXPECT_EQ(curve->AddKey(SKey::New(3, 1)), 4);
    EXPECT_EQ(curve->MoveKey(4, SKey::New(-1, 7)), 0);
    EXPECT_EQ(curve->get_Item(0).m_Value, 7.0f);

    const struct { const char* operation; std::function<void()> call; } failing[] = {
        {"RemoveKey", [&] { curve->RemoveKey(-1); }},
        {"RemoveKey", [&] { curve->RemoveKey(5); }},
        {"MoveKey", [&] { curve->MoveKey(5, SKey::New(0, 0)); }},
        {"GetKey", [&] { curve->get_Item(-1); }},
        {"SmoothTangents", [&] { curve->SmoothTangents(9, 0.0f); }},
    };
    for (const auto& f : failing)
    {
        const RaisedException e = Raised(f.call);
        EXPECT_EQ(e.type, "System.IndexOutOfRangeException") << f.operation;
        EXPECT_EQ(e.message, f.operation);
        EXPECT_EQ(curve->get_length(), 5);
    }
    curve->RemoveKey(0);
    EXPECT_EQ(curve->get_Item(0).m_Time, 0.0f);

    // Keys read back as script records; null keys make the curve empty.
    curve->set_keys(Keys({SKey::New(4, 1, 2, 3, 0.5f, 0.25f)}));
    const std::vector<SKey> keys = KeysOf(curve);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].m_WeightedMode, 3);
    EXPECT_EQ(keys[0].m_OutWeight, 0.25f);
    curve->set_keys(nullptr);
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(KeysOf(curve).size(), 0u);
}

TEST_F(NumericsTest, WrapModesMapThroughTheCurvesOwnCodes)
{
    SCurve* curve = SCurve::New();
    EXPECT_EQ(curve->get_preWrapMode(), QE::WrapMode::ClampForever); // internal 2 when new
    const struct { int32_t set, read, internal; } cases[] = {
        {0, 0, 3}, {1, 8, 2}, {2, 2, 1}, {3, 8, 2}, {4, 4, 0}, {8, 8, 2}, {-7, 8, 2}};
    for (const auto& c : cases)
    {
        curve->set_preWrapMode(QE::WrapMode(c.set));
        curve->set_postWrapMode(QE::WrapMode(c.set));
        EXPECT_EQ(int32_t(curve->get_preWrapMode()), c.read) << c.set;
        EXPECT_EQ(int32_t(curve->get_postWrapMode()), c.read) << c.set;
        EXPECT_EQ(static_cast<::AnimationCurve*>(curve->m_Ptr)->GetPreInfinityInternal(), c.internal) << c.set;
    }
    // Looping a ramp: past the end starts again.
    SCurve* ramp = SCurve::Linear(0, 0, 1, 1);
    ramp->set_postWrapMode(QE::WrapMode::Loop);
    EXPECT_NEAR(ramp->Evaluate(1.25f), 0.25f, 1e-5f);
}

TEST_F(NumericsTest, TwoKeyShapesAndCurveEquality)
{
    const std::vector<SKey> linear = KeysOf(SCurve::Linear(0, 1, 2, 5));
    ASSERT_EQ(linear.size(), 2u);
    EXPECT_EQ(Shape(linear[0]), (std::array<float, 4>{0, 1, 0, 2}));
    EXPECT_EQ(Shape(linear[1]), (std::array<float, 4>{2, 5, 2, 0}));
    EXPECT_EQ(linear[0].m_InWeight, 0.0f); // script-made keys keep weights 0

    const std::vector<SKey> constant = KeysOf(SCurve::Constant(0, 1, 5));
    ASSERT_EQ(constant.size(), 2u);
    EXPECT_EQ(Shape(constant[0]), (std::array<float, 4>{0, 5, 0, 0}));
    EXPECT_EQ(Shape(constant[1]), (std::array<float, 4>{1, 5, 0, 0}));

    const std::vector<SKey> ease = KeysOf(SCurve::EaseInOut(0, 0, 1, 1));
    EXPECT_EQ(Shape(ease[0]), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Shape(ease[1]), (std::array<float, 4>{1, 1, 0, 0}));
    EXPECT_EQ(SCurve::Linear(3, 1, 3, 9)->get_length(), 1);

    SCurve* a = SCurve::EaseInOut(0, 0, 1, 1);
    SCurve* b = SCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_TRUE(a->Equals(static_cast<sr::Object*>(b)));
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
    b->set_postWrapMode(QE::WrapMode::PingPong);
    EXPECT_FALSE(a->Equals(b));
    EXPECT_FALSE(a->Equals(static_cast<SCurve*>(nullptr)));
    EXPECT_FALSE(a->Equals(static_cast<sr::Object*>(S("curve"))));
}

TEST_F(NumericsTest, CurvesAndGradientsAreFreedByTheirFinalisers)
{
    // A curve whose native object is gone names the receiver.
    SCurve* curve = SCurve::New();
    SCurve::Finalize(curve);
    EXPECT_EQ(curve->m_Ptr, nullptr);
    SCurve::Finalize(curve); // a second run finds nothing to free
    const RaisedException e = Raised([&] { curve->Evaluate(0.0f); });
    EXPECT_EQ(e.type, "System.ArgumentNullException");
    EXPECT_EQ(e.parameter, "_quelt_self");
    EXPECT_EQ(Raised([&] { curve->AddKey(0, 0); }).parameter, "_quelt_self");

    // Unreachable curves and gradients are finalised by the collector (leak
    // checking confirms their native objects went with them).
    std::vector<uint32_t> weak;
    for (int i = 0; i < 20; ++i)
    {
        weak.push_back(sr::GCHandleNewWeak(SCurve::Linear(0, 0, 1, float(i)), false));
        weak.push_back(sr::GCHandleNewWeak(QE::Gradient::New(), false));
    }
    sr::GCCollectAndFinalize();
    for (uint32_t handle : weak)
    {
        EXPECT_EQ(sr::GCHandleGetTarget(handle), nullptr);
        sr::GCHandleFree(handle);
    }
}

TEST_F(NumericsTest, GradientsStartWhiteAndCompareByKeys)
{
    QE::Gradient* g = QE::Gradient::New();
    sr::Array* keys = g->get_colorKeys();
    ASSERT_EQ(keys->maxLength, 2u);
    const QE::GradientColorKey* k = static_cast<const QE::GradientColorKey*>(sr::ArrayElements(keys));
    EXPECT_EQ(k[0].time, 0.0f);
    EXPECT_EQ(k[1].time, 1.0f);
    EXPECT_EQ(k[1].color.r, 1.0f);
    EXPECT_EQ(k[1].color.a, 1.0f);

    QE::Gradient* other = QE::Gradient::New();
    EXPECT_TRUE(g->Equals(other));
    EXPECT_NE(g->GetHashCode(), other->GetHashCode());
    static_cast<::Gradient*>(other->m_Ptr)->m_Keys[1].g = 0.5f;
    EXPECT_FALSE(g->Equals(other));

    // Line and trail colours: one colour key gives white; before the first
    // key its colour; between keys a blend; bytes rounded.
    ::Gradient& native = *static_cast<::Gradient*>(g->m_Ptr);
    native.m_NumColorKeys = 1;
    native.m_Keys[0] = ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f);
    const ColorRGBA32 white = GradientEvaluation::Evaluate(native, 0.5f);
    EXPECT_EQ((std::array<int, 4>{white.r, white.g, white.b, white.a}), (std::array<int, 4>{255, 255, 255, 255}));
    native.m_NumColorKeys = 2;
    native.m_ColorTimes[0] = 32768;
    native.m_Keys[1] = ColorRGBAf(1.0f, 0.3f, 0.0f, 0.0f); // alpha key 1: transparent
    const ColorRGBA32 before = GradientEvaluation::Evaluate(native, 0.1f);
    EXPECT_EQ((std::array<int, 3>{before.r, before.g, before.b}), (std::array<int, 3>{51, 77, 102}));
    EXPECT_EQ(before.a, 230); // alpha keys 0 and 65535: 1 -> 0 at 0.1
    const ColorRGBA32 middle = GradientEvaluation::Evaluate(native, (32768.0f + 65535.0f) / 2.0f / 65535.0f);
    EXPECT_EQ(middle.r, 153); // halfway from 0.2 to 1.0
    native.m_Mode = ::Gradient::kGradientModeFixed;
    EXPECT_EQ(GradientEvaluation::Evaluate(native, 0.6f).r, 255);
    EXPECT_EQ(GradientEvaluation::Evaluate(native, 0.0f).r, 51);

    ::Gradient one;
    one.m_NumColorKeys = 1;
    one.m_NumAlphaKeys = 1;
    GradientEvaluation::SetLastColorKey(one, ColorRGBA32(255, 0, 51, 102));
    EXPECT_EQ(one.m_NumColorKeys, 2);
    EXPECT_EQ(one.m_ColorTimes[1], 65535);
    EXPECT_EQ(one.m_Keys[1].b, 0.2f);
    EXPECT_EQ(one.m_Keys[1].a, 0.4f);

    ::AnimationCurve width;
    WidthCurve::SetEndValue(width, 2.0f, 3.0f);
    ASSERT_EQ(width.GetKeyCount(), 1);
    EXPECT_EQ(width.GetKey(0).time, 1.0f);
    EXPECT_EQ(width.GetKey(0).value, 1.5f);
    width.AddKey(::Keyframe(0.0f, 0.0f));
    WidthCurve::SetEndValue(width, 2.0f, 8.0f);
    EXPECT_EQ(width.GetKey(1).value, 4.0f);
}

TEST_F(NumericsTest, LayerNamesAndMasks)
{
    tags->RegisterLayer(8, "Enemies");
    tags->RegisterLayer(9, "Props");
    EXPECT_EQ(QE::LayerMask::NameToLayer(S("Enemies")), 8);
    EXPECT_EQ(QE::LayerMask::NameToLayer(S("enemies")), -1);
    EXPECT_EQ(QE::LayerMask::NameToLayer(nullptr), QE::LayerMask::NameToLayer(S("")));
    sr::Array* names = sr::NewArray(sr::PrimitiveClass(sr::ElementType::String), 3);
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(names)) + 0, S("Enemies"));
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(names)) + 1, S("nothing"));
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(names)) + 2, S("Props"));
    EXPECT_EQ(QE::LayerMask::GetMask(names), (1 << 8) | (1 << 9));
    EXPECT_EQ(Raised([] { QE::LayerMask::GetMask(nullptr); }).type, "System.ArgumentNullException");
}

namespace
{
std::vector<void*> g_AudioFreed;
bool AudioFree(void* block)
{
    if (block == nullptr)
        return false; // not from this context
    g_AudioFreed.push_back(block);
    return true;
}
} // namespace

TEST_F(NumericsTest, NativeMemoryIsFreedByItsAllocatorOnly)
{
    using Quelt::Collections::Allocator;
    using Quelt::Collections::LowLevel::Unsafe::UnsafeUtility;
    // Freed under the label it was allocated with (a mismatch would fail the
    // memory manager's checks); other kinds are left alone.
    UnsafeUtility::Free(QUELT_MALLOC(kMemTempJobAlloc, 64), Allocator::TempJob);
    UnsafeUtility::Free(QUELT_MALLOC(kMemNativeArray, 64), Allocator::Persistent);
    int stackValue = 0;
    UnsafeUtility::Free(&stackValue, Allocator::Temp);
    UnsafeUtility::Free(&stackValue, Allocator::Invalid);

    const RaisedException none = Raised([&] { UnsafeUtility::Free(&stackValue, Allocator::AudioKernel); });
    EXPECT_EQ(none.type, "System.InvalidOperationException");
    EXPECT_EQ(none.message, "Invalid context for freeing audio kernel memory");
    SetAudioKernelMemoryService(&AudioFree);
    UnsafeUtility::Free(&stackValue, Allocator::AudioKernel);
    EXPECT_EQ(g_AudioFreed, std::vector<void*>{&stackValue});
    EXPECT_EQ(Raised([&] { UnsafeUtility::Free(nullptr, Allocator::AudioKernel); }).type, "System.InvalidOperationException");
    SetAudioKernelMemoryService(nullptr);

    Quelt::Jobs::JobHandle::ScheduleBatchedJobs(); // no pending batch: nothing happens
}

TEST_F(NumericsTest, PlayableHandlesAreCurrentOnlyForTheirNodeVersion)
{
    using QE::Playables::PlayableHandle;
    HandleNode node; // a graph node that holds no playable yet
    node.version = 4;

    const PlayableHandle current{&node, 4}, oddBit{&node, 5};
    EXPECT_TRUE(current.IsValid());
    EXPECT_TRUE(oddBit.IsValid());
    EXPECT_EQ(current.GetPlayableType(), nullptr);
    EXPECT_FALSE(PlayableHandle::get_Null().IsValid());

    node.version = 6; // the node was reused
    EXPECT_FALSE(current.IsValid());
    const RaisedException stale = Raised([&] { current.GetPlayableType(); });
    EXPECT_EQ(stale.type, "System.ArgumentException");
    EXPECT_EQ(stale.message, "The Playable is invalid. It has either been Disposed or was never created.");
    const RaisedException null = Raised([] { PlayableHandle::get_Null().GetPlayableType(); });
    EXPECT_EQ(null.type, "System.ArgumentNullException");
    EXPECT_EQ(null.parameter, "The Playable is null.");

    EXPECT_TRUE(PlayableHandle::op_Equality(current, PlayableHandle{&node, 4}));
    EXPECT_FALSE(current.Equals(oddBit));
    int32_t seven = 7;
    EXPECT_FALSE(current.EqualsObject(sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &seven)));
    EXPECT_TRUE(current.EqualsObject(sr::Box(sr::ClassOf<PlayableHandle>::Get(), &current)));
}

// Both script forms reach the engine's reflection: a job type of plain values
// gives reflection data, one holding a reference raises naming its field, and
// the one-type form passes the type as wrapper and user type alike.
TEST_F(NumericsTest, JobReflectionDataFromEitherScriptForm)
{
    using Quelt::Jobs::LowLevel::Unsafe::JobsUtility;
    auto jobType = [](const char* name, scriptruntime::TypeRef field) {
        scriptruntime::ClassDecl decl("Assembly-CSharp.dll", "NumericsJobs", name);
        decl.ValueType();
        decl.Field("value", std::move(field), scriptruntime::kFieldAttrPublic);
        return scriptruntime::ClassGetTypeObject(scriptruntime::DeclareClass(std::move(decl)));
    };
    scriptruntime::Object* plain = jobType("PlainJob", scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::I4));
    scriptruntime::Object* holding = jobType("HoldingJob", scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::String));

    EXPECT_NE(JobsUtility::CreateJobReflectionData(plain, plain, 0, nullptr), nullptr);
    EXPECT_NE(JobsUtility::CreateJobReflectionData(plain, 0, nullptr), nullptr);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { JobsUtility::CreateJobReflectionData(holding, 0, nullptr); },
             [&] { JobsUtility::CreateJobReflectionData(holding, holding, 0, nullptr); }})
    {
        const RaisedException raised = Raised(call);
        EXPECT_EQ(raised.type, "System.InvalidOperationException");
        EXPECT_NE(raised.message.find("is not a value type"), std::string::npos) << raised.message;
    }
}
