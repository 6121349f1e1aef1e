/*
 * Shows the texts of an item for one country and one language, and sends back those that were
 * edited. decrire turns a Description into two lists and two combo boxes, and load picks the
 * installation's country and fills its languages. Choosing an item, a country or a language ends
 * in afficherConstantes, which fills the views and notes in charges_ what was stored and what was
 * shown. modifier runs the update procedure, one argument of which comes from textesChanges and
 * compares against charges_, so a display has to come before a save.
 */
#include "OMaquetteOngletTextes.h"

#include "ControlHelpers.h"
#include "Superviseur.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

void OMaquetteOngletTextes::decrire(Description d)
{
    // The description is moved from here, so everything below must read d_ and not d. It stays as
    // a member because the display, the save and the outlets all look names up in it later.
    d_ = std::move(d);
    Liste complement;
    complement.prefixe = QStringLiteral("oconst");
    complement.entite = d_.entiteComplement;
    complement.format = d_.format;
    complement.argumentsFetch = d_.argumentsFetch;
    complement.table = d_.table;
    complement.droit = d_.droit;
    QList<Argument> arguments = d_.argumentsItem;
    // Argument order: the item's own, country, language, label, the texts in list order, the year,
    // then the string of changes.
    arguments << Argument::combo(QStringLiteral("cpays"), d_.outletPays) << Argument::combo(QStringLiteral("clangue"), d_.outletLangue)
              << (d_.libelleLong ? Argument::longTexte(d_.argumentLibelle, QStringLiteral("oconstTLibelle"))
                                 : Argument::texte(d_.argumentLibelle, QStringLiteral("oconstTLibelle")));
    for (const Texte& t : d_.textes)
        arguments << Argument::longTexte(t.argument, t.outlet);
    // textesChanges is handed over as a function, not called: the views have no edits to report
    // while the lists are being declared.
    arguments << Argument::annee(QStringLiteral("fannkey")) << Argument::calcule(QStringLiteral("textechaine"), [this] { return textesChanges(); });
    complement.modifier = Procedure{d_.procedure, arguments};
    // The list's callback takes an operation and the description's takes none, so the wrapper
    // drops it: the key is the same whatever the operation.
    if (d_.cleMouchard)
        complement.cleMouchard = [f = d_.cleMouchard](Operation) { return f(); };
    // The two calls to ajouterListe follow the enum: Complement is 0 and Traduction is 1, and the
    // rest of the class refers to the lists by those numbers.
    ajouterListe(complement);

    // No procedure, table or right here: this row is only read, the label being written by the
    // procedure of the first list.
    Liste traduction;
    traduction.prefixe = QStringLiteral("oconstTraduction");
    traduction.entite = d_.entiteTraduction;
    traduction.format = d_.format;
    traduction.argumentsFetch = d_.argumentsFetch;
    ajouterListe(traduction);

    Combo pays;
    pays.outlet = d_.outletPays;
    pays.entite = QStringLiteral("PalstPays");
    pays.format = QStringLiteral("dFinVal = nil");
    pays.tri = QStringLiteral("llPays");
    pays.cleCode = QStringLiteral("cPays");
    pays.cleLibelle = QStringLiteral("llPays");
    pays.suivi = true;
    ajouterCombo(pays);
    // No entity or format for the languages: they depend on the country, so configurerLangues
    // fills this combo by hand.
    Combo langue;
    langue.outlet = d_.outletLangue;
    langue.suivi = true;
    ajouterCombo(langue);
}

