#pragma once
// A reference-table panel: one controller with two windows over one table, the edit window (list,
// fields, add, modify, delete) and the chooser (list, fields of the selected row, choose, quit).
// The behaviour is written once here; each table states its differences as data (entity, key,
// fields with their checks and procedure arguments, procedures, sort, validity letter, chooser
// notification) and overrides the few steps that really differ.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;
class KVADataBusOC;
class Superviseur;

// One value of a row, with its field in each window and what becomes of it when written.
struct ChampConstante {
    enum class Genre {
        Texte,  // a text field
        Lettre, // a combo box of fixed items "X - label", selected by the row's letter
        Liste,  // a combo box of items "code ---> label", selected by the row's code
        Niveau  // a pop-up whose item i stands for the number i + 1
    };
    enum class Envoi {
        Chaine,     // the text through recupererChaine
        Entier,     // the text's leading integer, the null value when empty
        Lettre,     // the selected item's text before " - "; no item: nothing is written
        Code,       // the selected item's code, "" when none
        CodeEntier, // the selected item's code as an integer, the null value when empty
        Niveau      // the selected item's index + 1
    };
    QString outlet;      // field of the edit window, "" for none
    QString outletChoix; // field of the chooser, "" for none
    QString titre;       // its label in the window
    QString attribut;    // the key path of the row it shows
    QString controle;    // "Entity.attribute" checked against the model before a write, "" for none
    QString argument;    // procedure argument (add and modify), "" when not sent
    Envoi envoi = Envoi::Chaine;
    Genre genre = Genre::Texte;
    QStringList items;   // fixed items of a letter combo box or a pop-up
};

struct DescriptionPanneau {
    enum class Confirmation { Cle, Aucune, Attribut };

    QString titre;        // the windows' title
    QString entite;       // the entity of both lists
    QString table;        // the table name of audit and refresh
    QString notification; // posted by the chooser
    QString cle;          // the key attribute of a row
    QString argumentCle;  // its procedure argument
    bool cleGeneree = false;       // a number made by the add procedure: 0 is sent, the new key read back
    bool cleDuChamp = false;       // after an add, the key is the code field as typed
    bool codeFixe = true;          // a modification may not change the code field
    bool notificationTexte = true; // the chooser sends the key as text, else as the row holds it
    Confirmation confirmation = Confirmation::Cle;
    QString attributConfirmation;  // Confirmation::Attribut: the value the questions name
    QString validite;              // validity letter ("O"/"N"), "" when the table has none
    bool videAvantSelection = false; // a selection empties the text fields first
    QString messageSelection = QStringLiteral("Il n'y a rien dans la selection !"); // modify and delete
    orm::SortOrderings tri;
    QList<ui::TableColumn> colonnes;
    QList<ChampConstante> champs;
    QString procedureAjouter, procedureModifier, procedureSupprimer;
    QString invalider; // key path of the related record forgotten after a modification
};

class OConstantePanneau : public OFenetre, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    enum class Role { Edition, Choix, Autre };
    enum class Operation { Ajout, Modification, Suppression };

    explicit OConstantePanneau(DescriptionPanneau description, QObject* parent = nullptr);
    ~OConstantePanneau() override;

    const DescriptionPanneau& description() const { return d_; }

    // Builds the two windows once (the manager, or a window that hosts its own chooser, then sends load).
    void chargerInterface();
    void load() override;
    void loadNotifications() override {}
    // Opens the edit window (the habilitation right is asked).
    void afficher() override;
    // Fetches again and selects the same position, when the edit window is on screen.
    void rafraichirElements() override;

    virtual void initialiserOConstBoutons(bool enabled);
    void initialiserORechBoutons(bool enabled);
    // Opens the chooser; no right is asked.
    void rechercher();
    virtual void selectionnerEOD();
    virtual bool verifierConstantes();
    void ajouterConstante();
    bool executerProcedureAjouter();
    void modifierConstante();
    bool executerProcedureModifier();
    void supprimerConstante();
    bool executerProcedureSupprimer();
    void choisirConstante();
    void quitterConstante();

    void tableViewSelectionDidChange(ui::TableView* tableView) override;
    void tableViewWillDisplayCell(ui::TableView* tableView, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* tableView) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    // Outlets.
    QWidget* oconstPanel() const { return f_.oconstPanel; }
    QWidget* orechPanel() const { return f_.orechPanel; }
    ui::TableView* oconstTBV() const { return f_.oconstTBV; }
    ui::TableView* orechTBV() const { return f_.orechTBV; }
    orm::DisplayGroup* oconstEOD() const { return oconstEOD_; }
    orm::DisplayGroup* orechEOD() const { return orechEOD_; }
    QAbstractButton* oconstBAjouter() const { return f_.oconstBAjouter; }
    QAbstractButton* oconstBSupprimer() const { return f_.oconstBSupprimer; }
    QAbstractButton* oconstBModifier() const { return f_.oconstBModifier; }
    QAbstractButton* orechBChoisir() const { return f_.orechBChoisir; }
    QAbstractButton* orechBQuitter() const { return f_.orechBQuitter; }
    QLineEdit* texte(const QString& outlet) const;
    QComboBox* combo(const QString& outlet) const;

    // What the last action kept.
    const QString& myPrimaryKey() const { return myPrimaryKey_; }
    const QVariantMap& myArguments() const { return myArguments_; }
    const QList<orm::RecordPtr>& myResult() const { return myResult_; }
    int myIndex() const { return myIndex_; }

