#pragma once
// Stored forms of the small maths value types that components and settings
// hold: Vector2f ("x", "y"), ColorRGBA ("r", "g", "b", "a") and Rectf ("x",
// "y", "width", "height", version 2).
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<>
struct SerializeTraits<Vector2f>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const Vector2f*) { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<ColorRGBAf>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const ColorRGBAf*) { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template<>
struct SerializeTraits<Rectf>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static const char* GetTypeString(const Rectf*) { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};
