#pragma once
// The three tables that adding and removing components consult: the component
// types each type requires, the types it cannot share a game object with, and
// the types of which one game object may hold more than one. Built on the
// first query from the core pairs and the engine modules' pairs; a type that
// no class is registered for here is skipped.
#include <vector>

struct Type;

typedef std::vector<const Type*> ComponentTypeList;

const ComponentTypeList& GetRequiredComponents(const Type* type);
const ComponentTypeList& GetConflictingComponents(const Type* type);
// The exact type is in the multiple-allowed list.
bool IsMultipleAllowed(const Type* type);

// Frees the tables; the next query builds them again (after classes were
// registered anew, and at engine shutdown).
void ClearComponentRequirementTables();
