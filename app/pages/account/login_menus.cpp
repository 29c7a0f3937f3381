/*
 * Builds the popups behind the sign-in page's language and theme buttons, the colour picker and
 * the theme button's dot, and paints the small widgets they are made of. A builder reads the
 * stored settings once to set ticks and the switch, then fills a column of rows. A choice hands
 * the store a function that copies the old props, changes one field and returns the copy, so the
 * other fields survive. The store may be null: the menus then show default values and clicks write
 * nothing. The picker is a coroutine that writes after its dialog has been answered.
 */
#include "pages/account/login_menus.h"

#include "common/color_scheme.h"
#include "common/locale_ext.h"
#include "l10n/app_localizations.h"
#include "providers/app_store.h"
#include "ui_support/theme_colors.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/grid.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/painted_button.h"
#include "widgets/state_layer.h"
#include "widgets/switch.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tw {

namespace {

const QColor kAmber = QColor::fromRgb(0xFF, 0xC1, 0x07);
const QColor kIndigo = QColor::fromRgb(0x3F, 0x51, 0xB5);

// One row of a corner menu: an optional tick or icon, the label, an optional
// control at the end. A ticked row is bold in the primary colour.
class MenuRow : public PaintedButton {
public:
    MenuRow(const QString &label, bool ticked, const QString &iconName, QWidget *parent)
        : PaintedButton(label, parent)
        , m_label(label)
        , m_ticked(ticked)
        , m_icon(iconName) {
        // Just the ticked row is checkable, so the others do not present themselves as toggles.
        // Painting goes by m_ticked and not by the button's checked state, so a click that flips
        // the latter leaves the look as it was built.
        setCheckable(ticked);
        setChecked(ticked);
        setMinimumSize(240, 44);
        // Every row takes the menu's width, the widest row's: a fixed row
        // would hold the whole menu to its own width and cut longer labels.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The layout must exist before placeEnd() sets its margins. The stretch goes in first, so
        // that controls added later by addEnd() are pushed to the row's end.
        m_row = new QHBoxLayout(this);
        placeEnd();
        m_row->addStretch();
    }
    void addEnd(QWidget *control) { m_row->addWidget(control); }

    // As wide as the label beside its end control, so that no language cuts
    // it short; measured in the font it is drawn in.
    QSize sizeHint() const override {
        // A 150 wide label beside a 24 wide disc needs 48 + 150 + (12 + 24 + 8) = 242, just over
        // the 240 minimum. Without the disc it needs 48 + 150 + 12 = 210 and the minimum wins.
        const int label = QFontMetrics(labelFont(), this).horizontalAdvance(m_label);
        return QSize(std::max(minimumWidth(), kLabelStart + label + endWidth()), 44);
    }

protected:
    void changeEvent(QEvent *event) override {
        PaintedButton::changeEvent(event);
        // The margins were set by hand for one direction, so they have to be swapped when the
        // direction turns while the menu is open.
        if (event->type() == QEvent::LayoutDirectionChange)
            placeEnd();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        QPainterPath shape;
        shape.addRect(rect());
        paintStateLayer(p, shape, scheme.onSurface, *this);
        const QColor color = m_ticked ? scheme.primary : scheme.onSurface;
        const bool rtl = isRightToLeft();
        const QRectF iconBox(rtl ? width() - 40 : 16, (height() - 20) / 2.0, 20, 20);
        // The tick takes the icon's place: a ticked row with an icon name would show the tick
        // alone.
        if (m_ticked)
            paintIcon(p, iconBox, QStringLiteral("check"), color, 20);
        else if (!m_icon.isEmpty())
            paintIcon(p, iconBox, m_icon, scheme.onSurfaceVariant, 20);
        p.setFont(labelFont());
        p.setPen(color);
        // Leave the end to its control (a switch, a colour disc).
        const int end = endWidth();
        // The rectangle is mirrored by hand, while AlignLeading follows the painter's direction.
        // In a 240 wide row without a control the text runs from 48 to 228 left to right, and from
        // 12 to 192 right to left.
        p.drawText(rect().adjusted(rtl ? end : kLabelStart, 0, rtl ? -kLabelStart : -end, 0),
                   Qt::AlignVCenter | Qt::AlignLeading, m_label);
        if (showsFocus())
            paintFocusRing(p, shape, scheme.primary);
    }

private:
    static constexpr int kLabelStart = 48;

