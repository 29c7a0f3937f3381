#!/usr/bin/python3
"""A screen reader's hands on the running app, over the accessibility bus.

Started once per language by screen_reader_walk.sh as a co-process: it reads
one command a line and answers one line, "ok ..." or "fail ...".

  press KEY        the showing, enabled control named by the catalogue's
                   text for KEY (in the walk's language; "=TEXT" names it
                   literally) gets its action ("Press", "Toggle" ...), as a
                   screen reader's activation does
  walk SCREEN      once the tree has come to rest, checks every showing
                   object and appends what it finds to the findings file;
                   answers "ok N SIGNATURE" (N findings, the tree's signature)
  leave SIGNATURE  waits until the tree has come to rest with a signature
                   other than SIGNATURE (the screen that had it closed)

What a walk flags, each with the screen and the path of roles and names:
  - an actionable control (an action other than SetFocus, an editable text,
    a combo box) that is enabled and has no name; a combo box is named by
    its current value on this platform, or else by its label relation;
  - a name that is a raw message key;
  - in a language other than English, a name equal to an English text of
    the catalogue whose translation in this language differs (and that no
    text of this language equals).
"""

import argparse
import hashlib
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

ENTRY_ROLES = {
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
}
# A hang guard for every wait, not a timing.
LIMIT_SECONDS = 20
MAX_DEPTH = 64


def load_table(path):
    table = {}
    row = re.compile(r'^(\S+)\s+"(.*)"\s*$')
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#"):
                continue
            match = row.match(line.rstrip("\n"))
            if match:
                text = match.group(2).replace('\\"', '"').replace("\\\\", "\\")
                text = re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
                table[match.group(1)] = text
    return table


def load_keys(path):
    keys = set()
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                keys.add(line.split()[0])
    return keys


class Catalogue:
    def __init__(self, intl, lang):
        self.lang = lang
        self.english = load_table(f"{intl}/messages_en.txt")
        self.own = load_table(f"{intl}/messages_{lang}.txt")
        self.keys = load_keys(f"{intl}/keys.txt") | load_keys(f"{intl}/keys_further.txt")
        every_text = set(self.english.values()) | set(self.own.values())
        own_texts = {t.strip() for t in self.own.values()}
        # A key is raw only where no text of the catalogue reads the same.
        self.raw_keys = {k for k in self.keys if k not in every_text}
        # English texts a table of this language says otherwise.
        self.untranslated = set()
        if lang != "en":
            for key, text in self.english.items():
                text = text.strip()
                mine = self.own.get(key)
                if (
                    mine is not None
                    and mine.strip() != text
                    and text not in own_texts
                    and "{" not in text
                    and re.search(r"[A-Za-z]{2}", text)
                ):
                    self.untranslated.add(text)

    def text(self, key):
        if key.startswith("="):
            return key[1:]
        return self.own.get(key, self.english.get(key, key))


def safe(call, fallback):
    try:
        return call()
    except Exception:  # the object went away while it was read
        return fallback


def action_names(node):
    def names():
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    return safe(names, [])


def actionable(seen):
    # A scroll bar follows its view: a screen reader speaks its value and
    # orientation and moves the view, not the bar; the toolkit names none.
    if seen.role == pyatspi.ROLE_SCROLL_BAR:
        return False
    if seen.role in ENTRY_ROLES or seen.editable:
        return True
    return any(name != "SetFocus" for name in action_names(seen.node))


def labelled(node):
    def has_label():
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                return relation.getNTargets() > 0
        return False

    return safe(has_label, False)


def children(node):
    # One by one: a window closed a moment ago may still be listed, and
    # reading it fails without spoiling its siblings.
    count = safe(lambda: node.childCount, 0)
    return [safe(lambda: node.getChildAtIndex(i), None) for i in range(count)]


