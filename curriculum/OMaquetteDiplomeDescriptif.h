#pragma once
// The record tab of the diploma window: the speciality chosen in the tree with its diploma (codes,
// labels, grade and domain, vocation, establishment and faculty, semester and jury organisation,
// mono-semester position), the creation of a diploma with its speciality, the habilitations of the
// speciality (opened or closed, deleted) and the diploma's intermediate title.
//
// The combo boxes of grade and domain depend on the window's diploma type: grades and domains for
// the first type, branches and departments for the classical diplomas.
#include "OMaquetteOnglet.h"
#include "foundation/NotificationCenter.h"

#include <memory>

namespace Ui {
class OMaquetteDiplomeDescriptif;
}
class UtilComposantes;

class OMaquetteDiplomeDescriptif : public OMaquetteOnglet {
    Q_OBJECT
public:
    // The lists of the tab.
    enum { Specialite = 0, Habilitations = 1, Intermediaire = 2 };

    explicit OMaquetteDiplomeDescriptif(QObject* parent = nullptr);
    ~OMaquetteDiplomeDescriptif() override;

    using OMaquetteOnglet::initialiserConstantes;
    using OMaquetteOnglet::selectionnerEOD;
    void load() override;
    void loadNotifications() override;
    void selectionnerEOD(const QString& key) override;
    void initialiserConstantes(int type) override;
    void configurerConstantes() override;
    void comboBoxSelectionDidChange(QComboBox* combo) override;

    // A diploma is never deleted here; the intermediate title has its own paths.
    void modifier(int liste) override;
    void supprimer(int liste) override;

    // Actions of the form.
    void modifierHabilitation() { modifier(Habilitations); }
    void supprimerHabilitation() { supprimer(Habilitations); }
    void recupererLibelle();
    void modifierIntermediaire() { modifier(Intermediaire); }
    void supprimerIntermediaire() { supprimer(Intermediaire); }
    // The faculty picker chose a record.
    void executerNotification(const foundation::Notification& n);

    // (odd box × its tag) + (even box × its tag): 0 none, 1 odd, 2 even, 3 both.
    int fdipMonoPosition() const;
    int fdipType() const { return fdipType_; }
    int myFspnKey() const { return portee().toInt(); }
    QVariant myFtitKey() const { return myFtitKey_; }
    UtilComposantes* toUtilComposantes() const { return toUtilComposantes_.get(); }

protected:
    QWidget* creerVue() override;
    bool confirmerAjout(int liste) override;
    bool avantModification(int liste) override;
    void apresEcriture(int liste, Operation op) override;
    void apresRefusPourVersion(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    std::unique_ptr<Ui::OMaquetteDiplomeDescriptif> ui_;
    std::unique_ptr<UtilComposantes> toUtilComposantes_;
    int fdipType_ = 0;
    QVariant myFtitKey_ = 0;
    // The version of the title as loaded, or as the last save left it.
    QVariant myFtitVersion_ = 0;

    QString codeComposante() const;
    void activerSemestres(bool on);
    // What a write of the diploma will open, said under the years while they are typed.
    void annoncerHabilitations();
    bool niveauxDansLOrdre();
};
