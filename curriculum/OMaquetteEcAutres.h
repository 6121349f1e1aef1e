#pragma once
// The other settings of the element selected in the element window, for the reference year: its
// opening as a free element that students of any diploma may choose, the duration of each
// examination element it uses, and the languages it is taught in, chosen country by country.
// Every write needs the curriculum editing right.
#include "OMaquetteOnglet.h"

class QComboBox;
class QLineEdit;

class OMaquetteEcAutres : public OMaquetteOnglet {
    Q_OBJECT
public:
    // The lists of the form.
    enum { Durees = 0, Langues = 1 };

    // elements: the element window's list, whose selected object is the element shown.
    OMaquetteEcAutres(QObject* parent, orm::DisplayGroup* elements);
    ~OMaquetteEcAutres() override;

    void load() override;
    void setTVEnabled(bool on) override;
    void initialiserOConstBoutons(bool on);
    void initialiserConstantes() override;
    void initialiserLibre();
    void initialiserPays();
    // The languages of that country; the institution's language preselected in its own country.
    void initialiserLangues(const QString& cPays);

    // The element of that key (0: none): its free opening, its durations, its languages.
    void selectionnerEOD(const QString& key) override;
    using OMaquetteOnglet::selectionnerEOD;
    void selectionnerOConstLibre(const QVariant& mecKey);
    void rafraichirElements() override;
    using OMaquetteOnglet::rafraichirElements;

    bool verifierConstantesDuree() { return verifierConstantes(Durees); }
    bool verifierConstantesLangue() const;

    // The four actions.
    void modifierConstante();
    void modifierConstanteDuree() { modifier(Durees); }
    void ajouterConstanteLangue() { ajouter(Langues); }
    void supprimerConstanteLangue() { supprimer(Langues); }
    bool executerProcedureModifier();
    void ajouter(int liste) override;
    void modifier(int liste) override;
    void supprimer(int liste) override;

    void comboBoxSelectionDidChange(QComboBox* combo) override;

    // Outlets, for the window and the tests.
    orm::DisplayGroup* oconstEOD() const { return elements_; }
    orm::DisplayGroup* oconstDureeEOD() const { return eod(Durees); }
    orm::DisplayGroup* oconstLangueEOD() const { return eod(Langues); }
    QComboBox* oconstTLibre() const;
    QComboBox* oconstLangueTPays() const;
    QComboBox* oconstLangueTLangue() const;
    QLineEdit* oconstDureeTF() const;
    QAbstractButton* oconstBModifier() const;

protected:
    QWidget* creerVue() override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    orm::DisplayGroup* elements_;

    bool droit() const;
};
