#pragma once
// The diploma supplements window (menu tag 703): the rubric texts of one track of the chosen
// diploma year, in one country and one language at a time, under the section titles of the
// year's settings; each rubric has a help that proposes a text, and the grading rubric a panel
// that spreads the track's graduates into five grade bands. While it is on screen the rest of the
// application is off; it gives the application back however it closes.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "database/core/TextesMultilingues.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class PanneauGelant;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace Ui {
class ODiplomeSupplements;
}
namespace ui {
class Matrix;
class TabMatrix;
} // namespace ui

class ODiplomeSupplements : public OFenetre {
    Q_OBJECT
public:
    explicit ODiplomeSupplements(QObject* parent = nullptr);
    ~ODiplomeSupplements() override;

    // The factory of the window class "ODiplomeSupplements" for the diplomas manager.
    static void enregistrer();

    void load() override;
    void loadNotifications() override {}
    void afficher() override;
    void setTVEnabled(bool on) override;
    void rafraichirElements() override;
    // A close asked by the user: answers whether the window may close.
    bool windowShouldClose();

    void loadOngletBox(int colonne);
    void comboBoxSelectionDidChange(QComboBox* combo);
    void modifierConstante();

    // Helps: each proposes a text for its rubric in the help panel.
    void ouvrirAide(const QString& titre, const QString& information, QPlainTextEdit* cible);
    void quitterAide();
    void remplacerTexte();
    void AjouterTexte();
    void aiderRubrique(const QString& rubrique); // "2_1" ... "6_2"
    void aiderRubrique2_1() { aiderRubrique(QStringLiteral("2_1")); }
    void aiderRubrique2_2() { aiderRubrique(QStringLiteral("2_2")); }
    void aiderRubrique2_3() { aiderRubrique(QStringLiteral("2_3")); }
    void aiderRubrique2_4() { aiderRubrique(QStringLiteral("2_4")); }
    void aiderRubrique2_5() { aiderRubrique(QStringLiteral("2_5")); }
    void aiderRubrique3_1() { aiderRubrique(QStringLiteral("3_1")); }
    void aiderRubrique3_2() { aiderRubrique(QStringLiteral("3_2")); }
    void aiderRubrique3_3() { aiderRubrique(QStringLiteral("3_3")); }
    void aiderRubrique4_1() { aiderRubrique(QStringLiteral("4_1")); }
    void aiderRubrique4_2() { aiderRubrique(QStringLiteral("4_2")); }
    void aiderRubrique4_3() { aiderRubrique(QStringLiteral("4_3")); }
    void aiderRubrique4_4() { aiderRubrique(QStringLiteral("4_4")); }
    void aiderRubrique4_5() { aiderRubrique(QStringLiteral("4_5")); }
    void aiderRubrique5_1() { aiderRubrique(QStringLiteral("5_1")); }
    void aiderRubrique5_2() { aiderRubrique(QStringLiteral("5_2")); }
    void aiderRubrique6_1() { aiderRubrique(QStringLiteral("6_1")); }
    void aiderRubrique6_2() { aiderRubrique(QStringLiteral("6_2")); }
    void choisirQui();
    void aiderRubrique4_4_Notation();
    // False (after its alert) when the percentages cannot be spread.
    bool aiderRubrique4_4_Calculer();
    QString construireNiveauDiplome();

    // Generation of the supplements of the track's students (or of one student), with their annex
    // page when asked, into one PDF opened in the desktop's viewer.
    void validerAction();
    bool executerProcedureSupplements();
    void selectionnerSupplements();
    // The PDF's path, empty when nothing was written.
    QString constructReportPDF();
    QByteArray construireAnnexe8() const;
    // "ODiplomeSupplements", then "SansTableau" (option 1 = 0), then "Simple" (options 3 and 4 = 0).
    QString nomModele() const;
    // The rows printed, with their values for the templates, in the order of the print group.
    const QList<QVariantMap>& lignesImprimees() const { return lignes_; }
    const QVariantMap& valeursImprimees() const { return infos_; }
    const QString& dernierFichier() const { return dernierFichier_; }
    // The key of this program's rows in the supplements' work table.
    const QString& cleSession() const { return cleSession_; }
    // The text a help proposes for its rubric ("2_1" ... "6_2").
    QString proposition(const QString& rubrique);

