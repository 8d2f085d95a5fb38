#pragma once
// The object model's start-up and shutdown steps, in the order the engine
// start runs them: registry and type manager, class registration, type
// numbering, message ids, manager slots, class initialize callbacks; once
// graphics are up, post-initialize callbacks and message resolution.

// Registry, common string table, class registration, numbering, message ids,
// manager context, class initialize callbacks.
void InitializeObjectModel();
// Class post-initialize callbacks, then the message handler's resolution.
void InitializeObjectModelPostGraphics();
// Class cleanup callbacks, message handler, registry and tables.
void CleanupObjectModel();
