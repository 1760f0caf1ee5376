#pragma once

// Registers the widget kit's built-in images and style sheets (":/images/...", ":/styles/...").
// The kit is a static library, so its resources are linked in only when something asks for
// them; the kit's own widgets call this, programs may call it before using the resources.
void initWidgetKitResources();
