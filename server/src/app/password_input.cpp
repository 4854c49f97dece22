/*
 * Reads a new password from standard input by one of two paths, chosen by whether that input is a
 * terminal. Both paths throw at end of input, and both results pass the same check for an empty
 * password before the caller gets them.
 */
#include "app/password_input.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace ostrel::server {
namespace {

std::string readLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        throw std::runtime_error("no password on standard input");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Reads one line with the terminal's echo off, restoring the terminal afterwards.
std::string readHidden(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    bool restore = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still shows the line break while ECHO is off, so the next prompt starts on its
        // own line.
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool read = static_cast<bool>(std::getline(std::cin, line));
    // Done before the check of read, so the terminal gets its echo back when the input has ended
    // too.
    if (restore)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!read)
        throw std::runtime_error("no password typed");
    return line;
}

} // namespace

std::string readNewPassword() {
    std::string password;
    if (isatty(STDIN_FILENO)) {
        password = readHidden("New password: ");
        if (readHidden("The same again: ") != password)
            throw std::runtime_error("the two passwords differ; nothing changed");
    } else {
        password = readLine();
    }
    if (password.empty())
        throw std::runtime_error("the password is empty; nothing changed");
    return password;
}

} // namespace ostrel::server
