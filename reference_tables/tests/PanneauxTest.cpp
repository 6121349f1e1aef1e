// Every panel of the pattern, driven through its windows: add (the key the procedure returns),
// modify (answered "NON" then "OUI"), delete, the refusals, the audit entry, the broadcast and
// the refresh that the module host routes back to the panel; then each table's own differences.
#include "ConstantesFixture.h"

#include "access/Model.h"

namespace {

// Runs the same three scenarios over each panel listed in kCas: the life of a row from add to
// delete, the refusals of typed values, and the chooser used from another window. A case carries
// the names from which PanneauTest builds its attributes, SQL, expected alerts and notifications,
// so a new panel of this pattern needs only a new entry. The two flags mark where panels differ,
// and the tests branch on them instead of having separate versions. Each test inserts its rows
// before start(), then opens the panel through the manager by its tag.
struct Cas {
    // Serves as the key to find the panel and its factory, and also as the suffix of the test
    // name, so it must be unique and made of letters, digits or underscores.
    const char* classe;
    // Number passed to the manager's load() to open the panel.
    int tag;
    const char* entite;
    // Start of the entity's attribute names: "fgra" with "Code" gives fgraCode.
    const char* prefixe;
    // Used in the SQL checks, and expected word for word both in the audit entries and as the
    // broadcast name.
    const char* table;
    const char* notification;
    bool accent;   // the selection alert of modify and delete reads "sélection"
    bool validite; // the table has a validity letter
    QVariantMap ligne; // further values of the fixture rows
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Cas.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.classe; }

// The extra values at the end of an entry go into each row inserted for that panel. The
// notification is written out because it does not always follow the class name:
// OConstanteResponsabilites posts responsabiliteCodeIsSelected.
const Cas kCas[] = {
    {"OConstanteGrades", 1, "VrelFormationGrade", "fgra", "VREL_FORMATION_GRADE", "gradeIsSelected", false, true, {}},
    {"OConstanteDomaines", 2, "VrelFormationDomaine", "fdom", "VREL_FORMATION_DOMAINE", "domaineIsSelected", true, true, {{"fdomType", "D"}}},
    {"OConstanteVocations", 3, "VrelFormationVocation", "fvoc", "VREL_FORMATION_VOCATION", "vocationIsSelected", false, true, {}},
    {"OConstanteSpecialites", 4, "VrelFormationSpecialite", "fspe", "VREL_FORMATION_SPECIALITE", "specialiteIsSelected", true, true, {}},
    {"OConstanteLangues", 5, "VrelFormationLangue", "flan", "VREL_FORMATION_LANGUE", "langueIsSelected", true, true, {}},
    {"OConstanteFilieres", 8, "VrelFormationFiliere", "ffil", "VREL_FORMATION_FILIERE", "filiereIsSelected", false, true, {}},
    {"OConstanteHoraireCodes", 9, "VrelMaquetteHoraireCode", "mhco", "VREL_MAQUETTE_HORAIRE_CODE", "horaireCodeIsSelected", false, true,
     {{"mhcoNumerateur", 3}, {"mhcoDenominateur", 2}}},
    {"OConstanteHoraireModes", 10, "VrelMaquetteHoraireMode", "mhmo", "VREL_MAQUETTE_HORAIRE_MODE", "horaireModeIsSelected", false, true,
     {{"mhmoPayable", "O"}}},
    {"OConstanteElements", 11, "VrelExamenElement", "eelt", "VREL_EXAMEN_ELEMENT", "elementIsSelected", false, true, {}},
    {"OConstanteTypeEc", 12, "VrelMaquetteTypeEc", "mtec", "VREL_MAQUETTE_TYPE_EC", "typeEcIsSelected", false, true, {{"mtecChoix", "O"}}},
    {"OConstanteResponsabilites", 16, "VrelConstanteResponsabilite", "cres", "VREL_CONSTANTE_RESPONSABILITE",
     "responsabiliteCodeIsSelected", false, false, {}},
};

class PanneauTest : public ConstantesTest, public ::testing::WithParamInterface<Cas> {
public:
    QString attr(const char* suffixe) const { return QString::fromLatin1(GetParam().prefixe) + QLatin1String(suffixe); }
    // Goes through the model's own naming rule, so that the raw SQL addresses the same column as
    // the attribute.
    QString colonne(const char* suffixe) const { return orm::defaultColumnName(attr(suffixe)); }
    // Starts from the case's extra values, then sets code and label. For a table without a
    // validity letter the last argument is dropped, so that a row inserted with "N" is an ordinary
    // row there.
    void ligne(const QString& code, const QString& libelle, const QString& validite)
    {
        QVariantMap v = GetParam().ligne;
        v.insert(attr("Code"), code);
        v.insert(attr("Libelle"), libelle);
        if (GetParam().validite)
            v.insert(attr("Validite"), validite);
        db->insertRow(GetParam().entite, v);
    }
    // Reads the table directly, not the panel's list, so it tells what was really written. Table
    // and column names cannot be bound as parameters and are put into the text; the code is bound.
    QString libelleEnBase(const QString& code)
    {
        return scalar(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(colonne("Libelle"), GetParam().table, colonne("Code")), {code}).toString();
    }
    // Counts the whole table, with no filter. The exact numbers expected by the tests hold only
    // while the fixture adds no rows of its own to these tables.
    int lignes() { return scalar(QString("SELECT COUNT(*) FROM %1").arg(GetParam().table)).toInt(); }
    // Position in the panel's main list, not in its chooser, or -1 when the code is not displayed.
    int rang(OConstantePanneau* p, const QString& code)
    {
        const auto& rows = p->oconstEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKey(attr("Code")).toString() == code)
                return i;
        return -1;
    }
};

