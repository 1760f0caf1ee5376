#pragma once

// Makes the report engine's model exports the client's ModelExporter, so the
// alarm list and page tables export through it. Called once at start-up (and by
// tests that export from those layers); calling it again changes nothing.
void registerReportExports();
