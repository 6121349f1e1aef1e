/*
 * Defines the small reference tables that differ almost only by their data. Helper functions build
 * a DescriptionPanneau from an attribute prefix and a few names, some tables then adjust that
 * result, and each constructor hands its description to OConstantePanneau, which carries the
 * behaviour. The few overrides cover what data can't express: row colours that depend on a letter,
 * and the refusal of a zero denominator. Outlet names, model checks, procedure arguments and
 * procedure names are all derived from strings, so a change of prefix or suffix reaches several of
 * them at once.
 */
#include "OConstantesSimples.h"

#include "Superviseur.h"
#include "ui/Alert.h"

#include <QLineEdit>

namespace {

using E = ChampConstante::Envoi;
using G = ChampConstante::Genre;
using orm::SortOrdering;

// Differs from the default messageSelection only by the accent in "sélection"; avecAccent puts it
// in place.
const QString kAccent = QStringLiteral("Il n'y a rien dans la sélection !");

// Builds a text field whose names all come from nom and attribut. With "Libelle",
// "VrelFormationGrade" and "fgraLibelle" it gives the outlets oconstTLibelle and orechTLibelle,
// the check "VrelFormationGrade.fgraLibelle" and the argument "fgralibelle". Without enChoix the
// chooser outlet stays empty, so the field exists in the edit window only.
ChampConstante texte(const QString& nom, bool enChoix, const QString& titre, const QString& entite, const QString& attribut,
                     E envoi = E::Chaine)
{
    ChampConstante c;
    c.outlet = QStringLiteral("oconstT") + nom;
    c.outletChoix = enChoix ? QStringLiteral("orechT") + nom : QString();
    c.titre = titre;
    c.attribut = attribut;
    c.controle = entite + QLatin1Char('.') + attribut;
    c.argument = attribut.toLower();
    c.envoi = envoi;
    return c;
}

// Builds a combo box of fixed letters. What is sent is the item's text before " - ", so "D -
// Disciplinaire" sends "D"; every item must keep that separator. No controle is set, as the values
// are limited to the listed items.
ChampConstante lettre(const QString& nom, const QString& titre, const QString& attribut, const QStringList& items)
{
    ChampConstante c;
    c.outlet = QStringLiteral("oconstT") + nom;
    c.outletChoix = QStringLiteral("orechT") + nom;
    c.titre = titre;
    c.attribut = attribut;
    c.argument = attribut.toLower();
    c.envoi = E::Lettre;
    c.genre = G::Lettre;
    c.items = items;
    return c;
}

ui::TableColumn colonne(const QString& attribut, const QString& titre, int largeur = 0)
{
    return {attribut, titre, {}, Qt::AlignLeft | Qt::AlignVCenter, largeur};
}

// The pattern: code, label and abbreviation, valid rows first, then by code and label.
DescriptionPanneau patron(const QString& titre, const QString& entite, const QString& table, const QString& notification,
                          const QString& prefixe, const QString& procedure, bool abreviation = true)
{
    DescriptionPanneau d;
    d.titre = titre;
    d.entite = entite;
    d.table = table;
    d.notification = notification;
    // The key follows the prefix: "ffil" gives ffilCode, sent as the argument "ffilcode". The code
    // field below derives the same argument from the same attribute, so the two names agree.
    d.cle = prefixe + QStringLiteral("Code");
    d.argumentCle = d.cle.toLower();
    d.validite = prefixe + QStringLiteral("Validite");
    // "O" sorts after "N", so the descending order is what brings valid rows to the top. Callers
    // insert their own criterion at index 1, which relies on validity staying first.
    d.tri = {SortOrdering::descending(d.validite), SortOrdering::ascending(d.cle), SortOrdering::ascending(prefixe + QStringLiteral("Libelle"))};
    d.colonnes = {colonne(d.cle, QStringLiteral("Code"), 90)};
    // Tables without an abbreviation attribute pass false, which must drop both the column here
    // and the field further down; keeping either would refer to an attribute the table doesn't
    // have.
    if (abreviation)
        d.colonnes << colonne(prefixe + QStringLiteral("Abreviation"), QStringLiteral("Abréviation"), 120);
    d.colonnes << colonne(prefixe + QStringLiteral("Libelle"), QStringLiteral("Libellé"));
    d.champs = {texte(QStringLiteral("Code"), true, QStringLiteral("Code"), entite, d.cle),
                texte(QStringLiteral("Libelle"), true, QStringLiteral("Libellé"), entite, prefixe + QStringLiteral("Libelle"))};
    if (abreviation)
        d.champs << texte(QStringLiteral("Abrev"), true, QStringLiteral("Abréviation"), entite, prefixe + QStringLiteral("Abreviation"));
    // The three procedures share one suffix: "Ffiliere" gives pLmdInsFfiliere, pLmdUpdFfiliere and
    // pLmdDelFfiliere.
    d.procedureAjouter = QStringLiteral("pLmdIns") + procedure;
    d.procedureModifier = QStringLiteral("pLmdUpd") + procedure;
    d.procedureSupprimer = QStringLiteral("pLmdDel") + procedure;
    return d;
}

// Takes the description by value and returns it extended, so it can wrap a call to patron
// directly. The prefix must be the one given to patron, since the attribute is built from it
// again. The added field is shown in the edit window only.
DescriptionPanneau avecCodage(DescriptionPanneau d, const QString& prefixe)
{
    d.champs << texte(QStringLiteral("Codage"), false, QStringLiteral("Codage"), d.entite, prefixe + QStringLiteral("Codage"));
    return d;
}

DescriptionPanneau avecAccent(DescriptionPanneau d)
{
    d.messageSelection = kAccent;
    return d;
}

DescriptionPanneau domaines()
{
    auto d = avecAccent(patron(QStringLiteral("Domaines"), QStringLiteral("VrelFormationDomaine"), QStringLiteral("VREL_FORMATION_DOMAINE"),
                               QStringLiteral("domaineIsSelected"), QStringLiteral("fdom"), QStringLiteral("Fdomaine")));
    // Index 1 places the type between validity and code: valid rows are grouped by type, and codes
    // are ordered within each type. The column goes to the same index, right after the code.
    d.tri.insert(1, SortOrdering::ascending(QStringLiteral("fdomType")));
    d.colonnes.insert(1, colonne(QStringLiteral("fdomType"), QStringLiteral("Type"), 50));
    d.champs << lettre(QStringLiteral("Type"), QStringLiteral("Type"), QStringLiteral("fdomType"),
                       {QStringLiteral("D - Disciplinaire"), QStringLiteral("E - Enseignement"), QStringLiteral("C - Complémentaire")});
    return d;
}

DescriptionPanneau horaireCodes()
{
    const QString e = QStringLiteral("VrelMaquetteHoraireCode");
    auto d = patron(QStringLiteral("Codes horaires"), e, QStringLiteral("VREL_MAQUETTE_HORAIRE_CODE"), QStringLiteral("horaireCodeIsSelected"),
                    QStringLiteral("mhco"), QStringLiteral("MhoraireCode"));
    // The resulting order is validity, priority, code, label, so priority outranks the code among
    // rows of equal validity.
    d.tri.insert(1, SortOrdering::ascending(QStringLiteral("mhcoPriorite")));
    d.colonnes << colonne(QStringLiteral("mhcoPriorite"), QStringLiteral("Priorité"), 60)
               << colonne(QStringLiteral("mhcoNumerateur"), QStringLiteral("Num."), 50)
               << colonne(QStringLiteral("mhcoDenominateur"), QStringLiteral("Dén."), 50);
    // Priority is sent as text, while the other three go as integers, with the null value when
    // left empty. None of the four has a field in the chooser.
    d.champs << texte(QStringLiteral("Priorite"), false, QStringLiteral("Priorité"), e, QStringLiteral("mhcoPriorite"))
             << texte(QStringLiteral("Numerateur"), false, QStringLiteral("Numérateur"), e, QStringLiteral("mhcoNumerateur"), E::Entier)
             << texte(QStringLiteral("Denominateur"), false, QStringLiteral("Dénominateur"), e, QStringLiteral("mhcoDenominateur"), E::Entier)
             << texte(QStringLiteral("Seuil"), false, QStringLiteral("Seuil"), e, QStringLiteral("mhcoSeuil"), E::Entier);
    return d;
}

DescriptionPanneau horaireModes()
{
    const QString e = QStringLiteral("VrelMaquetteHoraireMode");
    auto d = patron(QStringLiteral("Modes horaires"), e, QStringLiteral("VREL_MAQUETTE_HORAIRE_MODE"), QStringLiteral("horaireModeIsSelected"),
                    QStringLiteral("mhmo"), QStringLiteral("MhoraireMode"));
    // As for the hour codes, priority comes right after validity and before the code.
    d.tri.insert(1, SortOrdering::ascending(QStringLiteral("mhmoPriorite")));
    d.colonnes << colonne(QStringLiteral("mhmoPriorite"), QStringLiteral("Priorité"), 60)
               << colonne(QStringLiteral("mhmoPayable"), QStringLiteral("Payable"), 60);
    d.champs << texte(QStringLiteral("Priorite"), false, QStringLiteral("Priorité"), e, QStringLiteral("mhmoPriorite"))
             << lettre(QStringLiteral("Payable"), QStringLiteral("Payable"), QStringLiteral("mhmoPayable"),
                       {QStringLiteral("O - Payable"), QStringLiteral("N - Non payable")});
    return d;
}

DescriptionPanneau typesEc()
{
    auto d = patron(QStringLiteral("Types d'E.C."), QStringLiteral("VrelMaquetteTypeEc"), QStringLiteral("VREL_MAQUETTE_TYPE_EC"),
                    QStringLiteral("typeEcIsSelected"), QStringLiteral("mtec"), QStringLiteral("MtypeEc"));
    // Sorts by abbreviation ahead of the code, unlike the plain pattern; the code only separates
    // rows that share an abbreviation.
    d.tri.insert(1, SortOrdering::ascending(QStringLiteral("mtecAbreviation")));
    d.champs << lettre(QStringLiteral("Choix"), QStringLiteral("Choix"), QStringLiteral("mtecChoix"),
                       {QStringLiteral("O - Au choix"), QStringLiteral("N - Obligatoire")});
    return d;
}

DescriptionPanneau responsabilites()
{
    const QString e = QStringLiteral("VrelConstanteResponsabilite");
    auto d = patron(QStringLiteral("Responsabilités"), e, QStringLiteral("VREL_CONSTANTE_RESPONSABILITE"),
                    QStringLiteral("responsabiliteCodeIsSelected"), QStringLiteral("cres"), QStringLiteral("Cresponsabilite"), false);
    // This table has no validity letter. The pattern's sort begins with an attribute built from
    // the prefix, cresValidite, so the whole sort has to be replaced below as well, not merely
    // extended.
    d.validite.clear();
    // After an add, the key is taken from the code field as typed.
    d.cleDuChamp = true;
    d.tri = {SortOrdering::ascending(QStringLiteral("cresPriorite")), SortOrdering::ascending(QStringLiteral("cresCode")),
             SortOrdering::ascending(QStringLiteral("cresLibelle"))};
    d.colonnes << colonne(QStringLiteral("cresPriorite"), QStringLiteral("Priorité"), 60);
    d.champs << texte(QStringLiteral("Priorite"), false, QStringLiteral("Priorité"), e, QStringLiteral("cresPriorite"));
    return d;
}

// Compares the row's attribute, converted to a string, with one exact letter; case counts. The row
// is dereferenced at once, so it must not be null.
bool lettreVaut(const OConstantePanneau* p, ui::TableView*, const orm::RecordPtr& row, const char* attribut, const char* valeur)
{
    Q_UNUSED(p);
    return Superviseur::superviseur()->recupererChaine(row->valueForKey(QLatin1String(attribut))) == QLatin1String(valeur);
}

} // namespace

