// Environment variables that configure this process's own libraries (the
// web engine reads some of its settings only from there). They are set for
// this process and the helper processes its libraries start, but a program
// this process starts gets the environment without them: a browser opened for
// a link, or the main application, must not run with our engine's settings.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Sets `name` to `value` unless the user has set it already; in that case the
// user's value stays and is passed on as usual.
void SetOwnEnvironmentDefault(const char* name, const char* value);

// This process's environment without the variables set above, as
// "NAME=value" texts.
std::vector<std::string> EnvironmentForStartedPrograms();

}  // namespace platform
