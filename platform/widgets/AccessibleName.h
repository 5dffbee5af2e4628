#pragma once
#include <QString>

class QLabel;
class QWidget;

// The name a screen reader says for a caption: its plain text, without markup, the mnemonic "&",
// line breaks or the closing colon ("&Street:" -> "Street", "Fish && Chips" -> "Fish and Chips").
QString SpokenName(const QString &caption);

// Gives `control` the spoken form of `caption` as its accessible name. A combo box is read by its
// value, with that name as its label (its description where no label on screen is linked to it);
// the editor of an editable one gets the name too.
void SetSpokenName(QWidget *control, const QString &caption);

// Makes `label` the buddy label of `control` (the label's mnemonic then moves the focus there) and
// names the control (and the part that takes its focus) after the label; a label made the buddy
// of a label keeps its own text as its name.
void LabelFor(QLabel *label, QWidget *control);

// A new label showing `caption`, linked to `control` as LabelFor does.
QLabel *NewLabelFor(const QString &caption, QWidget *control);
