#pragma once
// What the teaching-site and budget panels need of a record picker (establishments, structures):
// loaded with its owner, it searches from fields of the owner's edit window and fills others with
// the record found, then posts "ChampSuivant" with itself as the object. The pickers of the frame
// take its place through the factories below; until then a plain picker stands in, which fills
// the fields when a search finds exactly one record.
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

// The stand-in: each search field looks in one attribute, upper-cased, as a prefix or anywhere.
class SelecteurSimple : public SelecteurFiche {
    Q_OBJECT
public:
    struct Recherche {
        QString attribut;
        bool partout = false; // "*text*", else "text*"
    };
    SelecteurSimple(QString entite, QList<Recherche> recherches, QStringList resultats, QObject* parent = nullptr);
    void brancher(const QList<QLineEdit*>& recherches, const QList<QLineEdit*>& resultats) override;
    // A search from the field of that index; answers the number of records found.
    int chercher(int index);

private:
    QString entite_;
    QList<Recherche> recherches_;
    QStringList attributs_;
    QList<QLineEdit*> champsRecherche_;
    QList<QLineEdit*> champsResultat_;
};