QList<OMaquetteOngletTextes::Texte> OMaquetteOngletTextes::textesMaquette(const QString& prefixe)
{
    // Text view, attribute and argument after the prefix.
    static const char* const textes[][3] = {
        {"Objectifs", "Objectifs", "objectifs"},
        {"Contenu", "Contenu", "contenu"},
        {"Recommandations", "Recommandations", "recommandations"},
        {"Prerequis", "Prerequis", "prerequis"},
        {"Organisation", "Organisation", "organisation"},
        {"Evaluation", "Evaluation", "evaluation"},
        {"Bibliographie", "Bibliographie", "bibliographie"},
        {"Aides", "AidesEtud", "aidesetud"},
        {"Admission", "AdmissionDesc", "admission"},
        {"Public", "PublicCible", "publiccible"},
        {"Besoins", "BesoinsParticuliers", "besoins"},
    };
    QList<Texte> out;
    // With the prefix "mcue", the row of "Aides" gives the view oconstTVAides, the attribute
    // mcueAidesEtud and the argument mcueaidesetud.
    for (const auto& t : textes)
        out << Texte{QStringLiteral("oconstTV") + QLatin1String(t[0]), prefixe + QLatin1String(t[1]), prefixe + QLatin1String(t[2])};
    return out;
}

QComboBox* OMaquetteOngletTextes::oconstTPays() const { return outlet<QComboBox>(d_.outletPays); }
QComboBox* OMaquetteOngletTextes::oconstTLangue() const { return outlet<QComboBox>(d_.outletLangue); }
QString OMaquetteOngletTextes::codePays() const { return ControlHelpers::recupererValeur(0, oconstTPays()); }
QString OMaquetteOngletTextes::codeLangue() const { return ControlHelpers::recupererValeur(0, oconstTLangue()); }
QString OMaquetteOngletTextes::libellePays() const { return ControlHelpers::recupererValeur(1, oconstTPays()); }
QString OMaquetteOngletTextes::libelleLangue() const { return ControlHelpers::recupererValeur(1, oconstTLangue()); }

void OMaquetteOngletTextes::load()
{
    OMaquetteOnglet::load();
    initialiserBoutons(Complement, true);
    // The installation's country, with its languages listed at once.
    const QString pays = app()->univPays();
    ControlHelpers::selectionnerValeur(pays, oconstTPays());
    // configurerLangues only appends, so the list has to be emptied first or the languages of two
    // countries would pile up.
    initialiserLangues();
    configurerLangues(pays);
}

void OMaquetteOngletTextes::setTVEnabled(bool on)
{
    OMaquetteOnglet::setTVEnabled(on);
    for (QComboBox* c : {oconstTPays(), oconstTLangue()})
        if (c)
            c->setEnabled(on);
}

void OMaquetteOngletTextes::initialiserLangues()
{
    if (QComboBox* c = oconstTLangue())
        c->clear();
}

void OMaquetteOngletTextes::configurerLangues(const QString& pays)
{
    QComboBox* langue = oconstTLangue();
    if (!langue)
        return;
    // Sorted by label, so that index 0, the fallback below, is the first language in that order.
    // Field 0 of an item is the code, field 1 the label.
    const auto rows = bus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {pays},
                                        {orm::SortOrdering::ascending(QStringLiteral("llLangue"))});
    for (const auto& r : rows)
        langue->addItem(chaine(r->valueForKey(QStringLiteral("cLangue"))) + ControlHelpers::itemSeparator() +
                        chaine(r->valueForKey(QStringLiteral("llLangue"))));
    if (d_.langueInstallationPartout || pays == app()->univPays()) {
        ControlHelpers::selectionnerValeur(app()->univLangue(), langue);
    } else {
        ControlHelpers::selectionnerValeur(QString(), langue);
        if (langue->count() > 0)
            langue->setCurrentIndex(0);
    }
}

void OMaquetteOngletTextes::comboBoxSelectionDidChange(QComboBox* combo)
{
    // Without the null test, a null combo would match an outlet that was not found, both being
    // null.
    if (combo && combo == oconstTPays()) {
        initialiserLangues();
        configurerLangues(codePays());
        // The language chosen with the country: its texts, so that a save never writes one
        // language's texts under another.
        rafraichirElements();
    } else if (combo && combo == oconstTLangue()) {
        rafraichirElements();
    }
}

void OMaquetteOngletTextes::selectionnerEOD(const QString& key)
{
    OMaquetteOnglet::selectionnerEOD(key);
    rafraichirElements();
}

