// Writes the C++ of a checked catalogue: the accessor declarations that
// app_localizations.h includes, their definitions, and the message tables.
#pragma once

#include "catalogue.h"

namespace l10n_gen {

// Writes the files into outDir; false (with diagnostics) when a file cannot be written.
bool writeCode(const Catalogue &catalogue, const std::vector<Accessor> &accessors,
               const std::string &outDir, Diagnostics &diag);

// The text as the body of a C++ string literal: ASCII as is (quotes, backslashes
// and question marks escaped), every other character as a universal character name.
std::string literalBody(const std::string &utf8);

} // namespace l10n_gen
