// Reads the manifest and every file it names. Syntax errors go to the
// diagnostics; the structure is returned as far as it could be read.
#pragma once

#include "catalogue.h"

namespace l10n_gen {

Catalogue readCatalogue(const std::string &manifestPath, Diagnostics &diag);

} // namespace l10n_gen
