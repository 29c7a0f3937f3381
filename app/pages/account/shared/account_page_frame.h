#pragma once

// The frame of the registration, reset and change pages: a diagonal gradient
// of the theme's primary and secondary colours, a transparent top bar with
// the back arrow (closes the page) and an optional title, and a centred,
// scrolling column for the page's content.

#include <QString>
#include <QWidget>

class QColor;
class QLabel;
class QMargins;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace tw {

class IconButton;
struct ColorScheme;

// The account pages' background: a diagonal gradient from the theme's primary
// colour to its secondary one, both at 80 % over the surface in the dark
// schemes and opaque in the light ones (where 80 % would be too pale for
// white text).
void paintAccountGradient(QPainter &painter, const QWidget *widget);

// The colour of the text and icons drawn straight on that gradient: white
// where it reads over the whole gradient, else the scheme's on-primary (the
// dark schemes' primary and secondary are light).
QColor accountGradientContent(const ColorScheme &scheme);

// A vertically scrolling area whose content is one centred column at most
// `maxWidth` wide (90 % of the width below that); the area and its content
// leave the background to what lies beneath.
QScrollArea *centredScrollingColumn(QWidget *parent, int maxWidth, const QMargins &margins,
                                    QVBoxLayout **column);

class AccountPageFrame : public QWidget {
    Q_OBJECT
public:
    explicit AccountPageFrame(QWidget *parent = nullptr);

    // Where the page puts its content, centred.
    QVBoxLayout *column() const { return m_column; }
    IconButton *backButton() const { return m_back; }
    void setTitle(const QString &title);
    void setBackVisible(bool visible);

    // A raised card for a form: the smaller of 90 % of the width and 400.
    static QWidget *makeCard(QWidget *parent, QVBoxLayout **content);
    // A heading and a line below it, in the gradient's content colour.
    static QLabel *makeHeading(const QString &text, QWidget *parent);
    static QLabel *makeLine(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconButton *m_back;
    QLabel *m_title;
    QVBoxLayout *m_column;
};

} // namespace tw
