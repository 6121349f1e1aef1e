#pragma once
// Pick panels: a search typed in the owner's form fetches matching records; one match fills the
// owner's fields at once, several open the panel's list window for the user to choose.
// ControleurSaisie is the base of every panel; ControleurSaisieListe is the family of simple
// panels, each told by a DescriptionSaisie (its entity, searches, fields and ways) rather than by
// code of its own.
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace Ui {
class ControleurSaisie;
class UtilEtablissements;
} // namespace Ui

// What the panels read of the application object, given by the owner.
struct ContexteSaisie {
    KVADataBusOC* dataBus = nullptr;
    std::function<QVariant()> anneeReference;
    std::function<int()> localSemestre;
    std::function<QString()> useTirelo;                      // "OUI" when the human-resources link is on
    std::function<void(qlonglong, QLabel*)> selectionnerPhoto; // 0 clears the view
    std::function<QDate()> aujourdhui;                       // today by default
    // The audit entry of a write (key, table, action).
    std::function<void(const QVariant&, const QString&, const QString&)> repercuterMouchard;
};

class ControleurSaisie : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // Rows a search lists at most, so that a one-letter search on a shared table stays quick.
    static constexpr int limiteParDefaut = 500;

    explicit ControleurSaisie(ContexteSaisie contexte, QObject* parent = nullptr);
    ~ControleurSaisie() override;

    QObject* delegate() const { return delegate_; }
    void setDelegate(QObject* d) { delegate_ = d; }
    QDialog* window() const { return window_; }
    ui::TableView* tbv() const { return tbv_; }
    QLineEdit* field() const { return field_; }
    void setField(QLineEdit* f) { field_ = f; }
    orm::DisplayGroup* liste() const { return liste_; }

    virtual void load() {}
    virtual void loadNotifications() {}
    virtual void chercher(QObject* sender);
    virtual void fermerWindow(QObject* sender);
    virtual void quitterWindow(QObject* sender);
    virtual orm::RecordPtr selection() const;
    // A list whose first item names a record, or nothing (std::nullopt).
    virtual void setSelection(const std::optional<QVariantList>& liste);

    // The entry field editable on white, or locked on grey.
    QLineEdit* setFieldEnabled(bool flag);
    // Calls the delegate's slot of that name when it has one; no value otherwise.
    QVariant dispatchToDelegate(const char* selector);

    // The owner's form: its line edits named after the panel's outlets are taken, and the search
    // fields send chercher when validated.
    virtual void attacherFormulaire(QWidget* formulaire);
    void setChamp(const QString& outlet, QLineEdit* champ);
    QLineEdit* champ(const QString& outlet) const;
    QString texte(const QString& outlet) const;

    void setLimiteLignes(int n) { limite_ = n; }
    int limiteLignes() const { return limite_; }
    // Whether the last search found more rows than it lists.
    bool listeTronquee() const { return tronquee_; }

    // Table behaviour shared by every panel.
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column,
                                  int row) override;

    orm::QualifierPtr myQualifier;
    QList<orm::RecordPtr> myResult;
    orm::SortOrderings mySort;
    int myIndex = 0;

protected:
    ContexteSaisie ctx_;
    KVAConversions conversions_;
    QPointer<QObject> delegate_;
    QPointer<QDialog> window_;
    ui::TableView* tbv_ = nullptr;
    QLabel* limiteLabel_ = nullptr;
    QPointer<QLineEdit> field_;
    orm::DisplayGroup* liste_ = nullptr;
    QHash<QString, QPointer<QLineEdit>> champs_;
    QStringList champsRecherche_;
    int limite_ = limiteParDefaut;
    bool tronquee_ = false;

    KVADataBusOC& bus() const { return *ctx_.dataBus; }
    QString chaine(const QVariant& v) const { return conversions_.recupererChaine(v); }
    QVariant annee() const { return ctx_.anneeReference ? ctx_.anneeReference() : QVariant(); }
    // Takes the list window made by a form: its table bound to the list, double click = choice.
    void installerFenetre(QDialog* fenetre, ui::TableView* table, QLabel* limite, const QList<ui::TableColumn>& colonnes,
                          int hauteurLigne, const QFont& police);
    // A search fetch, bounded when `borne`; says in the list window when rows were left out.
    QList<orm::RecordPtr> chercherLignes(const QString& entite, const orm::QualifierPtr& q, bool borne);
    void remplacerListe(const QList<orm::RecordPtr>& records);
    void viderListe();
    void montrerFenetre();
    void cacherFenetre();
    void selectionnerTexte(const QString& outlet);
    void poster(const QString& nom);
    // The row of a choice: the table's first selected row, else 0; nothing when the list is empty.
    orm::RecordPtr ligneChoisie() const;
    void remplir(const QString& outlet, const QString& valeur);
};

