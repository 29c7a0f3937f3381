# Reports each wait and each reach for the panel, the engine or the network
# inside a widget of the screens: a co_await, the context's or the parts'
# panel client or engine ("context.api", "m_context.engine", "context().api",
# "m_parts.list.api"), a call of
# request(). A screen keeps those in its widget-free controller; a widget
# that truly must wait (a dialog's answer handed to a controller) is on the
# allow-list.
#
# Run over two lists of files: first every file of the app with pass=1 (the
# class declarations: which class derives from which), then the screens'
# files with pass=2. A class is a widget when one of its bases is a widget:
# Qt's widget classes are the seeds, the kit's and the screens' own widgets
# follow from their declarations.
#
# In pass 2 each line belongs to the class whose body or member function
# holds it; a free function (or a lambda at namespace scope) belongs to its
# file, which counts as a widget's when the file or its header declares a
# widget or includes a widget's header (Qt's or the kit's); the members of a
# class that is no widget never count. -v allowed="file function\n..." lists the exceptions
# ("function" is "Class::member" or a free function's name); -v count=1
# prints one line per finding with its owner instead of the complaints.
BEGIN {
    seeds = "QWidget QDialog QFrame QLabel QAbstractButton QPushButton QToolButton " \
            "QCheckBox QRadioButton QAbstractScrollArea QScrollArea QAbstractItemView " \
            "QListView QListWidget QTreeView QTreeWidget QTableView QTableWidget " \
            "QPlainTextEdit QTextEdit QTextBrowser QLineEdit QComboBox QStackedWidget " \
            "QTabBar QTabWidget QScrollBar QAbstractSlider QSlider QAbstractSpinBox " \
            "QSpinBox QProgressBar QMenu QMenuBar QMainWindow QSplitter QGroupBox " \
            "QToolBar QStatusBar QGraphicsView QMessageBox QInputDialog QFileDialog " \
            "QWizard QWizardPage QDockWidget QCalendarWidget QSizeGrip QRubberBand " \
            "QKeySequenceEdit QLCDNumber QToolBox QOpenGLWidget QWebEngineView"
    n = split(seeds, list, " ")
    for (i = 1; i <= n; i++) widget[list[i]] = 1
    n = split(allowed, list, "\n")
    for (i = 1; i <= n; i++) if (list[i] != "") allow[list[i]] = 1
}

