/*
 * Registers the handlers that insert, update and delete reference rows such as grades, hour codes,
 * disciplines, sites and budget structures. A handler reads its arguments from the
 * ProcedureContext, in most cases maps them to attribute names, adds the values it derives itself
 * (validity, full code, short label, address key), then writes through the same context. Keys made
 * by an insert go back to the caller through setOutput. The discipline, site and budget updates
 * first go through avancerVersionDuPlacement, so a stale screen is refused before the row is
 * written. Refusals leave the handler at once, and the lines after them rely on that.
 */
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// Arguments are the attributes' names in lower case: the values by attribute, for the given entity.
QVariantMap valeursParAttribut(ProcedureContext& c, const QString& entite, const QStringList& sauf = {})
{
    // An entity name missing from the model throws here, before any value is read.
    const auto& e = c.model().entityOrThrow(entite);
    QVariantMap valeurs;
    for (const auto& a : c.procedure().arguments) {
        // The exclusions are compared with argument names, so they must be given in lower case:
        // "fdsckey", not "fdscKey".
        if (sauf.contains(a.name))
            continue;
        // The argument fdsccode meets the attribute fdscCode once that is lowered, and the value
        // is stored under fdscCode, the spelling that insert and update are given. An argument
        // that matches no attribute is left out of the map.
        for (const auto& attr : e.attributes)
            if (attr.name.toLower() == a.name) {
                valeurs.insert(attr.name, c.argument(a.name));
                break;
            }
    }
    return valeurs;
}


// A row still named elsewhere: the same refusal as a key of the database would give.
void refuserSiUtilise(ProcedureContext& c, const QString& entite, const QString& colonne, const QVariant& valeur)
{
    // The entity is a model name turned into a table by the context, but colonne goes into the SQL
    // as it stands, so it must be the column name (FGRA_CODE) and not the attribute name
    // (fgraCode). Only the value is bound.
    const auto n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table(entite), colonne), {valeur});
    if (n.toLongLong() > 0)
        throw database::DatabaseError(database::texteRefus(database::Refus::EnfantTrouve, c.model().entityOrThrow(entite).table));
}

// A new reference row is valid; the key of a coded table comes back as given.
void ajouterValide(database::ProcedureRegistry& r, const QString& procedure, const QString& entite, const QString& validite)
{
    // The names are captured by value because the handler runs after this function has returned,
    // when the references it was given may no longer be valid.
    r.add(procedure, [entite, validite](ProcedureContext& c) {
        QVariantMap valeurs = valeursParAttribut(c, entite);
        // Set after the arguments are mapped, so it replaces any validity the caller may have
        // passed.
        valeurs.insert(validite, QStringLiteral("O"));
        c.insert(entite, valeurs);
        for (const auto& a : c.procedure().arguments)
            if (a.mode == orm::ArgumentMode::Out)
                c.setOutput(a.name, c.argument(a.name));
    });
}

// An empty denominator is accepted and only an explicit 0 is refused. The insert calls this
// itself, while the update has it attached as a check.
void verifierDenominateur(ProcedureContext& c)
{
    if (!c.isEmpty(QStringLiteral("mhcodenominateur")) && c.integer(QStringLiteral("mhcodenominateur")) == 0)
        c.refuse(20101, QStringLiteral("Le dénominateur d'un code horaire ne peut pas être nul"));
}

