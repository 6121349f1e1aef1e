#pragma once
// The loader of the answer files of a multiple-choice test: every sheet of the file must be a
// seat of the selected test; the four blocks of 15 questions go to the database with the scoring
// that follows in one transaction, so that an import is recorded whole or not at all.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace fichier_dat {
class Source;
}
namespace orm {
class DisplayGroup;
}
class QPushButton;
class Superviseur;

class OMasqueQcmImport : public QObject {
    Q_OBJECT
public:
    OMasqueQcmImport(orm::DisplayGroup* oconstEOD, QPushButton* oconstBImporter, QObject* parent = nullptr);

    void load() { TVSetEnabled = true; }
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    void initialiserOConstBoutons(bool on);
    // Chooses a file and loads it at once.
    void importerReponses();
    // False when nothing was recorded (the reason has been said).
    bool traiterContenu(const QByteArray& octets);
    // As traiterContenu, the lines read from where they come (the chosen file, with its progress).
    bool traiterSource(const fichier_dat::Source& source);
    int recupererDerniereLigneDeMatrice(qlonglong eentKey);

    // The open panel (folder, type): the chosen file's path, empty when cancelled.
    std::function<QString(const QString&, const QString&)> panneauOuverture;

    QStringList myKeysArray;
    QVariantList myObjectsArray;
    QVariant myPrimaryKey = 0;
    bool TVSetEnabled = false;

private:
    Superviseur* app() const;
    QSet<QString> places(qlonglong eentKey);
    QSet<int> questions(qlonglong eentKey);
    void valeursDe(const QString& entite, const QString& qualifier, qlonglong eentKey, const QString& attribut,
                   const std::function<void(const QVariant&)>& garder);

    orm::DisplayGroup* oconstEOD_;
    QPointer<QPushButton> oconstBImporter_;
};
