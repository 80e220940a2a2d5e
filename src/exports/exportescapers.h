#pragma once
// Text escaping shared by the media exports: XML attribute values (screen
// setup and SVG outline) and the content of quoted script strings (the
// compositing script).

#include <QChar>
#include <QString>

namespace tessaly {

// text as the value of a double-quoted XML 1.0 attribute: & < " as the
// predefined entities, TAB, LF and CR as character references (so a reader
// gets them back instead of blanks), and every character XML 1.0 cannot
// hold (other control characters, U+FFFE, U+FFFF, lone surrogates) as U+FFFD.
QString xmlAttributeText(const QString &text);

// How a script string treats the grid names' two-character line-break mark
// (a backslash followed by the letter n).
enum class LineBreakMark {
    Keep,   // written as is: the script reads a line break, as the mark means
    Escape  // the backslash escaped like any other: the script reads the two characters
};

// text as the content of a script string enclosed in `quote` (' or "):
// backslashes and the enclosing quote escaped, CR and LF as \r and \n,
// U+2028, U+2029, other control characters and lone surrogates as \uXXXX, so
// the string never ends early and reads back as the text (with Keep, each
// mark found in one left-to-right scan reads as a line break).
QString scriptStringContent(const QString &text, QChar quote, LineBreakMark mark = LineBreakMark::Escape);

} // namespace tessaly