OConstanteFilieres::OConstanteFilieres(QObject* parent)
    : OConstantePanneau(patron(QStringLiteral("Filières"), QStringLiteral("VrelFormationFiliere"), QStringLiteral("VREL_FORMATION_FILIERE"),
                               QStringLiteral("filiereIsSelected"), QStringLiteral("ffil"), QStringLiteral("Ffiliere")),
                        parent)
{
}

// The prefix "fgra" is given twice, to patron and to avecCodage, and both must stay equal for the
// codage field to belong to the same entity.
OConstanteGrades::OConstanteGrades(QObject* parent)
    : OConstantePanneau(avecCodage(patron(QStringLiteral("Grades"), QStringLiteral("VrelFormationGrade"), QStringLiteral("VREL_FORMATION_GRADE"),
                                          QStringLiteral("gradeIsSelected"), QStringLiteral("fgra"), QStringLiteral("Fgrade")),
                                   QStringLiteral("fgra")),
                        parent)
{
}

OConstanteVocations::OConstanteVocations(QObject* parent)
    : OConstantePanneau(avecCodage(patron(QStringLiteral("Vocations"), QStringLiteral("VrelFormationVocation"),
                                          QStringLiteral("VREL_FORMATION_VOCATION"), QStringLiteral("vocationIsSelected"),
                                          QStringLiteral("fvoc"), QStringLiteral("Fvocation")),
                                   QStringLiteral("fvoc")),
                        parent)
{
}

