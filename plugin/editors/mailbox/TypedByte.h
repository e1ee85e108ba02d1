#pragma once
// The one refusal of a value typed as none, for the windows that take bytes or numbers in a value
// editor over grid rows (the data byte editor, the mailbox message editor). Without it the value
// editor would put the last value back in place of the text without a word.
#include <QString>
#include <QStringList>

namespace kiv {

class FrameObject;

// True when text is a byte (0 to 255, decimal, or hexadecimal with an "x") or, where a row offers
// references, one of their names (any letter case).
bool IsByteText(const QString& text, const QStringList& references = {});

// True when the editor shows a byte as above. Otherwise says so in a message that names the text
// and the byte's place as its row shows it (text 1341 where references are offered, else 1340),
// puts the text back into the editor as typed, uncommitted, gives the editor the keyboard so the
// user can mend it, and answers false.
bool TypedByteAccepted(FrameObject& editor, const QString& place,
                       const QStringList& references = {});

// The same for a number the editor takes within [min, max] (a header word of a mailbox message):
// a text that is none is refused with a message naming the text, the value's name and its range
// (text 1420), kept in the editor to mend, and answers false. A read-only value is always taken.
bool TypedNumberAccepted(FrameObject& editor, const QString& name, double min, double max);

} // namespace kiv
