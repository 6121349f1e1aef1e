#pragma once
// What the teaching-site and budget panels need of a record picker (establishments, structures):
// loaded with its owner, it searches from fields of the owner's edit window and fills others with
// the record found, then posts "ChampSuivant" with itself as the object. The pickers of the frame
// take its place through the factories below.
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLineEdit;

class SelecteurFiche : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load() {}
    virtual void loadNotifications() {}
    // The search fields and the result fields, on the owner's window.
    virtual void brancher(const QList<QLineEdit*>& recherches, const QList<QLineEdit*>& resultats) = 0;
};

using FabriqueSelecteur = std::function<std::unique_ptr<SelecteurFiche>(QObject* proprietaire)>;
// Establishments (PalstRne): searched by code and label; gives code, label, address and postcode.
FabriqueSelecteur& fabriqueUtilEtablissements();
// Structures (PalstStructureBve): searched by short and long label; gives code, short and long label.
FabriqueSelecteur& fabriqueUtilStructures();
