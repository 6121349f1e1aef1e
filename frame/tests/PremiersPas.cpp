/*
 * Drives the application's windows from an empty data folder to a small complete curriculum,
 * checking the result after each step. Small helpers find a control by its object name, fill it,
 * choose in it or click it, and the long walk at the end chains them. The running application and
 * the scripted alerts are shared by the steps, and each step uses what the earlier ones stored:
 * grade and domain, diploma, track, unit, element, then the two placements. The helpers report
 * trouble as test failures, and a fatal one leaves only the function it happens in.
 */
#include "PremiersPas.h"

PremiersPas::PremiersPas() = default;
PremiersPas::~PremiersPas() = default;

void PremiersPas::SetUp()
{
    registerModules();
    ASSERT_TRUE(donnees.isValid() && temporaire.isValid());
    // A database address left in the environment would take the place of the new embedded one. The
    // removal holds for the whole test process, not for this test alone.
    qunsetenv("ORVANEL_DB_URL");
}

Superviseur& PremiersPas::demarrer()
{
    ApplicationEnvironment env;
    env.resourceFolders = {QStringLiteral(":/resources")};
    env.dataFolder = donnees.path();
    env.temporaryFolder = temporaire.path();
    env.operatingSystemUser = QStringLiteral("secretariat");
    env.hostName = QStringLiteral("poste1");
    // A request to exit becomes a test failure, so the test process lives on to report it.
    env.exitProcess = [] { ADD_FAILURE() << "the program ended"; };
    app = std::make_unique<Superviseur>(env);
    // EXPECT and not ASSERT: a fatal assertion returns no value, which a method returning a
    // reference can't do.
    EXPECT_TRUE(app->openAdaptor());
    return *app;
}

void PremiersPas::saisir(QObject* o, const char* nom, const QString& texte)
{
    // A missing field is already reported by dans, so here it is only passed over. setText sends
    // textChanged but neither textEdited nor editingFinished, so code that waits for those doesn't
    // run.
    if (auto* t = dans<QLineEdit>(o, nom))
        t->setText(texte);
}

void PremiersPas::choisir(QObject* o, const char* nom, const QString& code)
{
    QComboBox* c = dans<QComboBox>(o, nom);
    if (!c)
        return;
    // The loop below stops as soon as an item is current, so an earlier choice has to be cleared
    // or it would be kept. The space added to the code keeps "L" from matching an item that begins
    // with "LP".
    c->setCurrentIndex(-1);
    for (int i = 0; i < c->count() && c->currentIndex() < 0; ++i)
        if (c->itemText(i).startsWith(code + QLatin1Char(' ')))
            c->setCurrentIndex(i);
    ASSERT_GE(c->currentIndex(), 0) << nom << " offers no " << code.toStdString();
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by hand
    // for the window to react.
    emit c->activated(c->currentIndex());
}

void PremiersPas::cliquer(QObject* o, const char* nom)
{
    auto* b = dans<QAbstractButton>(o, nom);
    ASSERT_TRUE(b);
    // click() does nothing on a disabled button, so without this check the walk would fail later,
    // far from the cause.
    ASSERT_TRUE(b->isEnabled()) << nom << " is disabled";
    b->click();
}

void PremiersPas::titreDuPremierNiveau(OMaquetteOnglet* descriptif)
{
    saisir(descriptif, "ointermTCode", "L1INF");
    saisir(descriptif, "ointermTNiveau", "1");
    choisir(descriptif, "ointermTGrade", "L");
    saisir(descriptif, "ointermTLibelle", "Informatique");
    saisir(descriptif, "ointermTTerme", "Premiere annee de Licence");
    oui("MODIFICATION", "Confirmez-vous l' Ajout / Modification de  : L1INF ?", AlertAnswer::Other, [&] { cliquer(descriptif, "ointermBModifier"); });
    // Read from the database and not from the window, so that the title is known to be stored, and
    // once only.
    EXPECT_EQ(app->superAdaptor()->rows("SELECT COUNT(*) FROM VREL_FORMATION_TITRE WHERE FDIP_CODE = 'LINF' AND FHAB_NIVEAU = 1").value(0).value(0).toInt(), 1);
}

