#pragma once
// One opened serialized asset file: its block source, the header and metadata
// parsed into tables (types, objects, script types, externals, reference
// types), the stored types reconciled with the classes of this build, and the
// object reads (plain when the stored layout equals the running one, else
// through the converting reader).
//
// Every count, string and table of the metadata is checked against the
// metadata's end, object type indexes against the type count, and tree string
// offsets against their buffers: a file that breaks any of these is invalid.
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/SerializedFileHelpers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

class ResourceImage;

enum : uint32_t
{
    kSerializedFileAlwaysOption = 0x100,
    kSerializedFileBuiltinResources = 0x1000000,
    kSerializedFileMaxVersion = 20,
    kSerializedFileTargetPlatform = 9,
};

extern const char* const kSerializedFileEngineVersion; // "4027.1.16e2"

struct StoredType
{
    const Type* type = nullptr;
    int32_t persistentTypeID = -1; // as stored (negative = script-defined before version 16)
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeSignature[4] = {0, 0, 0, 0};
    bool stripped = false;
    bool comparisonAllowed = true;
    bool needsConversionRead = false;
    int16_t scriptTypeIndex = -1;
    TypeTree* typeTree = nullptr; // owned, label "TypeTree"
    int32_t layoutState = -1;     // -1 not compared, 0 equal, 1 differs

    StoredType() = default;
    StoredType(const StoredType&) = delete;
    StoredType& operator=(const StoredType&) = delete;
    StoredType(StoredType&& o) noexcept { *this = std::move(o); }
    StoredType& operator=(StoredType&& o) noexcept;
    ~StoredType();
    int32_t ClassID() const { return type ? type->persistentTypeID : -1; }
};

struct ObjectEntry
{
    int64_t pathID;
    uint32_t byteStart; // data offset included
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ExternalFile
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

struct ScriptTypeReference
{
    int32_t fileIndex;
    int64_t pathID;
    bool operator==(const ScriptTypeReference& o) const { return fileIndex == o.fileIndex && pathID == o.pathID; }
};

class SerializedFile
{
public:
    enum InitResult
    {
        kInitOK = 0,
        kInitNewerVersion = 1,
        kInitTooLarge = 2,
        kInitFailed = -1,
    };

    explicit SerializedFile(MemLabelIdentifier label = kMemSerialization);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens `path` through a FileCacherRead and reads header and metadata.
    int InitializeRead(const core::string& path, ResourceImage* images[3], size_t blockSize, bool readAhead,
                       uint32_t options, uint32_t start = 0, int64_t endPosition = -1);
    // Same over a block source the file takes ownership of (memory data, fuzzing).
    int InitializeReadFromSource(CacheReaderBase* source, const core::string& path, ResourceImage* images[3],
                                 uint32_t options, uint32_t start = 0, int64_t endPosition = -1);

    void Retain() { m_RefCount.fetch_add(1); }
    void Release();

    bool HasObject(int64_t pathID) const { return FindEntry(pathID) != nullptr; }
    const Type* GetTypeOfObject(int64_t pathID) const;
    bool GetProduceData(int64_t pathID, const Type*& type, ScriptTypeReference& script, MemLabelIdentifier& label) const;
    void GetLoadableObjectIds(dynamic_array<int64_t>& ids) const;
    int64_t GetHighestPathId() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    int32_t AddExternalScriptType(const ScriptTypeReference& reference);

    // Fills `object` from the file (read mode 1 for ordinary loads).
    // False when nothing usable was read (byte-swapped data without a tree, reads past the object).
    bool ReadObject(int64_t pathID, int readMode, bool persistent, const TypeTree** outTree, bool* usedConverter,
                    Object& object);