class Seen:
    """One showing object as a walk found it."""

    def __init__(self, node, role, name, path, states):
        self.node = node
        self.role = role
        self.name = name
        self.path = path
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.editable = states.contains(pyatspi.STATE_EDITABLE)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)


class App:
    def __init__(self, pid):
        self.pid = pid
        self.app = None
        self.latest = None

    def root(self):
        if self.app is not None and safe(lambda: self.app.childCount, -1) >= 0:
            return self.app
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(safe(lambda: desktop.childCount, 0)):
            app = safe(lambda: desktop.getChildAtIndex(i), None)
            if app is not None and safe(app.get_process_id, -1) == self.pid:
                self.app = app
                return app
        return None

    def look(self):
        """Every showing object, depth first, as a list of Seen."""
        seen = []
        app = self.root()
        if app is None:
            return seen
        stack = [(child, "", 0) for child in reversed(children(app))]
        while stack:
            node, path, depth = stack.pop()
            if node is None or depth > MAX_DEPTH:
                continue
            states = safe(node.getState, None)
            if states is None or not states.contains(pyatspi.STATE_SHOWING):
                continue
            role = safe(node.getRole, None)
            name = safe(lambda: node.name, "") or ""
            here = f"{path} > " if path else ""
            here += (Atspi.role_get_name(role) if role is not None else "?") + (
                f" '{name}'" if name else ""
            )
            seen.append(Seen(node, role, name, here, states))
            stack.extend((child, here, depth + 1) for child in reversed(children(node)))
        return seen


def signature(seen):
    entries = "\n".join(f"{s.path}|{s.enabled}" for s in seen)
    return hashlib.sha1(entries.encode()).hexdigest()[:16]


def poll(limit, check):
    end = time.monotonic() + limit
    while True:
        result = check()
        if result or time.monotonic() > end:
            return result
        time.sleep(0.1)


class Rest:
    """The tree once two looks a moment apart agree."""

    def __init__(self, app):
        self.app = app
        self.last = None
        self.before = []

    def __call__(self):
        now = self.app.look()
        mark = signature(now)
        if now and self.last is not None and mark == self.last[0]:
            return now, mark
        self.before = self.last[1] if self.last else []
        self.last = (mark, now)
        return None

    def moving(self):
        if self.last is None:
            return "nothing showed"
        now = [f"{s.path}|{s.enabled}" for s in self.last[1]]
        before = [f"{s.path}|{s.enabled}" for s in self.before]
        differ = sorted(set(now) ^ set(before)) or [f"{len(before)} -> {len(now)} objects"]
        return " || ".join(differ[:4])


def press(app, catalogue, key):
    wanted = catalogue.text(key).strip()
    return press_where(app, f"named '{wanted}' ({key})", lambda name: name == wanted)


def press_where(app, what, matches):
    """Acts on the first enabled showing object whose name MATCHES, through
    its own action, as a reader does."""

    def find(looked=None):
        for seen in looked if looked is not None else app.look():
            if not seen.enabled or not matches(seen.name.strip()):
                continue
            names = [n for n in action_names(seen.node) if n != "SetFocus"]
            if names:
                return seen, names
        return None

    # The last walk's look, when the tree has stayed at rest since, else
    # fresh looks.
    found = find(app.latest) if app.latest else None
    app.latest = None
    if not found:
        found = poll(LIMIT_SECONDS, find)
    if not found:
        return f"fail no enabled control {what} to act on"
    seen, names = found
    preferred = next((n for n in ("Press", "Toggle", "Click", "Activate") if n in names), names[0])
    action = seen.node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == preferred:
            action.doAction(i)
            return f"ok {preferred}: {seen.path}"
    return f"fail {what} lost its action"