void PremiersPas::rechoisirLePremierNiveau()
{
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(app->toDiplomes()->toUtilArbre()->browser()));
    auto* niveaux = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
    ASSERT_TRUE(niveaux);
    niveaux->selectRow(0, false);
    ASSERT_TRUE(app->diplomeReference());
}

void PremiersPas::choisirLeDiplome(ui::Browser* arbre)
{
    // Each click fills the next column, so a column's count can be checked only once the one
    // before it has been clicked.
    for (int colonne = 0; colonne < 3; ++colonne) {
        ASSERT_EQ(arbre->numberOfRowsInColumn(colonne), 1) << colonne;
        arbre->clickRow(0, colonne);
    }
    // Column 1 holds the diploma. textAt takes the column first, while clickRow takes the row
    // first.
    EXPECT_TRUE(arbre->textAt(1, 0).contains("Licence Informatique")) << arbre->textAt(1, 0).toStdString();
}

void PremiersPas::choisirLeSeul(UtilMaquette* chercheur)
{
    // The finder must already be open: the caller clicks the button that shows it.
    QDialog* panneau = chercheur->orechPanel();
    ASSERT_TRUE(panneau->isVisible());
    auto* trouves = panneau->findChild<ui::TableView*>("orechTBV");
    ASSERT_EQ(trouves->numberOfRows(), 1);
    trouves->selectRow(0, false);
    panneau->findChild<QAbstractButton*>("orechBChoisir")->click();
    panneau->findChild<QAbstractButton*>("orechBQuitter")->click();
}

void PremiersPas::oui(const QString& titre, const QString& message, AlertAnswer bouton, const std::function<void()>& action)
{
    // The count taken before the action is the index of the first alert the action raises, so
    // alerts from earlier steps are not mistaken for it.
    const auto avant = alerts.seen().size();
    alerts.expect(titre, message, bouton);
    action();
    alerts.verify();
    // Guards the index below: with no new alert, avant would be one past the end.
    ASSERT_GT(alerts.seen().size(), avant);
    const ui::AlertRequest& q = alerts.seen()[avant];
    // The scripted answer is only a position, so the label shown at that position is read back.
    // Should a window swap its buttons, the walk fails here instead of silently answering no.
    const QString libelle = bouton == AlertAnswer::Default ? q.defaultButton : bouton == AlertAnswer::Alternate ? q.alternateButton : q.otherButton;
    EXPECT_EQ(libelle, "OUI") << titre.toStdString();
}