    // The body font as this row resolves it (the painter fills what the text
    // style leaves open from the widget's font), bold when ticked.
    QFont labelFont() const {
        QFont font = textTheme(this).bodyLarge.font.resolve(this->font());
        font.setBold(m_ticked);
        return font;
    }
    // The end control keeps 12 from the row's end; the label's room starts
    // 48 from its start. A layout's margins do not turn with the direction.
    void placeEnd() {
        if (isRightToLeft())
            m_row->setContentsMargins(12, 0, kLabelStart, 0);
        else
            m_row->setContentsMargins(kLabelStart, 0, 12, 0);
    }
    // Both sizeHint() and paintEvent() use this width, so the room asked for matches the room kept
    // free. The stretch is a layout item without a widget and adds nothing; a control adds its
    // hinted width and a gap of 8 towards the label.
    int endWidth() const {
        int end = 12;
        for (int i = 0; i < m_row->count(); ++i)
            if (QWidget *w = m_row->itemAt(i)->widget())
                end += w->sizeHint().width() + 8;
        return end;
    }

    QString m_label;
    // Set at construction and not changed afterwards: a row does not follow a later change of the
    // setting, a newly built menu does.
    bool m_ticked;
    QString m_icon;
    QHBoxLayout *m_row;
};

// The line lies at y = 4 of 9 pixels, which leaves four clear above and below it. Its colour is
// looked up at each paint, so it follows a change of scheme.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRect(0, 4, width(), 1), colorScheme(this).outlineVariant);
    }
};