    // The rubric texts: attribute of the track's row and the outlet that shows it (a text view
    // for the rubrics, a text field for the grade bands).
    static const QList<QPair<QString, QString>>& textes();

    QWidget* panel() const { return panel_; }
    QWidget* aidePanel() const { return aidePanel_; }
    QWidget* notationPanel() const { return notationPanel_; }
    QComboBox* parcoursCombo() const;
    QComboBox* paysCombo() const;
    QComboBox* langueCombo() const;
    QPlainTextEdit* texteView(const QString& outlet) const;
    QLineEdit* champ(const QString& outlet) const;
    QPlainTextEdit* aideTV() const { return aideTV_; }
    QLineEdit* aideChamp(const QString& outlet) const;
    QPushButton* modifierButton() const;
    QPushButton* validerButton() const;
    QPushButton* bouton(const QString& outlet) const;
    ui::TabMatrix* ongletMatrix() const { return onglet_; }
    ui::Matrix* optionMatrix(int option) const;
    ui::Matrix* algoMatrix() const { return algo_; }
    const orm::DisplayGroup& supplementEOD() const { return supplementEOD_; }
    const orm::DisplayGroup& constanteEOD() const { return constanteEOD_; }
    bool tientApplication() const;
    bool isTVEnabled() const { return TVSetEnabled_; }
    // Whether a text shown has been typed over since the texts were last read or saved.
    bool textesModifies() const { return modifies_; }

    int myKey = 0, myYear = 0, myLevel = 0, myParcours = 0;
    bool estSemestriel = true;
    QString myPays, myLangue, myPrimaryKey, myCode;
    QPlainTextEdit* myTv = nullptr;
    QString myBandeau, myInformation;

private:
    std::unique_ptr<Ui::ODiplomeSupplements> ui_;
    QWidget* panel_;
    QWidget* aidePanel_;
    QWidget* notationPanel_;
    QPlainTextEdit* aideTV_ = nullptr;
    QHash<QString, QLineEdit*> aideChamps_;
    ui::TabMatrix* onglet_ = nullptr;
    ui::Matrix* options_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    ui::Matrix* qui_ = nullptr;
    ui::Matrix* algo_ = nullptr;
    PanneauGelant* gel_ = nullptr;
    orm::DisplayGroup constanteEOD_, supplementEOD_, complementEOD_, linkEOD_, printEOD_;
    QList<QVariantMap> lignes_;
    QVariantMap infos_;
    QString dernierFichier_;
    QString cleSession_;
    QHash<qlonglong, QString> lignesSupplementaires();
    QVariantMap valeursDeLigne(const orm::RecordPtr& r);
    bool optionsChargees_ = false;
    bool TVSetEnabled_ = true;
    bool modifies_ = false;
    bool chargement_ = false; // texts being shown, not typed
    // Each text as stored and as shown when read: a save sends only the texts changed since, each
    // with the fingerprint of what was stored.
    orvanel::TextesCharges charges_;
    // The choices the texts shown were read for: a change the user does not confirm goes back to them.
    int parcoursPrecedent_ = -1, paysPrecedent_ = -1, languePrecedente_ = -1;

    void construireAides();
    void remplirParcours();
    void remplirLangues();
    void lireSupplement(int parcours);
    void afficherTextes();
    void retenirChoix();
    bool abandonnerTextesSaisis();
    bool textesValides();
    QString texteSaisi(const QString& outlet) const;
    QString etablissement(const QString& etabCode);
    QString partenaires(const QString& fdipCode);
    QString disciplines(const QString& fdipCode);
    QString languesEnseignement();
    QString vue(const QString& entite, const QString& format, const QVariantList& valeurs, const QString& defaut = {});
};
