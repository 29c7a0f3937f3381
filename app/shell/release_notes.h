#pragma once

// Release notes of an update, shown read-only. The text comes from the
// update server, so the view loads no resource at all (no images, no style
// sheets, no local files) and opens a link only when it is clicked, and only
// an http or https one (anything else is logged and refused).

#include "common/color_scheme.h"

#include <QTextBrowser>

class QTextDocument;

namespace tw {

struct TextTheme;

enum class ReleaseNotesKind { html, markdown, plain };

// HTML when the text has "<" and ">" and one of "<p>", "<div>", "<br>",
// "<ul>"; else Markdown when it has one of "**", "*", "#", "[", "```", "- ";
// else plain text.
ReleaseNotesKind classifyReleaseNotes(const QString &body);

// Fills the document: HTML with the notes' style sheet, Markdown with the
// notes' colours and heading sizes, plain text as rows behind a dot.
void fillReleaseNotes(QTextDocument &document, const QString &body, ReleaseNotesKind kind,
                      const ColorScheme &scheme, const TextTheme &textTheme);

class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    ReleaseNotesView(const QString &body, QWidget *parent = nullptr);
    // With the kind decided by the caller (notices read their own rule).
    ReleaseNotesView(const QString &body, ReleaseNotesKind kind, QWidget *parent = nullptr);

    ReleaseNotesKind kind() const { return m_kind; }
    QVariant loadResource(int type, const QUrl &name) override;

    // Opens a clicked web address (tests replace it); other links never reach it.
    void setLinkOpener(std::function<bool(const QUrl &)> opener) { m_open = std::move(opener); }

    // True while the notes are let go because their window is hidden.
    bool emptied() const { return m_emptied; }

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill();

    QString m_body;
    ReleaseNotesKind m_kind;
    bool m_emptied = false;
    int m_scrolledTo = 0;
    std::function<bool(const QUrl &)> m_open;
};

} // namespace tw