protected:
    struct Fenetres {
        QWidget* oconstPanel = nullptr;
        QWidget* orechPanel = nullptr;
        ui::TableView* oconstTBV = nullptr;
        ui::TableView* orechTBV = nullptr;
        QAbstractButton* oconstBAjouter = nullptr;
        QAbstractButton* oconstBSupprimer = nullptr;
        QAbstractButton* oconstBModifier = nullptr;
        QAbstractButton* orechBChoisir = nullptr;
        QAbstractButton* orechBQuitter = nullptr;
        QWidget* oconstChamps = nullptr; // where fields the form lacks are added
        QWidget* orechChamps = nullptr;
    };
    // Builds the form and names its outlets; answers the widget that owns both windows. By
    // default the shared form, whose fields are made from the description.
    virtual QWidget* construireInterface(Fenetres& f);
    // The outlets every panel's form has.
    template <typename Form>
    static void prendreFenetres(Fenetres& f, const Form& form)
    {
        f.oconstPanel = form.oconstPanel;
        f.orechPanel = form.orechPanel;
        f.oconstTBV = form.oconstTBV;
        f.orechTBV = form.orechTBV;
        f.oconstBAjouter = form.oconstBAjouter;
        f.oconstBSupprimer = form.oconstBSupprimer;
        f.oconstBModifier = form.oconstBModifier;
        f.orechBChoisir = form.orechBChoisir;
        f.orechBQuitter = form.orechBQuitter;
    }
    // Sort orderings, fonts and row heights, once the form exists.
    virtual void awakeFromNib();
    // A further list of the panel (its own group, sort and columns).
    void ajouterListe(ui::TableView* vue, orm::DisplayGroup* groupe, Role role, const QString& validite);
    QList<ui::TableView*> listes() const;
    orm::DisplayGroup* groupeDe(const ui::TableView* vue) const;
    ui::TableView* vueDe(const orm::DisplayGroup* groupe) const;

    virtual orm::QualifierPtr qualifierDeRecherche() { return nullptr; }
    // Arguments beyond the fields' (the row is the selected one for a modification or deletion).
    virtual void completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row)
    {
        Q_UNUSED(arguments); Q_UNUSED(operation); Q_UNUSED(row);
    }
    // Checks of the panel's own after those of the model (the alert is shown by the check).
    virtual bool verifierEnPlus() { return true; }
    // The selection of one list: steps common to all, then apresSelection with the row (null for none).
    virtual void gererSelection(ui::TableView* vue);
    virtual void apresSelection(ui::TableView* vue, const orm::RecordPtr& row) { Q_UNUSED(vue); Q_UNUSED(row); }
    virtual QColor couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const
    {
        Q_UNUSED(vue); Q_UNUSED(row);
        return Qt::black;
    }
    // The row of the list's selection, or null after the "nothing selected" alert.
    orm::RecordPtr ligneSelectionnee(ui::TableView* vue, const QString& message);
    bool confirmer(const QString& titre, const QString& question, const orm::RecordPtr& row);
    // Audit entry and broadcast of a write done (the panel's table unless another is named).
    void ecrireFait(const QString& action, const QString& table = {});
    void remplirChamps(Role role, const orm::RecordPtr& row);
    std::optional<QVariantMap> argumentsDesChamps() const;
    QString chaine(const QVariant& v) const;
    static Superviseur* app();
    static KVADataBusOC* bus();
    // Adds "code ---> label" items to the combo boxes from rows.
    static void remplirListe(const QList<QComboBox*>& combos, const QList<orm::RecordPtr>& rows, const QString& code,
                             const QString& libelle);

    DescriptionPanneau d_;
    Fenetres f_;
    orm::DisplayGroup* oconstEOD_ = nullptr;
    orm::DisplayGroup* orechEOD_ = nullptr;
    QList<orm::RecordPtr> myResult_;
    QVariantMap myArguments_;
    QString myPrimaryKey_;
    int myIndex_ = -1;

private:
    struct Liste {
        ui::TableView* vue;
        orm::DisplayGroup* groupe;
        Role role;
        QString validite;
    };
    std::unique_ptr<QWidget> interface_;
    QList<Liste> listes_;
    QHash<QString, QWidget*> champs_;
    bool enSelection_ = false;
    bool charge_ = false;

    const Liste* liste(const ui::TableView* vue) const;
    void creerChamps(Role role);
    void ouvrir(QWidget* fenetre);
};
