#pragma once
// The graphics and quality settings managers in their least form: the global
// managers file holds them and engine start requires them in their slots, but
// the lighting and rendering code that reads their fields is not part of this
// program yet, so they carry no settings of their own.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeObject.h"

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_CLASS(GraphicsSettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GlobalGameManager::Transfer(transfer); }
};

class QualitySettings : public GlobalGameManager
{
    REGISTER_CLASS(QualitySettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GlobalGameManager::Transfer(transfer); }
};
