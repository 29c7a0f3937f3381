#pragma once

// The dashboard's small controls: the routing-mode pills and the traffic
// tiles in its column; the LAN-address card and the TUN and system-proxy
// switch cards in its quick-options drawer. Each is a thin view of one value
// of the store.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tw {

class AppController;
class AppStore;
class FadeBox;
class Switch;
class TooltipText;
enum class Mode;

// Rule and global (direct is not offered); the current one filled, none in
// direct. A tap always calls changeMode.
class OutboundModeTabs : public QWidget {
    Q_OBJECT
public:
    OutboundModeTabs(AppStore &store, AppController &controller, QWidget *parent = nullptr);
    QPushButton *pill(Mode mode) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    AppStore &m_store;
    QPushButton *m_rule;
    QPushButton *m_global;
};

class TrafficUsage : public QWidget {
    Q_OBJECT
public:
    explicit TrafficUsage(AppStore &store, QWidget *parent = nullptr);
    QString uploadText() const;
    QString downloadText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    AppStore &m_store;
    QLabel *m_upCaption;
    QLabel *m_downCaption;
    QLabel *m_up;
    QLabel *m_down;
};

// The LAN address: a spinner while it is looked for, "No network" when
// there is none, else the address.
class IntranetIpCard : public QWidget {
    Q_OBJECT
public:
    explicit IntranetIpCard(AppStore &store, QWidget *parent = nullptr);
    QString shownText() const; // empty while the spinner shows

private:
    void render();

    AppStore &m_store;
    FadeBox *m_box;
    QWidget *m_spinner;
    TooltipText *m_text;
};

// A switch card: header and icon, "Options" and a switch; a tap on the card
// opens `openSheet`.
class SwitchCard : public QWidget {
    Q_OBJECT
public:
    SwitchCard(const QString &title, const QString &icon, std::function<void(bool)> onChanged,
               std::function<void()> openSheet, QWidget *parent = nullptr);
    Switch *switchControl() const { return m_switch; }
    void setValue(bool value);

private:
    Switch *m_switch;
};

// The TUN and system-proxy cards over the stored settings.
SwitchCard *makeTunCard(AppStore &store, std::function<void(QWidget *from)> openSheet,
                        QWidget *parent);
SwitchCard *makeSystemProxyCard(AppStore &store, std::function<void(QWidget *from)> openSheet,
                                QWidget *parent);

} // namespace tw
