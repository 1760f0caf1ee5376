#pragma once

#include <QString>

#include <functional>

// Whether the browser engine can start in this process, asked before each web
// view is made. Where it cannot, Qt ends the whole program with a fatal
// message (no OpenGL context for the view, no engine process, a sandbox the
// root user may not use); the view that cannot start says why instead, and
// the client goes on.
namespace WebEngineStart {

// Empty when a web view may be made; otherwise what keeps the engine from
// starting, for the operator.
QString refusal();

// Whether this process can make an OpenGL context, as a web view needs (asked
// once: the platform does not change while the program runs).
bool canMakeOpenGlContext();
// The engine's own process as the engine looks for it; empty when it is missing.
QString engineProcess();

// Replaces the checks (tests that host a stand-in web view, which needs none of
// them); an empty function restores them.
void setCheck(std::function<QString()> check);

} // namespace WebEngineStart