TEST_P(PanneauTest, AddModifyDeleteWithAuditBroadcastAndRefresh)
{
    const Cas& c = GetParam();
    const QString table = c.table;
    // The wording differs between panels by one accent, and the alert text is compared exactly.
    const QString selection = c.accent ? "Il n'y a rien dans la sélection !" : "Il n'y a rien dans la selection !";
    ligne("A1", "Alpha", "O");
    ligne("B2", "Beta", "O");
    ligne("Z9", "Zeta", "N");
    start();
    OConstantePanneau* p = panneau(c.classe);
    ASSERT_NE(p, nullptr);
    gestionnaire()->load(c.tag);
    ASSERT_TRUE(p->oconstPanel()->isVisible());
    ASSERT_EQ(p->oconstTBV()->numberOfRows(), 3);
    if (c.validite)
        EXPECT_EQ(rang(p, "Z9"), 2) << "rows no longer valid come last";

    // Refusals: nothing selected, a value longer than the model allows, a code already there.
    alerts.expect("IMPOSSIBLE...", selection).expect("IMPOSSIBLE...", selection);
    p->oconstBModifier()->click();
    p->oconstBSupprimer()->click();
    saisir(p, "oconstTCode", "N1");
    // One character over the limit of 100.
    saisir(p, "oconstTLibelle", QString(101, 'x'));
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Libellé - 100 maximum");
    p->oconstBAjouter()->click();
    // Unlike the length, a duplicate is only reported under the "ERREUR..." title. The expectation
    // leaves the message open, and its beginning is compared afterwards.
    saisir(p, "oconstTCode", "A1");
    saisir(p, "oconstTLibelle", "Doublon");
    alerts.expect("ERREUR...");
    p->oconstBAjouter()->click();
    EXPECT_TRUE(alerts.seen().last().message.startsWith("cette valeur existe déjà, elle doit être unique"))
        << alerts.seen().last().message.toStdString();
    // Covers all the refusals above at once: still three rows, no audit entry, no broadcast.
    EXPECT_EQ(lignes(), 3);
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_TRUE(app->diffusions.isEmpty());

    // Add: no question; the key comes back from the procedure; the list is fetched again.
    saisir(p, "oconstTCode", "N1");
    saisir(p, "oconstTLibelle", "Nouveau");
    p->oconstBAjouter()->click();
    EXPECT_EQ(libelleEnBase("N1"), "Nouveau");
    if (c.validite)
        EXPECT_EQ(scalar(QString("SELECT %1 FROM %2 WHERE %3 = 'N1'").arg(colonne("Validite"), table, colonne("Code"))).toString(), "O");
    EXPECT_EQ(p->myPrimaryKey(), "N1");
    EXPECT_EQ(audit(), QStringList{"AJOUTER " + table + " N1"});
    EXPECT_EQ(app->diffusions, QStringList{table});
    EXPECT_EQ(p->oconstTBV()->numberOfRows(), 4) << "the host routed the table name back to the panel";
    EXPECT_EQ(p->oconstTBV()->selectedRow(), 0) << "the same position, not the new row";

    // Modify: the code cannot change; "NON" sends nothing; "OUI" writes, audits and refreshes.
    const int r = rang(p, "B2");
    p->oconstTBV()->selectRow(r, false);
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Beta");
    // Differs from B2 only in case, which already counts as a change of code. The right code has
    // to be typed back before the modification can go on.
    saisir(p, "oconstTCode", "b2");
    alerts.expect("IMPOSSIBLE...", "On ne peut pas changer le CODE !");
    p->oconstBModifier()->click();
    saisir(p, "oconstTCode", "B2");
    saisir(p, "oconstTLibelle", "Bravo");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : B2 ?", AlertAnswer::Default);
    p->oconstBModifier()->click();
    EXPECT_EQ(libelleEnBase("B2"), "Beta");
    EXPECT_EQ(audit().size(), 1);
    // The label is not typed again: the fields keep "Bravo" after the "NON", so a second click is
    // enough to send it.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : B2 ?", AlertAnswer::Alternate);
    p->oconstBModifier()->click();
    EXPECT_EQ(libelleEnBase("B2"), "Bravo");
    EXPECT_EQ(audit().last(), "MODIFIER " + table + " B2");
    EXPECT_EQ(app->diffusions, (QStringList{table, table}));
    EXPECT_EQ(p->oconstTBV()->selectedRow(), r);
    EXPECT_EQ(p->oconstEOD()->displayedObjects()[r]->valueForKey(attr("Libelle")).toString(), "Bravo");
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Bravo");

    // Delete, after "NON" then "OUI".
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : B2 ?", AlertAnswer::Default);
    p->oconstBSupprimer()->click();
    // Four rows are the three inserted at the start and N1; after the "OUI" three remain.
    EXPECT_EQ(lignes(), 4);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : B2 ?", AlertAnswer::Alternate);
    p->oconstBSupprimer()->click();
    EXPECT_EQ(lignes(), 3);
    EXPECT_EQ(audit().last(), "SUPPRIMER " + table + " B2");
    EXPECT_EQ(app->diffusions, (QStringList{table, table, table}));
    EXPECT_EQ(p->oconstTBV()->numberOfRows(), 3);

    // A row no longer valid disables the buttons that act on it.
    const int z = rang(p, "Z9");
    p->oconstTBV()->selectRow(z, false);
    EXPECT_EQ(p->oconstBAjouter()->isEnabled(), !c.validite);
    EXPECT_EQ(p->oconstBModifier()->isEnabled(), !c.validite);
    if (c.validite) {
        const ui::CellAppearance cell = p->oconstTBV()->appearanceForCell(z, 0);
        EXPECT_FALSE(cell.drawsBackground) << "the selected row shows the selection";
        // Moving the selection away is needed to see the red background, which the selection
        // hides, and it also enables the add button again.
        p->oconstTBV()->selectRow(0, false);
        EXPECT_EQ(p->oconstTBV()->appearanceForCell(z, 0).backgroundColor, QColor(Qt::red));
        EXPECT_TRUE(p->oconstBAjouter()->isEnabled());
    }
    alerts.verify();
}

