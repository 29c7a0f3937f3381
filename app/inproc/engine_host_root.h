#pragma once

// The engine-hosting mode's composition root. The mode runs instead of the
// app, before the app's own root exists: this makes the process-wide objects
// the engine path reaches (the message lookup, the logger, then the engine's
// event fan-out) after the application object, and they go before it. A program that hosts the
// engine derives from it to own the state its environment reads; a derived
// root's members are made after these and go before them. Making it starts
// no work: the entry loads what it needs when it runs.

#include "base/process_wide.h"

namespace tw {

namespace l10n {
class MessageLookup;
}
class ClashMessage;
class CommonPrint;
struct ServiceEntryEnvironment;

class EngineHostRoot {
public:
    EngineHostRoot();
    virtual ~EngineHostRoot();
    EngineHostRoot(const EngineHostRoot &) = delete;
    EngineHostRoot &operator=(const EngineHostRoot &) = delete;

    // What the entry takes from the program; here, the entry's defaults.
    // Called once, after the root is made; the entry goes before the root.
    virtual ServiceEntryEnvironment environment();

private:
    ProcessWideInstance<l10n::MessageLookup> m_catalogue;
    ProcessWideInstance<CommonPrint> m_print;
    ProcessWideInstance<ClashMessage> m_engineEvents;
};

} // namespace tw