OConstanteSpecialites::OConstanteSpecialites(QObject* parent)
    : OConstantePanneau(avecAccent(patron(QStringLiteral("Spécialités"), QStringLiteral("VrelFormationSpecialite"),
                                          QStringLiteral("VREL_FORMATION_SPECIALITE"), QStringLiteral("specialiteIsSelected"),
                                          QStringLiteral("fspe"), QStringLiteral("Fspecialite"))),
                        parent)
{
}

OConstanteLangues::OConstanteLangues(QObject* parent)
    : OConstantePanneau(avecAccent(patron(QStringLiteral("Langues"), QStringLiteral("VrelFormationLangue"), QStringLiteral("VREL_FORMATION_LANGUE"),
                                          QStringLiteral("langueIsSelected"), QStringLiteral("flan"), QStringLiteral("Flangue"))),
                        parent)
{
}

OConstanteDomaines::OConstanteDomaines(QObject* parent) : OConstantePanneau(domaines(), parent) {}

// Colours rows by type: "E" white, "C" red, and everything else, "D" included, black.
QColor OConstanteDomaines::couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const
{
    if (lettreVaut(this, vue, row, "fdomType", "E"))
        return Qt::white;
    if (lettreVaut(this, vue, row, "fdomType", "C"))
        return Qt::red;
    return Qt::black;
}

