#pragma once
// The tracks of the speciality chosen in the diploma window's tree: the tracks themselves (code,
// label, vocation, validity), the persons responsible for the selected track in the current year,
// found in the tab's own picker, and the track's eleven descriptive texts for the year in two
// sets, each in a country and language of its own. Set 1 sits in the tab; set 2 in the text panel,
// which holds the whole frame while it is open.
#include "ChoixResponsable.h"
#include "OMaquetteOnglet.h"
#include "database/core/TextesMultilingues.h"

#include <QPointer>

class QComboBox;
#include <QDialog>
class QPlainTextEdit;

class OMaquetteDiplomeParcours : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Parcours = 0, Responsables = 1, Complement = 2 };
    // The eleven texts: suffix of the views, attribute of the number, argument of the procedure.
    struct Texte {
        const char* vue;
        const char* attribut;
        const char* argument;
    };
    static const QList<Texte>& textes();

    explicit OMaquetteDiplomeParcours(QObject* parent = nullptr);
    ~OMaquetteDiplomeParcours() override;

    void load() override;
    void setTVEnabled(bool on) override;
    void comboBoxSelectionDidChange(QComboBox* combo) override;

    // Responsible persons of the selected track.
    void ajouterConstanteResponsable() { ajouter(Responsables); }
    void modifierConstanteResponsable() { modifier(Responsables); }
    void supprimerConstanteResponsable() { supprimer(Responsables); }

    // The text panel and the save of a set (1, or 2 for any other number).
    void ouvrirComplement();
    void fermerComplement();
    void modifierComplement(int set);
    // Shows the texts of the set of that language combo.
    void afficherComplement(QComboBox* langue);
    void initialiserLangues(QComboBox* combo);
    void configurerLangues(QComboBox* combo, const QString& pays);
    bool verifierConstantesComplement(int set);

    QDialog* ocompltPanel() const { return panel_; }
    UtilResponsables* toUtilResponsables() const { return choix_.toUtilResponsables(); }
    QComboBox* pays(int set) const;
    QComboBox* langue(int set) const;
    QPlainTextEdit* vueTexte(int set, int texte) const;
    int myFspnKey() const { return portee().toInt(); }
    QString myPays, myLangue;

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    bool panneauOuvert() const override { return panneauOuvert_; }
    bool droitEcriture(int liste, Operation op) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    ChoixResponsable choix_;
    QPointer<QDialog> panel_;
    // Each set's texts as stored and as shown: a save sends the texts changed only.
    orvanel::TextesCharges charges_[2];
    // The text panel holds the frame.
    bool panneauOuvert_ = false;

    // The right on the texts: on the speciality's texts, or as responsible of the one selected track.
    bool droitComplement() const;
    void initialiserBoutonsComplement();
    QString cleMouchardResponsable(Operation op);
};
