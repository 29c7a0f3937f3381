#pragma once

// The painted surfaces of the payment screens: a rounded box with a fill and
// an optional border, and a dialog card with a coloured header band (icon and
// title) above its content.

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tw {

class IconView;

class TintBox : public QWidget {
    Q_OBJECT
public:
    explicit TintBox(QWidget *parent = nullptr);
    void setFill(const QColor &fill);
    void setBorder(const std::optional<QColor> &border, double width = 1);
    void setRadius(double radius);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QColor m_fill;
    std::optional<QColor> m_border;
    double m_borderWidth = 1;
    double m_radius = 12;
};

// A dialog card (at most `maxSize`), rounded, on the surface colour, with a
// header band in `band` colour whose icon and title are in `onBand`.
class BandDialogCard : public QWidget {
    Q_OBJECT
public:
    BandDialogCard(const QString &icon, const QString &title, const QColor &band,
                   const QColor &onBand, const QSize &maxSize, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }
    QLabel *titleLabel() const { return m_title; }
    // The header band and its icon and title, for a theme switch.
    void setBand(const QColor &band, const QColor &onBand);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_band;
    QWidget *m_header;
    IconView *m_icon;
    QLabel *m_title;
    QVBoxLayout *m_body;
};

// A row of an icon and a wrapping text, in a tinted box (the dialogs'
// information boxes).
TintBox *makeNoticeBox(const QString &icon, const QString &text, const QColor &fill,
                       const QColor &onFill, QWidget *parent = nullptr);
// A notice box's fill, icon and text colours, for a theme switch.
void setNoticeColours(TintBox *box, const QColor &fill, const QColor &onFill);

// The warning orange of the change-of-plan question and the second
// confirmation, and its light tint.
QColor warningOrange();
QColor warningTint(bool dark);
// Material green 500 and amber 500.
QColor successGreen();
QColor waitingAmber();

} // namespace tw
