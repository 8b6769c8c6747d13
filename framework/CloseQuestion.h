#pragma once

#include <functional>

namespace kavro {

class ClientDataSet;

// The question every screen asks before closing over a row with typed changes: "Sim"
// saves them (save may refuse, and the screen then stays), "Não" drops them, "Cancelar"
// keeps the screen open. A row with nothing changed goes without a question. Answers
// whether the screen may close.
bool askToSaveBeforeClosing(ClientDataSet &row, const std::function<void()> &save);

} // namespace kavro
