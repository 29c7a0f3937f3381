#pragma once

// The settings row: an optional leading view, a title, an optional subtitle
// and an optional trailing view in one tile, its tap decided by its delegate
// (list_delegates.h). The row holds no setting: it shows what it was given;
// the screen that owns the setting gives it a new delegate (setDelegate) or
// new views when the value changes.
//
// - plain: the row's onTap (without one the tile takes no press and no focus);
// - open: in mobile view the row grows into a page with a back button
//   (OpenContainer), otherwise the page opens as an extend page; the page's
//   body is built anew at each opening;
// - switch: a switch at the end; a tap anywhere reports the negation and the
//   row keeps its look until it is given the new value;
// - radio: a radio mark in a 32 by 32 box at the start; a tap reports the
//   row's own value;
// - options and input: a tap opens the options or the input dialog and calls
//   onChanged once with the answer, or with none when it was dismissed.
//
// The tile's accessible name is its title's text; Space and Enter act as a
// tap. In right-to-left layouts the row mirrors.

#include "widgets/list_delegates.h"
#include "widgets/painted_button.h"

#include <QMargins>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tw {

class OpenContainer;
class RadioMark;
class Switch;

enum class ListTileTitleAlignment {
    center,      // leading and trailing centred against the text
    titleHeight, // aligned with the title line (rows of several lines)
};

struct ListItemOptions {
    QWidget *leading = nullptr;
    QWidget *title = nullptr; // as a rule a label (listTitle())
    QWidget *subtitle = nullptr;
    QMargins insets{16, 0, 16, 0};
    ListTileTitleAlignment titleAlignment = ListTileTitleAlignment::center;
    QWidget *trailing = nullptr;
    std::optional<int> horizontalTitleGap; // between leading and title; 16 when none
    std::function<void()> onTap;           // plain rows only
};

// The insets of the rows the screens use.
namespace rowInsets {
inline const QMargins standard{16, 0, 16, 0};
inline const QMargins switchRow{16, 0, 8, 0};
inline const QMargins radioOption{12, 0, 16, 0};
inline const QMargins tall{16, 4, 16, 4}; // subtitles of chips or several lines
} // namespace rowInsets

// A label for a row's title or subtitle: start-aligned, wrapping.
QWidget *listText(const QString &text);

// The tile: one row of views, pressable when it has a tap.
class ListRow : public PaintedButton {
    Q_OBJECT
public:
    explicit ListRow(QWidget *parent = nullptr);

    void setLeading(QWidget *leading);
    void setTitle(QWidget *title);
    void setSubtitle(QWidget *subtitle);
    void setTrailing(QWidget *trailing);
    void setInsets(const QMargins &insets);
    void setTitleAlignment(ListTileTitleAlignment alignment);
    void setHorizontalTitleGap(std::optional<int> gap);
    // None: the tile takes no press, no hover and no focus.
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }

    QWidget *leading() const { return m_leading; }
    QWidget *title() const { return m_title; }
    QWidget *subtitle() const { return m_subtitle; }
    QWidget *trailing() const { return m_trailing; }
    QMargins insets() const { return m_insets; }
    int horizontalTitleGap() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override {}
    void changeEvent(QEvent *event) override;
    // Up and Down move to the previous and next control.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void replace(QPointer<QWidget> &slot, QWidget *widget);
    void rebuild();
    void styleText();
    void nameMarks();
    int minimumHeight() const;

    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_title;
    QPointer<QWidget> m_subtitle;
    QPointer<QWidget> m_trailing;
    QMargins m_insets{16, 0, 16, 0};
    ListTileTitleAlignment m_alignment = ListTileTitleAlignment::center;
    std::optional<int> m_titleGap;
    std::function<void()> m_onTap;
    QHBoxLayout *m_row;
};

class ListItem : public QWidget {
    Q_OBJECT
public:
    explicit ListItem(const ListItemOptions &options, RowDelegate delegate = Delegate{},
                      QWidget *parent = nullptr);
    ~ListItem() override;

    const RowDelegate &delegate() const { return m_delegate; }
    // The screen's new value (or a delegate of another kind).
    void setDelegate(RowDelegate delegate);

    void setLeading(QWidget *leading);
    void setTitle(QWidget *title);
    void setSubtitle(QWidget *subtitle);
    void setTrailing(QWidget *trailing);
    void setOnTap(std::function<void()> onTap);

    ListRow *tile() const { return m_tile; }
    // The parts some kinds add.
    OpenContainer *openContainer() const;
    Switch *switchControl() const;
    RadioMark *radioMark() const;

    // The tap, as a press on the tile gives it.
    void tap();

private:
    void apply();
    void onTileTap();
    void openPage(std::function<void()> growIntoPage);

    ListItemOptions m_options;
    RowDelegate m_delegate;
    QVBoxLayout *m_layout;
    ListRow *m_tile;
    QPointer<OpenContainer> m_container;
    QPointer<Switch> m_switch;
    QPointer<QWidget> m_radioBox;
    QPointer<RadioMark> m_radio;
    std::function<void()> m_growIntoPage;
};

} // namespace tw
