/*
 * Describes the site panel for OConstantePanneau and supplies what the description does not hold:
 * the establishment picker, the type and country lists, and the address key. load() builds the
 * interface first, since the picker and the lists work on widgets looked up by outlet name. The
 * lists are filled there rather than at each fetch, and the default country is chosen last. Rows
 * then follow the common path, with adrordre added from the row for changes and deletions.
 */
#include "OConstanteLocalisations.h"

#include "ControlHelpers.h"
#include "Superviseur.h"

#include <QComboBox>

namespace {

DescriptionPanneau localisations()
{
    using E = ChampConstante::Envoi;
    using G = ChampConstante::Genre;
    DescriptionPanneau d;
    d.titre = QStringLiteral("Localisations");
    d.entite = QStringLiteral("VrelConstanteLocalisation");
    d.table = QStringLiteral("VREL_CONSTANTE_LOCALISATION");
    d.notification = QStringLiteral("localisationIsSelected");
    d.cle = QStringLiteral("clocKey");
    d.argumentCle = QStringLiteral("clockey");
    // An addition sends 0 as clockey, as no field carries the key. For the same reason codeFixe is
    // false: modifierConstante() would find only an empty code to compare.
    d.cleGeneree = true;
    d.codeFixe = false;
    // The confirmation is still asked, but it names no row.
    d.confirmation = DescriptionPanneau::Confirmation::Aucune;
    // The text fields are emptied at each selection, so old values do not linger when no row is
    // selected.
    d.videAvantSelection = true;
    // The update sends address fields along with those of the site, so the address record is
    // invalidated after the save and read again.
    d.invalider = QStringLiteral("toPalstAdresse");
    d.tri = {orm::SortOrdering::ascending(QStringLiteral("etabCode")), orm::SortOrdering::ascending(QStringLiteral("clocLibelle"))};
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    d.colonnes = {{QStringLiteral("etabCode"), QStringLiteral("Code"), {}, gauche, 90},
                  {QStringLiteral("clocLibelle"), QStringLiteral("Libellé"), {}, gauche, 220},
                  {QStringLiteral("toPalstAdresse.ville"), QStringLiteral("Ville"), {}, gauche, 0}};
    // The control names the entity that owns the column, so address fields are checked against
    // PalstAdresse although the row reaches them through toPalstAdresse. The argument is given
    // apart because it does not always follow the attribute: ville is sent as adrville.
    auto champ = [](const QString& nom, const QString& titre, const QString& attribut, const QString& controle, const QString& argument) {
        ChampConstante c;
        c.outlet = QStringLiteral("oconstT") + nom;
        c.outletChoix = QStringLiteral("orechT") + nom;
        c.titre = titre;
        c.attribut = attribut;
        c.controle = controle;
        c.argument = argument;
        return c;
    };
    // A list has no control, so verifierConstantes() lets it pass; argumentsDesChamps() sends the
    // code that stands before the separator.
    auto liste = [&](const QString& nom, const QString& titre, const QString& attribut, const QString& argument) {
        ChampConstante c = champ(nom, titre, attribut, {}, argument);
        c.genre = G::Liste;
        c.envoi = E::Code;
        return c;
    };
    d.champs = {liste(QStringLiteral("Type"), QStringLiteral("Type"), QStringLiteral("tetabCode"), QStringLiteral("tetabcode")),
                champ(QStringLiteral("Code"), QStringLiteral("Etablissement"), QStringLiteral("etabCode"),
                      QStringLiteral("VrelConstanteLocalisation.etabCode"), QStringLiteral("etabcode")),
                champ(QStringLiteral("Libelle"), QStringLiteral("Libellé"), QStringLiteral("clocLibelle"),
                      QStringLiteral("VrelConstanteLocalisation.clocLibelle"), QStringLiteral("cloclibelle")),
                champ(QStringLiteral("Statut"), QStringLiteral("Statut"), QStringLiteral("clocStatut"),
                      QStringLiteral("VrelConstanteLocalisation.clocStatut"), QStringLiteral("clocstatut")),
                champ(QStringLiteral("Adresse1"), QStringLiteral("Adresse"), QStringLiteral("toPalstAdresse.adrAdresse1"),
                      QStringLiteral("PalstAdresse.adrAdresse1"), QStringLiteral("adradresse1")),
                champ(QStringLiteral("Adresse2"), QString(), QStringLiteral("toPalstAdresse.adrAdresse2"),
                      QStringLiteral("PalstAdresse.adrAdresse2"), QStringLiteral("adradresse2")),
                champ(QStringLiteral("Cp"), QStringLiteral("Code postal"), QStringLiteral("toPalstAdresse.codePostal"),
                      QStringLiteral("PalstAdresse.codePostal"), QStringLiteral("codepostal")),
                champ(QStringLiteral("Ville"), QStringLiteral("Ville"), QStringLiteral("toPalstAdresse.ville"), QStringLiteral("PalstAdresse.ville"),
                      QStringLiteral("adrville")),
                liste(QStringLiteral("Pays"), QStringLiteral("Pays"), QStringLiteral("toPalstAdresse.cPays"), QStringLiteral("cpays"))};
    d.procedureAjouter = QStringLiteral("pLmdInsClocalisation");
    d.procedureModifier = QStringLiteral("pLmdUpdClocalisation");
    d.procedureSupprimer = QStringLiteral("pLmdDelClocalisation");
    return d;
}

} // namespace

