#pragma once

// Small records shared by the interface: navigation items, file facts,
// list-editor fields, action-menu entries and installed packages.

#include "common/date_time.h"
#include "enum/enums.h"
#include "models/identity_codec.h"
#include "models/record.h"

#include <functional>
#include <memory>
#include <optional>

namespace tw {

// What builds a page's view belongs to the widget layer, which defines it.
// The data model only holds it and compares it by identity, so it needs no
// widget type.
class PageBuilder;
using PageBuilderHandle = std::shared_ptr<const PageBuilder>;

struct NavigationItem {
    QString icon; // the page's standard icon name ("dashboard", "folder", ...)
    PageLabel label = PageLabel::dashboard;
    std::optional<QString> description; // a message key or a fixed text
    PageBuilderHandle fragment;         // compared by identity
    bool keep = true;                   // the page stays alive while another shows
    std::optional<QString> path;
    QList<NavigationItemMode> modes;
    TW_RECORD(NavigationItem)
    static auto fields() {
        return std::tuple{
            field("icon", &NavigationItem::icon),
            field("label", &NavigationItem::label),
            field("description", &NavigationItem::description),
            field<IdentityCodec<PageBuilderHandle>>("fragment", &NavigationItem::fragment),
            field("keep", &NavigationItem::keep),
            field("path", &NavigationItem::path),
            field("modes", &NavigationItem::modes),
        };
    }
};

// Size and change time of a profile or geo-data file, or of a text just
// uploaded or edited (its byte length and the current time).
struct FileInfo {
    std::int64_t size = 0;
    DateTime lastModified;
    TW_RECORD(FileInfo)
    static auto fields() {
        return std::tuple{
            field("size", &FileInfo::size),
            field("lastModified", &FileInfo::lastModified),
        };
    }

    // "1.5 KB  ·  3 minutes Ago": the size, then the age of lastModified as
    // `ageText` words it (the catalogue's elapsed-time text).
    QString desc(const std::function<QString(const DateTime &)> &ageText) const;
};

// One input of a list page's add-or-edit dialog.
using FieldValidator =
    std::function<std::optional<QString>(const QString &value)>; // error text or none
using FieldValidatorHandle = std::shared_ptr<const FieldValidator>;

struct Field {
    QString label;
    QString value;
    FieldValidatorHandle validator; // none in every current use; compared by identity
    TW_RECORD(Field)
    static auto fields() {
        return std::tuple{
            field("label", &Field::label),
            field("value", &Field::value),
            field<IdentityCodec<FieldValidatorHandle>>("validator", &Field::validator),
        };
    }
};

// One entry of an action menu. A plain value without equality.
struct ActionItemData {
    std::optional<double> iconSize; // drawn at 18 when none
    QString label;
    std::function<void()> onPressed;
    std::optional<QString> icon;    // icon name; none draws no icon
    std::optional<ActionType> type; // danger: drawn in the error colour
};

// An installed application package. Only mobile builds fill these; on the
// desktop the list is always empty.
struct Package {
    QString packageName;
    QString label;
    bool isSystem = false;
    std::int64_t lastUpdateTime = 0;
    TW_RECORD(Package)
    static auto fields() {
        return std::tuple{
            field("packageName", &Package::packageName),
            field("label", &Package::label),
            field("isSystem", &Package::isSystem),
            field("lastUpdateTime", &Package::lastUpdateTime),
        };
    }
};

} // namespace tw
