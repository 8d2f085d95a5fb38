#pragma once
// Gives a class's single field declaration its five transfer kinds:
//
//   class Foo : public NamedObject {
//       REGISTER_CLASS(Foo);
//       DECLARE_OBJECT_SERIALIZE();
//   public:
//       template<class TransferFunction> void Transfer(TransferFunction& transfer);
//   };
//   IMPLEMENT_OBJECT_SERIALIZE(Foo)
//
// The type-tree and conversion-read kinds open the object's root node "Base"
// under the class name; the others run the declaration as is.
#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

template<class T>
void TransferObjectRoot(T& object, TypeTreeTransfer& transfer)
{
    transfer.BeginNode(CommonString::Base, T::GetTypeStatic()->className, &object, 0);
    object.Transfer(transfer);
    transfer.EndNode();
}

template<class T>
void TransferObjectRoot(T& object, SafeBinaryRead& transfer)
{
    transfer.EnterField(CommonString::Base, T::GetTypeStatic()->className, nullptr, 1);
    object.Transfer(transfer);
    transfer.LeaveField();
}

template<class T, class TransferFunction>
void TransferObjectRoot(T& object, TransferFunction& transfer)
{
    object.Transfer(transfer);
}

#define IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                     \
    void TYPE::VirtualRedirectTransfer(BinaryWriteTransfer& t) { TransferObjectRoot(*this, t); }            \
    void TYPE::VirtualRedirectTransfer(BinaryReadTransfer& t) { TransferObjectRoot(*this, t); }             \
    void TYPE::VirtualRedirectTransfer(PPtrRemapTransfer& t) { TransferObjectRoot(*this, t); }              \
    void TYPE::VirtualRedirectTransfer(TypeTreeTransfer& t) { TransferObjectRoot(*this, t); }               \
    void TYPE::VirtualRedirectTransfer(SafeBinaryRead& t) { TransferObjectRoot(*this, t); }
