#pragma once
// A script's image effect on a camera: the callback runs with the camera's
// rendered image and the texture the effect writes to.
class Object;

typedef void (*ImageFilterCallback)(Object* component, Object* source, Object* destination);

struct ImageFilter
{
    enum Stage
    {
        kAfterOpaque = 0,
        kDefault = 1,
        kAfterScale = 2
    };
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    int stage = kDefault;
};
