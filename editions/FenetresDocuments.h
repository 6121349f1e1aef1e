#pragma once
// What the windows that print one of several documents share: each document is a window class of
// its own, opened on the same controller.
#include "OGestionModule.h"

#include <QList>

#include <memory>

namespace editions {

// Registers the factory of each document's window class; Fenetre is built from (document, manager).
template <class Fenetre, class Document>
void enregistrerDocuments(const QList<Document>& documents)
{
    for (const Document& d : documents)
        enregistrerFenetre(d.classe, [d](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<Fenetre>(d, g); });
}

} // namespace editions
