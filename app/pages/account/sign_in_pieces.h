#pragma once

// The small parts of the sign-in page: the brand panel of the wide layout,
// the main button with its three faces and the red error box. None holds state of its own beyond
// what it is given.

#include "widgets/painted_button.h"

#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace tw {

class BusySpinner;
class IconView;

// The badge, the brand's name and the tagline, in white.
class BrandPanel : public QWidget {
    Q_OBJECT
public:
    explicit BrandPanel(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QLabel *m_tagline;
};

// The sign-in page's main button, 56 high across the form: busy (a ring, no
// action), loading the configuration (a small ring and "Loading config...",
// no action), or the action (the label in bold and a sign-in icon).
class SignInButton : public PaintedButton {
    Q_OBJECT
public:
    enum class Face { busy, configLoading, action };

    explicit SignInButton(QWidget *parent = nullptr);
    Face face() const { return m_face; }
    void setFace(Face face, const QString &label = QString());
    QSize sizeHint() const override { return {240, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Face m_face = Face::configLoading;
    QString m_label;
    BusySpinner *m_ring;
};

// A red-tinted box with an icon and the error text in dark red.
class ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget *parent = nullptr);
    // An empty icon name shows the text alone (centred).
    void setError(const QString &text, const QString &iconName = QString());
    QString text() const;

private:
    IconView *m_icon;
    QLabel *m_text;
};

// The error box's icon for ConfigService::lastErrorType.
QString configErrorIcon(const std::optional<QString> &lastErrorType);

} // namespace tw
