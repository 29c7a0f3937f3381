// The rules a catalogue must keep before any code is written from it: keys in
// order and each exactly once, every table holding exactly the keys of its key
// list, no empty text, no format markers ("%", "$") and no braces but the
// arguments of the keys that take them, and the language names reading the same
// in every table.
#pragma once

#include "catalogue.h"

namespace l10n_gen {

// Checks the catalogue and returns the accessors of AppLocalizations in key order.
std::vector<Accessor> checkCatalogue(const Catalogue &catalogue, Diagnostics &diag);

// The C++ name of a key's accessor: the key itself, or the key and "_" where the
// key is a C++ keyword or a Qt keyword macro ("auto" gives "auto_").
std::string accessorName(const std::string &key);

} // namespace l10n_gen
