#pragma once
// The teaching services of the year: every person who teaches or is planned to, with the hours of
// each counted in tutorial-equivalent hours, planned ("P") and realised ("D"), by element, by
// element and semester and by budget structure; the person's human-resources context; the service
// sheets of the selected persons in one PDF and the spreadsheet exports of all listed persons.
// Every kind of row is read once per load and kept by person, so that a selection, a sheet or an
// export line reads memory, not the database.
#include "database/editions/HeuresServices.h"
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QHash>
#include <QPointer>
#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class PanneauGelant;
class UtilResponsables;
namespace ui {
class Matrix;
}
namespace Ui {
class OEditionServices;
}

// The documents written for the desktop's viewer, removed when the program ends.
class FichiersTemporaires {
public:
    static void retenir(const QString& path);
    static void supprimerTout();
    static QStringList retenus();
};

class OEditionServices : public OFenetre, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    explicit OEditionServices(QObject* parent = nullptr);
    ~OEditionServices() override;

    // The factory of the window class "OEditionServices" for the editions manager.
    static void enregistrer();

    void load() override;
    void setTVEnabled(bool on) override { Q_UNUSED(on); }
    void afficher() override;
    void continuerAfficher();
    void abandonnerAfficher();
    bool windowShouldClose();

    void initialiserConstantes();
    void selectionnerEOD();
    void limiterIntervenants();

    void selectionnerContexteIntervenant(qlonglong persId);
    void selectionnerServiceDeIntervenant(qlonglong persId);
    void selectionnerDetailDeIntervenant(qlonglong persId, qlonglong mecKey, const QString& type);
    // The rows' totalSomme; answers how many of them could not be computed.
    int calculerEqTdPour(const QList<orm::RecordPtr>& rows, const QString& type);
    std::optional<services::Decimal> calculerVolumePotentiel();
    std::optional<services::Decimal> calculerVolumeRealise();

    void imprimer(int tag);
    // The file written, empty when no sheet was rendered.
    QString constructReportPDF(int tag);
    QString recupererFichierPourCritere(const QString& categorie);
    bool executerProcedureModifier(int tag, qlonglong persId);
    void exporter();
    QString construireExportation1(int tag);
    QString construireExportation2(int tag);
    QList<orm::RecordPtr> recupererLignesComposante(const QString& type, qlonglong cbudKey, bool memeComposante) const;

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    QWidget* oconstPanel() const { return panel_; }
    QDialog* attentePanel() const { return attente_; }
    Ui::OEditionServices* form() const { return ui_.get(); }
    ui::Matrix* oconstTExportation() const { return exportation_; }
    orm::DisplayGroup* intervenantEOD() { return &intervenantEOD_; }
    orm::DisplayGroup* serviceEOD() { return &serviceEOD_; }
    orm::DisplayGroup* servicePlusEOD() { return &servicePlusEOD_; }
    orm::DisplayGroup* composanteEOD() { return &composanteEOD_; }
    orm::DisplayGroup* detailEOD() { return &detailEOD_; }
    UtilResponsables* toUtilResponsables() const { return picker_.get(); }
    // Fetches made since the window was created, by entity (each kind once per load).
    const QHash<QString, int>& lectures() const { return lectures_; }
    const std::optional<services::Decimal>& totalPrevision() const { return totalPrevision_; }
    const std::optional<services::Decimal>& totalRealise() const { return totalRealise_; }
    int appelsTotaux() const { return appelsTotaux_; }
    // The human-resources records of an individual at a date ([function text, assignment text]);
    // by default the picker's stored functions. Tests give records the outside application may send.
    using LecteurRh = std::function<QStringList(qlonglong noIndividu, const QDate& date)>;
    void setLecteurRh(LecteurRh lecteur) { lecteurRh_ = std::move(lecteur); }

    bool yaEuCalculSpecifiquePourService = false;
    bool yaPlus = false;
    bool lePlusSimple = false;
    qlonglong myPrimaryKey = 0, mySecondaryKey = 0;
    QString myPrimaryType, myType0, myType1, myType2, myType3, myType4, myType5, myType6, myType7, myType8, myCorps, myStatut;
    QString mySpecificite;
    int myReference = 0;