// A disc in a colour (the theme row's current colour, the picker's swatches).
class ColorDisc : public QWidget {
public:
    ColorDisc(const QColor &color, int size, QWidget *parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A swatch of the picker: selected ones have a white rim and tick, faded in.
class Swatch : public PaintedButton {
public:
    Swatch(const QColor &color, bool selected, const QString &name, QWidget *parent)
        : PaintedButton(name, parent)
        , m_color(color)
        , m_fade(new QVariantAnimation(this)) {
        setFixedSize(48, 48);
        setCheckable(true);
        setChecked(selected);
        m_fade->setDuration(150);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        // The animation changes no property of the widget; its ticks merely ask for a repaint, and
        // paintEvent() reads the current value itself.
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // The fade is for the swatch that is already selected when the picker opens. With reduced
        // motion it is not started, and the tick is there at once.
        if (selected && !reducedMotion())
            m_fade->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setBrush(m_color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(disc);
        if (isChecked()) {
            // An animation that is not running, whether finished or never started, means full
            // opacity. Reading its value regardless could leave the tick of a swatch that never
            // faded at the start value 0, which is invisible.
            const double t = m_fade->state() == QAbstractAnimation::Running
                                 ? m_fade->currentValue().toDouble()
                                 : 1.0;
            QColor white = Qt::white;
            white.setAlphaF(t);
            p.setPen(QPen(white, 3));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so half of the 3 wide stroke would fall outside the
            // disc. Moving the path in by 1.5 puts the rim's outer edge on the edge of the 40 wide
            // disc.
            p.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
            paintIcon(p, disc, QStringLiteral("check"), white, 24);
        }
        if (showsFocus()) {
            QPainterPath ring;
            // The ring is 46 across, outside the 40 wide disc, so it stays visible whatever the
            // swatch's colour.
            ring.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
            paintFocusRing(p, ring, colorScheme(this).primary);
        }
    }

private:
    QColor m_color;
    QVariantAnimation *m_fade;
};

// The surface is returned without a parent, so whoever receives it has to take ownership. Its
// object name is what the style sheet in styleSurface() selects.
QWidget *menuSurface() {
    auto *surface = new QWidget;
    surface->setObjectName(QStringLiteral("loginMenu"));
    surface->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    return surface;
}

// The selector names the surface, so the background and round corners do not spread to the rows
// inside it. The colour is written into the sheet as text, so it stays as it was at this call even
// if the scheme changes.
void styleSurface(QWidget *surface) {
    const ColorScheme &scheme = colorScheme(surface);
    surface->setStyleSheet(QStringLiteral("#loginMenu { background: %1; border-radius: 12px; }")
                               .arg(scheme.surfaceContainer.name()));
}

// The item "system" is labelled with the text "defaultText"; the locale values serve as their own
// text keys, so a new locale needs a text under exactly its value.
QString localeKey(const QString &value) {
    return value == QStringLiteral("system") ? QStringLiteral("defaultText") : value;
}

} // namespace

// Apart from "system", these values are stored as they stand and compared with
// LocaleId::textForm() in loginLanguageTicked(), so a new one must be spelt in that form or its
// row will not show a tick.
const QList<QString> &loginLanguageValues() {
    static const QList<QString> values = {
        QStringLiteral("system"), QStringLiteral("en"),    QStringLiteral("fa"),
        QStringLiteral("ja"),     QStringLiteral("ko"),    QStringLiteral("ru"),
        QStringLiteral("vi"),     QStringLiteral("zh_CN"), QStringLiteral("zh_TW")};
    return values;
}

// Text that does not parse comes back unchanged. For Chinese the country decides: CN and TW have
// names, while another country or none gives the text form. For the six listed languages the
// country is ignored, so en with country US shows the name for en.
QString loginLocaleDisplayName(const QString &locale) {
    const std::optional<LocaleId> id = other::getLocaleForString(locale);
    if (!id)
        return locale;
    const QString language = id->language;
    const QString country = id->country.value_or(QString());
    if (language == QStringLiteral("zh")) {
        if (country == QStringLiteral("CN") || country == QStringLiteral("TW"))
            return appLocalizations().text(QStringLiteral("zh_") + country);
        return id->textForm();
    }
    static const QList<QString> named = {QStringLiteral("en"), QStringLiteral("ja"),
                                         QStringLiteral("ru"), QStringLiteral("vi"),
                                         QStringLiteral("fa"), QStringLiteral("ko")};
    if (named.contains(language))
        return appLocalizations().text(language);
    return id->textForm();
}

// The stored text is parsed and compared in its normal form, not as raw text. One that does not
// parse ticks no row at all, not even "system", which stands for nothing stored.
bool loginLanguageTicked(const QString &value, const std::optional<QString> &stored) {
    if (!stored)
        return value == QStringLiteral("system");
    const std::optional<LocaleId> id = other::getLocaleForString(*stored);
    return value != QStringLiteral("system") && id && id->textForm() == value;
}

const QList<std::optional<std::int64_t>> &loginColorSwatches() {
    return themeColorChoices();
}

namespace {

// Keeps the dot at the button's lower right corner whenever the button is
// sized (the first placement may come before the button has its size).
class DotPlacer : public QObject {
public:
    // The dot is the parent, so deleting the dot also deletes this object and with it the filter
    // on the button. Replacing the dot therefore leaves no old placer behind that would move a
    // deleted widget.
    DotPlacer(QWidget *dot, QWidget *button)
        : QObject(dot)
        , m_dot(dot)
        , m_button(button) {
        button->installEventFilter(this);
        place();
    }
    // The dot is 12 wide, so an offset of 14 leaves 2 to the right and lower edges: on a 40 wide
    // button it covers 26 to 38. The side is the right one in both text directions.
    void place() { m_dot->move(m_button->width() - 14, m_button->height() - 14); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_button && event->type() == QEvent::Resize)
            place();
        // The base class returns false, so the button still receives its own resize event.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_dot;
    QWidget *m_button;
};

} // namespace

void setThemeButtonDot(IconButton *button, ThemeMode mode) {
    auto *dot = button->findChild<ColorDisc *>(QStringLiteral("themeDot"));
    // The sign-in page calls this at each refresh of its corner buttons, so the old dot must go
    // before a new one is made, or dots would pile up. Deleting it takes the inner disc and the
    // placer along, and deleting null does nothing.
    delete dot;
    if (mode == ThemeMode::system)
        return;
    auto *rim = new ColorDisc(Qt::white, 12, button);
    rim->setObjectName(QStringLiteral("themeDot"));
    // A 10 wide disc at (1, 1) on the 12 wide white one leaves a white rim of one pixel.
    auto *inner = new ColorDisc(mode == ThemeMode::light ? kAmber : kIndigo, 10, rim);
    inner->move(1, 1);
    // Without this, a click that lands on the dot would not reach the button beneath.
    rim->setAttribute(Qt::WA_TransparentForMouseEvents);
    new DotPlacer(rim, button);
    // A child added to a parent that is already visible stays hidden until it is shown.
    rim->show();
}

QWidget *buildLanguageMenu(AppStore *store) {
    QWidget *surface = menuSurface();
    // Without a store this is empty, the same as no stored locale, so the "system" row gets the
    // tick.
    const std::optional<QString> stored = store ? store->config().appSetting.locale : std::nullopt;
    for (const QString &value : loginLanguageValues()) {
        auto *row = new MenuRow(appLocalizations().text(localeKey(value)),
                                loginLanguageTicked(value, stored), QString(), surface);
        QObject::connect(row, &MenuRow::clicked, surface, [store, value, row] {
            if (store) {
                store->appSetting().updateState([&value](const AppSettingProps &props) {
                    AppSettingProps next = props;
                    // "system" is stored as no value rather than as text; loginLanguageTicked()
                    // and the page's language name both rely on an empty locale meaning the
                    // system's.
                    next.locale = value == QStringLiteral("system") ? std::nullopt
                                                                    : std::optional<QString>(value);
                    return next;
                });
            }
            closeRoute(row);
        });
        surface->layout()->addWidget(row);
    }
    styleSurface(surface);
    return surface;
}

QWidget *buildThemeMenu(AppStore *store, std::function<void()> openColorPicker) {
    QWidget *surface = menuSurface();
    // A snapshot for the ticks and the switch's first position. The clicks do not write it back,
    // they start from the props the store passes in.
    const ThemeProps props = store ? store->config().themeProps : ThemeProps{};
    const AppLocalizations &l = appLocalizations();
    const auto setMode = [store](ThemeMode mode) {
        if (!store)
            return;
        store->themeSetting().updateState([mode](const ThemeProps &old) {
            ThemeProps next = old;
            next.themeMode = mode;
            return next;
        });
    };
    const std::pair<ThemeMode, QString> modes[] = {
        {ThemeMode::system, l.auto_()}, {ThemeMode::light, l.light()}, {ThemeMode::dark, l.dark()}};
    for (const auto &[mode, label] : modes) {
        auto *row = new MenuRow(label, props.themeMode == mode, QString(), surface);
        // The click comes long after the loop has ended, so the mode and the setter are copied
        // into the lambda. The setter itself holds just the store's pointer, which must still be
        // valid at the click.
        QObject::connect(row, &MenuRow::clicked, surface, [setMode, mode = mode, row] {
            setMode(mode);
            closeRoute(row);
        });
        surface->layout()->addWidget(row);
    }
    surface->layout()->addWidget(new Divider(surface));
    const auto setPureBlack = [store](bool on) {
        if (!store)
            return;
        store->themeSetting().updateState([on](const ThemeProps &old) {
            ThemeProps next = old;
            next.pureBlack = on;
            return next;
        });
    };
    auto *pureRow = new MenuRow(l.pureBlackMode(), false, QStringLiteral("contrast"), surface);
    auto *pureSwitch = new Switch(props.pureBlack, {}, l.pureBlackMode(), pureRow);
    // The callback needs the switch's own pointer, so it is set after construction, where an empty
    // one was passed. Using the switch itself closes the menu, unlike a click on the row around
    // it.
    pureSwitch->setOnChanged([setPureBlack, pureSwitch](bool on) {
        setPureBlack(on);
        closeRoute(pureSwitch);
    });
    pureRow->addEnd(pureSwitch);
    // The menu stays open after the row, so each choice flips what is stored
    // now, not what was stored when the menu was built.
    QObject::connect(pureRow, &MenuRow::clicked, surface, [store, setPureBlack, pureSwitch] {
        // Without a store the switch is the one record of the state, so the flip starts from its
        // own value.
        const bool next = !(store ? store->config().themeProps.pureBlack : pureSwitch->value());
        setPureBlack(next);
        pureSwitch->setValue(next);
    });
    surface->layout()->addWidget(pureRow);
    surface->layout()->addWidget(new Divider(surface));
    auto *colorRow = new MenuRow(l.themeColor(), false, QStringLiteral("palette"), surface);
    // Taken from the scheme and not from the stored colour, which may be empty, so the disc has a
    // colour to show in either case.
    const QColor current = colorScheme(surface).primary;
    colorRow->addEnd(new ColorDisc(current, 24, colorRow));
    QObject::connect(colorRow, &MenuRow::clicked, surface, [colorRow, openColorPicker] {
        // The menu is closed before the picker opens, so the dialog does not come up over a menu
        // that is still there. The check below matters because calling an empty std::function
        // throws.
        closeRoute(colorRow);
        if (openColorPicker)
            openColorPicker();
    });
    surface->layout()->addWidget(colorRow);
    styleSurface(surface);
    return surface;
}

// The store is used again after the dialog has been answered, so it must outlive the wait. The
// task has to be awaited or handed on by the caller, as the page does with spawnLogged().
[[nodiscard]] QCoro::Task<void> showColorPicker(QWidget *from, AppStore *store, bool wide) {
    const AppLocalizations &l = appLocalizations();
    const std::optional<std::int64_t> current =
        store ? store->config().themeProps.primaryColor : std::nullopt;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *desc = new QLabel(l.themeDesc(), content);
    desc->setWordWrap(true);
    column->addWidget(desc);
    GridSettings settings;
    // With swatches fixed at 48 and gaps of 8, ten in a row take 10 * 48 + 9 * 8 = 552, and five
    // take 5 * 48 + 4 * 8 = 272.
    settings.crossAxisCount = wide ? 10 : 5;
    settings.mainAxisSpacing = 8;
    settings.crossAxisSpacing = 8;
    auto *swatches = new QWidget(content);
    auto *grid = new Grid(settings, swatches);
    const QColor themeDefault = colorScheme(from).primary;
    for (const std::optional<std::int64_t> &value : loginColorSwatches()) {
        // The low 32 bits are read as alpha, red, green, blue: 0xFF3F51B5 gives an opaque colour
        // with red 3F, green 51 and blue B5.
        const QColor color = value ? QColor::fromRgba(QRgb(quint32(*value))) : themeDefault;
        const QString name = value ? themeColorName(*value) : l.defaultText();
        // Two empty optionals compare equal, so the default swatch is selected when no colour is
        // stored. A stored colour that is not in the list selects none.
        const bool selected = value == current;
        auto *swatch = new Swatch(color, selected, name, swatches);
        // The result is wrapped as the whole optional, matching the type showCommonDialog() is
        // asked for below, so that choosing the default also counts as an answer.
        QObject::connect(swatch, &Swatch::clicked, swatch,
                         [swatch, value] { closeRoute(swatch, std::any(value)); });
        grid->addWidget(swatch);
    }
    column->addWidget(swatches);
    auto *cancel = new TextButton(l.cancel());
    auto *dialog = new AlertDialog(l.themeColor(), content, {cancel});
    QObject::connect(cancel, &TextButton::clicked, dialog, [cancel] { closeRoute(cancel); });
    // The two optionals say different things. The outer one is empty when the dialog closed
    // without a choice, as with Cancel; the inner one is empty when the default swatch was chosen.
    QCoro::Task<std::optional<std::optional<std::int64_t>>> asking =
        showCommonDialog<std::optional<std::int64_t>>(from, dialog);
    const std::optional<std::optional<std::int64_t>> chosen = co_await asking;
    // Just the outer optional is tested. An empty inner one goes on to the write below and clears
    // the stored colour.
    if (!chosen || !store)
        co_return;
    const std::optional<std::int64_t> primary = *chosen;
    store->themeSetting().updateState([primary](const ThemeProps &old) {
        ThemeProps next = old;
        next.primaryColor = primary;
        return next;
    });
}

} // namespace tw
