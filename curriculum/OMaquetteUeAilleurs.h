#pragma once
// The units that students follow in other establishments, for the reference year: code, label,
// student hours, credits and the establishment (chosen in the window's own site chooser), with the
// languages each unit is taught in. The window's scope is the reference year.
#include "OGestionModule.h"
#include "OMaquetteOnglet.h"
#include "foundation/NotificationCenter.h"

class OConstanteLocalisations;

class OMaquetteUeAilleurs : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Unites = 0, Langues = 1 };
    explicit OMaquetteUeAilleurs(QObject* parent = nullptr);
    ~OMaquetteUeAilleurs() override;

    void load() override;
    void loadNotifications() override;
    // A hidden window lists the units of the reference year and comes forward.
    void afficher();
    // The units of the reference year.
    void selectionnerEOD();
    using OMaquetteOnglet::selectionnerEOD;
    // Reloads the list, keeping the selected row, while the window is on screen.
    void rafraichirElements() override;
    using OMaquetteOnglet::rafraichirElements;

    void initialiserPays();
    // The languages of a country; the installation's language for its own, else the first.
    void initialiserLangues(const QString& pays);
    void comboBoxSelectionDidChange(QComboBox* combo) override;
    // An establishment chosen in the window's chooser.
    void executerNotification(const foundation::Notification& n);
    void rechercherLocalisation();

    void ajouterConstanteLangue() { ajouter(Langues); }
    void supprimerConstanteLangue() { supprimer(Langues); }

    QWidget* oconstPanel() { return view(); }
    OConstanteLocalisations* toOConstanteLocalisations() const { return toOConstanteLocalisations_.get(); }
    int myClocKey = 0;

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    bool confirmerAjout(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    std::unique_ptr<OConstanteLocalisations> toOConstanteLocalisations_;
    void montrerEtablissement(const orm::RecordPtr& site);
};

// The window as the curriculum manager knows it.
class FenetreUeAilleurs : public OFenetre {
    Q_OBJECT
public:
    explicit FenetreUeAilleurs(QObject* parent = nullptr) : OFenetre(parent), controleur_(new OMaquetteUeAilleurs(this)) {}
    void load() override { controleur_->load(); }
    void loadNotifications() override { controleur_->loadNotifications(); }
    void setTVEnabled(bool on) override { controleur_->setTVEnabled(on); }
    void afficher() override { controleur_->afficher(); }
    void rafraichirElements() override { controleur_->rafraichirElements(); }
    OMaquetteUeAilleurs* controleur() const { return controleur_; }

private:
    OMaquetteUeAilleurs* controleur_;
};