TEST_P(PanneauTest, TypedValuesAreRefusedByTheirLabelBeforeAnyWrite)
{
    ligne("A1", "Alpha", "O");
    start();
    OConstantePanneau* p = panneau(GetParam().classe);
    ASSERT_NE(p, nullptr);
    gestionnaire()->load(GetParam().tag);
    // One list serves all panels: a panel that lacks a field, such as Seuil, skips that entry.
    // Spaces alone count as an empty code. The %1 stands for the code's width, which is read from
    // the model.
    const struct {
        const char* outlet;
        QString texte;
        QString refus;
    } cas[] = {
        {"oconstTCode", "", "Le champ « Code » est obligatoire : remplissez-le !"},
        {"oconstTCode", "   ", "Le champ « Code » est obligatoire : remplissez-le !"},
        {"oconstTCode", QString(41, 'C'), "Erreur sur la longueur du champ : Code - %1 maximum"},
        {"oconstTLibelle", QString(101, 'x'), "Erreur sur la longueur du champ : Libellé - 100 maximum"},
        // The panels with numbers.
        {"oconstTNumerateur", "3x", "Le champ « Numérateur » attend un nombre : « 3x » n'en est pas un !"},
        {"oconstTSeuil", "dix", "Le champ « Seuil » attend un nombre : « dix » n'en est pas un !"},
    };
    const orm::Attribute* code = app->superDataBus()->dataBusModel().entity(GetParam().entite)->attribute(attr("Code"));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.outlet);
        // No such field on this panel.
        if (!p->texte(c.outlet))
            continue;
        // Wipes what the previous entry left behind, so that its bad value cannot raise the alert
        // in place of the one under test.
        for (const auto& autre : cas)
            if (QLineEdit* t = p->texte(autre.outlet))
                t->clear();
        saisir(p, "oconstTCode", "N1");
        saisir(p, "oconstTLibelle", "Nouveau");
        // Must come after the two valid values, because the field under test may be the code or
        // the label itself and has to overwrite it.
        saisir(p, c.outlet, c.texte);
        // arg() is called only when there is a placeholder, since Qt warns about an argument it
        // cannot place.
        alerts.expect("Attention...", c.refus.contains("%1") ? c.refus.arg(code->width) : c.refus);
        p->oconstBAjouter()->click();
        alerts.verify();
    }
    // A letter chosen from a list: none chosen is refused too.
    saisir(p, "oconstTCode", "N1");
    saisir(p, "oconstTLibelle", "Nouveau");
    // The fields are taken from the panel's own description, so panels without a letter field
    // simply pass through.
    for (const auto& c : p->description().champs)
        if (c.envoi == ChampConstante::Envoi::Lettre) {
            SCOPED_TRACE(c.outlet.toStdString());
            QComboBox* lettre = p->combo(c.outlet);
            ASSERT_TRUE(lettre);
            const int avant = lettre->currentIndex();
            // An index of -1 is Qt's "no current item". The former choice is put back after the
            // check, so that the next letter field is refused on its own account and not for this
            // one.
            lettre->setCurrentIndex(-1);
            alerts.expect("Attention...", QString("Le champ « %1 » est obligatoire : remplissez-le !").arg(c.titre));
            p->oconstBAjouter()->click();
            alerts.verify();
            lettre->setCurrentIndex(avant);
        }
    // Only A1 is left, so none of the attempts above was written.
    EXPECT_EQ(lignes(), 1);
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_TRUE(app->diffusions.isEmpty());
}