void OMaquetteOngletTextes::afficherConstantes()
{
    // The pair is read once, so the label and all the texts of one display belong to the same
    // country and language.
    myPays = codePays();
    myLangue = codeLangue();
    KVAConversions& conv = app()->conversions();
    // Nothing noted for the previous item or language may remain, or its texts would be compared
    // with the new ones.
    charges_.vider();
    if (auto* libelle = outlet<QLineEdit>(QStringLiteral("oconstTLibelle"))) {
        // The label's number is in the translation row, those of the other texts in the complement
        // row.
        const QString stocke = conv.recupererTexteDe(d_.attributLibelle, eod(Traduction), myLangue, myPays);
        libelle->setText(stocke);
        charges_.retenir(d_.argumentLibelle, stocke, libelle->text());
    }
    for (const Texte& t : d_.textes)
        if (auto* vue = outlet<QPlainTextEdit>(t.outlet)) {
            const QString stocke = conv.recupererTexteDe(t.attribut, eod(Complement), myLangue, myPays);
            vue->setPlainText(stocke);
            // Stored and shown texts are both kept because the view can alter line ends: "a\r\nb"
            // comes back as "a\nb" without any edit.
            charges_.retenir(t.argument, stocke, vue->toPlainText());
        }
}

QString OMaquetteOngletTextes::textesChanges() const
{
    // Same outlets and same argument names as in afficherConstantes; a view that is not found is
    // left out on both sides.
    QList<QPair<QString, QString>> affiches;
    if (auto* libelle = outlet<QLineEdit>(QStringLiteral("oconstTLibelle")))
        affiches << qMakePair(d_.argumentLibelle, libelle->text());
    for (const Texte& t : d_.textes)
        if (auto* vue = outlet<QPlainTextEdit>(t.outlet))
            affiches << qMakePair(t.argument, vue->toPlainText());
    return charges_.chaine(affiches);
}

bool OMaquetteOngletTextes::verifierConstantes()
{
    if (codePays().isEmpty()) {
        refuser(QStringLiteral("Attention..."), QStringLiteral("Il faut choisir un PAYS !"));
        return false;
    }
    if (codeLangue().isEmpty()) {
        refuser(QStringLiteral("Attention..."), QStringLiteral("Il faut choisir une LANGUE !"));
        return false;
    }
    return true;
}

void OMaquetteOngletTextes::modifier(int index)
{
    if (index != Complement) {
        OMaquetteOnglet::modifier(index);
        return;
    }
    if (!itemChoisi()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection !"));
        return;
    }
    if (!peutEcrire(Complement))
        return;
    // The three values are replaced in one pass, so a "%1" inside a name stays as it is. Item
    // "X1", country "FRANCE" and language "ANGLAIS" give "X1 - FRANCE, ANGLAIS".
    myCode = QStringLiteral("%1 - %2, %3").arg(nomItem(), libellePays(), libelleLangue());
    preparerItem();
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    // A missing choice stops before the procedure runs. When the procedure fails, charges_ is left
    // alone, so the edits still count as changes at the next try.
    if (!verifierConstantes() || !executerProcedure(Complement, *liste(Complement).modifier))
        return;
    // What is stored now is what was sent.
    KVAConversions& conv = app()->conversions();
    // The label is converted as long text or plain string by libelleLong, the same choice as for
    // its argument in decrire; the other texts are always long.
    if (auto* libelle = outlet<QLineEdit>(QStringLiteral("oconstTLibelle")))
        charges_.retenir(d_.argumentLibelle, d_.libelleLong ? conv.recupererLong(libelle->text()) : conv.recupererChaine(libelle->text()), libelle->text());
    for (const Texte& t : d_.textes)
        if (auto* vue = outlet<QPlainTextEdit>(t.outlet))
            charges_.retenir(t.argument, conv.recupererLong(vue->toPlainText()), vue->toPlainText());
    apresEcriture(Complement, Operation::Modifier);
    auditer(Complement, Operation::Modifier);
}

void OMaquetteOngletTextes::apresEcriture(int index, Operation op)
{
    Q_UNUSED(op);
    // A first write makes the rows and their numbers: without them a later display in another
    // language, then back, would show nothing where texts are stored, and a save would blank them.
    if (index == Complement) {
        charger(Complement, portee());
        charger(Traduction, portee());
    }
}