def checked(app):
    """The showing objects a reader hears as checked or selected (the chosen
    one of a choice), as "role=name", joined by "|". Fresh looks until one
    has any: a sheet's content may reach the bus after the tree first
    rested."""

    def entries():
        found = []
        for seen in app.look():
            states = safe(seen.node.getState, None)
            if states is None:
                continue
            if states.contains(pyatspi.STATE_CHECKED) or states.contains(pyatspi.STATE_SELECTED):
                role = Atspi.role_get_name(seen.role) if seen.role is not None else "?"
                found.append(f"{role}={seen.name.strip()}")
        return found

    return "ok " + "|".join(poll(LIMIT_SECONDS, entries) or [])


def findings_in(seen_list, catalogue):
    found = []
    for seen in seen_list:
        text = seen.name.strip()
        if not text:
            if not seen.enabled or not actionable(seen):
                continue
            if seen.role == pyatspi.ROLE_COMBO_BOX and labelled(seen.node):
                continue
            found.append(f"unnamed control: {seen.path}")
            continue
        if seen.role == pyatspi.ROLE_COMBO_BOX:
            continue  # its name is its current value, which may be data
        if text in catalogue.raw_keys:
            found.append(f"raw message key '{text}': {seen.path}")
        elif text in catalogue.untranslated:
            found.append(f"English name '{text}' in {catalogue.lang}: {seen.path}")
    return found


def walk(app, catalogue, screen, findings):
    rest = Rest(app)
    result = poll(LIMIT_SECONDS, rest)
    if result is None:
        return "fail the tree never came to rest; " + describe(app, rest)
    seen, mark = result
    app.latest = seen
    found = findings_in(seen, catalogue)
    with open(findings, "a", encoding="utf-8") as out:
        for line in found:
            out.write(f"[{catalogue.lang}] {screen}: {line}\n")
    return f"ok {len(found)} {mark}"


def leave(app, mark):
    # Esc closed the screen whose tree had the signature MARK once the tree
    # comes to rest as another.
    rest = Rest(app)

    def left():
        result = rest()
        if result and result[1] != mark:
            app.latest = result[0]
            return True
        return False

    if poll(LIMIT_SECONDS, left):
        return "ok"
    return "fail the screen did not close; " + describe(app, rest)


def describe(app, rest):
    """What the tree showed when a wait gave up: enough to tell an app lost
    on the bus from a screen that stayed."""
    if app.root() is None:
        return "the app is not on the accessibility bus"
    now = rest.last[1] if rest.last else []
    focused = [s.path for s in now if s.focused]
    return (
        f"{len(now)} objects showing, signature {signature(now)}, "
        f"focused: {focused[0] if focused else 'nothing'}; changing: {rest.moving()}"
    )


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--lang", required=True)
    parser.add_argument("--intl", required=True, help="the catalogue's folder")
    parser.add_argument("--findings", required=True, help="the file findings are added to")
    args = parser.parse_args()
    # A Debug app on a busy machine may take longer than the library's
    # 0.8 s to answer; a call that gives up reads as an empty tree.
    Atspi.set_timeout(10000, 15000)
    catalogue = Catalogue(args.intl, args.lang)
    app = App(args.pid)
    for line in sys.stdin:
        command, _, argument = line.strip().partition(" ")
        try:
            if command == "press":
                answer = press(app, catalogue, argument)
            elif command == "walk":
                answer = walk(app, catalogue, argument, args.findings)
            elif command == "leave":
                answer = leave(app, argument.split(" ")[0])
            elif command == "pressname":
                answer = press_where(app, f"named '{argument}'", lambda n: n == argument)
            elif command == "pressstart":
                answer = press_where(
                    app, f"whose name starts '{argument}'", lambda n: n.startswith(argument)
                )
            elif command == "checked":
                answer = checked(app)
            elif command == "text":
                answer = "ok " + catalogue.text(argument)
            else:
                answer = f"fail unknown command '{command}'"
        except Exception as error:  # answered, so the script can fail naming it
            answer = f"fail {command}: {error!r}"
        print(answer.replace("\n", " "), flush=True)


if __name__ == "__main__":
    main()