    // Tables.
    const std::vector<ObjectEntry>& GetObjects() const { return m_Objects; }
    const std::vector<StoredType>& GetTypes() const { return m_Types; }
    const std::vector<StoredType>& GetReferenceTypes() const { return m_RefTypes; }
    const std::vector<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    const ExternalFile& GetExternal(size_t i) const { return m_Externals[i]; }
    // Appends an external; records never move.
    size_t AddExternal(const ExternalFile& external)
    {
        m_Externals.push_back(external);
        return m_Externals.size();
    }
    bool IsSwapped() const { return m_Swap; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    int GetFormatVersion() const { return m_Version; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    CacheReaderBase* GetBlockSource() const { return m_Source; }
    // Swaps in another block source (whole-file loads); returns the previous one, not freed.
    CacheReaderBase* SwapBlockSource(CacheReaderBase* source)
    {
        CacheReaderBase* old = m_Source;
        m_Source = source;
        return old;
    }
    const core::string& GetPath() const { return m_Path; }

    bool m_Keep = false;
    bool m_ExplicitlyLoaded = false;

private:
    ~SerializedFile();
    int ReadHeader();
    template<bool kSwap>
    bool ParseMetadata(const uint8_t* begin, const uint8_t* end, uint32_t dataOffset, uint64_t objectLimit);
    template<bool kSwap>
    bool ReadStoredType(StoredType& type, const uint8_t*& cursor, const uint8_t* end, int32_t* rawClassID);
    void ReconcileClasses();
    uint32_t SplitType(const Type* type, bool stripped, int16_t scriptTypeIndex, int32_t source);
    const ObjectEntry* FindEntry(int64_t pathID) const;
    void ReportMismatch(const StoredType& type, Object& object, size_t read, size_t expected);

    std::vector<StoredType> m_Types;
    std::vector<StoredType> m_RefTypes;
    MemLabelIdentifier m_Label;
    uint32_t m_Start = 0;
    uint64_t m_EndPosition = 0;
    std::vector<ObjectEntry> m_Objects;
    bool m_Swap = false;
    uint32_t m_Options = kSerializedFileAlwaysOption;
    bool m_HasTypeTrees = true;
    int32_t m_TargetPlatform = -2;
    int m_Version = 0;
    core::string m_EngineVersion;
    core::string m_Path;
    std::vector<ScriptTypeReference> m_ScriptTypes;
    std::deque<ExternalFile> m_Externals;
    CacheReaderBase* m_Source = nullptr;
    ResourceImage* m_Images[3] = {nullptr, nullptr, nullptr};
    std::atomic<int32_t> m_RefCount{1};
};

// Former class ids -> current ids, built from the class registrations.
// A class declares one former id through the attribute keyed by
// &kFormerClassIdAttribute (value: const int32_t*), or several through the one
// keyed by &kFormerClassIdListAttribute (value: const FormerClassIdList*).
extern const char kFormerClassIdAttribute;
extern const char kFormerClassIdListAttribute;
struct FormerClassIdList
{
    const int32_t* ids;
    size_t count;
};
void BuildClassIdRemapTable();
int32_t RemapClassId(int32_t classID);
bool IsClassRemapped(const Type* type);
void ClearClassIdRemapTable();
// Adds one pair directly (registrations that are not classes of this build).
void AddClassIdRemap(int32_t formerID, int32_t currentID);

// The standard conversions between primitive stored types; once per process.
void RegisterStandardConversions();
void CleanupStandardConversions();

// What the file and the persistent manager need of script-object serialization.
struct ScriptObjectSerializationHooks
{
    // Whether objects of the class hold a managed-reference record (script components).
    bool (*isScriptObjectClass)(const Type* type) = nullptr;
    // Stores the script's instance id in the object's managed-reference record.
    void (*setScriptInstanceID)(Object& object, int32_t scriptInstanceID) = nullptr;
    // Binds a fresh script component to its script (the script may be null).
    void (*setupScriptComponent)(Object& object, Object* script, void* wrapper) = nullptr;
    // The class name of a loaded script object, for messages; null when unknown.
    const char* (*scriptClassName)(Object& script) = nullptr;
    // The script reference of an object's managed-reference record (instance id), 0 when none.
    int32_t (*scriptInstanceID)(Object& object) = nullptr;
};
void SetScriptObjectSerializationHooks(const ScriptObjectSerializationHooks& hooks);
const ScriptObjectSerializationHooks& GetScriptObjectSerializationHooks();
bool IsScriptObjectClass(const Type* type);