OConstanteHoraireCodes::OConstanteHoraireCodes(QObject* parent) : OConstantePanneau(horaireCodes(), parent) {}

// Refuses a zero denominator before the write. The field is looked up by the outlet that
// horaireCodes builds from the suffix "Denominateur", and the result is used without a null test,
// so the two names must change together.
bool OConstanteHoraireCodes::verifierEnPlus()
{
    // The teaching services divide by it.
    const QVariant d = app()->conversions().recupererEntier(texte(QStringLiteral("oconstTDenominateur"))->text());
    // A conversion that yields neither integer type leaves nothing to compare with zero, so it
    // passes this check. A typed 4 passes below, while 0 raises the alert and returns false.
    if (d.typeId() != QMetaType::LongLong && d.typeId() != QMetaType::Int)
        return true;
    if (d.toLongLong() != 0)
        return true;
    ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Le dénominateur ne peut pas être égal à 0 !"), QStringLiteral("OK"));
    return false;
}

OConstanteHoraireModes::OConstanteHoraireModes(QObject* parent) : OConstantePanneau(horaireModes(), parent) {}

// Only the letter "N", not payable, turns a row white; any other value stays black.
QColor OConstanteHoraireModes::couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const
{
    return lettreVaut(this, vue, row, "mhmoPayable", "N") ? QColor(Qt::white) : QColor(Qt::black);
}

OConstanteTypeEc::OConstanteTypeEc(QObject* parent) : OConstantePanneau(typesEc(), parent) {}

// Here "N" stands for a compulsory element, which is shown in white.
QColor OConstanteTypeEc::couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const
{
    return lettreVaut(this, vue, row, "mtecChoix", "N") ? QColor(Qt::white) : QColor(Qt::black);
}

// The final false leaves out the abbreviation, so this panel has code and label only, and keeps
// the pattern's validity and sort.
OConstanteElements::OConstanteElements(QObject* parent)
    : OConstantePanneau(patron(QStringLiteral("Eléments d'examen"), QStringLiteral("VrelExamenElement"), QStringLiteral("VREL_EXAMEN_ELEMENT"),
                               QStringLiteral("elementIsSelected"), QStringLiteral("eelt"), QStringLiteral("Eelement"), false),
                        parent)
{
}

OConstanteResponsabilites::OConstanteResponsabilites(QObject* parent) : OConstantePanneau(responsabilites(), parent) {}
