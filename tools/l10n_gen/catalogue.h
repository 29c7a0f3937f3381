// What the generator reads: the manifest (catalogue.txt), the key lists and the
// message tables, with the position of every item for error messages.
#pragma once

#include "diagnostics.h"

#include <map>
#include <string>
#include <vector>

namespace l10n_gen {

enum class KeyKind {
    accessor, // an accessor of AppLocalizations named after the key
    runtime,  // no accessor: looked up by a key formed at run time
    function, // an accessor that takes arguments
    counted,  // an accessor that takes a whole number and gives the sentence in the
              // form the number asks for; the key holds the "other" form
    form,     // no accessor: the "one" (<key>One) or "few" (<key>Few) form of a counted key
};

// Keys whose texts hold their arguments as "{name}".
inline bool takesArguments(KeyKind kind) {
    return kind == KeyKind::function || kind == KeyKind::counted || kind == KeyKind::form;
}

struct KeyEntry {
    std::string key;
    KeyKind kind = KeyKind::accessor;
    std::vector<std::string> params; // for the kinds that take arguments
    SourcePos pos;
};

struct KeyList {
    std::string name; // as written in the manifest
    std::string path;
    std::vector<KeyEntry> keys;
    bool loaded = false;
};

struct Row {
    std::string key;
    std::string text; // UTF-8, escapes resolved
    SourcePos pos;
};

struct TableEntry {
    std::string locale;
    std::string fileName; // as written in the manifest
    std::string path;
    std::string keyList;
    std::vector<std::string> except;
    SourcePos pos; // the manifest line
    std::vector<Row> rows;
    bool loaded = false;
};

struct Catalogue {
    std::string manifestPath;
    std::vector<std::string> locales;
    SourcePos localesPos;
    std::string accessorKeyList;
    std::string accessorLocale;
    SourcePos accessorsPos;
    std::vector<TableEntry> tables;
    std::map<std::string, KeyList> keyLists;
};

// One accessor of AppLocalizations, ready for the code writer.
struct Accessor {
    std::string key;
    std::string name; // the C++ name: the key, or the key and "_" for C++ keywords
    std::vector<std::string> params;
    std::string defaultText;
    // A counted accessor: the built-in texts of its "one" and "few" forms
    // (defaultText is the "other" form).
    bool counted = false;
    std::string oneText;
    std::string fewText;
};

bool isIdentifier(const std::string &text);

} // namespace l10n_gen
