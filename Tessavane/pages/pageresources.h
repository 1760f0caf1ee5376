#pragma once

// Registers the page runtime's built-in tab and layer icons (":/images/...").
// The library is static, so its resources are linked in only when asked for.
void initPageResources();