OConstanteLocalisations::OConstanteLocalisations(QObject* parent) : OConstantePanneau(localisations(), parent) {}

void OConstanteLocalisations::load()
{
    // texte() finds a field only once chargerInterface() has registered it; before that the picker
    // would be handed null pointers.
    chargerInterface();
    if (!toUtilEtablissements_) {
        toUtilEtablissements_ = fabriqueUtilEtablissements()(this);
        toUtilEtablissements_->load();
        toUtilEtablissements_->loadNotifications();
        toUtilEtablissements_->brancher({texte(QStringLiteral("oconstTCode")), texte(QStringLiteral("oconstTLibelle"))},
                                        {texte(QStringLiteral("oconstTCode")), texte(QStringLiteral("oconstTLibelle")),
                                         texte(QStringLiteral("oconstTAdresse1")), texte(QStringLiteral("oconstTCp"))});
    }
    OConstantePanneau::load();
    initialiserConstantes();
    // remplirListe() leaves the lists with nothing selected, so the default country has to be
    // applied after initialiserConstantes().
    ControlHelpers::selectionnerValeur(app()->univPays(), combo(QStringLiteral("oconstTPays")));
}

void OConstanteLocalisations::initialiserConstantes()
{
    initialiserTypes();
    initialiserPays();
}

void OConstanteLocalisations::initialiserTypes()
{
    const auto rows = bus()->fetchEntityName(QStringLiteral("PalstTypeEtablissementBve"), nullptr,
                                             {orm::SortOrdering::ascending(QStringLiteral("tetabCode"))});
    remplirListe({combo(QStringLiteral("oconstTType")), combo(QStringLiteral("orechTType"))}, rows, QStringLiteral("tetabCode"),
                 QStringLiteral("tetabLibelle"));
}

void OConstanteLocalisations::initialiserPays()
{
    // Countries whose dFinVal is set are left out. The chooser's list is filled too, because it
    // shows the country of the selected row as well.
    const auto rows = bus()->fetchEntityName(QStringLiteral("PalstPays"), bus()->newCondition(QStringLiteral("dFinVal = nil")),
                                             {orm::SortOrdering::ascending(QStringLiteral("llPays"))});
    remplirListe({combo(QStringLiteral("oconstTPays")), combo(QStringLiteral("orechTPays"))}, rows, QStringLiteral("cPays"),
                 QStringLiteral("llPays"));
}

void OConstanteLocalisations::completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row)
{
    // row is null for an addition, which therefore has no adrordre to send.
    if (operation != Operation::Ajout)
        arguments.insert(QStringLiteral("adrordre"), row->valueForKey(QStringLiteral("adrOrdre")));
}
