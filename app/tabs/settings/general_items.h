#pragma once

// The General page of the engine settings: thirteen rows, twelve over the
// customer's engine configuration and the delay-test address of the app
// settings. Each row is named after its job (objectName "MixedPortItem" ...).

#include "pages/screen_context.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tw {

class AppStore;

// The rows read and write the store's settings, and nothing else.
struct GeneralPageParts {
    AppStore *store = nullptr;

    GeneralPageParts() = default;
    GeneralPageParts(const ScreenContext &context)
        : store(context.store) {}
};

// The rows in screen order, a divider between neighbours.
QList<QWidget *> generalItems(const GeneralPageParts &parts);
// The page: the rows in one scrolling list.
QWidget *makeGeneralPage(const GeneralPageParts &parts, QWidget *parent = nullptr);

// A whole number as the input rows take it: an optional sign and ASCII
// digits within 64 bits; anything else is none.
std::optional<std::int64_t> parseSettingInteger(const QString &text);

// The checks of the General page's input rows: the value, or an exception
// carrying the row's failure text.
std::int64_t checkedPort(const QString &text);              // 1024..49151, "Invalid port"
std::int64_t checkedKeepAliveInterval(const QString &text); // >= 1, "Invalid keepAliveInterval"
QString checkedTestUrl(const QString &text);                // isUrl, "Invalid url"

// A new secret for the engine's controller: 128 random bits as hex.
QString newControllerSecret();

} // namespace tw