void PremiersPas::maquetteParLesFenetres()
{
    demarrer();


    // A grade and a domain in their panels.
    auto* grades = qobject_cast<OConstantePanneau*>(gestion("OGestionConstantes")->fenetre("OConstanteGrades"));
    ASSERT_TRUE(grades);
    app->toOutils()->load(1);
    saisir(grades, "oconstTCode", "L");
    saisir(grades, "oconstTLibelle", "Licence");
    saisir(grades, "oconstTCodage", "1");
    cliquer(grades, "oconstBAjouter");
    // Nothing was scripted for this addition: it has to go through without a question.
    alerts.verify();
    auto* domaines = qobject_cast<OConstantePanneau*>(gestion("OGestionConstantes")->fenetre("OConstanteDomaines"));
    ASSERT_TRUE(domaines);
    app->toOutils()->load(2);
    saisir(domaines, "oconstTCode", "STS");
    saisir(domaines, "oconstTLibelle", QString::fromUtf8("Sciences, technologies, santé"));
    choisir(domaines, "oconstTType", "D");
    cliquer(domaines, "oconstBAjouter");
    alerts.verify();
    // The diploma's lists are filled from these two, and choosing "L" and "STS" there fails
    // without them.
    ASSERT_EQ(grades->oconstEOD()->count(), 1);
    ASSERT_EQ(domaines->oconstEOD()->count(), 1);

    // A diploma with its speciality, opened for this year and the next.
    auto* diplomes = dynamic_cast<OMaquetteDiplome*>(gestion("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
    ASSERT_TRUE(diplomes);
    app->toOutils()->load(101);
    OMaquetteOnglet* descriptif = diplomes->onglet(0);
    saisir(descriptif, "oconstTCode", "LINF");
    saisir(descriptif, "oconstTLibelle", "Licence Informatique");
    saisir(descriptif, "oconstTMention", "Informatique");
    saisir(descriptif, "oconstTSpecialisation", QString::fromUtf8("Informatique générale"));
    saisir(descriptif, "oconstTDepart", "0");
    // From 0 to 2 makes two levels, 1 and 2. Over the two years given below that is 2 x 2 = 4
    // habilitations, the count checked after the diploma is chosen.
    saisir(descriptif, "oconstTArrivee", "2");
    saisir(descriptif, "orepartTDebut", QString::number(annee));
    saisir(descriptif, "orepartTFin", QString::number(annee + 1));
    choisir(descriptif, "oconstTType", "H");
    choisir(descriptif, "oconstTGrade", "L");
    choisir(descriptif, "oconstTDomaine", "STS");
    choisir(descriptif, "oconstTSemestre", "O");
    choisir(descriptif, "oconstTDeliberation", "N");
    choisir(descriptif, "oconstTMono", "N");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : LINF ?", AlertAnswer::Other, [&] { cliquer(descriptif, "oconstBAjouter"); });
    alerts.verify();

    // The macro is needed because a fatal failure inside the hook would otherwise end the hook
    // only, and the walk would go on.
    ASSERT_NO_FATAL_FAILURE(apresLeDiplome());

    // The window's tree offers it: grade, diploma, speciality.
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(diplomes->toUtilArbre()->browser()));
    EXPECT_EQ(dans<QLineEdit>(descriptif, "oconstTCode")->text(), "LINF");
    EXPECT_EQ(descriptif->eod(OMaquetteDiplomeDescriptif::Habilitations)->count(), 4) << "two years, two levels";

    // The main window's chooser offers the diploma; its first level this year is chosen.
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(app->toDiplomes()->toUtilArbre()->browser()));
    auto* niveaux = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
    ASSERT_TRUE(niveaux);
    // Of the four habilitations only this year's two are listed, level 1 in row 0.
    ASSERT_EQ(niveaux->numberOfRows(), 2);
    niveaux->selectRow(0, false);
    ASSERT_TRUE(app->diplomeReference());
    EXPECT_EQ(app->diplomeReference()->valueForKey("fhabNiveau").toInt(), 1);
    // Its units tab, open before the track is made.
    app->ui()->onglet1->click();

    // A track in its tab.
    diplomes->oconstOnglet()->cellAtRow(0, 3)->click();
    OMaquetteOnglet* parcours = diplomes->onglet(3);
    ASSERT_TRUE(parcours);
    saisir(parcours, "oconstTCode", "GL");
    saisir(parcours, "oconstTLibelle", QString::fromUtf8("Génie logiciel"));
    cliquer(parcours, "oconstBAjouter");
    alerts.verify();
    ASSERT_EQ(parcours->eod(0)->count(), 1);

    // A unit of the domain, taught in the first semester.
    auto* unites = dynamic_cast<OMaquetteUe*>(gestion("OGestionMaquettes")->fenetre("OMaquetteUe"));
    ASSERT_TRUE(unites);
    app->toOutils()->load(102);
    auto* ue = dynamic_cast<OMaquetteUeDescriptif*>(unites->onglet(0));
    ASSERT_TRUE(ue);
    choisir(ue, "oconstTDomaine", "STS");
    saisir(ue, "oconstTCode", "UE1");
    saisir(ue, "oconstTLibelle", "Programmation");
    saisir(ue, "oconstTPoints", "6");
    // A licence's units are taught in its first six semesters and a master's after them.
    for (int semestre : {1, 2, 6, 10})
        EXPECT_TRUE(ue->oconstTOrganisation()->cellAtRow(semestre / 7, semestre - 6 * (semestre / 7))->isEnabled()) << semestre;
    ControlHelpers::selectionnerMatrice(ue->oconstTOrganisation(), 1, QString());
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : UE1 ?", AlertAnswer::Other, [&] { cliquer(ue, "oconstBAjouter"); });
    alerts.verify();
    ASSERT_EQ(unites->oconstEOD()->count(), 1);

    // An element with its lectures and practicals.
    auto* elements = dynamic_cast<OMaquetteEc*>(gestion("OGestionMaquettes")->fenetre("OMaquetteEc"));
    ASSERT_TRUE(elements);
    app->toOutils()->load(103);
    OMaquetteOnglet* ec = elements->onglet(0);
    ASSERT_TRUE(ec);
    saisir(ec, "oconstTCode", "EC1");
    saisir(ec, "oconstTLibelle", QString::fromUtf8("Algorithmique et structures de données"));
    // The total matches the parts typed below, 20 + 10 = 30. The tutorial hours stay empty, which
    // is why the question shows nothing after "A.P. Td :".
    saisir(ec, "oconstTVHoraire", "30");
    saisir(ec, "oconstTPoints", "6");
    saisir(ec, "oconstTCm", "20");
    saisir(ec, "oconstTTp", "10");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : EC1 ?\n A.P. Cours : 20\n A.P. Td : \n A.P. Tp : 10", AlertAnswer::Other,
        [&] { cliquer(ec, "oconstBAjouter"); });
    alerts.verify();
    ASSERT_EQ(elements->oconstEOD()->count(), 1);

    // The element placed in the unit, chosen in the unit tab's finder.
    app->toOutils()->load(102);
    ASSERT_EQ(unites->oconstTBV()->numberOfRows(), 1);
    // The element is placed in the unit selected here, so the selection comes before the finder.
    unites->oconstTBV()->selectRow(0, false);
    cliquer(ue, "orepartBChercher");
    ASSERT_NO_FATAL_FAILURE(choisirLeSeul(ue->toUtilMaquetteEc()));
    // The finder hands its choice back by filling the code field; the order and coefficient are
    // then typed by hand.
    EXPECT_EQ(dans<QLineEdit>(ue, "orepartTCode")->text(), "EC1");
    saisir(ue, "orepartTOrdre", "1");
    saisir(ue, "orepartTCoefficient", "1");
    cliquer(ue, "orepartBAjouter");
    alerts.verify();
    ASSERT_EQ(ue->eod(OMaquetteUeDescriptif::Placements)->count(), 1);
    // Without a visit to the reference tables: a compulsory element, counted in its unit.
    const auto placement = app->superAdaptor()->rows("SELECT MTEC_CODE, MREC_COMPTABILISABLE FROM VREL_MAQUETTE_REPARTITION_EC");
    // first() on an empty list is undefined, so the size is settled before the row is read.
    ASSERT_EQ(placement.size(), 1);
    EXPECT_EQ(placement.first().value(0).toString(), "OBL");
    EXPECT_EQ(placement.first().value(1).toInt(), 1);

    // The unit placed in the track's first semester, in the units tab.
    auto* fiche = dynamic_cast<Fiche2*>(app->toFiche(1));
    ASSERT_TRUE(fiche);
    ASSERT_EQ(app->ui()->myView2->currentWidget(), fiche->view());
    // The tab was opened before the track existed and has not been clicked since, so this shows
    // that it picks up a new track by itself.
    ASSERT_EQ(fiche->oconstTParcours()->count(), 1);
    fiche->oconstTParcours()->setCurrentIndex(0);
    fiche->bouton("oconstBInterroger")->click();
    ASSERT_NO_FATAL_FAILURE(choisirLeSeul(fiche->toUtilMaquetteUe()));
    EXPECT_EQ(fiche->champ("oconstTCode")->text(), "UE1");
    fiche->champ("oconstTOrdre")->setText("1");
    fiche->champ("oconstTCoefficient")->setText("1");
    fiche->champ("oconstTBase")->setText("20");
    fiche->champ("oconstTObtention")->setText("10");
    // This window has "OUI" in the alternate place, unlike the curriculum windows above, which
    // have it in the other place.
    oui("AJOUT", QString::fromUtf8("Confirmez-vous l'ajout de l'U.E. UE1 dans Génie logiciel - Semestre 1 ?"), AlertAnswer::Alternate,
        [&] { fiche->bouton("oconstBAjouter")->click(); });
    alerts.verify();
    ASSERT_EQ(fiche->toUtilArbre()->browser()->numberOfRowsInColumn(0), 1) << "the track in the tree";
    // No field for this was filled in the tab, so the 1 comes from the addition itself.
    EXPECT_EQ(app->superAdaptor()->rows("SELECT MRUE_COMPTABILISABLE FROM VREL_MAQUETTE_REPARTITION_UE").value(0).value(0), 1)
        << "the unit counts for the semester";
}
