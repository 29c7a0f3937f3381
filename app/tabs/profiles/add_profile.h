#pragma once

// Adding a profile: from a file, or from a URL typed into URLFormDialog.
// Every added profile is "data" and replaces the one stored under that id.

#include "pages/screen_context.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tw {

class AlertDialog;

// "Import from URL": one field of up to five lines; Submit closes the
// dialog with the text exactly as typed, and does nothing while it is empty.
AlertDialog *makeUrlFormDialog(QPlainTextEdit **field = nullptr, QPushButton **submit = nullptr);

class AddProfile : public QWidget {
    Q_OBJECT
public:
    // The controller adds the profile.
    struct Parts {
        AppController *controller = nullptr;

        Parts(const ScreenContext &context)
            : controller(context.controller) {}
    };

    explicit AddProfile(const Parts &parts, QWidget *parent = nullptr);

    QWidget *fileRow() const { return m_fileRow; }
    QWidget *urlRow() const { return m_urlRow; }

    // The rows' actions.
    void addFromFile();
    void addFromUrl();

private:
    AppController *m_controller;
    QWidget *m_fileRow;
    QWidget *m_urlRow;
};

} // namespace tw
