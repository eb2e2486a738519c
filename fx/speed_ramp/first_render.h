// One flag for the whole library: set at load, cleared by the first render of
// any instance and never set again. Until then parameter edits are left as
// the host made them (a project being loaded is not a user's edit).
#pragma once

bool FirstRenderPending();
void ClearFirstRender();
// For tests that need a library that has not rendered yet.
void ResetFirstRenderForTesting();