# The line without comments, string and character literals.
function code(text,    out) {
    out = ""
    while (text != "") {
        if (inComment) {
            if (match(text, /\*\//)) { text = substr(text, RSTART + 2); inComment = 0 }
            else return out
            continue
        }
        if (!match(text, /\/\/|\/\*|"|'/)) return out text
        out = out substr(text, 1, RSTART - 1)
        token = substr(text, RSTART, RLENGTH)
        text = substr(text, RSTART + RLENGTH)
        if (token == "//") return out
        if (token == "/*") { inComment = 1; continue }
        # A literal: up to its closing quote, escapes skipped.
        while (text != "" && substr(text, 1, 1) != token) {
            text = substr(text, substr(text, 1, 1) == "\\" ? 3 : 2)
        }
        text = substr(text, 2)
        out = out token token
    }
    return out
}

# The last name of a base ("public tw::Frame" -> "Frame", "LiveListModel<Log>" -> "LiveListModel").
function baseName(text) {
    gsub(/<.*/, "", text)
    while (sub(/^[ \t]*(public|protected|private|virtual)[ \t]+/, "", text)) {}
    gsub(/[ \t]/, "", text)
    sub(/.*::/, "", text)
    return text
}

# The declaration "class Name final : public A, private B<C, D>" -> records Name's bases.
function declare(text, file, own,    name, rest, depth, i, c, part) {
    if (!match(text, /(^|[^A-Za-z0-9_])(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) return
    if (substr(text, 1, RSTART) ~ /enum[ \t]*$/ || substr(text, RSTART, RLENGTH + 1) ~ /enum/) return
    if (text ~ /enum[ \t]+(class|struct)/) return
    name = substr(text, RSTART, RLENGTH)
    sub(/^[^A-Za-z_]*(class|struct)[ \t]+/, "", name)
    rest = substr(text, RSTART + RLENGTH)
    # Export macros and "final" before the colon.
    while (match(rest, /^[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
        part = substr(rest, RSTART, RLENGTH)
        gsub(/[ \t]/, "", part)
        if (part == "final") { rest = substr(rest, RSTART + RLENGTH); continue }
        name = part
        rest = substr(rest, RSTART + RLENGTH)
    }
    if (own) declared[file] = declared[file] " " name
    if (!match(rest, /^[ \t]*:[^:]/)) return
    rest = substr(rest, RSTART + RLENGTH - 1)
    depth = 0
    part = ""
    for (i = 1; i <= length(rest); i++) {
        c = substr(rest, i, 1)
        if (c == "<") depth++
        else if (c == ">") depth--
        if (c == "," && depth == 0) { bases[name] = bases[name] " " baseName(part); part = ""; continue }
        part = part c
    }
    bases[name] = bases[name] " " baseName(part)
}

# The file's stem: "app/tabs/x/y.cpp" and "app/tabs/x/y.h" share "app/tabs/x/y".
function stem(file) { sub(/\.[a-z]+$/, "", file); return file }

pass == 1 {
    if (FNR == 1) { inComment = 0; pending = ""; depth1 = 0 }
    line = code($0)
    if (line ~ /^[ \t]*#[ \t]*include[ \t]*"widgets\//) buildsWidgets[stem(FILENAME)] = 1
    if (line ~ /^[ \t]*#[ \t]*include[ \t]*</) {
        header = line
        sub(/^[^<]*</, "", header)
        sub(/>.*/, "", header)
        if (header in widget) buildsWidgets[stem(FILENAME)] = 1
    }
    if (line ~ /^[ \t]*#/) next
    pending = pending " " line
    # A declaration ends at its body or at a semicolon (a forward declaration).
    while (match(pending, /[{};]/)) {
        at = RSTART
        head = substr(pending, 1, at - 1)
        c = substr(pending, at, 1)
        pending = substr(pending, at + 1)
        if (c == "}") { if (depth1 > 0) depth1--; continue }
        if (c == ";") continue
        # Only a class at namespace scope is the file's own; a nested one
        # (a class's record, a function's helper) is its surroundings' part.
        atNamespace = 1
        for (i = 1; i <= depth1; i++) if (!outer[i]) atNamespace = 0
        depth1++
        outer[depth1] = head ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ && atNamespace
        declare(head, stem(FILENAME), atNamespace)
    }
    if (length(pending) > 2000) pending = substr(pending, length(pending) - 1000)
    next
}

function closeOver(    changed, k, n, i, parts) {
    do {
        changed = 0
        for (k in bases) {
            if (k in widget) continue
            n = split(bases[k], parts, " ")
            for (i = 1; i <= n; i++) if (parts[i] in widget) { widget[k] = 1; changed = 1; break }
        }
    } while (changed)
}

# Whether a free function of this file counts as a widget's: the file or its
# header declares a widget or includes a widget's header.
function widgetFile(file,    n, i, parts, s) {
    s = stem(file)
    if (s in buildsWidgets) return 1
    n = split(declared[s], parts, " ")
    for (i = 1; i <= n; i++) if (parts[i] in widget) return 1
    return 0
}

# A piece of a line, judged by the scope that holds it.
function judge(text,    finding, key, function_) {
    if (depth == 0 || !scopeWidget[depth]) return
    function_ = scopeFunction[depth]
    if (count) {
        if (text ~ /(^|[^A-Za-z0-9_])co_await([^A-Za-z0-9_]|$)/) printf "%s\t%s\tawait\n", FILENAME, function_
        if (text ~ /(context|parts)(\(\))?((\.|->)[A-Za-z_][A-Za-z0-9_]*)*(\.|->)(api|engine)([^A-Za-z0-9_]|$)/) printf "%s\t%s\tpanel\n", FILENAME, function_
        if (text ~ /(^|[^A-Za-z0-9_])request\(/) printf "%s\t%s\trequest\n", FILENAME, function_
        return
    }
    finding = ""
    if (text ~ /(^|[^A-Za-z0-9_])co_await([^A-Za-z0-9_]|$)/) finding = "a co_await"
    else if (text ~ /(context|parts)(\(\))?((\.|->)[A-Za-z_][A-Za-z0-9_]*)*(\.|->)(api|engine)([^A-Za-z0-9_]|$)/) finding = "the panel client or the engine"
    else if (text ~ /(^|[^A-Za-z0-9_])request\(/) finding = "a request"
    if (finding == "") return
    key = FILENAME " " function_
    if (key in allow) used[key] = 1
    else
        printf "%s:%d: %s in a widget (%s): move it to the screen's controller, or allow it in docs/screens.md\n", FILENAME, FNR, finding, function_
}

pass == 2 && !closed { closeOver(); closed = 1 }

pass == 2 {
    if (FNR == 1) {
        inComment = 0
        pending = ""
        depth = 0
        fileIsWidget = widgetFile(FILENAME)
        lastOwner = ""
        lastFunction = ""
    }
    line = code($0)
    if (line ~ /^[ \t]*#/) next
    # The scopes the line opens and closes.
    rest = line
    while (match(rest, /[{};]/)) {
        c = substr(rest, RSTART, 1)
        judge(substr(rest, 1, RSTART - 1))
        pending = pending " " substr(rest, 1, RSTART - 1)
        rest = substr(rest, RSTART + 1)
        if (c == ";") { pending = ""; continue }
        if (c == "}") { if (depth > 0) depth--; pending = ""; continue }
        depth++
        parent = depth > 1 ? scopeOwner[depth - 1] : ""
        parentKind = depth > 1 ? scopeKind[depth - 1] : "namespace"
        head = pending
        pending = ""
        if (head ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ && parentKind == "namespace") {
            scopeKind[depth] = "namespace"; scopeOwner[depth] = ""; scopeFunction[depth] = ""; scopeWidget[depth] = 0
            continue
        }
        if (parentKind == "namespace" || parentKind == "class") {
            if (head !~ /\(/ && head ~ /(^|[^A-Za-z0-9_])(class|struct)[ \t]+[A-Za-z_]/ && head !~ /enum[ \t]/ && head !~ /=/) {
                name = head
                sub(/:[^:].*/, "", name)
                sub(/[ \t]*final[ \t]*$/, "", name)
                gsub(/[ \t]+$/, "", name)
                sub(/.*[ \t]/, "", name)
                scopeKind[depth] = "class"; scopeOwner[depth] = name; scopeFunction[depth] = name
                scopeWidget[depth] = name in widget
                continue
            }
            if (parentKind == "namespace" && head ~ /^[ \t]*[,:]/ && lastFunction != "") {
                # A brace-initialised member after a constructor's first one.
                scopeKind[depth] = "function"; scopeOwner[depth] = lastOwner; scopeFunction[depth] = lastFunction
                scopeWidget[depth] = lastWidget
                continue
            }
            if (head ~ /\(/) {
                name = head
                sub(/\(.*/, "", name)
                gsub(/[ \t]+$/, "", name)
                sub(/.*[^A-Za-z0-9_:~]/, "", name)
                if (name ~ /::/) {
                    cls = name
                    sub(/::[^:]*$/, "", cls)
                    sub(/.*::/, "", cls)
                    member = name
                    sub(/.*::/, "", member)
                    scopeOwner[depth] = cls; scopeFunction[depth] = cls "::" member
                    scopeWidget[depth] = cls in widget
                } else if (parentKind == "class") {
                    scopeOwner[depth] = parent; scopeFunction[depth] = parent "::" name
                    scopeWidget[depth] = scopeWidget[depth - 1]
                } else {
                    scopeOwner[depth] = ""; scopeFunction[depth] = name
                    scopeWidget[depth] = fileIsWidget
                }
                scopeKind[depth] = "function"
                if (parentKind == "namespace") {
                    lastOwner = scopeOwner[depth]; lastFunction = scopeFunction[depth]; lastWidget = scopeWidget[depth]
                }
                continue
            }
            # An initialiser, an enum, a lambda at namespace scope: its surroundings'.
            scopeKind[depth] = parentKind == "class" ? "block" : "function"
            scopeOwner[depth] = parent
            scopeFunction[depth] = depth > 1 ? scopeFunction[depth - 1] : ""
            if (parentKind == "namespace") {
                scopeFunction[depth] = "(namespace scope)"
                scopeWidget[depth] = fileIsWidget
            } else scopeWidget[depth] = scopeWidget[depth - 1]
            continue
        }
        # Inside a function: a block, a lambda, an initialiser.
        scopeKind[depth] = "block"
        scopeOwner[depth] = scopeOwner[depth - 1]
        scopeFunction[depth] = scopeFunction[depth - 1]
        scopeWidget[depth] = scopeWidget[depth - 1]
    }
    judge(rest)
    pending = pending " " rest
    if (length(pending) > 2000) pending = substr(pending, length(pending) - 1000)
}

# A row of the allow-list that allows nothing any more goes: the list stays
# the short list of widgets that truly wait.
END {
    if (count) exit
    for (key in allow)
        if (!(key in used)) {
            split(key, parts, " ")
            printf "docs/screens.md allows %s in %s, which no longer waits there: remove the row\n", parts[2], parts[1]
        }
}
