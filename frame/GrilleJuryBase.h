#pragma once
// What the jury grids share.
#include <functional>

// With changes, "Voulez-vous Enregistrer les Changements avant de Quitter ?": "OUI" saves (a
// failure stays), "NON" goes on, "Ne Plus Quitter" stays. False when the detail stays open;
// yaEuSauvegarde is set by a save made here.
bool quitterApresQuestion(bool yaDuChangement, const std::function<bool()>& sauver, bool& yaEuSauvegarde);
