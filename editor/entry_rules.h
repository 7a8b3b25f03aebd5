#pragma once

// The entry rules of the amount fields and the focus keys of the four
// editor fields. The rules that change the fields (one amount per record,
// the date fill) are the Editor's (editor/editor_state.h).

#include "editor/fields.h"

#include <QStringView>
#include <optional>

namespace selvar {

// The amount key filter: the code to insert for a typed character code
// (the code itself, 46 for a comma that becomes the point, or 0 for none),
// judged by the whole current text of the field.
int ZifferFilter(QStringView text, int zeichenCode);
// Text typed into an amount field at once (a key's text, what an input
// method commits), as ZifferFilter lets it in character by character: the
// first judged by the whole text of the field, each further one by the text
// the field holds once those before it have replaced the selection
// (bleibt: the field's text without it).
QString ziffernGefiltert(QStringView text, QStringView bleibt, QStringView eingabe);

// Virtual-key codes of the focus keys.
constexpr int TasteEnter = 13;
constexpr int TasteHoch = 38;
constexpr int TasteRunter = 40;
// The virtual-key code of a focus key that Qt names (Qt::Key_Return,
// Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down); 0 for any other key.
int virtuellerTastenCode(int qtTaste);
// The field that Enter, Up or Down moves the focus to; nullopt where the key
// is not a focus key there (Enter in the description makes a new line).
std::optional<Feld> fokusZiel(Feld von, int tastenCode);

} // namespace selvar
