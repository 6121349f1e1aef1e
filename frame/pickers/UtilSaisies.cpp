// The simple pick panels, each told as data.
#include "ControleurSaisie.h"
#include "ControlHelpers.h"

#include "ui_ControleurSaisie.h"
#include "ui_UtilEtablissements.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/Value.h"

using orm::Qualifier;
using orm::SortOrdering;
using ui::TableColumn;

namespace {

// The order of the keys is the order of the sort: the first one leads, and a later one only
// separates records that are equal on those before it.
orm::SortOrderings ascending(const QStringList& keys)
{
    orm::SortOrderings out;
    for (const QString& k : keys)
        out << SortOrdering::ascending(k);
    return out;
}

// Shared by two panels that differ in entity and in avecRne. With it, the RNE code gets its own
// field and column and also becomes the key by which a selection is found again; without it, that
// key is lcStructure. An owner must therefore pass the matching kind of code to setSelection.
DescriptionSaisie structures(const QString& entite, bool avecRne)
{
    DescriptionSaisie d;
    d.entite = entite;
    d.tri = ascending({"lcStructure", "llStructure"});
    d.colonnes = {TableColumn{"cStructure", "Code"}, TableColumn{"lcStructure", "Abréviation"},
                  TableColumn{"llStructure", "Libellé"}};
    // The code search runs on the abbreviation lcStructure, whereas the column titled Code shows
    // cStructure.
    d.recherches = {{"rechCode", "lcStructure like %@", false}, {"rechLibelle", "llStructure like %@", true}};
    d.champs = {{"structCode", "cStructure"}, {"structAbrev", "lcStructure"}, {"structLibelle", "llStructure"}};
    if (avecRne) {
        d.champs << QPair<QString, QString>("structRne", "cRne");
        d.colonnes << TableColumn{"cRne", "RNE"};
    }
    d.champAnnulation = "rechCode";
    d.formatSelection = avecRne ? "cRne = %@" : "lcStructure = %@";
    return d;
}

DescriptionSaisie etablissements()
{
    DescriptionSaisie d;
    d.entite = "PalstRne";
    d.tri = ascending({"cRne", "llRne"});
    // UtilEtablissements reuses these columns for the table of its own window, so a change here
    // shows there too.
    d.colonnes = {TableColumn{"cRne", "RNE"}, TableColumn{"llRne", "Libellé"}, TableColumn{"ville", "Ville"}};
    d.recherches = {{"rechRne", "cRne like %@", false}, {"rechLibelle", "llRne like %@", true}};
    d.champs = {{"etabRne", "cRne"}, {"etabLibelle", "llRne"}, {"etabAdresse", "adresse"}, {"etabCp", "codePostal"}};
    d.champAnnulation = "rechRne";
    d.formatSelection = "cRne = %@";
    return d;
}

// Lists that show every record and stay open, so that several can be attached in turn.
DescriptionSaisie listeOuverte(const QString& entite, const QStringList& tri, const QList<TableColumn>& colonnes)
{
    // No search fields, owner fields or selection format are set here, so a panel built from this
    // description has nothing to type into and nothing to fill in its owner's form.
    DescriptionSaisie d;
    d.entite = entite;
    d.tri = ascending(tri);
    d.colonnes = colonnes;
    d.messageAucun = QStringLiteral("Aucun CODE trouvé");
    d.listeToujours = true;
    d.fenetreResteOuverte = true;
    d.annulationVideLaListe = false;
    d.borne = false; // small reference lists
    return d;
}

DescriptionSaisie etudiants()
{
    DescriptionSaisie d;
    d.entite = "VrelInscriptionEtudiant";
    // The keys after the name and first name first separate namesakes by student number, then
    // order the several enrolments of one student.
    d.tri = ascending({"adrNom", "adrPrenom", "etudNumero", "idiplTypeInscription", "resCode", "fgraCode", "idiplAnneeSuivie",
                       "fdomCode", "fdipAbreviation"});
    d.colonnes = {TableColumn{"adrNom", "Nom"}, TableColumn{"adrPrenom", "Prénom"}, TableColumn{"etudNumero", "Numéro"},
                  TableColumn{"fdipAbreviation", "Diplôme"}, TableColumn{"idiplAnneeSuivie", "Année"}};
    // The format takes a year after the name, so enrolments of other years stay out of the list.
    d.recherches = {{"adrNom", "adrNom like %@ and fannKey = %@", false}};
    d.champs = {{"etudNumero", "etudNumero"}, {"adrNom", "adrNom"}, {"adrPrenom", "adrPrenom"}, {"idiplNumero", "idiplNumero"}};
    d.messageAucun = QStringLiteral("Aucun ETUDIANT trouvé");
    d.notifie = false;
    d.champAnnulation = "adrNom";
    d.annulationVideLaListe = false; // the students found stay listed for the next opening
    d.formatSelection = "idiplNumero = %@ and fannKey = %@";
    // Must equal the number of %@ in formatSelection, here idiplNumero and then fannKey. The
    // descriptions with a single placeholder leave it unset.
    d.argumentsSelection = 2;
    return d;
}

// Searches enrolments in one teaching element, so names are reached through
// toVrelInscriptionEtudiant and the element through toVrelMaquetteRepartitionEc. The same relation
// paths serve the sort, the columns, the search and the fields, and have to be changed together.
DescriptionSaisie inscriptions()
{
    DescriptionSaisie d;
    d.entite = "VrelInscriptionEc";
    d.tri = ascending({"toVrelInscriptionEtudiant.adrNom", "toVrelInscriptionEtudiant.adrPrenom"});
    d.colonnes = {TableColumn{"toVrelInscriptionEtudiant.adrNom", "Nom"},
                  TableColumn{"toVrelInscriptionEtudiant.adrPrenom", "Prénom"}, TableColumn{"idiplNumero", "Inscription"}};
    // Three values are expected in this order: name, year, element key. The brackets around the
    // "or" terms matter: without them "and" would bind first, and a record with imrecDispense 2
    // would match whatever its name, year or element. A record with the value 1 is left out.
    d.recherches = {{"adrNom",
                     "toVrelInscriptionEtudiant.adrNom like %@ and fannKey = %@ and toVrelMaquetteRepartitionEc.mecKey = %@"
                     " and (imrecDispense = 0 or imrecDispense = 2 or imrecDispense = 10 or imrecDispense = 11)",
                     false}};
    // The field etudNumero receives the enrolment number idiplNumero here, while the student panel
    // fills it with etudNumero itself.
    d.champs = {{"etudNumero", "idiplNumero"},
                {"adrNom", "toVrelInscriptionEtudiant.adrNom"},
                {"adrPrenom", "toVrelInscriptionEtudiant.adrPrenom"}};
    d.messageAucun = QStringLiteral("Aucun ETUDIANT trouvé");
    d.notifie = false;
    d.champAnnulation = "adrNom";
    d.annulationVideLaListe = false; // the students found stay listed for the next opening
    // Carries no condition on imrecDispense, so an enrolment already recorded is matched even when
    // its value would keep it out of the search.
    d.formatSelection = "idiplNumero = %@ and fannKey = %@ and toVrelMaquetteRepartitionEc.mecKey = %@";
    d.argumentsSelection = 3;
    d.borne = false; // the students of one element
    return d;
}

} // namespace

