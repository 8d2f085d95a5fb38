#pragma once
// Texture and sprite assets as far as the resource catalogues need them:
// registered classes with their persistent ids, names and base fields, so
// that built-in and "Resources" entries of these classes resolve and load by
// class. Pixel data, sampling and sprite geometry belong to the graphics
// area, whose full classes take these records' place.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeObject.h"

class Texture : public NamedObject
{
    REGISTER_CLASS(Texture);
    DECLARE_OBJECT_SERIALIZE();

public:
    Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }
};

class Texture2D : public Texture
{
    REGISTER_CLASS(Texture2D);
    DECLARE_OBJECT_SERIALIZE();

public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Texture::Transfer(transfer); }
};

class Sprite : public NamedObject
{
    REGISTER_CLASS(Sprite);
    DECLARE_OBJECT_SERIALIZE();

public:
    Sprite(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }
};
