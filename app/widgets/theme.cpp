#include "widgets/theme.h"

#include "base/process_wide.h"
#include "models/color_schemes.h"
#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/kit_accessibility.h"
#include "widgets/tidewell_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace tw {

namespace {

// The scopes by their roots. colorScheme() asks at nearly every paint, from
// deep in the tree: a look-up per ancestor here, where a dynamic property
// was a search by name through each ancestor's class and its properties.
// Widgets live on the UI thread, and so does this.
QHash<const QWidget *, ThemeScope *> &scopesByRoot() {
    static QHash<const QWidget *, ThemeScope *> scopes;
    return scopes;
}

} // namespace

QPalette paletteForScheme(const ColorScheme &s) {
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    const QColor disabledText = withOpacity(s.onSurface, 0.38);
    set(QPalette::Window, s.surface, s.surface);
    set(QPalette::WindowText, s.onSurface, disabledText);
    set(QPalette::Base, s.surfaceContainerLowest, s.surfaceContainerLowest);
    set(QPalette::AlternateBase, s.surfaceContainerLow, s.surfaceContainerLow);
    set(QPalette::Text, s.onSurface, disabledText);
    set(QPalette::PlaceholderText, s.onSurfaceVariant, disabledText);
    set(QPalette::Button, s.surfaceContainerHigh, withOpacity(s.onSurface, 0.12));
    set(QPalette::ButtonText, s.primary, disabledText);
    set(QPalette::BrightText, s.error, disabledText);
    set(QPalette::Highlight, s.primary, withOpacity(s.onSurface, 0.12));
    set(QPalette::HighlightedText, s.onPrimary, disabledText);
    set(QPalette::Link, s.primary, disabledText);
    set(QPalette::LinkVisited, s.tertiary, disabledText);
    set(QPalette::ToolTipBase, s.inverseSurface, s.inverseSurface);
    set(QPalette::ToolTipText, s.onInverseSurface, s.onInverseSurface);
    set(QPalette::Light, s.surfaceBright, s.surfaceBright);
    set(QPalette::Midlight, s.outlineVariant, s.outlineVariant);
    set(QPalette::Mid, s.outline, s.outline);
    set(QPalette::Dark, s.surfaceDim, s.surfaceDim);
    set(QPalette::Shadow, s.shadow, s.shadow);
    return p;
}

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_scheme(
          ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::light))
    , m_textTheme(TextTheme::standard()) {}

void Theme::setColorScheme(const ColorScheme &scheme) {
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    applyToApplication();
    emit changed();
}

void Theme::setTextTheme(const TextTheme &textTheme) {
    if (textTheme == m_textTheme)
        return;
    m_textTheme = textTheme;
    applyToApplication();
    emit changed();
}

void Theme::resolveFontsAgain() const {
    const TextTheme &t = m_textTheme;
    for (const TextStyle *style :
         {&t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge,
          &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall})
        (void)QFontMetricsF(style->font).ascent();
}

void Theme::install() {
    if (m_installed)
        return;
    m_installed = true;
    installKitAccessibility();
    QApplication::setStyle(new TidewellStyle);
    applyToApplication();
}

void Theme::applyToApplication() {
    if (!m_installed || !qApp)
        return;
    QApplication::setPalette(paletteForScheme(m_scheme));
    QApplication::setFont(m_textTheme.bodyMedium.font);
    // Qt does not bring the new palette to every widget: those a style sheet
    // styles (a styled card and all it holds) are passed over, and a widget
    // once styled so keeps that mark after it moved out. Left alone, their
    // texts and what they hold keep the old theme's colours. Each widget
    // takes the new palette here; one that has it already sees no change.
    // A widget may go while others take it (a page building itself anew).
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : QApplication::allWidgets())
        widgets.append(widget);
    QEvent change(QEvent::ApplicationPaletteChange);
    for (const QPointer<QWidget> &widget : std::as_const(widgets))
        if (widget)
            QCoreApplication::sendEvent(widget, &change);
}

Theme &theme() {
    return ProcessWide<Theme>::get();
}

void followTheme(QObject *owner, std::function<void()> apply) {
    apply();
    QObject::connect(&theme(), &Theme::changed, owner, std::move(apply));
}

void followTextColour(QWidget *widget, SchemeRole role, double opacity) {
    followTheme(widget, [widget, role, opacity] {
        QColor colour = colorScheme(widget).*role;
        colour.setAlphaF(float(opacity));
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::ButtonText, colour);
        widget->setPalette(palette);
    });
}

void followButtonIcon(QAbstractButton *button, const QString &icon, SchemeRole role) {
    followTheme(button, [button, icon, role] {
        button->setIcon(materialIcon(icon, colorScheme(button).*role));
    });
}

ThemeScope::ThemeScope(QWidget *root)
    : QObject(root)
    , m_root(root) {
    scopesByRoot().insert(root, this);
}

ThemeScope::~ThemeScope() {
    scopesByRoot().remove(m_root);
}

ThemeScope *ThemeScope::apply(QWidget *root, const ColorScheme &scheme) {
    ThemeScope *scope = scopesByRoot().value(root);
    if (!scope)
        scope = new ThemeScope(root);
    scope->m_scheme = scheme;
    root->setPalette(paletteForScheme(scheme));
    root->update();
    return scope;
}

const ThemeScope *ThemeScope::find(const QWidget *widget) {
    const auto &scopes = scopesByRoot();
    if (scopes.isEmpty())
        return nullptr;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto it = scopes.constFind(w); it != scopes.cend())
            return *it;
    }
    return nullptr;
}

} // namespace tw
