// tw_l10n_gen: checks the message catalogue under app/l10n/intl and writes the
// C++ of AppLocalizations and the message tables from it.
//
//   tw_l10n_gen --manifest <catalogue.txt> [--out-dir <folder>] [--check]
//
// Exit code 0 when the catalogue is sound (and the files are written), 1 when
// it is broken (every fault printed as "file:line: error: ..."), 2 on bad usage.
#include "catalogue_checks.h"
#include "catalogue_reader.h"
#include "code_writer.h"

#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: tw_l10n_gen --manifest <catalogue.txt> [--out-dir <folder>] [--check]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string manifest;
    std::string outDir;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--manifest" && i + 1 < argc)
            manifest = argv[++i];
        else if (arg == "--out-dir" && i + 1 < argc)
            outDir = argv[++i];
        else if (arg == "--check")
            checkOnly = true;
        else
            return usage();
    }
    if (manifest.empty() || (outDir.empty() && !checkOnly))
        return usage();

    l10n_gen::Diagnostics diag;
    const l10n_gen::Catalogue catalogue = l10n_gen::readCatalogue(manifest, diag);
    const std::vector<l10n_gen::Accessor> accessors = l10n_gen::checkCatalogue(catalogue, diag);
    if (!diag.hasErrors() && !checkOnly)
        l10n_gen::writeCode(catalogue, accessors, outDir, diag);
    if (diag.hasErrors()) {
        diag.print(std::cerr);
        std::cerr << "tw_l10n_gen: the message catalogue is broken; fix the lines above.\n";
        return 1;
    }
    return 0;
}
