#pragma once

// Registers the process object's pictures (":/images/..."): the library is
// static, so its resources are linked in only when something asks for them.
void initObjectResources();
