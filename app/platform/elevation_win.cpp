/*
 * Widens both strings for the Unicode shell call and returns its HINSTANCE as an integer, because
 * ShellExecuteW puts a status code there, not a module handle.
 */
#include "platform/elevation.h"

#include "platform/win_text.h"

// windows.h before the shell's own header.
#include <windows.h>

#include <shellapi.h>

namespace tw::platform {

std::intptr_t shellExecuteRunas(const std::string &executable, const std::string &arguments) {
    const std::wstring file = toWide(executable);
    const std::wstring params = toWide(arguments);
    HINSTANCE code =
        ShellExecuteW(nullptr, L"runas", file.c_str(), params.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(code);
}

} // namespace tw::platform
