#pragma once

// Registers the pictures of the page texts (placeholder, hourglass, clock,
// editor icons) held in this static library; safe to call repeatedly.
void initPageTextResources();
