#pragma once
// The editing pattern of every window and tab of the curriculum: lists of the records of a scope
// (a speciality, a unit, an element...), the fields that show the selected row, buttons that add,
// change and delete it through stored procedures, then the audit entry and the broadcast of the
// changed table, which comes back to the tab and reloads it.
//
// A tab is told as data: its lists (entity, qualifier, key, table name, fields and their model
// attributes, procedures and their arguments, sort, bold rows, the right that guards the buttons),
// its combo boxes; the few steps of its own are small overrides. Outlets are found in the tab's
// form by their object names: <prefix>TBV, <prefix>BAjouter, <prefix>BModifier, <prefix>BSupprimer
// and the fields named in the lists.
#include "KVAConversions.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KVADataBusOC;
class Superviseur;
class QAbstractButton;
class QComboBox;

class OMaquetteOnglet : public QObject, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    // Where the value of a procedure argument comes from.
    struct Argument {
        enum class Source {
            Texte,     // a field's text ("" when empty)
            Long,      // a long text (" " when empty)
            Entier,    // a field's integer (null when empty)
            Decimal,   // a field's decimal, "," as mark (null when empty)
            Combo,     // the code of a combo box's selected item ("" when none)
            Cle,       // the key of the record written (0 for a new one)
            Portee,    // the tab's scope key
            CleParent, // the key of the selected row of the list's parent list (the scope for a main list)
            Annee,     // the reference year
            Ligne,     // an attribute of the list's selected row
            Version,   // the selected row's version as loaded (0 when it has none yet)
            Constante, // the value given
            Calcule,   // computed by the tab
        };
        QString nom; // lower case, as the procedure takes it
        Source source = Source::Texte;
        QString quoi; // the outlet, the key path of the row, or the constant
        QVariant constante;
        std::function<QVariant()> calcul;

        static Argument texte(const QString& nom, const QString& outlet) { return {nom, Source::Texte, outlet, {}, {}}; }
        static Argument longTexte(const QString& nom, const QString& outlet) { return {nom, Source::Long, outlet, {}, {}}; }
        static Argument entier(const QString& nom, const QString& outlet) { return {nom, Source::Entier, outlet, {}, {}}; }
        static Argument decimal(const QString& nom, const QString& outlet) { return {nom, Source::Decimal, outlet, {}, {}}; }
        static Argument combo(const QString& nom, const QString& outlet) { return {nom, Source::Combo, outlet, {}, {}}; }
        static Argument cle(const QString& nom) { return {nom, Source::Cle, {}, {}, {}}; }
        static Argument portee(const QString& nom) { return {nom, Source::Portee, {}, {}, {}}; }
        static Argument cleParent(const QString& nom) { return {nom, Source::CleParent, {}, {}, {}}; }
        static Argument annee(const QString& nom) { return {nom, Source::Annee, {}, {}, {}}; }
        static Argument ligne(const QString& nom, const QString& keyPath) { return {nom, Source::Ligne, keyPath, {}, {}}; }
        static Argument version(const QString& nom, const QString& attribut) { return {nom, Source::Version, attribut, {}, {}}; }
        static Argument valeur(const QString& nom, const QVariant& v) { return {nom, Source::Constante, {}, v, {}}; }
        static Argument calcule(const QString& nom, std::function<QVariant()> f) { return {nom, Source::Calcule, {}, {}, std::move(f)}; }
    };

    struct Procedure {
        QString nom;
        QList<Argument> arguments; // in the order the procedure lists them
    };

    // A field that shows an attribute of the selected row and is checked against the model.
    struct Champ {
        QString outlet;   // a line edit, a combo box (its item's code) or a text edit
        QString cle;      // key path shown; empty: the field is not filled from the row
        QString controle; // "Entity.attribute" checked before writes; empty: no check
        QString libelle = {}; // its name in the alerts; empty: the label the form gives it
        // Permis: left empty although the model requires it, the procedure fills it.
        KVAConversions::Vide vide = KVAConversions::Vide::SelonModele;
    };

    // What the qualifier's placeholders receive, in order.
    enum class ArgumentFetch { Parent, Annee, Portee };

    enum class Operation { Ajouter, Modifier, Supprimer };

    struct Liste {
        QString prefixe;                // outlets <prefixe>TBV, <prefixe>BAjouter ...
        QString entite;
        QString format;                 // the qualifier, "fspnKey = %d"
        QList<ArgumentFetch> argumentsFetch{ArgumentFetch::Parent};
        // Values the tab adds after those, asked at each fetch (the codes of its combo boxes...).
        std::function<QVariantList()> argumentsEnPlus;
        int parent = -1;                // -1: scoped by the tab's scope; else by that list's selected row
        QString cle;                    // the attribute that keys a row ("mparKey")
        QString cleRetour;              // the new key answered by the add procedure ("mparkey")
        QString code;                   // key path naming a row in the questions
        std::function<QString(const orm::RecordPtr&)> nommer; // names a row from several values; empty: `code`
        QString table;                  // audited and broadcast ("VREL_MAQUETTE_PARCOURS")
        QStringList tablesDependantes;  // changes that reload the lists hanging on this one
        orm::SortOrderings tri;
        QList<ui::TableColumn> colonnes;
        QList<Champ> champs;
        std::optional<Procedure> ajouter, modifier, supprimer;
        QString messageSelection = QStringLiteral("Il n'y a rien dans la SELECTION !");
        std::function<bool(const orm::RecordPtr&)> enGras;
        std::function<bool()> droit;    // guards the three buttons with the edit state; empty: the state alone
        std::optional<bool> boutonsAuChargement; // state of the buttons at load; none: the form's
        // Audit key of a write; empty: "%@" of the key written.
        std::function<QString(Operation)> cleMouchard;
        // What the add button does when it opens a chooser rather than adding; empty: the add path.
        std::function<void()> boutonAjouter;
        // A refresh of its table reloads this list alone rather than the whole scope.
        bool rechargementSeul = false;
    };

    // A combo box filled with fixed items or one item per fetched row ("code ---> label").
    struct Combo {
        QString outlet;
        QStringList items;
        QString entite, format, tri, cleCode, cleLibelle;
        bool selectionnePremier = false;
        bool suivi = false; // comboBoxSelectionDidChange on a choice
    };

    explicit OMaquetteOnglet(QObject* parent = nullptr);
    ~OMaquetteOnglet() override;

    // The tab's view (made at the first call), answered by `view`.
    QWidget* view();

    virtual void load();
    virtual void loadNotifications() {}
    virtual void setTVEnabled(bool on);
    bool isTVEnabled() const { return TVSetEnabled; }
    // The scope key as text; "0" or "" for none.
    virtual void selectionnerEOD(const QString& key);
    // Tabs scoped by two keys take the second; by default it is ignored.
    virtual void selectionnerEOD(const QString& key, const QString& keyBis);
    virtual void rafraichirElements(const QString& table);
    // Reload of the main list.
    virtual void rafraichirElements();

    virtual void initialiserConstantes();
    // A reference table changed: the combo boxes that list it are filled again, each keeping the
    // item it showed. Answers whether the tab lists that table.
    bool rafraichirCombos(const QString& table);
    // The same for every tab of a window; answers whether one of them lists the table.
    template <class Onglets>
    static bool rafraichirCombosDes(const Onglets& onglets, const QString& table)
    {
        bool listee = false;
        for (const auto& o : onglets)
            if (o && o->rafraichirCombos(table))
                listee = true;
        return listee;
    }
    // Tabs whose combo boxes depend on the diploma type empty them for the type.
    virtual void initialiserConstantes(int type) { Q_UNUSED(type); initialiserConstantes(); }
    virtual void configurerConstantes();

    // The paths on a list; the actions of the form's buttons.
    virtual void ajouter(int liste);
    virtual void modifier(int liste);
    virtual void supprimer(int liste);
    void ajouterConstante() { ajouter(0); }
    void modifierConstante() { modifier(0); }
    void supprimerConstante() { supprimer(0); }

    // Whether a write on the list may run now: its right, and the application held by no window
    // or panel but this tab's own. A refused write does nothing and says nothing: the buttons are
    // disabled for the same reasons.
    bool peutEcrire(int liste);
    // Answers YES when every field of the list passes the model's checks (required, a number, its
    // length), named as the form labels it, then the tab's own.
    bool verifierConstantes(int liste);
    // The name of a field in the alerts.
    QString libelleDe(const Champ& champ) const;
    // Builds the arguments, calls the procedure, answers the data bus's answer.
    bool executerProcedure(int liste, const Procedure& procedure);
    void initialiserBoutons(int liste, bool on);

    // Delegates.
    bool selectionShouldChangeInTableView(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;
    virtual void comboBoxSelectionDidChange(QComboBox* combo) { Q_UNUSED(combo); }

    // Outlets and state, for the owner and the tests.
    orm::DisplayGroup* eod(int liste) const;
    ui::TableView* tbv(int liste) const;
    QAbstractButton* bouton(int liste, Operation op) const;
    template <class W>
    W* outlet(const QString& name) const
    {
        return view_ ? view_->findChild<W*>(name) : nullptr;
    }
    QVariant portee() const { return myScope; }
    QVariant cleSelection(int liste) const { return cles_.value(liste); }
    const Liste& liste(int i) const { return listes_[size_t(i)]; }
    int nombreDeListes() const { return int(listes_.size()); }

    QVariant myPrimaryKey = 0;
    QString myCode;
    int myIndex = -1;
    QStringList myKeysArray;
    QVariantList myObjectsArray;

protected:
    // Makes the tab's form (setupUi on a new widget).
    virtual QWidget* creerVue() = 0;
    // Declared by the subclass's constructor.
    int ajouterListe(Liste l);
    void ajouterCombo(Combo c);
    Liste& listeModifiable(int i) { return listes_[size_t(i)]; }
    // Scope keys that are texts (a diploma code) rather than integers.
    bool porteeTexte = false;
    // Adds need no scope (a tab that creates the record it is scoped to).
    bool ajoutSansPortee = false;

    // A panel of this tab holds the application: the writes it makes go on.
    virtual bool panneauOuvert() const { return false; }
    // The right of one write beyond its list's (what the write gives, not only where).
    virtual bool droitEcriture(int liste, Operation op) { Q_UNUSED(liste); Q_UNUSED(op); return true; }
    // Whether a write of a staff list gives or takes the responsible type "R" (which holds the
    // rights of what the list belongs to): the selected row's type, the type chosen in the combo.
    bool toucheAuResponsable(int liste, Operation op, const QString& cleType, const QString& comboType);

    // Steps of the tab's own. Each answers whether the path goes on.
    virtual bool verifierAutres(int liste) { Q_UNUSED(liste); return true; }
    virtual bool confirmerAjout(int liste) { Q_UNUSED(liste); return true; }
    virtual bool avantModification(int liste) { Q_UNUSED(liste); return true; }
    virtual void apresEcriture(int liste, Operation op) { Q_UNUSED(liste); Q_UNUSED(op); }
    // A save of the list refused because its row moved on since it was loaded: before the windows
    // show it as now stored, what the tab keeps of it is forgotten.
    virtual void apresRefusPourVersion(int liste) { Q_UNUSED(liste); }
    // The selected row (or none) has just been shown.
    virtual void selectionAffichee(int liste, const orm::RecordPtr& record) { Q_UNUSED(liste); Q_UNUSED(record); }

    // Loads a list for the key of its scope or parent row, then shows its selection.
    void charger(int liste, const QVariant& cle);
    void montrerSelection(int liste);
    void viderChamps(int liste);
    void montrerChamp(const QString& outlet, const QVariant& valeur);
    QString texteDuChamp(const QString& outlet) const;
    // The question of the modify and delete paths; true on "OUI".
    static bool confirmer(const QString& titre, const QString& message);
    static void refuser(const QString& titre, const QString& message);
    void auditer(int liste, Operation op);
    // `cleBulle`, when given: the value shown over each item.
    void remplirCombo(QComboBox* combo, const QString& entite, const QString& format, const QString& tri,
                      const QString& cleCode, const QString& cleLibelle, const QString& cleBulle = {});
    static QString action(Operation op);
    static bool estVide(const QVariant& cle);

    Superviseur* app() const;
    // The curriculum right: on that speciality; on any diploma of the year (units, elements).
    bool aDroitPourDiplome(qlonglong fspnKey) const;
    bool aDroitPourMaquette() const;
    KVADataBusOC* bus() const;
    QString chaine(const QVariant& v) const;

    QVariant myScope = 0;
    bool TVSetEnabled = false;

private:
    struct EtatListe {
        std::unique_ptr<orm::DisplayGroup> eod;
        QPointer<ui::TableView> tbv;
    };
    std::vector<Liste> listes_;
    std::vector<EtatListe> etats_;
    QList<Combo> combos_;
    QStringList tablesDesCombos_; // the tables the combo boxes were filled from
    QVariantList cles_;
    QPointer<QWidget> view_;

    QVariant valeurArgument(int liste, const Argument& a) const;
    int listeDe(const ui::TableView* table) const;
    int listeDe(const orm::DisplayGroup* group) const;
    bool selectionVide(int liste) const;
    // The selected row's key and name for the question; false (after the refusal) when none is selected.
    bool prendreSelection(int liste);
};
