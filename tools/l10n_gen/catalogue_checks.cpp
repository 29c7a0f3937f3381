/*
 * Validates a catalogue already in memory and derives from it the accessors to generate.
 * checkCatalogue drives the work: locales and tables first, then the loaded key lists, then the
 * rows of each table against its own key list and the accessor key list, then the language names,
 * and last the accessors with their default texts. Problems go to the shared Diagnostics and
 * checking continues, so one run can report many, and the returned accessors may be incomplete or
 * clash when errors were recorded. The lookup maps hold pointers into the catalogue, which must
 * stay unchanged while the checks run.
 */
#include "catalogue_checks.h"

#include "utf8.h"

#include <map>
#include <set>

namespace l10n_gen {

namespace {

// Built on the first call and shared afterwards. Matching is exact and case-sensitive, so "Auto"
// needs no change while "auto" does. The Qt words matter because the preprocessor would replace a
// member function's name such as emit before the compiler saw it.
const std::set<std::string> &cppKeywords() {
    static const std::set<std::string> words{
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
        "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Qt's keyword macros
        "signals", "slots", "emit", "foreach", "forever"};
    return words;
}

// Members of AppLocalizations written by hand; an accessor must not take their names.
const std::set<std::string> &reservedMembers() {
    // Compared with the finished accessor name, after any "_" was added. The class name is in the
    // set because C++ allows no ordinary member function named like its class.
    static const std::set<std::string> names{"AppLocalizations", "text", "load", "lookup",
                                             "instance"};
    return names;
}

// The braces of a text: its "{name}" placeholders in order, and whether any
// brace stands outside such a pair.
struct Braces {
    // Names without their braces. Repeats are kept, because checkText counts them to find an
    // argument that is used twice.
    std::vector<std::string> placeholders;
    bool stray = false;
};

// Walks from brace to brace. In "a {x} {" the brace at 2 pairs with the one at 4, giving "x", and
// the scan resumes at 5; the brace at 6 has no partner and sets stray. There is no escape for a
// literal brace: "{{x}}" yields the placeholder "x" and stray as well. Searching bytes works for
// UTF-8, since no byte of a multi-byte character equals an ASCII brace.
Braces scanBraces(const std::string &text) {
    Braces out;
    std::size_t pos = 0;
    while ((pos = text.find_first_of("{}", pos)) != std::string::npos) {
        const std::size_t end = text.find_first_of("{}", pos + 1);
        // The test for npos has to come before text[end] and the substr, which both need a real
        // position. An empty pair "{}" also lands here, because isIdentifier rejects the empty
        // string.
        if (text[pos] == '}' || end == std::string::npos || text[end] == '{' ||
            !isIdentifier(text.substr(pos + 1, end - pos - 1))) {
            out.stray = true;
            // Moves on by one character only, not to end, so that a proper pair starting at the
            // next brace is still found.
            ++pos;
            continue;
        }
        out.placeholders.push_back(text.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return out;
}

// Appended to the key as they stand: "items" goes with "itemsOne" and "itemsFew". checkCatalogue
// spells both suffixes out again when it fetches the form texts, so a change here must be made
// there too.
const char *const kFormSuffixes[] = {"One", "Few"};

// A counted key comes with its "one" and "few" forms (<key>One, <key>Few), and a
// form belongs to a counted key: a language that has fewer forms repeats a text,
// so every table of the list holds all three and no count falls back to English.
void checkCountedForms(const KeyList &list, Diagnostics &diag) {
    std::map<std::string, const KeyEntry *> byKey;
    // For a key listed twice, emplace keeps the first entry; checkKeyList has reported the
    // duplicate by then.
    for (const KeyEntry &entry : list.keys)
        byKey.emplace(entry.key, &entry);
    for (const KeyEntry &entry : list.keys) {
        if (entry.kind == KeyKind::counted) {
            for (const char *suffix : kFormSuffixes) {
                const auto form = byKey.find(entry.key + suffix);
                // The argument lists must be equal, names included: counted(n) is not satisfied by
                // form(count). The message may use params.front() because parseKeyKind accepts a
                // counted key only with exactly one argument.
                if (form == byKey.end() || form->second->kind != KeyKind::form ||
                    form->second->params != entry.params)
                    diag.error(entry.pos, "the counted key " + inQuotes(entry.key) +
                                              " needs the key " + inQuotes(entry.key + suffix) +
                                              " marked form(" + entry.params.front() + ")");
            }
        } else if (entry.kind == KeyKind::form) {
            bool belongs = false;
            for (const std::string suffix : kFormSuffixes) {
                // The length test rejects a key that is nothing but a suffix, such as "One", and
                // keeps the subtraction in the next condition from wrapping below zero. For
                // "itemsOne" it is 8 - 3 = 5, which leaves the base "items".
                if (entry.key.size() <= suffix.size() ||
                    entry.key.compare(entry.key.size() - suffix.size(), suffix.size(), suffix) != 0)
                    continue;
                const auto base = byKey.find(entry.key.substr(0, entry.key.size() - suffix.size()));
                belongs =
                    belongs || (base != byKey.end() && base->second->kind == KeyKind::counted &&
                                base->second->params == entry.params);
            }
            if (!belongs)
                diag.error(entry.pos, "the form " + inQuotes(entry.key) +
                                          " belongs to no counted key: a form is named after its "
                                          "counted key and \"One\" or \"Few\", with the same "
                                          "argument");
        }
    }
}

// Order is plain string comparison, so capitals sort before "_" and "_" before small letters:
// "Zoo", "_a", "apple" is sorted. The counted forms are checked last, over the whole list, since a
// form may stand before or after other keys.
void checkKeyList(const KeyList &list, Diagnostics &diag) {
    std::map<std::string, int> firstLine;
    for (std::size_t i = 0; i < list.keys.size(); ++i) {
        const KeyEntry &entry = list.keys[i];
        auto [it, fresh] = firstLine.emplace(entry.key, entry.pos.line);
        if (!fresh) {
            diag.error(entry.pos, "the key " + inQuotes(entry.key) +
                                      " is listed twice (first at line " +
                                      std::to_string(it->second) + ")");
            // A duplicate gets this one message and no second one about its order.
            continue;
        }
        // Only the entry directly before is compared, so one misplaced key does not condemn all
        // that follow: in a, c, b, d just b is reported.
        if (i > 0 && entry.key < list.keys[i - 1].key)
            diag.error(entry.pos, "the key " + inQuotes(entry.key) +
                                      " is out of order: keys are sorted by character code, so it "
                                      "must come before " +
                                      inQuotes(list.keys[i - 1].key));
    }
    checkCountedForms(list, diag);
}

// Stops after the first problem among emptiness, control characters and format markers, while the
// brace checks at the end can report several. catalogueKeys comes from the accessor key list, not
// from the table's own list, so a key known only to another list counts as taking no arguments.
void checkText(const Row &row, const std::map<std::string, const KeyEntry *> &catalogueKeys,
               Diagnostics &diag) {
    if (row.text.empty()) {
        diag.error(row.pos, "the text of " + inQuotes(row.key) + " is empty");
        return;
    }
    // A text that cannot be decoded yields an empty vector and passes this loop; readTable has
    // already dropped lines that are not valid UTF-8.
    for (char32_t cp : decodeUtf8(row.text).value_or(std::vector<char32_t>{})) {
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) {
            diag.error(row.pos, "the text of " + inQuotes(row.key) +
                                    " holds the control character " + codePointName(cp) +
                                    "; a text is one line");
            return;
        }
    }
    // Screens join values to texts themselves, so a format marker in a text
    // would reach the customer as it stands.
    const std::size_t marker = row.text.find_first_of("%$");
    if (marker != std::string::npos) {
        diag.error(row.pos, "the text of " + inQuotes(row.key) + " holds " +
                                inQuotes(row.text.substr(marker, 1)) +
                                "; texts carry no format markers (a screen joins values to the "
                                "text itself)");
        return;
    }
    const auto entry = catalogueKeys.find(row.key);
    // The end() test guards the dereference beside it, and the code after the !isFunction branch
    // uses entry without testing again because of it.
    const bool isFunction = entry != catalogueKeys.end() && takesArguments(entry->second->kind);
    const Braces braces = scanBraces(row.text);
    const std::vector<std::string> &found = braces.placeholders;
    // Without arguments one message is enough, and a well-formed placeholder takes precedence
    // because it can be named in the message.
    if (!isFunction) {
        if (!found.empty())
            diag.error(row.pos, "the text of " + inQuotes(row.key) + " holds the placeholder {" +
                                    found.front() +
                                    "}, but only keys marked function(...), counted(...) or "
                                    "form(...) take arguments");
        else if (braces.stray)
            diag.error(row.pos, "the text of " + inQuotes(row.key) +
                                    " holds a brace; texts carry no braces");
        return;
    }
    if (braces.stray)
        diag.error(row.pos, "the text of " + inQuotes(row.key) +
                                " holds a brace that does not enclose an argument name such as "
                                "{" +
                                entry->second->params.front() + "}");
    // Catches both a forgotten and a repeated argument: for the argument n, "{n} of {n}" gives a
    // count of 2 and is reported, as is a text with a count of 0.
    for (const std::string &param : entry->second->params) {
        int count = 0;
        for (const std::string &name : found)
            count += name == param ? 1 : 0;
        if (count != 1)
            diag.error(row.pos, "the text of " + inQuotes(row.key) + " must hold {" + param +
                                    "} exactly once (found " + std::to_string(count) + ")");
    }
    // The opposite direction: names in the text that the key does not declare. Each occurrence is
    // reported, so "{x} {x}" gives two messages.
    for (const std::string &name : found) {
        bool known = false;
        for (const std::string &param : entry->second->params)
            known = known || name == param;
        if (!known)
            diag.error(row.pos, "the text of " + inQuotes(row.key) + " holds {" + name +
                                    "}, which is not an argument of the key");
    }
}

// Compares one table with its key list in both directions: rows that should not be there, then
// keys that have no row.
void checkTable(const Catalogue &catalogue, const TableEntry &table,
                const std::map<std::string, const KeyEntry *> &catalogueKeys, Diagnostics &diag) {
    const auto listIt = catalogue.keyLists.find(table.keyList);
    // A file that could not be opened was reported on reading; going on would add a message for
    // key after key that seems to be missing or unknown.
    if (!table.loaded || listIt == catalogue.keyLists.end() || !listIt->second.loaded)
        return;
    const KeyList &list = listIt->second;

    std::set<std::string> listed;
    for (const KeyEntry &entry : list.keys)
        listed.insert(entry.key);
    std::set<std::string> excluded;
    for (const std::string &key : table.except) {
        if (!listed.count(key))
            diag.error(table.pos, "\"except " + key + "\": " + inQuotes(key) + " is not a key of " +
                                      list.name);
        // Added even when the key is not in the list, so a row with that key is reported as
        // excluded rather than as unknown.
        excluded.insert(key);
    }

    // Serves twice: it finds duplicate rows during the loop and tells afterwards which keys have a
    // row at all.
    std::map<std::string, int> firstLine;
    const Row *previous = nullptr;
    for (const Row &row : table.rows) {
        auto [it, fresh] = firstLine.emplace(row.key, row.pos.line);
        if (!fresh) {
            diag.error(row.pos, "the key " + inQuotes(row.key) + " appears twice (first at line " +
                                    std::to_string(it->second) + ")");
            // A repeated row neither becomes previous nor has its text checked, so the order check
            // continues from the last row that counted.
            continue;
        }
        if (excluded.count(row.key))
            diag.error(row.pos, "the key " + inQuotes(row.key) + " is left out of this table by " +
                                    table.pos.file + ":" + std::to_string(table.pos.line) +
                                    " (\"except\"), so the table must not hold it");
        else if (!listed.count(row.key))
            diag.error(row.pos, "the key " + inQuotes(row.key) + " is not in the key list " +
                                    list.name + " of this table");
        // Compares the key strings, not positions in the list; this agrees with the list because
        // checkKeyList demands the same order there.
        if (previous && row.key < previous->key)
            diag.error(row.pos, "the key " + inQuotes(row.key) +
                                    " is out of order: rows follow the key list, so it must "
                                    "come before " +
                                    inQuotes(previous->key));
        // Advances even past a misplaced row, so the rows after it are compared with their direct
        // neighbour and are not all reported.
        previous = &row;
        checkText(row, catalogueKeys, diag);
    }

    // Excluded keys are not missed. The result follows the order of the key list.
    std::vector<std::string> missing;
    for (const KeyEntry &entry : list.keys)
        if (!excluded.count(entry.key) && !firstLine.count(entry.key))
            missing.push_back(entry.key);
    // At most 20 keys are named: with 23 missing there are 20 messages and one saying that 3 more
    // are missing. The explicit template argument is needed because size() and 20 have different
    // types.
    const std::size_t shown = std::min<std::size_t>(missing.size(), 20);
    for (std::size_t i = 0; i < shown; ++i)
        diag.error(table.path,
                   "the table lacks the key " + inQuotes(missing[i]) + " of " + list.name);
    if (missing.size() > shown)
        diag.error(table.path, "... and " + std::to_string(missing.size() - shown) +
                                   " more keys of " + list.name + " are missing");
}

// The language names are shown in the language menus whatever the current
// language, so every table must give each language the same name.
void checkLanguageNames(const Catalogue &catalogue, Diagnostics &diag) {
    for (const std::string &locale : catalogue.locales) {
        const Row *reference = nullptr;
        const TableEntry *referenceTable = nullptr;
        // Tables of the accessor locale go to the front so that their wording becomes the
        // reference. With tables de, en, fr and the accessor locale en, the order is en, de, fr,
        // and a differing name is reported in de or fr, not in en.
        std::vector<const TableEntry *> order;
        for (const TableEntry &table : catalogue.tables)
            if (table.locale == catalogue.accessorLocale)
                order.insert(order.begin(), &table);
            else
                order.push_back(&table);
        for (const TableEntry *table : order) {
            for (const Row &row : table->rows) {
                // A language's name is the row whose key is the locale itself. A table without
                // that row is passed over here; checkTable reports it if the key list asks for the
                // key.
                if (row.key != locale)
                    continue;
                if (!reference) {
                    reference = &row;
                    referenceTable = table;
                } else if (row.text != reference->text) {
                    diag.error(row.pos, "the language name " + inQuotes(locale) + " reads " +
                                            inQuotes(row.text) + " here but " +
                                            inQuotes(reference->text) + " in " +
                                            referenceTable->fileName +
                                            "; a language name must read the same in every "
                                            "table");
                }
                // Only the first row with the key counts; checkTable reports repeats.
                break;
            }
        }
    }
}

} // namespace

std::string accessorName(const std::string &key) {
    // The added "_" can run into a key that is really listed as "auto_"; checkCatalogue looks for
    // such clashes.
    return cppKeywords().count(key) ? key + "_" : key;
}

std::vector<Accessor> checkCatalogue(const Catalogue &catalogue, Diagnostics &diag) {
    std::set<std::string> locales;
    for (const std::string &locale : catalogue.locales) {
        // checkLanguageNames looks a locale up as a row key, and the reader lets only identifiers
        // through as keys.
        if (!isIdentifier(locale))
            diag.error(catalogue.localesPos,
                       "the locale " + inQuotes(locale) +
                           " is not a name of ASCII letters, digits and \"_\"");
        if (!locales.insert(locale).second)
            diag.error(catalogue.localesPos, "the locale " + inQuotes(locale) + " is named twice");
    }

    std::map<std::string, const TableEntry *> tableOf;
    for (const TableEntry &table : catalogue.tables) {
        if (!locales.count(table.locale))
            diag.error(table.pos, "the table's locale " + inQuotes(table.locale) +
                                      " is not on the \"locales\" line");
        // The first table of a locale stays in the map and supplies the default texts if this is
        // the accessor locale.
        if (!tableOf.emplace(table.locale, &table).second)
            diag.error(table.pos, "the locale " + inQuotes(table.locale) + " has a second table");
    }
    // An empty locale means that the "accessors" line was absent or malformed, which the reader
    // has reported already.
    if (!catalogue.accessorLocale.empty() && !tableOf.count(catalogue.accessorLocale))
        diag.error(catalogue.accessorsPos, "the locale " + inQuotes(catalogue.accessorLocale) +
                                               " that gives the accessors' texts has no table");

    for (const auto &[name, list] : catalogue.keyLists)
        if (list.loaded)
            checkKeyList(list, diag);

    // Used by checkText to learn which keys take arguments, so it has to be filled before the
    // tables are checked.
    std::map<std::string, const KeyEntry *> catalogueKeys;
    const auto accessorList = catalogue.keyLists.find(catalogue.accessorKeyList);
    if (accessorList != catalogue.keyLists.end())
        for (const KeyEntry &entry : accessorList->second.keys)
            catalogueKeys.emplace(entry.key, &entry);

    for (const TableEntry &table : catalogue.tables)
        checkTable(catalogue, table, catalogueKeys, diag);
    checkLanguageNames(catalogue, diag);

    std::vector<Accessor> accessors;
    // This return also protects the lookup below: operator[] on a locale without a table would
    // insert a null pointer, which would then be dereferenced.
    if (accessorList == catalogue.keyLists.end() || !tableOf.count(catalogue.accessorLocale))
        return accessors;
    std::map<std::string, const Row *> defaults;
    for (const Row &row : tableOf[catalogue.accessorLocale]->rows)
        defaults.emplace(row.key, &row);
    std::map<std::string, std::string> names;
    for (const KeyEntry &entry : accessorList->second.keys) {
        // Runtime keys get no accessor. Forms get none of their own either, because their texts
        // travel inside the accessor of their counted key.
        if (entry.kind == KeyKind::runtime || entry.kind == KeyKind::form)
            continue;
        // The values are matched to the members of Accessor by position, so adding or moving a
        // member there needs a change here. The texts are still empty and are filled in below.
        Accessor accessor{entry.key, accessorName(entry.key), entry.params, {}, false, {}, {}};
        if (reservedMembers().count(accessor.name))
            diag.error(entry.pos, "the key " + inQuotes(entry.key) +
                                      " would give an accessor named like a member that "
                                      "AppLocalizations has already");
        const auto text = defaults.find(entry.key);
        if (text == defaults.end()) {
            diag.error(entry.pos, "the accessor " + inQuotes(entry.key) + " has no text in the " +
                                      inQuotes(catalogue.accessorLocale) + " table");
            continue;
        }
        accessor.defaultText = text->second->text;
        if (entry.kind == KeyKind::counted) {
            accessor.counted = true;
            const auto one = defaults.find(entry.key + "One");
            const auto few = defaults.find(entry.key + "Few");
            // Both forms are required before the accessor is returned, so a counted accessor in
            // the result has all three texts looked up.
            if (one == defaults.end() || few == defaults.end()) {
                diag.error(entry.pos, "the counted accessor " + inQuotes(entry.key) +
                                          " lacks a form in the " +
                                          inQuotes(catalogue.accessorLocale) + " table");
                continue;
            }
            accessor.oneText = one->second->text;
            accessor.fewText = few->second->text;
        }
        // Finds different keys that end in one C++ name: "auto" becomes "auto_", which the key
        // "auto_" then also claims. The clash is reported, yet the second accessor is still added
        // to the result.
        auto [it, fresh] = names.emplace(accessor.name, entry.key);
        if (!fresh)
            diag.error(entry.pos, "the accessors of " + inQuotes(entry.key) + " and " +
                                      inQuotes(it->second) + " would both be named " +
                                      accessor.name);
        accessors.push_back(accessor);
    }
    return accessors;
}

} // namespace l10n_gen
