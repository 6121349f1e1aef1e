#pragma once
// The reader's file of registration-wish sheets loaded against the mask selected in the masks
// window: the zones to read and what the wishes are used for are chosen in a panel; a file with
// any faulty line loads nothing.
#include "FichierDat.h"
#include "access/DisplayGroup.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class PanneauGelant;
class QDialog;
class QPushButton;
namespace ui {
class Matrix;
}
namespace Ui {
class OIPLecteurImport;
}

class OIPLecteurImport : public QObject {
    Q_OBJECT
public:
    // The masks window lends its masks list and its own window, over which the panel opens.
    explicit OIPLecteurImport(orm::DisplayGroup* masqueEOD, QWidget* fenetre = nullptr, QObject* parent = nullptr);
    ~OIPLecteurImport() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool flag) { TVSetEnabled = flag; }

    void afficher();
    void importerDonnees();
    void validerImportation();
    // The choice of the zone cells, column by column: "1111" for a ticked zone, "0000" otherwise.
    QString choixZones() const;
    void traiterContenu(const QByteArray& contenu, const QString& choix, int table);
    // As traiterContenu, the lines read from where they come (the chosen file, with its progress).
    void traiterSource(const fichier_dat::Source& source, const QString& choix, int table);
    bool executerProcedureLoader(const QVariant& mentKey, const QString& chaine, int table);
    bool windowShouldClose();

    // The procedure, the audited table and whether it is broadcast, by target tag.
    static QString procedurePourTable(int table);
    static QString tablePourTable(int table);

    // The open panel: the folder it starts in and the type; answers the chosen path, empty when cancelled.
    std::function<QString(const QString& dossier, const QString& type)> panneauOuverture;

    QDialog* oimportPanel() const { return oimportPanel_; }
    ui::Matrix* oimportChoixMatrix() const { return choixMatrix_; }
    ui::Matrix* oimportTableMatrix() const { return tableMatrix_; }
    QPushButton* validerButton() const;

    bool TVSetEnabled = false;
    QString myPath;
    QVariant myPrimaryKey;
    // The arguments of the last call.
    QVariantMap myArguments;

private:
    orm::RecordPtr masqueImporte() const;
    qlonglong feuillesAttendues(const orm::RecordPtr& masque) const;
    bool aLeDroit() const;

    orm::DisplayGroup* masqueEOD_;
    QPointer<QWidget> fenetre_;
    std::unique_ptr<Ui::OIPLecteurImport> form_;
    QDialog* oimportPanel_ = nullptr;
    ui::Matrix* choixMatrix_ = nullptr;
    ui::Matrix* tableMatrix_ = nullptr;
    PanneauGelant* gel_ = nullptr;
};
