// Stand-in for the proxy engine in the helper service's tests. Installed beside
// the tests as the engine's file name (TidewellCore / TidewellCore.exe), it
// writes scripted error output covering what the reader must cope with, then
// waits until it is ended. With the argument "exit" it ends by itself.
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#endif

namespace {

#ifndef _WIN32
// Descriptors beyond standard input, output and error that were passed on.
int extraDescriptors() {
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "0" || name == "1" || name == "2")
            continue;
        if (name == std::to_string(dirfd(dir)))
            continue;
        ++count;
    }
    closedir(dir);
    return count;
}
#endif

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    _setmode(_fileno(stderr), _O_BINARY); // no line feed translation
#endif
    const std::string arg = argc > 1 ? argv[1] : "";
    std::string out = "started argc=" + std::to_string(argc) + " arg=" + arg + "\r\n";
#ifndef _WIN32
    out += "descriptors=" + std::to_string(extraDescriptors()) + "\n";
#else
    // "probe:<handle>": tells whether a handle of the starting process reached us.
    if (arg.rfind("probe:", 0) == 0) {
        HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(arg.substr(6))));
        DWORD flags = 0;
        out += std::string("probe=") + (GetHandleInformation(h, &flags) ? "open" : "closed") + "\n";
    }
#endif
    out += "\n";
    out += std::string(100000, 'x') + "\n";
    out += "bad \xFF\xFE line\n";
    out += "after bad\n";
    out += "last line without feed";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
    if (arg == "exit")
        return 3;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
