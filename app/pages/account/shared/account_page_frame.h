#pragma once

// The frame of the registration, reset and change pages: a diagonal gradient
// of the theme's primary and secondary colours, a transparent top bar with
// the back arrow (closes the page) and an optional title, and a centred,
// scrolling column for the page's content.

#include <QString>
#include <QWidget>

class QLabel;
class QMargins;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace tw {

class IconButton;

// The account pages' background: a diagonal gradient from the theme's primary
// colour to its secondary one, both at 80 % over the surface.
void paintAccountGradient(QPainter &painter, const QWidget *widget);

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
    // A heading and a line below it, in white.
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
