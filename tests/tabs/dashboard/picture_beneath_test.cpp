// The picture of what lies beneath a widget: the same pixels its ancestors
// show there, its siblings above it left out, made once until the widget
// moves in its window or is told to forget.
#include "tabs/dashboard/picture_beneath.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

// Paints a pattern that differs at every few pixels, so that a picture
// taken from the wrong place shows.
class Stripes : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 6)
            painter.fillRect(QRect(x, 0, 3, height()), QColor(200, x % 256, 40));
        for (int y = 0; y < height(); y += 8)
            painter.fillRect(QRect(0, y, width(), 2), QColor(10, 90, y % 256));
    }
};

class Solid : public QWidget {
public:
    Solid(const QColor &colour, QWidget *parent)
        : QWidget(parent) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
    }
};

struct Page {
    QWidget window;
    Stripes *stripes = new Stripes(&window);
    // Transparent, between the painting ancestor and the widget.
    QWidget *holder = new QWidget(stripes);
    QWidget *widget = new QWidget(holder);
    // Shown over the widget: never part of what lies beneath it.
    Solid *above = new Solid(QColor(255, 0, 255), holder);

    Page() {
        window.resize(200, 150);
        stripes->setGeometry(5, 5, 190, 140);
        holder->setGeometry(11, 17, 150, 100);
        widget->setGeometry(13, 21, 60, 40);
        above->setGeometry(20, 25, 10, 10);
        window.show();
        QApplication::processEvents();
    }

    // What the window shows at the widget's place without the widget and
    // what lies above it.
    QImage expected() {
        widget->hide();
        above->hide();
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        widget->show();
        above->show();
        return shot.copy(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
    }
};

QImage imageOf(const QPixmap &picture) {
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PictureBeneath, ShowsTheAncestorsAtTheWidgetsPlaceAndNothingAbove) {
    Page page;
    PictureBeneath beneath;
    const QImage first = imageOf(beneath.of(*page.widget));
    EXPECT_EQ(first, page.expected());
    EXPECT_NE(first.pixelColor(20 - 13 + 2, 25 - 21 + 2), QColor(255, 0, 255))
        << "the sibling above does not show";

    // Kept while nothing moved.
    (void)beneath.of(*page.widget);
    EXPECT_EQ(beneath.made(), 1);

    // Moved in its window (its holder moved, the widget did not): made anew.
    page.holder->move(23, 9);
    QApplication::processEvents();
    EXPECT_EQ(imageOf(beneath.of(*page.widget)), page.expected());
    EXPECT_EQ(beneath.made(), 2);
    page.widget->resize(70, 30);
    EXPECT_EQ(imageOf(beneath.of(*page.widget)), page.expected());
    EXPECT_EQ(beneath.made(), 3);

    // A change the place does not show (the holder now fills its
    // background): after forget.
    page.holder->setAutoFillBackground(true);
    QPalette palette = page.holder->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 220));
    page.holder->setPalette(palette);
    EXPECT_NE(imageOf(beneath.of(*page.widget)), page.expected()) << "kept until told";
    beneath.forget();
    EXPECT_EQ(imageOf(beneath.of(*page.widget)), page.expected());
    EXPECT_EQ(beneath.made(), 4);
}

TEST(PictureBeneath, AWindowOfItsOwnStandsOnItsBackground) {
    Solid window(QColor(30, 60, 90), nullptr);
    window.resize(40, 30);
    PictureBeneath beneath;
    const QImage picture = imageOf(beneath.of(window));
    EXPECT_EQ(picture.size(), QSize(40, 30));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(30, 60, 90));
}

} // namespace
} // namespace tw::test