private:
    std::unique_ptr<Ui::OEditionServices> ui_;
    QWidget* panel_ = nullptr;
    QDialog* attente_ = nullptr;
    PanneauGelant* gelant_ = nullptr;
    ui::Matrix* exportation_ = nullptr;
    std::unique_ptr<UtilResponsables> picker_;
    orm::DisplayGroup intervenantEOD_, serviceEOD_, servicePlusEOD_, composanteEOD_, detailEOD_;
    bool TVSetEnabled = false;

    // A line of a level as the load streams it, no record made: the values the window counts,
    // sorts and shows, and its tutorial-equivalent hours. Records are made only for the lines of
    // the person shown.
    enum Champ { PersId, Cle, Semestre, Cm, Td, Tp, Xx, CodeCm, CodeTd, CodeTp, NombreDeChamps };
    struct LigneService {
        qlonglong persId = 0, cle = 0, semestre = 0; // cle: mecKey, or cbudKey for the structures
        double heures[4] = {};                       // cmSomme, tdSomme, tpSomme, xxSomme
        qint16 codes[3] = {-1, -1, -1};              // the three hour codes, by their place in codes_
        quint16 nuls = 0;                            // a bit per field (Champ) without value
        bool prevu = true;
        int rang = 0; // the element's or structure's place in name order
        std::optional<services::Decimal> total;
    };
    // The planned and realised lines of a level, by person in the tables' order.
    struct Niveau {
        const orm::Entity* prevu = nullptr;
        const orm::Entity* realise = nullptr;
        std::vector<LigneService> lignes;
        QHash<qlonglong, std::pair<qsizetype, qsizetype>> parPersonne; // first line, count
    };

    // What the load read, kept for the window's life.
    QHash<QString, services::RatioHoraire> ratios_;
    QStringList codes_;
    Niveau niveau3_, niveau4_, niveau5_;
    QHash<qlonglong, QVariantMap> completions_; // the human-resources completion of each person
    QHash<qlonglong, QStringList> fichesRh_;    // noIndividu -> [function text, assignment text]
    QHash<QString, int> lectures_;
    std::optional<services::Decimal> totalPrevision_, totalRealise_;
    services::Decimal service_, decharge_;
    services::ContexteAgent contexte_;
    int appelsTotaux_ = 0;
    LecteurRh lecteurRh_;
    bool detache_ = false;
    bool enSelection_ = false;
    bool forcer_ = false;
    QList<int> derniereSelection_;
    int derniereTaille_ = -1;
    QHash<QString, orm::RecordPtr> budgetsParStructure_;

    QList<orm::RecordPtr> lire(const QString& entity, const QString& format, const QVariantList& args);
    void lireNiveau(Niveau& niveau, const char* prevu, const char* realise, const char* cle, const QHash<qlonglong, int>& rangs, int annee);
    void completerPersonne(const orm::RecordPtr& r, QStringList& dossiersEnDefaut);
    void appliquerCompletions(const QList<orm::RecordPtr>& rows);
    void chargerServices(int annee, const QList<orm::RecordPtr>& personnes);
    struct Indices {
        int cm = -1, td = -1, tp = -1, xx = -1, codeCm = -1, codeTd = -1, codeTp = -1, type = -1;
        int persId = -1, mecKey = -1, cbudKey = -1, semestre = -1;
    };
    mutable QHash<const orm::Entity*, Indices> indices_;
    const Indices& indices(const orm::Entity& e) const;
    services::LigneHeures ligneHeures(const orm::RecordPtr& r) const;
    services::LigneHeures ligneHeures(const LigneService& l) const;
    // The person's lines of a level as records for the tables, their hours computed again with
    // the current context unless `telles`.
    QList<orm::RecordPtr> lignesDe(Niveau& niveau, qlonglong persId, bool telles);
    QString typeDe(const orm::RecordPtr& r) const;
    services::ContexteAgent contexteDe(const orm::RecordPtr& personne) const;
    std::optional<services::Decimal> executerTotal(const QString& procedure);
    orm::RecordPtr personneChoisie() const;
    void selectionnerPersonne(int row);
    void viderPersonne();
    QString exporterLigne(const orm::RecordPtr& r) const;
    QString champsVides(int n) const;
    int annee() const;
};
