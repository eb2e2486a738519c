/*
 * A single process-wide flag behind the first-render functions.
 */
#include "first_render.h"

namespace {
bool gFirstRender = true;
}

bool FirstRenderPending() { return gFirstRender; }
void ClearFirstRender() { gFirstRender = false; }
void ResetFirstRenderForTesting() { gFirstRender = true; }
