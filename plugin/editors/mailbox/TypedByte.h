#pragma once
// The one refusal of a data byte typed as no byte, for the windows that take bytes in a value
// editor over grid rows (the data byte editor, the mailbox message editor). Without it the value
// editor would put the byte's last value back in place of the text without a word.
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

} // namespace kiv
