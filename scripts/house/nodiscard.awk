# Reports each function declared to return a task (QCoro::Task<...>) without
# [[nodiscard]]: such a task, dropped by accident, would never run to its
# end unnoticed. A declaration is a line whose type is a task and whose name
# follows on it or alone on the next line. Not declarations: a variable
# ("Task<T> name = ...;"), a lambda's result ("-> Task<T>"), a template
# argument ("function<Task<T>(...)>"), an alias, and the definition of a
# member outside its class ("Task<T> Class::name(" is declared in the class).
function report(at, text) {
    printf "%s:%d: a task-returning function without [[nodiscard]]: %s\n", FILENAME, at, text
    bad++
}
# The text after the task type that starts at `start` (the "T" of "Task<"),
# its angle brackets balanced; "" when the type does not end on the line.
function afterType(text, start,    i, depth, c) {
    depth = 0
    for (i = start; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "<") depth++
        else if (c == ">") {
            depth--
            if (depth == 0) return substr(text, i + 1)
        }
    }
    return ""
}
FNR == 1 { prev = ""; pending = 0; inComment = 0 }
{
    line = $0
    code = line
    sub(/\/\/.*/, "", code)
    if (pending) {
        if (code ~ /^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/ && !pendingOk)
            report(pendingAt, pendingText)
        pending = 0
    }
    at = match(code, /(QCoro::)?Task</)
    if (at > 0 && code !~ /^[ \t]*(using|typedef)[ \t]/) {
        before = substr(code, 1, at - 1)
        if (before !~ /(->|[<,(:])[ \t]*$/) {
            typeStart = at + (substr(code, at, 7) == "QCoro::" ? 7 : 0)
            rest = afterType(code, typeStart)
            sub(/^[ \t]*/, "", rest)
            ok = (code ~ /\[\[nodiscard\]\]/) || (prev ~ /\[\[nodiscard\]\][ \t]*$/)
            if (rest ~ /^[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/) {
                if (!ok) report(FNR, line)
            } else if (rest == "") {
                pending = 1; pendingOk = ok; pendingAt = FNR; pendingText = line
            }
        }
    }
    prev = code
}
END { exit bad > 0 }