// A simple panel as data.
struct RechercheSaisie {
    QString champ;   // the search field's outlet
    QString format;  // the qualifier, its first %@ the pattern; the panel's arguments follow
    bool contient = false; // "*text*" rather than "text*"
};

struct DescriptionSaisie {
    QString entite;
    orm::SortOrderings tri;
    QList<ui::TableColumn> colonnes;
    QList<RechercheSaisie> recherches; // none: the action lists every record
    QList<QPair<QString, QString>> champs; // outlet filled <- key path
    QString messageAucun;                  // "PROBLEME..." alert when nothing matches; empty: the plain "ATTENTION" one
    bool listeToujours = false;            // even one match goes to the list window
    bool notifie = true;                   // "ChampSuivant" on a choice
    bool fenetreResteOuverte = false;      // the choice leaves the list window open and fills nothing
    bool annulationVideLaListe = true;     // a cancel empties the list, so that selection answers nothing
    QString champAnnulation;               // search text selected again after a cancel
    QString formatSelection;               // setSelection's fetch, with the list's first items
    int argumentsSelection = 1;
    bool borne = true;                     // the entity is a shared table that a search could list whole
};

class ControleurSaisieListe : public ControleurSaisie {
    Q_OBJECT
public:
    ControleurSaisieListe(DescriptionSaisie description, ContexteSaisie contexte, QObject* parent = nullptr);
    ~ControleurSaisieListe() override;

    const DescriptionSaisie& description() const { return d_; }

    void chercher(QObject* sender) override;
    void fermerWindow(QObject* sender) override;
    void quitterWindow(QObject* sender) override;
    orm::RecordPtr selection() const override;
    void setSelection(const std::optional<QVariantList>& liste) override;

    // The list (oconstEOD) bound to the list window's table.
    orm::DisplayGroup* oconstEOD() const { return liste_; }

protected:
    DescriptionSaisie d_;
    std::unique_ptr<Ui::ControleurSaisie> form_;

    // Arguments that follow the pattern in the search qualifiers.
    virtual QVariantList argumentsRecherche() const { return {}; }
    // Fetches the records of a search into the list.
    virtual void rechercher(const orm::QualifierPtr& q);
    void apresRecherche(QObject* sender);
    void remplirDepuis(const orm::RecordPtr& r);
    void viderChamps();
    void montrer(const QString& format, const QVariantList& arguments);
    // For panels with a list window of their own.
    ControleurSaisieListe(DescriptionSaisie description, ContexteSaisie contexte, QObject* parent, bool formeCommune);
    void brancherBoutons(QAbstractButton* choisir, QAbstractButton* annuler);
};

class UtilStructures : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilStructures(ContexteSaisie contexte, QObject* parent = nullptr);
};

class UtilComposantes : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilComposantes(ContexteSaisie contexte, QObject* parent = nullptr);
};

class UtilEtablissements : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilEtablissements(ContexteSaisie contexte, QObject* parent = nullptr);
    ~UtilEtablissements() override;

    void chercher(QObject* sender) override;
    // The refinement of the list window by code, label and town.
    void limiterEnregistrements(QObject* sender);
    Ui::UtilEtablissements* form() const { return etabForm_.get(); }

private:
    std::unique_ptr<Ui::UtilEtablissements> etabForm_;
};

class UtilDomaines : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilDomaines(ContexteSaisie contexte, QObject* parent = nullptr);
};

class UtilC2ICompetences : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilC2ICompetences(ContexteSaisie contexte, QObject* parent = nullptr);
    void chercher(QObject* sender) override;
    void chercherAvecRestriction(const QVariant& c2ieKey);
};

class UtilEtudiants : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilEtudiants(ContexteSaisie contexte, QObject* parent = nullptr);
    // (idiplNumero, fannKey, mecKey): that registration; the year and key are kept.
    void setSelection(const std::optional<QVariantList>& liste) override;
    QVariant myYear, myKey;

protected:
    QVariantList argumentsRecherche() const override { return {annee()}; }
};

class UtilInscriptions : public ControleurSaisieListe {
    Q_OBJECT
public:
    explicit UtilInscriptions(ContexteSaisie contexte, QObject* parent = nullptr);
    // (idiplNumero, fannKey, mecKey): the registration about to change; later searches look among
    // the students of that year and element.
    void setSelection(const std::optional<QVariantList>& liste) override;
    QVariant myYear, myKey;

protected:
    QVariantList argumentsRecherche() const override { return {myYear, myKey}; }
};
