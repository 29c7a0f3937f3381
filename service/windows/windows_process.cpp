// The engine process on Windows: CreateProcessW with the error output on an
// anonymous pipe, TerminateProcess (exit code 1) to end it.
#include "hub/engine_process.h"
#include "hub/system_error_text.h"
#include "windows/command_line.h"
#include "windows/windows_text.h"

#include <windows.h>

#include <vector>

namespace tw::service {
namespace {

// Sole owner of one handle, closed at the end of its scope. Null and INVALID_HANDLE_VALUE both
// count as nothing to close.
struct Handle {
    HANDLE value;
    explicit Handle(HANDLE h = nullptr)
        : value(h) {}
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    void reset() {
        if (value && value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
        value = nullptr;
    }
    // Gives the handle up without closing it; the caller must close it from then on.
    HANDLE release() {
        HANDLE h = value;
        value = nullptr;
        return h;
    }
};

class WindowsProcess final : public EngineProcess {
public:
    WindowsProcess(HANDLE process, HANDLE thread, HANDLE errorRead)
        : m_process(process)
        , m_thread(thread)
        , m_errorRead(std::make_shared<Handle>(errorRead)) {}

    // TerminateProcess only starts the ending and returns at once; waitFor tells whether the
    // process is gone.
    void terminate() override {
        // Fails with access denied for a process that already ended: fine.
        TerminateProcess(m_process.value, 1);
    }

    // False means the process had not ended within the limit or the wait itself failed. A limit of
    // 0 only polls.
    bool waitFor(std::chrono::milliseconds limit) override {
        bool ended = WaitForSingleObject(m_process.value, DWORD(limit.count())) == WAIT_OBJECT_0;
        DWORD code = 0;
        GetExitCodeProcess(m_process.value, &code);
        return ended;
    }

    // Can be taken only once, since the move leaves m_errorRead empty. The reader shares ownership
    // of the pipe because std::function needs a copyable callable and Handle can't be copied. The
    // pipe therefore stays open after this object is gone, until the last copy of the reader is
    // destroyed.
    std::function<ReadChunk(char *, size_t)> takeErrorReader() override {
        std::shared_ptr<Handle> pipe = std::move(m_errorRead);
        return [pipe](char *buffer, size_t size) -> ReadChunk {
            DWORD read = 0;
            // Blocks until the engine writes something or the last write handle is closed.
            if (ReadFile(pipe->value, buffer, DWORD(size), &read, nullptr)) {
                if (read == 0)
                    return {ReadChunk::Status::End, 0};
                return {ReadChunk::Status::Data, size_t(read)};
            }
            // The usual end of the output: no process holds the write end any more. Other errors
            // are reported as Failed.
            if (GetLastError() == ERROR_BROKEN_PIPE)
                return {ReadChunk::Status::End, 0};
            return {ReadChunk::Status::Failed, 0};
        };
    }

private:
    Handle m_process;
    Handle m_thread;
    std::shared_ptr<Handle> m_errorRead;
};

// Null, invalid and closed handles count as not inheritable.
bool isInheritable(HANDLE h) {
    DWORD flags = 0;
    return h && h != INVALID_HANDLE_VALUE && GetHandleInformation(h, &flags) &&
           (flags & HANDLE_FLAG_INHERIT);
}

// Restricts what the engine inherits to the listed handles, so no socket or
// other handle of the service leaks into it even if it is inheritable.
class HandleList {
public:
    explicit HandleList(std::vector<HANDLE> handles)
        : m_handles(std::move(handles)) {
        SIZE_T size = 0;
        // This call is expected to fail; it only reports how many bytes a list with one attribute
        // needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        if (size == 0)
            return;
        m_storage.resize(size);
        auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        // Set before the attribute is added, so the destructor frees the list even if that step
        // fails. m_list stays null in that case, and get() tells the launcher there is no list.
        m_initialised = true;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                       m_handles.size() * sizeof(HANDLE), nullptr, nullptr))
            return;
        m_list = list;
    }
    ~HandleList() {
        if (m_initialised)
            DeleteProcThreadAttributeList(
                reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data()));
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_list; }

private:
    // The attribute list keeps a pointer to this array, not a copy, so the array must stay
    // unchanged for as long as the list is used.
    std::vector<HANDLE> m_handles;
    std::vector<char> m_storage;
    bool m_initialised = false;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
};

class WindowsLauncher final : public EngineLauncher {
public:
    LaunchResult launch(const std::string &program, const std::string &argument) override {
        // The strings reach CreateProcessW as nul-terminated text, so an embedded nul would
        // silently cut them short.
        if (program.find('\0') != std::string::npos || argument.find('\0') != std::string::npos)
            return {nullptr, "nul byte found in provided data"};

        // TRUE makes both pipe ends inheritable; the read end loses the flag again below.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return {nullptr, systemErrorText(int(GetLastError()))};
        Handle read(readEnd);
        Handle write(writeEnd);
        // The service keeps the read end; only the write end goes to the engine.
        SetHandleInformation(read.value, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOEXW info{};
        info.StartupInfo.cb = sizeof(info);
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        info.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        info.StartupInfo.hStdError = write.value;

        std::vector<HANDLE> inherited{write.value};
        for (HANDLE h : {info.StartupInfo.hStdInput, info.StartupInfo.hStdOutput}) {
            // A handle that isn't inheritable would make CreateProcessW reject the whole list, so
            // such standard handles are left out.
            if (isInheritable(h) && h != write.value)
                inherited.push_back(h);
        }
        HandleList list(inherited);

        const std::wstring wideProgram = wideFromUtf8(program);
        // Not const, because CreateProcessW may write into the command line buffer.
        std::wstring commandLine = engineCommandLine(wideProgram, wideFromUtf8(argument));
        commandLine.push_back(L'\0');

        PROCESS_INFORMATION created{};
        DWORD flags = 0;
        if (list.get()) {
            info.lpAttributeList = list.get();
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        } else {
            // Without the extended flag, cb must give the size of the plain structure.
            info.StartupInfo.cb = sizeof(STARTUPINFOW);
        }
        // Inheritance must be TRUE even with a handle list, which only narrows what is passed on.
        BOOL ok = CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 flags, nullptr, nullptr, &info.StartupInfo, &created);
        if (!ok)
            return {nullptr, systemErrorText(int(GetLastError()))};
        // If the service kept this end open, the reader would never see the pipe break after the
        // engine ended.
        write.reset(); // the engine holds its own copy now
        // release() keeps the local Handle from closing the read end on return; the new object now
        // owns all three handles.
        return {std::make_unique<WindowsProcess>(created.hProcess, created.hThread, read.release()),
                {}};
    }
};

} // namespace

std::unique_ptr<EngineLauncher> makeSystemLauncher() {
    return std::make_unique<WindowsLauncher>();
}

} // namespace tw::service
