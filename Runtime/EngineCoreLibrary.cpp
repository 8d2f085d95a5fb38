// Anchor of the engine_core library, so that it exists before its areas have sources.
namespace engine_core_anchor {
int g_EngineCoreLinked = 1;
}
