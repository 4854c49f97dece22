#pragma once

#include <string>

namespace ostrel::server {

// A new password for an account: on a terminal it is typed twice without echo (prompts on
// standard error); otherwise it is the first line of standard input (a trailing CR dropped), so
// scripts can pipe it in. Never from the command line, where other users could read it. Throws
// when it is empty or the two typings differ.
std::string readNewPassword();

} // namespace ostrel::server