// The full code of a discipline is its parent's followed by its own; the parent is shown by it.
void completerDiscipline(ProcedureContext& c, QVariantMap& valeurs, const QVariant& cle)
{
    const QString code = c.text(QStringLiteral("fdsccode"));
    QString complet = code;
    // Stays null for a discipline without a parent. It is still written below, so an update that
    // empties fdscpere also clears the parent code stored earlier.
    QVariant codePere = foundation::null();
    if (!c.isEmpty(QStringLiteral("fdscpere"))) {
        const qlonglong pere = c.integer(QStringLiteral("fdscpere"));
        // On insert the key is not known yet and cle is an invalid QVariant, which skips this
        // test; only an update can name the row as its own parent.
        if (cle.isValid() && pere == cle.toLongLong())
            c.refuse(20102, QStringLiteral("Une discipline ne peut pas être son propre père"));
        // Rows are read rather than a scalar so that an unknown parent, with no row, is told apart
        // from a parent whose full code is null.
        const auto rows = c.rows(QStringLiteral("SELECT FDSC_CODE_COMPLET FROM %1 WHERE FDSC_KEY = ?")
                                     .arg(c.table(QStringLiteral("VrelFormationDiscipline"))),
                                 {pere});
        if (rows.isEmpty())
            c.refuse(20103, QStringLiteral("Discipline père inconnue"));
        codePere = rows.first().value(0);
        // One level is enough, because the parent's stored code already holds its ancestors:
        // parent "A.B" with own code "C" gives "A.B.C". Without a parent the full code is just
        // "C".
        complet = foundation::displayText(codePere) + QLatin1Char('.') + code;
    }
    valeurs.insert(QStringLiteral("fdscCodeComplet"), complet);
    valeurs.insert(QStringLiteral("fdscCodePere"), codePere);
}

// Looks up the short label by the cstructure argument, for the budget handlers to store as a copy
// in their own row.
QVariant libelleCourtDeStructure(ProcedureContext& c)
{
    return c.scalar(QStringLiteral("SELECT LC_STRUCTURE FROM %1 WHERE C_STRUCTURE = ?").arg(c.table(QStringLiteral("PalstStructureBve"))),
                    {c.text(QStringLiteral("cstructure"))});
}

// Mapped by hand because not every argument is the lowered attribute name: adrville feeds ville,
// which valeursParAttribut would not match.
QVariantMap adresse(ProcedureContext& c)
{
    return {{QStringLiteral("adrAdresse1"), c.argument(QStringLiteral("adradresse1"))},
            {QStringLiteral("adrAdresse2"), c.argument(QStringLiteral("adradresse2"))},
            {QStringLiteral("codePostal"), c.argument(QStringLiteral("codepostal"))},
            {QStringLiteral("ville"), c.argument(QStringLiteral("adrville"))},
            {QStringLiteral("cPays"), c.argument(QStringLiteral("cpays"))}};
}

// Holds neither the site's key nor adrOrdre; the callers add adrOrdre only when they have just
// created an address.
QVariantMap site(ProcedureContext& c)
{
    return {{QStringLiteral("etabCode"), c.argument(QStringLiteral("etabcode"))},
            {QStringLiteral("clocLibelle"), c.argument(QStringLiteral("cloclibelle"))},
            {QStringLiteral("clocStatut"), c.argument(QStringLiteral("clocstatut"))},
            {QStringLiteral("tetabCode"), c.argument(QStringLiteral("tetabcode"))}};
}

} // namespace

