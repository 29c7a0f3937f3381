#pragma once

// Small display controls built on the card and the page:
// - SettingTextCard: a filled card holding one text (inset 12), for choices;
// - NullStatus: the centred bold text of an empty screen or list;
// - FloatLayout: a body with a floating view pinned to its lower end corner
//   (lower right; lower left in right-to-left, where the page reads from the
//   right), following a change of direction; FloatWrapper keeps 16 around
//   the floating button.

#include "widgets/card.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tw {

class SettingTextCard : public CommonCard {
    Q_OBJECT
public:
    SettingTextCard(const QString &text, bool isSelected, std::function<void()> onPressed,
                    QWidget *parent = nullptr);
};

class NullStatus : public QWidget {
    Q_OBJECT
public:
    explicit NullStatus(const QString &label, QWidget *parent = nullptr);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};

class FloatLayout : public QWidget {
    Q_OBJECT
public:
    FloatLayout(QWidget *floatingView, QWidget *child, QWidget *parent = nullptr);
    QWidget *floatingView() const { return m_floating; }
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QPointer<QWidget> m_floating;
    QPointer<QWidget> m_child;
};

class FloatWrapper : public QWidget {
    Q_OBJECT
public:
    explicit FloatWrapper(QWidget *child, QWidget *parent = nullptr);

protected:
    // Presses in the margin reach what lies beneath.
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_child;
};

} // namespace tw
