/* Compiled job code as the job compiler emits it: an initialiser that takes
   the engine's resolver, and entry points named by the signature hash. */
#include <stddef.h>

typedef void* (*Resolver)(const char* name);

void* g_Abort = NULL;
void* g_Missing = (void*)1;
void* g_Plugin = (void*)1;
int g_InitializeCalls = 0;

void vanta_initialize(Resolver resolve) __asm__("vanta.initialize");
void vanta_initialize(Resolver resolve)
{
    ++g_InitializeCalls;
    g_Abort = resolve("vanta_abort");
    g_Missing = resolve("Missing.Function");
    g_Plugin = resolve("#dllimport:libfoo");
}

/* Game.Jobs.ScaleJob::Execute(Game.Jobs.ScaleJob|System.Int32) */
int scale_job_execute(int value) __asm__("b61033c1210123daeb7f82cfa75a43c6");
int scale_job_execute(int value) { return value * 3; }