UtilStructures::UtilStructures(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(structures("PalstStructureBve", false), std::move(contexte), parent)
{
}

UtilComposantes::UtilComposantes(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(structures("PalstComposanteVrelarite", true), std::move(contexte), parent)
{
}

UtilDomaines::UtilDomaines(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(listeOuverte("PalstXmlDomaineFormation", {"domCode"},
                                         {TableColumn{"domCode", "Code"}, TableColumn{"domLibelle", "Libellé"}}),
                            std::move(contexte), parent)
{
}

UtilC2ICompetences::UtilC2ICompetences(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(listeOuverte("VrelC2ICompetence", {"c2ioType", "c2ioCode"},
                                         {TableColumn{"c2ioType", "Type"}, TableColumn{"c2ioCode", "Code"},
                                          TableColumn{"c2ioLibelle", "Libellé"}}),
                            std::move(contexte), parent)
{
}

// Runs whatever myQualifier holds. Once chercherAvecRestriction has set it, a later plain search
// repeats that same restriction and does not go back to the full list.
void UtilC2ICompetences::chercher(QObject* sender)
{
    // Before any restriction: the competences of every year.
    remplacerListe(bus().fetchArrayWithEOCSimple(nullptr, d_.entite, myQualifier));
    apresRecherche(sender);
}

void UtilC2ICompetences::chercherAvecRestriction(const QVariant& c2ieKey)
{
    // The year is read at this moment and fixed in the qualifier; after a change of year this
    // method has to be called again.
    myQualifier = Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"), {c2ieKey, annee()});
    remplacerListe(bus().fetchArrayWithEOCSimple(nullptr, d_.entite, myQualifier));
    apresRecherche(nullptr);
}

UtilEtudiants::UtilEtudiants(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(etudiants(), std::move(contexte), parent)
{
}

// Keeps the year and the key before the base method runs, so that it already finds the new values.
// A list of {812, 2024, 37} gives myYear 2024 and myKey 37. A missing list, or one of fewer than
// three elements, leaves the previous year and key in place.
void UtilEtudiants::setSelection(const std::optional<QVariantList>& liste)
{
    if (liste && liste->size() >= 3) {
        myYear = liste->at(1);
        myKey = liste->at(2);
    }
    ControleurSaisieListe::setSelection(liste);
}

UtilInscriptions::UtilInscriptions(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(inscriptions(), std::move(contexte), parent)
{
}

void UtilInscriptions::setSelection(const std::optional<QVariantList>& liste)
{
    // The elements follow the placeholders of the selection format: enrolment, year, element key.
    // The size test guards at(2), which must not be called on a shorter list.
    if (liste && liste->size() >= 3) {
        myYear = liste->at(1);
        myKey = liste->at(2);
    }
    ControleurSaisieListe::setSelection(liste);
}

// ---------------------------------------------------------------------------------------------

UtilEtablissements::UtilEtablissements(ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(etablissements(), std::move(contexte), parent, false)
{
    // setupUi creates the table, label and buttons, so it has to come before installerFenetre,
    // brancherBoutons and the connection, which use them.
    etabForm_ = std::make_unique<Ui::UtilEtablissements>();
    auto* fenetre = new QDialog;
    etabForm_->setupUi(fenetre);
    installerFenetre(fenetre, etabForm_->tbv, etabForm_->limiteLabel, d_.colonnes, 15, QFont(QStringLiteral("Helvetica"), 12));
    brancherBoutons(etabForm_->boutonChoisir, etabForm_->boutonAnnuler);
    connect(etabForm_->boutonLimiter, &QPushButton::clicked, this, [this] { limiterEnregistrements(etabForm_->boutonLimiter); });
}

// Defined here because destroying the form needs the complete Ui::UtilEtablissements, which the
// generated header included above provides.
UtilEtablissements::~UtilEtablissements() = default;

// Copies the owner's two search texts in capitals into the window, so that narrowing starts from
// what was searched. The town has no counterpart among the search fields and is cleared, or a town
// typed earlier would still count in the next narrowing.
void UtilEtablissements::chercher(QObject* sender)
{
    etabForm_->codeRecherche->setText(texte("rechRne").toUpper());
    etabForm_->libelleRecherche->setText(texte("rechLibelle").toUpper());
    etabForm_->villeRecherche->clear();
    ControleurSaisieListe::chercher(sender);
}

// Searches again from the window's own three fields, not from the owner's. Each text is checked,
// then turned into a pattern, and the new qualifier replaces myQualifier.
void UtilEtablissements::limiterEnregistrements(QObject*)
{
    const QString code = chaine(etabForm_->codeRecherche->text());
    const QString libelle = chaine(etabForm_->libelleRecherche->text());
    const QString ville = chaine(etabForm_->villeRecherche->text());
    // Search texts: their widths are checked, none is required.
    const auto valide = [this](const QString& t, const char* champ, const QLineEdit* f) {
        return conversions_.valeurValide(t, QLatin1String(champ), ControlHelpers::libelleDuChamp(f), KVAConversions::Vide::Permis);
    };
    // The checks stop at the first text refused, and the list and myQualifier then stay as they
    // were.
    if (!valide(code, "PalstRne.cRne", etabForm_->codeRecherche) || !valide(libelle, "PalstRne.llRne", etabForm_->libelleRecherche)
        || !valide(ville, "PalstRne.ville", etabForm_->villeRecherche))
        return;
    const orm::Entity& rne = bus().dataBusModel().entityOrThrow("PalstRne");
    // A text as long as its column is matched whole; shorter, it is widened by "*".
    const auto motif = [&](const QString& t, const QString& attribut, bool contient) {
        if (t.isEmpty())
            return QStringLiteral("*");
        // Escaping comes before the "*" is added, so that only the added stars act as wildcards.
        // The lengths below are measured on the typed text, because escaping can lengthen it.
        const QString e = Qualifier::escapeLikeText(t.toUpper());
        const int largeur = rne.attribute(attribut)->width;
        // A code is matched from its start: with a width of 8, "075" becomes "075*", while a text
        // of 8 characters is matched exactly.
        if (!contient)
            return t.size() < largeur ? e + QLatin1Char('*') : e;
        // Both stars are added only while the text and its stars fit the width. With a width of
        // 30, a text of 28 characters gets them and one of 29 is matched as it stands.
        return t.size() < largeur - 1 ? QStringLiteral("*%1*").arg(e) : e;
    };
    // "like" does not match a null town, even with the pattern "*", so the extra term keeps
    // establishments without a town. They stay listed when a town is typed as well.
    myQualifier = Qualifier::parse(QStringLiteral("cRne like %@ and llRne like %@ and (ville like %@ or ville = %@)"),
                                   {motif(code, "cRne", false), motif(libelle, "llRne", true), motif(ville, "ville", true),
                                    foundation::null()});
    rechercher(myQualifier);
}