void registerConstantesProcedures(database::ProcedureRegistry& r)
{
    // The last name is the attribute that receives "O"; it must belong to the entity on the same
    // line.
    ajouterValide(r, QStringLiteral("pLmdInsFfiliere"), QStringLiteral("VrelFormationFiliere"), QStringLiteral("ffilValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsFgrade"), QStringLiteral("VrelFormationGrade"), QStringLiteral("fgraValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsFvocation"), QStringLiteral("VrelFormationVocation"), QStringLiteral("fvocValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsFspecialite"), QStringLiteral("VrelFormationSpecialite"), QStringLiteral("fspeValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsFlangue"), QStringLiteral("VrelFormationLangue"), QStringLiteral("flanValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsFdomaine"), QStringLiteral("VrelFormationDomaine"), QStringLiteral("fdomValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsMhoraireMode"), QStringLiteral("VrelMaquetteHoraireMode"), QStringLiteral("mhmoValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsMtypeEc"), QStringLiteral("VrelMaquetteTypeEc"), QStringLiteral("mtecValidite"));
    ajouterValide(r, QStringLiteral("pLmdInsEelement"), QStringLiteral("VrelExamenElement"), QStringLiteral("eeltValidite"));

    r.add(QStringLiteral("pLmdDelFgrade"), [](ProcedureContext& c) {
        // Must come before the removal, so that a grade still named by a diploma is refused while
        // its row is intact.
        refuserSiUtilise(c, QStringLiteral("VrelFormationDiplome"), QStringLiteral("FGRA_CODE"), c.text(QStringLiteral("fgracode")));
        // A count of 0 means no grade has this code, and that is reported as an error rather than
        // passed over.
        if (c.remove(QStringLiteral("VrelFormationGrade"), {{QStringLiteral("fgraCode"), c.argument(QStringLiteral("fgracode"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_FORMATION_GRADE"));
    });

    // Does the work of ajouterValide with the denominator check in front, so a refused code writes
    // nothing.
    r.add(QStringLiteral("pLmdInsMhoraireCode"), [](ProcedureContext& c) {
        verifierDenominateur(c);
        QVariantMap valeurs = valeursParAttribut(c, QStringLiteral("VrelMaquetteHoraireCode"));
        valeurs.insert(QStringLiteral("mhcoValidite"), QStringLiteral("O"));
        c.insert(QStringLiteral("VrelMaquetteHoraireCode"), valeurs);
        c.setOutput(QStringLiteral("mhcocode"), c.argument(QStringLiteral("mhcocode")));
    });
    r.addCheck(QStringLiteral("pLmdUpdMhoraireCode"), verifierDenominateur);

    r.add(QStringLiteral("pLmdInsFdiscipline"), [](ProcedureContext& c) {
        // The key is left out because the insert supplies it; its return value becomes the fdsckey
        // output.
        QVariantMap valeurs = valeursParAttribut(c, QStringLiteral("VrelFormationDiscipline"), {QStringLiteral("fdsckey")});
        completerDiscipline(c, valeurs, {});
        valeurs.insert(QStringLiteral("fdscValidite"), QStringLiteral("O"));
        c.setOutput(QStringLiteral("fdsckey"), c.insert(QStringLiteral("VrelFormationDiscipline"), valeurs));
    });
    r.add(QStringLiteral("pLmdUpdFdiscipline"), [](ProcedureContext& c) {
        const QVariant cle = c.argument(QStringLiteral("fdsckey"));
        // The key goes in the update's condition instead of its values, and the version is left to
        // avancerVersionDuPlacement. Writing the caller's fdscversion with the other values would
        // put the old number back.
        QVariantMap valeurs = valeursParAttribut(c, QStringLiteral("VrelFormationDiscipline"), {QStringLiteral("fdsckey"), QStringLiteral("fdscversion")});
        completerDiscipline(c, valeurs, cle);
        // The discipline as the panel loaded it: what another user saved since is not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelFormationDiscipline"), QStringLiteral("fdscVersion"), QStringLiteral("fdscKey"), cle, 20990,
                                  QStringLiteral("La discipline %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT FDSC_LIBELLE FROM %1 WHERE FDSC_KEY = ?").arg(c.table(QStringLiteral("VrelFormationDiscipline"))));
        // With no row updated the handler stops here, before the code copied into the attachments
        // is touched.
        if (c.update(QStringLiteral("VrelFormationDiscipline"), valeurs, {{QStringLiteral("fdscKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_FORMATION_DISCIPLINE"));
        // The attachments find their discipline by its code.
        c.exec(QStringLiteral("UPDATE %1 SET FDSC_CODE = ? WHERE FDSC_KEY = ?").arg(c.table(QStringLiteral("VrelFormationRepartitionCnu"))),
               {c.text(QStringLiteral("fdsccode")), cle});
    });
    r.add(QStringLiteral("pLmdInsFrepartitionCnu"), [](ProcedureContext& c) {
        // The attachment keeps its own copy of the discipline's code, read from the table rather
        // than taken from the caller. pLmdUpdFdiscipline rewrites that copy when the discipline is
        // saved.
        const auto code = c.rows(QStringLiteral("SELECT FDSC_CODE FROM %1 WHERE FDSC_KEY = ?").arg(c.table(QStringLiteral("VrelFormationDiscipline"))),
                                 {c.argument(QStringLiteral("fdsckey"))});
        if (code.isEmpty())
            c.refuse(20104, QStringLiteral("Discipline inconnue"));
        c.insert(QStringLiteral("VrelFormationRepartitionCnu"), {{QStringLiteral("fdscKey"), c.argument(QStringLiteral("fdsckey"))},
                                                                 {QStringLiteral("noCnu"), c.argument(QStringLiteral("nocnu"))},
                                                                 {QStringLiteral("fdscCode"), code.first().value(0)}});
    });

    r.add(QStringLiteral("pLmdInsClocalisation"), [](ProcedureContext& c) {
        QVariantMap valeurs = site(c);
        // The address goes first because the site row needs the key this insert returns.
        valeurs.insert(QStringLiteral("adrOrdre"), c.insert(QStringLiteral("PalstAdresse"), adresse(c)));
        c.setOutput(QStringLiteral("clockey"), c.insert(QStringLiteral("VrelConstanteLocalisation"), valeurs));
    });
    r.add(QStringLiteral("pLmdUpdClocalisation"), [](ProcedureContext& c) {
        // The site and its address as the panel loaded them: what another user saved since is
        // not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelConstanteLocalisation"), QStringLiteral("clocVersion"), QStringLiteral("clocKey"),
                                  c.argument(QStringLiteral("clockey")), 20975,
                                  QStringLiteral("Le site %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT CLOC_LIBELLE FROM %1 WHERE CLOC_KEY = ?").arg(c.table(QStringLiteral("VrelConstanteLocalisation"))));
        QVariantMap valeurs = site(c);
        // A site without an address gets a new one and is linked to it. Otherwise the address row
        // is changed in place, and valeurs carries no adrOrdre, so the existing link is kept.
        if (c.isEmpty(QStringLiteral("adrordre")))
            valeurs.insert(QStringLiteral("adrOrdre"), c.insert(QStringLiteral("PalstAdresse"), adresse(c)));
        else
            c.update(QStringLiteral("PalstAdresse"), adresse(c), {{QStringLiteral("adrOrdre"), c.argument(QStringLiteral("adrordre"))}});
        c.update(QStringLiteral("VrelConstanteLocalisation"), valeurs, {{QStringLiteral("clocKey"), c.argument(QStringLiteral("clockey"))}});
    });
    r.add(QStringLiteral("pLmdDelClocalisation"), [](ProcedureContext& c) {
        // The site goes before its address, since its row refers to it. An unknown site stops the
        // handler here and the address is kept.
        if (c.remove(QStringLiteral("VrelConstanteLocalisation"), {{QStringLiteral("clocKey"), c.argument(QStringLiteral("clockey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_CONSTANTE_LOCALISATION"));
        // An empty adrordre means there is no address to remove.
        if (!c.isEmpty(QStringLiteral("adrordre")))
            c.remove(QStringLiteral("PalstAdresse"), {{QStringLiteral("adrOrdre"), c.argument(QStringLiteral("adrordre"))}});
    });

    r.add(QStringLiteral("pLmdInsCbudget"), [](ProcedureContext& c) {
        QVariantMap valeurs = valeursParAttribut(c, QStringLiteral("VrelConstanteBudget"), {QStringLiteral("cbudkey")});
        // Inserted after the mapping, so the label read from the structure table wins over one
        // passed as an argument.
        valeurs.insert(QStringLiteral("lcStructure"), libelleCourtDeStructure(c));
        c.setOutput(QStringLiteral("cbudkey"), c.insert(QStringLiteral("VrelConstanteBudget"), valeurs));
    });
    r.add(QStringLiteral("pLmdUpdCbudget"), [](ProcedureContext& c) {
        QVariantMap valeurs = valeursParAttribut(c, QStringLiteral("VrelConstanteBudget"), {QStringLiteral("cbudkey"), QStringLiteral("cbudversion")});
        // Looked up again at each update, so that the label follows a changed cstructure.
        valeurs.insert(QStringLiteral("lcStructure"), libelleCourtDeStructure(c));
        // The structure as the panel loaded it: what another user saved since is not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelConstanteBudget"), QStringLiteral("cbudVersion"), QStringLiteral("cbudKey"),
                                  c.argument(QStringLiteral("cbudkey")), 20991,
                                  QStringLiteral("La structure budgétaire %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT LL_STRUCTURE FROM %1 WHERE CBUD_KEY = ?").arg(c.table(QStringLiteral("VrelConstanteBudget"))));
        if (c.update(QStringLiteral("VrelConstanteBudget"), valeurs, {{QStringLiteral("cbudKey"), c.argument(QStringLiteral("cbudkey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_CONSTANTE_BUDGET"));
    });
}

} // namespace orvanel
