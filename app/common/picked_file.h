#pragma once

// A file the user picked in the system's open dialog, read whole. The file
// picker (ui_support/picker.h) fills it; the controller's imports take it.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tw {

struct PickedFile {
    QString name; // the file's name without its folder
    QByteArray bytes;
    QString path = {}; // where it was read from
    std::int64_t size = 0;
};

} // namespace tw
