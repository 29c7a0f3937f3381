#pragma once

class QWidget;

namespace tw {

// What the kit's widgets tell a screen reader beyond Qt's own interfaces:
// - What a reader says is what is shown: every widget's name, description
//   and help are read without the direction isolates and marks that keep a
//   number or a name in one piece on screen (`withoutDirectionMarks`),
//   whether they come from a label's or a button's text or were set in code.
//   Screens set names from their shown texts as they are.
// - A multi-line field hands the keyboard to its viewport, a plain child
//   widget; a reader would find an unnamed object holding the focus instead
//   of the named field. Such a viewport carries its field's name (read when
//   asked, so a language switch renames both).
// - A checkable painted button (a settings row's switch, a radio row, the
//   switch itself) changes nothing by itself when checked: its owner sets the
//   new value. Qt's Toggle action only flips the check mark, which left the
//   setting as it was; here a painted button's Toggle (checkable) or Press
//   presses it, as a click does.
// - A painted button marked as one choice of several (a radio row, its radio
//   mark) is read as a radio button, though the kit, not Qt's exclusive
//   groups, keeps one choice checked.
// - A page's plain scroll area, which takes the keyboard, is named after its
//   page when it has no name of its own (its viewport, focused with it, too); so is a navigator,
//   which holds the keyboard on a page without controls, after the page on top.
// Installing twice does nothing more.
void installKitAccessibility();

// Marks (or unmarks) a checkable painted button as one choice of several.
void setReadAsRadio(QWidget *button, bool radio);

// Marks a painted button that picks one of several options (a card among
// cards) as such a choice, chosen or not: a reader hears a radio button,
// checked when chosen. Pressing it still only picks; the owner says which
// one is chosen.
void setReadAsChoice(QWidget *button, bool chosen);

} // namespace tw
