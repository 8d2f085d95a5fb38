#pragma once
// Transfer entry points per class for classes whose declaration cannot carry
// the virtual overrides (the object model's own classes sit below this
// library). TransferObject runs a registered entry for the object's exact
// class, else the object's virtual transfer.
#include "Runtime/Serialize/SerializeObject.h"

struct ObjectTransferFunctions
{
    void (*binaryWrite)(Object&, BinaryWriteTransfer&);
    void (*binaryRead)(Object&, BinaryReadTransfer&);
    void (*remap)(Object&, PPtrRemapTransfer&);
    void (*typeTree)(Object&, TypeTreeTransfer&);
    void (*safeRead)(Object&, SafeBinaryRead&);
};

void RegisterObjectTransferFunctions(const Type* type, const ObjectTransferFunctions& functions);
const ObjectTransferFunctions* FindObjectTransferFunctions(const Type* type);

template<class T>
void RegisterObjectTransfers()
{
    ObjectTransferFunctions f;
    f.binaryWrite = [](Object& o, BinaryWriteTransfer& t) { TransferObjectRoot(static_cast<T&>(o), t); };
    f.binaryRead = [](Object& o, BinaryReadTransfer& t) { TransferObjectRoot(static_cast<T&>(o), t); };
    f.remap = [](Object& o, PPtrRemapTransfer& t) { TransferObjectRoot(static_cast<T&>(o), t); };
    f.typeTree = [](Object& o, TypeTreeTransfer& t) { TransferObjectRoot(static_cast<T&>(o), t); };
    f.safeRead = [](Object& o, SafeBinaryRead& t) { TransferObjectRoot(static_cast<T&>(o), t); };
    RegisterObjectTransferFunctions(T::GetTypeStatic(), f);
}

inline void TransferObject(Object& o, BinaryWriteTransfer& t)
{
    if (const ObjectTransferFunctions* f = FindObjectTransferFunctions(o.GetType()))
        f->binaryWrite(o, t);
    else
        o.VirtualRedirectTransfer(t);
}
inline void TransferObject(Object& o, BinaryReadTransfer& t)
{
    if (const ObjectTransferFunctions* f = FindObjectTransferFunctions(o.GetType()))
        f->binaryRead(o, t);
    else
        o.VirtualRedirectTransfer(t);
}
inline void TransferObject(Object& o, PPtrRemapTransfer& t)
{
    if (const ObjectTransferFunctions* f = FindObjectTransferFunctions(o.GetType()))
        f->remap(o, t);
    else
        o.VirtualRedirectTransfer(t);
}
inline void TransferObject(Object& o, TypeTreeTransfer& t)
{
    if (const ObjectTransferFunctions* f = FindObjectTransferFunctions(o.GetType()))
        f->typeTree(o, t);
    else
        o.VirtualRedirectTransfer(t);
}
inline void TransferObject(Object& o, SafeBinaryRead& t)
{
    if (const ObjectTransferFunctions* f = FindObjectTransferFunctions(o.GetType()))
        f->safeRead(o, t);
    else
        o.VirtualRedirectTransfer(t);
}