TEST_P(PanneauTest, ChooserAnnouncesTheChosenCodeToItsOwnObservers)
{
    const Cas& c = GetParam();
    ligne("A1", "Alpha", "O");
    ligne("Z9", "Zeta", "N");
    start();
    OConstantePanneau* p = panneau(c.classe);
    // A window of another module holds its own instance.
    std::unique_ptr<OFenetre> propre(fenetreFactories().value(c.classe)(nullptr));
    auto* hote = qobject_cast<OConstantePanneau*>(propre.get());
    hote->load();
    hote->loadNotifications();
    ecouter(hote, c.notification);
    // Queued for the first click on the choose button, made with nothing selected. The chooser's
    // text has no accent for any panel, whatever the case's accent flag says.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    hote->rechercher();
    ASSERT_TRUE(hote->orechPanel()->isVisible());
    // Opening the chooser of one instance must not open that of the manager's panel.
    EXPECT_FALSE(p->orechPanel()->isVisible());
    // Makes sure the first click finds no selection, even if opening the chooser selected a row.
    hote->orechTBV()->deselectAll();
    hote->orechBChoisir()->click();
    hote->orechTBV()->selectRow(0, false);
    EXPECT_EQ(hote->texte("orechTLibelle")->text(), "Alpha");
    hote->orechBChoisir()->click();
    // The second click without a new selection must post the same code again, giving A1 twice.
    hote->orechBChoisir()->click();
    EXPECT_EQ(recus(c.notification), (QVariantList{"A1", "A1"})) << "the chooser stays open; each choice posts once";
    if (c.validite) {
        // Row 1 is Z9. Choosing is blocked, but the way out must remain open.
        hote->orechTBV()->selectRow(1, false);
        EXPECT_FALSE(hote->orechBChoisir()->isEnabled());
        EXPECT_TRUE(hote->orechBQuitter()->isEnabled());
    }
    hote->orechBQuitter()->click();
    EXPECT_FALSE(hote->orechPanel()->isVisible());
    alerts.verify();
}

// Names each instance after its panel, as in
// Membres/PanneauTest.ChooserAnnouncesTheChosenCodeToItsOwnObservers/OConstanteGrades, so that one
// panel can be picked with a filter. GoogleTest would otherwise number the cases, and the numbers
// would shift with the order of kCas.
INSTANTIATE_TEST_SUITE_P(Membres, PanneauTest, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.classe); });

} // namespace
