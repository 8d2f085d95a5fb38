#pragma once
// The declaration half of DECLARE_/IMPLEMENT_OBJECT_SERIALIZE (see
// SerializeObject.h), light enough for class headers: the transfer kinds are
// only forward-declared by the object base.
#include "Runtime/BaseClasses/BaseObject.h"

#define DECLARE_OBJECT_SERIALIZE()                                     \
public:                                                                \
    void VirtualRedirectTransfer(BinaryWriteTransfer& t) override;     \
    void VirtualRedirectTransfer(BinaryReadTransfer& t) override;      \
    void VirtualRedirectTransfer(PPtrRemapTransfer& t) override;       \
    void VirtualRedirectTransfer(TypeTreeTransfer& t) override;        \
    void VirtualRedirectTransfer(SafeBinaryRead& t) override;          \
                                                                       \
private:
